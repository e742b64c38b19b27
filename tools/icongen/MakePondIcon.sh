#!/usr/bin/env bash
# Draws the settings program's icon with ImageMagick: a round garden pond seen from above, with a
# stone rim, rippling water, a koi below the surface and a flowering water lily. Writes the icon
# file (256, 48, 32, 24 and 16 pixels) and, beside it, the 256-pixel picture as PNG.
#   MakePondIcon.sh <output .ico>
set -euo pipefail
output="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "Drawing the pond icon $output"

size=256
# Water: deep in the middle, lighter towards the shallow edge.
convert -size ${size}x${size} radial-gradient:'#2f8f99'-'#0a3440' "$work/water.png"
convert -size ${size}x${size} xc:none -fill white -draw "circle 128,128 128,18" "$work/water-mask.png"
convert "$work/water.png" "$work/water-mask.png" -alpha off -compose CopyOpacity -composite "$work/pond.png"

# The koi under the surface: a tapered body with a white patch, tail and fins, softened as if seen
# through water.
convert -size ${size}x${size} xc:none \
    -fill '#e0761e' -draw "path 'M 76,150 C 66,140 54,132 46,130 C 52,142 52,158 46,170 C 54,168 66,160 76,150 Z'" \
    -fill '#f08a2c' -draw "path 'M 140,148 C 134,130 104,130 76,150 C 104,168 134,166 140,148 Z'" \
    -fill '#f4f0e6' -draw "path 'M 120,142 C 112,136 100,138 96,146 C 104,152 116,152 120,142 Z'" \
    -fill '#e8832a' -draw "path 'M 112,137 L 120,122 L 126,139 Z'" -draw "path 'M 112,159 L 120,174 L 126,157 Z'" \
    -fill '#1a1a1a' -draw "circle 132,145 132,142.5" \
    -blur 0x1.2 -channel A -evaluate multiply 0.85 +channel "$work/koi.png"

# Ripples spreading from a drop.
convert -size ${size}x${size} xc:none -fill none -strokewidth 3 \
    -stroke 'rgba(200,240,245,0.55)' -draw "ellipse 170,92 16,9 0,360" \
    -stroke 'rgba(200,240,245,0.40)' -draw "ellipse 170,92 30,17 0,360" \
    -stroke 'rgba(200,240,245,0.25)' -draw "ellipse 170,92 45,26 0,360" \
    -blur 0x0.6 "$work/ripples.png"

# The lily pad with its notch and veins, and a pink flower on it.
convert -size ${size}x${size} xc:none \
    -fill '#2f7a2a' -stroke '#1f5a1c' -strokewidth 2 \
    -draw "path 'M 176,176 L 214,158 A 42,42 0 1,1 200,140 Z'" \
    -stroke '#5aa84a' -strokewidth 2 \
    -draw "line 176,176 150,150" -draw "line 176,176 140,182" -draw "line 176,176 160,212" \
    -draw "line 176,176 198,212" -draw "line 176,176 214,190" \
    "$work/pad.png"
petals=()
for angle in 0 45 90 135 180 225 270 315; do
    petals+=(-draw "push graphic-context translate 168,166 rotate $angle ellipse 0,-11 5,11 0,360 pop graphic-context")
done
inner=()
for angle in 22 112 202 292; do
    inner+=(-draw "push graphic-context translate 168,166 rotate $angle ellipse 0,-7 4,7 0,360 pop graphic-context")
done
convert -size ${size}x${size} xc:none -stroke '#c2568a' -strokewidth 1 \
    -fill '#f9c3da' "${petals[@]}" -fill '#f29bc2' "${inner[@]}" \
    -fill '#ffd23f' -stroke '#d9a400' -draw "circle 168,166 168,161" \
    "$work/flower.png"

# The stone rim around the water, with a few darker and lighter stones in it.
convert -size ${size}x${size} xc:none -fill none -strokewidth 14 -stroke '#8a7a62' \
    -draw "circle 128,128 128,14" -strokewidth 3 -stroke '#5e513f' -draw "circle 128,128 128,6" \
    -stroke '#b3a486' -strokewidth 2 -draw "circle 128,128 128,21" \
    -stroke none -fill '#6f624e' -draw "ellipse 128,13 9,5 0,360" -draw "ellipse 40,60 6,8 0,360" \
    -draw "ellipse 232,150 5,9 0,360" -draw "ellipse 70,228 9,5 0,360" \
    -fill '#a89878' -draw "ellipse 200,32 8,5 0,360" -draw "ellipse 17,150 5,8 0,360" \
    -draw "ellipse 160,242 8,5 0,360" "$work/rim.png"

# Duckweed floating near the edge.
convert -size ${size}x${size} xc:none -fill '#7fbf3f' -stroke '#4f8f2f' -strokewidth 1 \
    -draw "circle 62,96 62,92" -draw "circle 70,90 70,87" -draw "circle 56,88 56,85" \
    -draw "circle 96,214 96,210" -draw "circle 104,208 104,205" "$work/duckweed.png"

convert "$work/pond.png" "$work/koi.png" -composite "$work/ripples.png" -composite \
    "$work/duckweed.png" -composite "$work/pad.png" -composite "$work/flower.png" -composite \
    "$work/rim.png" -composite \
    "$work/icon256.png"
cp "$work/icon256.png" "${output%.*}.png"
convert "$work/icon256.png" -depth 8 -define icon:auto-resize=256,48,32,24,16 "$output"
