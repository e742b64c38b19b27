#!/usr/bin/env bash
# The renderer's memory over its camera changes: the benchmark build CameraMemoryBenchmark shows
# every pond camera twice at quality 3 (or the one given) in an 800x600 display, a change a second,
# and logs the process's memory at each change (its working set, private bytes and heaps); this
# prints the figures, and how far the second round strays from the end of the first. A cache that
# fills once per camera grows in the first round only; a leak goes on in the second. Not a test:
# nothing is judged here.
#   tools/cameramemory.sh [output folder [quality]]   (default: build/cameramemory, 3; the log is Pondwick.log)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="${1:-$PONDWICK_BUILD/cameramemory}"
quality="${2:-3}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

say "Building the camera memory benchmark"
cmake --build "$PONDWICK_BUILD" -j3 --target CameraMemoryBenchmark >/dev/null

# The screensaver takes the desktop's resolution.
unset DISPLAY
export PONDWICK_XVFB_SCREEN=800x600x24
source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_wine_start
source "$PONDWICK_ROOT/tools/registry-values.sh"
finish() {
    restore_values
    pondwick_wine_stop
}
trap finish EXIT

product_key='HKLM\Software\Brightmoor\Pondwick 3D Screensaver'
maker_key='HKLM\Software\Brightmoor'
remember_value "$product_key" GraphicsQuality
remember_value "$product_key" UseDesktopRes
remember_value "$maker_key" LogsRootDir
set_value "$product_key" GraphicsQuality "2: $quality"
set_value "$product_key" UseDesktopRes "2: 1"
set_value "$maker_key" LogsRootDir "$(winepath -w "$out")"
rm -f "$out/Pondwick.log"

say "Every camera twice at quality $quality, 800 x 600 (a few minutes in software)"
status=0
(cd "$out" && wine "$PONDWICK_BUILD/testbin/CameraMemoryBenchmark.exe") || status=$?
if [ "$status" -ne 0 ]; then
    echo "The benchmark ended with exit code $status; its log: $out/Pondwick.log" >&2
    exit 1
fi

tr -d '\r' <"$out/Pondwick.log" | awk '
    # "Camera memory: 3 shown, camera 5 of 33, round 1: working set 600.12 MB, private ..., textures 123.62 MB"
    match($0, /Camera memory: [0-9]+ shown, camera [0-9]+ of [0-9]+, round [0-9]+: .* MB$/) {
        split(substr($0, RSTART, RLENGTH), part, /: /)
        split(part[2], head, /[ ,]+/)
        n = head[1] + 0
        camera[n] = head[4]; count = head[6] + 0; round[n] = head[8]
        figures = split(part[3], pair, /, /)
        for (f = 1; f <= figures; ++f) {
            name[f] = pair[f]
            sub(/ [0-9.]+ MB$/, "", name[f])
            value[n, f] = substr(pair[f], length(name[f]) + 2) + 0
        }
        last = n
    }
    function change(from, to) { return from == 0 ? 0 : 100 * (to / from - 1) }
    END {
        if (count == 0) { print "The log holds no camera memory figures"; exit 1 }
        printf "%5s %6s %5s", "shown", "camera", "round"
        for (f = 1; f <= figures; ++f)
            printf " %14s", name[f]
        printf "  (MB)\n"
        for (i = 0; i <= last; ++i) {
            if (!(i in camera))
                continue
            printf "%5d %6s %5s", i, camera[i], round[i]
            for (f = 1; f <= figures; ++f)
                printf " %14.2f", value[i, f]
            printf "\n"
        }
        if (!(count in camera) || last < 2 * count) { print "The run ended before the second round did"; exit 1 }
        for (r = 0; r < 2; ++r) {
            delete seen
            distinct = 0
            for (i = r * count; i < (r + 1) * count; ++i)
                if (!(camera[i] in seen)) { seen[camera[i]] = 1; ++distinct }
            printf "Round %d showed %d different cameras of %d\n", r + 1, distinct, count
        }
        for (f = 1; f <= figures; ++f) {
            low = value[count, f]; high = low
            for (i = count; i <= 2 * count; ++i) {
                if (value[i, f] < low) low = value[i, f]
                if (value[i, f] > high) high = value[i, f]
            }
            printf "%-12s first round %8.2f -> %8.2f MB (%+5.1f %%); second round to %8.2f MB (%+5.1f %%), between %+5.1f %% and %+5.1f %% of the first round'"'"'s end\n",
                   name[f], value[0, f], value[count, f], change(value[0, f], value[count, f]), value[2 * count, f],
                   change(value[count, f], value[2 * count, f]), change(value[count, f], low), change(value[count, f], high)
        }
    }'
