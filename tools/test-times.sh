#!/usr/bin/env bash
# Lists the ten test programs of a CTest run that took longest, from CTest's log of every try
# (Testing/Temporary/LastTest.log): the seconds of all tries of a program together, then its name.
#   tools/test-times.sh build/Testing/Temporary/LastTest.log
set -euo pipefail

log="${1:?the CTest log}"
[ -f "$log" ] || exit 0
echo "== The ten slowest test programs (seconds, all tries):"
awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name) }
    /^Test time = / { seconds[name] += $4 }
    END { for (name in seconds) printf "%8.0f  %s\n", seconds[name], name }' "$log" | sort -rn | head -n 10
