#!/usr/bin/env bash
# A look review of the pond: a shot of every pond camera at quality 3 and three at quality 4 (with
# the shadows, each through a camera held over lily clumps, where the lilies shade the fish),
# 800x600, laid out with the camera names on one sheet to look at. Not a test: nothing is judged
# here.
#   tools/lookreview.sh [output folder]      (default: build/lookreview; the sheet is sheet.png)
#
# The look-review build changes the camera every 2 s through 0.2 s of black. A change comes on the
# first frame past the period, so a period lasts 2.04 s of the testing session's 0.04 s frames and
# drifts away from shots every 2 s: the session shoots every second instead, and each view gets the
# shot farthest from its changes. The log names the camera of each moment ("Pond camera N of M from
# T s: "Name""). The first view is on screen only while the start-up fade-in (3 s) still darkens it,
# so one more run, of the renderer itself (a change every 60 s), shoots that view at 57 s: it is the
# same first camera in every testing run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="${1:-$PONDWICK_BUILD/lookreview}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

say "Building the renderer and the look-review build"
# The quality-4 shots' builds, each holding a view over lilies.
held_builds=(PondwickBankCamera PondwickLilyCamera24 PondwickLilyCamera31)
cmake --build "$PONDWICK_BUILD" -j3 --target PondwickRenderer PondwickLookReview "${held_builds[@]}" >/dev/null

# A virtual display of the shots' size (the screensaver takes the desktop's resolution) and a Wine
# prefix of its own: the tests may be using the project's prefix on another display meanwhile.
export PONDWICK_XVFB_SCREEN=800x600x24
source "$PONDWICK_ROOT/tools/wine-env.sh"
pondwick_wine_start_own LookReview

product_key='HKLM\Software\Brightmoor\Pondwick 3D Screensaver'
maker_key='HKLM\Software\Brightmoor'
source "$PONDWICK_ROOT/tools/registry-values.sh"
finish() {
    restore_values
    pondwick_wine_stop
}
trap finish EXIT
remember_value "$product_key" GraphicsQuality
remember_value "$product_key" UseDesktopRes
remember_value "$maker_key" LogsRootDir
set_value "$product_key" UseDesktopRes "2: 1"

# Runs a program in a folder of its own at a quality with the testing option; the log goes there too.
run_session() {
    local folder="$1" program="$2" quality="$3" session="$4"
    rm -rf "$folder"
    mkdir -p "$folder"
    set_value "$product_key" GraphicsQuality "2: $quality"
    set_value "$maker_key" LogsRootDir "$(winepath -w "$folder")"
    say "Quality $quality, $session: $(basename "$program") in $folder"
    local status=0
    (cd "$folder" && wine "$program" "$session") || status=$?
    if [ "$status" -ne 0 ]; then
        echo "The renderer ended with exit code $status; its log: $folder/Pondwick.log" >&2
        exit 1
    fi
}

# The camera on screen at a time of the session: the last one the log names at or before it.
camera_at() {
    tr -d '\r' <"$1" | awk -v t="$2" '
        match($0, /Pond camera [0-9]+ of [0-9]+ from [0-9.]+ s: "[^"]*"/) {
            split(substr($0, RSTART, RLENGTH), part, /[ "]+/)
            if (part[7] + 0 <= t + 0)
                camera = sprintf("%02d %s", part[3], part[9])
        }
        END { print (camera == "" ? "(no camera logged)" : camera) }'
}

# For each camera the log names, "number name|shot": the shot (of a session of shots a second
# apart from 1 s) farthest from the camera's changes, where the fade through black is.
best_shots() {
    tr -d '\r' <"$1" | awk -v shots="$2" '
        match($0, /Pond camera [0-9]+ of [0-9]+ from [0-9.]+ s: "[^"]*"/) {
            split(substr($0, RSTART, RLENGTH), part, /[ "]+/)
            ++count
            start[count] = part[7] + 0
            camera[count] = sprintf("%02d %s", part[3], part[9])
        }
        END {
            for (i = 1; i <= count; ++i) {
                # The last period is as long as the one before.
                end = i < count ? start[i + 1] : (i > 1 ? 2 * start[i] - start[i - 1] : 1e9)
                best = 0
                margin = -1
                for (shot = 1; shot <= shots; ++shot) {
                    if (shot < start[i] || shot >= end)
                        continue
                    m = shot - start[i] < end - shot ? shot - start[i] : end - shot
                    if (m > margin) {
                        margin = m
                        best = shot
                    }
                }
                if (best > 0)
                    print camera[i] "|" best
            }
        }'
}

shots=67
review="$PONDWICK_BUILD/testbin/PondwickLookReview.exe"
renderer="$PONDWICK_BUILD/bin/Pondwick 3D Screensaver.exe"
run_session "$out/q3" "$review" 3 "/TESTINGMODE=$shots,1,1"
run_session "$out/first" "$renderer" 3 /TESTINGMODE=1,57,0
for build in "${held_builds[@]}"; do
    run_session "$out/q4-$build" "$PONDWICK_BUILD/testbin/$build.exe" 4 /TESTINGMODE=1,5,0
done

# The tiles in camera order, each labelled by its camera; the first view from its undimmed run.
tiles=()
first_camera="$(camera_at "$out/first/Pondwick.log" 57)"
while IFS='|' read -r camera shot; do
    picture="$(printf '%s/q3/Pondwick%02d.jpg' "$out" "$shot")"
    if [ "$shot" -lt 3 ]; then
        if [ "$camera" = "$first_camera" ]; then
            picture="$out/first/Pondwick01.jpg"
            camera="$camera (at 57 s)"
        else
            camera="$camera (fading in)"
        fi
    fi
    tiles+=("$camera|$picture")
done < <(best_shots "$out/q3/Pondwick.log" "$shots")
total="$(tr -d '\r' <"$out/q3/Pondwick.log" | sed -n 's/.*Pond camera [0-9]* of \([0-9]*\) from.*/\1/p' | head -n 1)"
distinct="$(printf '%s\n' "${tiles[@]}" | cut -c1-2 | sort -u | wc -l)"
if [ "$distinct" != "$total" ]; then
    echo "The session showed $distinct of ${total:-?} cameras" >&2
fi
for build in "${held_builds[@]}"; do
    camera="$(camera_at "$out/q4-$build/Pondwick.log" 5)"
    tiles+=("~q4 $camera|$out/q4-$build/Pondwick01.jpg")
done

arguments=()
while IFS='|' read -r camera picture; do
    arguments+=(-label "${camera#\~}" "$picture")
done < <(printf '%s\n' "${tiles[@]}" | LC_ALL=C sort)
say "Laying out ${#tiles[@]} shots on $out/sheet.png"
# ImageMagick's default font may be missing: fontconfig's sans-serif file is always there.
montage "${arguments[@]}" -tile 6x -geometry 400x300+4+4 -font "$(fc-match -f '%{file}' sans-serif)" -pointsize 18 \
    -background '#202020' -fill white -depth 8 "$out/sheet.png"
say "The sheet: $out/sheet.png"
