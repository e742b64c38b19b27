#!/usr/bin/env bash
# Runs one Windows program under Wine; CTest uses it as the cross-compiling emulator.
# The caller (tools/test.sh) has prepared the display and the prefix; run alone, it does so itself.
# A test that names a prefix of its own in PONDWICK_OWN_PREFIX (in its environment) runs in that
# prefix, on a virtual display of its own (PONDWICK_XVFB_SCREEN gives the size) with a wineserver
# of its own, all started here and stopped when it ends: such tests run side by side. Whatever the
# program starts inside Wine stays in that prefix and on that display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
stop_wine=false
if [ -n "${PONDWICK_OWN_PREFIX:-}" ]; then
    pondwick_wine_start_own "$PONDWICK_OWN_PREFIX"
    stop_wine=true
    # Each run starts from the same registry, whatever an earlier run that was killed left.
    pondwick_clear_test_registry
elif [ -z "${DISPLAY:-}" ] || [ ! -f "$WINEPREFIX/.pondwick-ready" ]; then
    pondwick_wine_start
    stop_wine=true
fi

# Wine starts its desktop process (explorer.exe) from the first program of the prefix that opens a
# window, and that process inherits the program's output and lives as long as any program uses the
# desktop: were the output CTest's pipe, CTest would wait for every later program of the prefix
# before it counted this one done. So the program writes into a file, shown as it grows until the
# program ends.
output="$(mktemp)"
finish() {
    rm -f "$output"
    if $stop_wine; then
        pondwick_wine_stop
    fi
}
trap finish EXIT
wine "$@" >"$output" 2>&1 &
program=$!
tail -s 0.2 -n +1 -f --pid="$program" "$output" &
shown=$!
status=0
wait "$program" || status=$?
wait "$shown" || true
exit "$status"
