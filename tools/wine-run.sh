#!/usr/bin/env bash
# Runs one Windows program under Wine; CTest uses it as the cross-compiling emulator.
# The caller (tools/test.sh) has prepared the display and the prefix; run alone, it does so itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
if [ -z "${DISPLAY:-}" ] || [ ! -f "$WINEPREFIX/.pondwick-ready" ]; then
    pondwick_wine_start
    trap pondwick_wine_stop EXIT
fi
wine "$@"
