#!/usr/bin/env bash
# Lists the test programs of a CTest run that needed more than one try, from CTest's log of every
# try (Testing/Temporary/LastTest.log): "<program>: passed on try <n>" or "<program>: failed <n>
# tries". Prints nothing when every program passed at its first try.
#   tools/test-retries.sh build/Testing/Temporary/LastTest.log
set -euo pipefail

log="${1:?the CTest log}"
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name) }
    # One verdict a try: "Test Passed." or "Test Failed.", or with the reason when the program
    # is judged by its output ("Test Pass Reason:", "Test Fail Reason:").
    /^Test (Passed\.|Failed\.|Pass Reason:|Fail Reason:)/ {
        if (!(name in tries)) order[++count] = name
        tries[name]++
        passed[name] = ($2 == "Passed." || $2 == "Pass")
    }
    END {
        listed = 0
        for (i = 1; i <= count; i++) {
            name = order[i]
            if (tries[name] < 2) continue
            if (!listed++) print "== Test programs that needed more than one try (the output of each failed try is above):"
            if (passed[name]) printf "   %s: passed on try %d\n", name, tries[name]
            else printf "   %s: failed %d tries\n", name, tries[name]
        }
    }' "$log"
