#!/usr/bin/env bash
# Runs the renderer's testing session many times side by side, each run in a Wine prefix, on a
# virtual display and with a wineserver of its own, as the test programs that start the renderer
# run (tools/wine-run.sh), and counts how the runs ended: the exit codes, the runs whose device
# failed ("Failed to create device"), whose screenshot failed and whose X connection saw an error.
# Not a test: it shows whether runs side by side disturb each other. With --stale-server each run's
# prefix first gets a wineserver started on another display (1280x1024), as a run that was killed
# or another command leaves it: the runs must not mind.
#   tools/side-by-side.sh [--stale-server] [runs at once] [rounds] [screen]   (default: nproc, 3, 800x600x24)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stale_server=0
if [ "${1:-}" = --stale-server ]; then
    stale_server=1
    shift
fi
at_once="${1:-$(nproc)}"
rounds="${2:-3}"
export PONDWICK_XVFB_SCREEN="${3:-800x600x24}"
renderer="$PONDWICK_BUILD/bin/Pondwick 3D Screensaver.exe"
[ -f "$renderer" ] || { echo "No renderer in $PONDWICK_BUILD/bin: build first" >&2; exit 1; }
work="$PONDWICK_BUILD/side-by-side"
rm -rf "$work"
mkdir -p "$work"

# One run: the testing session in a folder of its own (its screenshots land there), its log and
# its output kept there.
run_once() {
    local folder="$work/$1"
    mkdir -p "$folder"
    local status=0
    local stale_display_pid=""
    if [ "$stale_server" = 1 ]; then
        stale_display_pid="$(leave_stale_server "SideBySide$2")"
    fi
    # Wine's "start /wait" ends with the program's own exit code: a loaded machine can take longer to
    # tear the program's process down than the wineserver waits before it kills it, and the killed
    # process's status (137) is not the program's.
    (cd "$folder" && PONDWICK_OWN_PREFIX="SideBySide$2" \
        "$PONDWICK_ROOT/tools/wine-run.sh" start /wait /unix "$renderer" /TESTINGMODE=2,1,1 >output.txt 2>&1) ||
        status=$?
    echo "$status" >"$folder/exit"
    [ -z "$stale_display_pid" ] || kill "$stale_display_pid" 2>/dev/null || true
    local prefix="${WINEPREFIX:-$PONDWICK_CACHE/wineprefix}-SideBySide$2"
    cp "$prefix/drive_c/users/$(whoami)/AppData/Local/Brightmoor/Pondwick 3D Screensaver/Pondwick.log" \
        "$folder/Pondwick.log" 2>/dev/null || true
}

# Starts the prefix's wineserver and desktop on a display of another size and leaves them running;
# prints the process id of that display.
leave_stale_server() (
    unset DISPLAY
    export PONDWICK_XVFB_SCREEN=1280x1024x24
    source "$PONDWICK_ROOT/tools/wine-env.sh"
    pondwick_wine_start_own "$1" >/dev/null
    echo "$PONDWICK_XVFB_PID"
)

say "Running the renderer $((at_once * rounds)) times, $at_once at once, on $PONDWICK_XVFB_SCREEN screens"
start=$SECONDS
for round in $(seq 1 "$rounds"); do
    for slot in $(seq 1 "$at_once"); do
        run_once "round$round-run$slot" "$slot" &
    done
    wait
done

total=0 failed=0 device=0 screenshot=0 xerror=0
declare -A exits=()
for folder in "$work"/round*; do
    total=$((total + 1))
    code="$(cat "$folder/exit")"
    exits[$code]=$(( ${exits[$code]:-0} + 1 ))
    [ "$code" = 0 ] || failed=$((failed + 1))
    grep -q 'Failed to create device' "$folder/Pondwick.log" 2>/dev/null && device=$((device + 1))
    grep -q 'screenshot failed' "$folder/Pondwick.log" 2>/dev/null && screenshot=$((screenshot + 1))
    grep -q 'X Error\|BadWindow' "$folder/output.txt" 2>/dev/null && xerror=$((xerror + 1))
done
say "$total runs in $((SECONDS - start)) s: $failed failed; device failures $device, screenshot failures $screenshot, X errors $xerror"
for code in "${!exits[@]}"; do
    echo "   exit code $code: ${exits[$code]} runs"
done
say "Each run's output, log and screenshots: $work"
[ "$failed" = 0 ]
