#!/usr/bin/env bash
# Runs one Windows program under Wine; CTest uses it as the cross-compiling emulator.
# The caller (tools/test.sh) has prepared the display and the prefix; run alone, it does so itself.
# A test that names a prefix of its own in PONDWICK_OWN_PREFIX (in its environment) runs in that
# prefix, on a virtual display of its own (PONDWICK_XVFB_SCREEN gives the size) with a wineserver
# of its own, all started here and stopped when it ends: such tests run side by side. Whatever the
# program starts inside Wine stays in that prefix and on that display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
if [ -n "${PONDWICK_OWN_PREFIX:-}" ]; then
    pondwick_wine_start_own "$PONDWICK_OWN_PREFIX"
    trap pondwick_wine_stop EXIT
    # Each run starts from the same registry, whatever an earlier run that was killed left.
    pondwick_clear_test_registry
elif [ -z "${DISPLAY:-}" ] || [ ! -f "$WINEPREFIX/.pondwick-ready" ]; then
    pondwick_wine_start
    trap pondwick_wine_stop EXIT
fi
wine "$@"
