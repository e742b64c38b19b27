#!/usr/bin/env bash
# What the length of the user's playlist costs the renderer: the benchmark build PlaylistBenchmark
# runs the screensaver with a playlist of one track and of a thousand (copies of a 2-second Ogg
# track made here) at quality 2 in a 1280x1024 display and prints, for each, the start-up, the end
# after a key, the working set, private bytes, threads and handles a few seconds into the music.
# Not a test: nothing is judged here.
#   tools/playlistbench.sh [output folder]   (default: build/playlistbench; the logs are Pondwick.log)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="${1:-$PONDWICK_BUILD/playlistbench}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

say "Building the renderer and the playlist benchmark"
cmake --build "$PONDWICK_BUILD" -j3 --target PondwickRenderer PlaylistBenchmark >/dev/null

say "Making a 2-second track"
sox -n -r 44100 -b 16 -c 2 "$out/track.wav" synth 2 sine 440 sine 660 vol 0.5
oggenc -Q -s 1 -q 4 -o "$out/track.ogg" "$out/track.wav"
rm "$out/track.wav"

# The screensaver takes the desktop's resolution.
unset DISPLAY
export PONDWICK_XVFB_SCREEN=1280x1024x24
source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_wine_start
trap pondwick_wine_stop EXIT

# The renderer's process on the host, when the benchmark asks: its threads, its open files and
# pipes (what Wine's handles become there), its resident memory and the first of the list's tracks
# it holds open.
answer_samples() {
    # A sample that fails answers nothing; the benchmark then says so.
    set +e
    local pid fds
    while true; do
        if [ -f "$out/sample.request" ] && [ ! -f "$out/sample.txt" ]; then
            # The renderer of this prefix, not the benchmark whose command line names it.
            pid="$(pgrep -f 'Pondwick 3D Screensaver.exe' | while read -r candidate; do
                tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
                    ! tr '\0' ' ' <"/proc/$candidate/cmdline" 2>/dev/null | grep -q PlaylistBenchmark &&
                    echo "$candidate"
            done | head -n 1 || true)"
            if [ -n "$pid" ]; then
                fds="$(ls -l "/proc/$pid/fd" 2>/dev/null | tail -n +2)"
                printf 'threads %s, open files %s (pipes %s), resident %s MB; tracks open: %s\n' \
                    "$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")" "$(grep -c . <<<"$fds" || true)" \
                    "$(grep -c 'pipe:' <<<"$fds" || true)" \
                    "$(awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")" \
                    "$(grep -o 't[0-9]*\.ogg' <<<"$fds" | sort | head -n 3 | tr '\n' ' ')" >"$out/sample.tmp"
                mv "$out/sample.tmp" "$out/sample.txt"
            fi
        fi
        sleep 0.1
    done
}
answer_samples &
sampler=$!
trap 'kill "$sampler" 2>/dev/null; pondwick_wine_stop' EXIT

say "The renderer with 1 and with 1000 tracks (a minute or two)"
cd "$out"
wine "$PONDWICK_BUILD/testbin/PlaylistBenchmark.exe" "$(winepath -w "$out/track.ogg")" \
    "$(winepath -w "$PONDWICK_BUILD/bin/Pondwick 3D Screensaver.exe")" "$(winepath -w "$out")" >"$out/figures.txt" 2>/dev/null
cat "$out/figures.txt"
