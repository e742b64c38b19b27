#!/usr/bin/env bash
# Makes the texture test images in the given folder, one solid colour each:
# Stone.jpg 16x16 (30, 60, 90), Leaf.png 8x8 (200, 100, 50) at half alpha, Bark.tga 8x4
# (10, 20, 30), Grass.bmp 4x4 (90, 60, 30), and the six JPEG faces Face0.jpg to Face5.jpg (4x4)
# in the colours of the cube map resource.
set -euo pipefail
folder="$1"
echo "Making texture test images in $folder"
mkdir -p "$folder"
convert -size 16x16 'xc:rgb(30,60,90)' -quality 100 "$folder/Stone.jpg"
convert -size 8x8 'xc:rgba(200,100,50,0.5)' "$folder/Leaf.png"
convert -size 8x4 'xc:rgb(10,20,30)' -alpha on "$folder/Bark.tga"
convert -size 4x4 'xc:rgb(90,60,30)' -type TrueColor "BMP3:$folder/Grass.bmp"
colours=(red lime blue yellow magenta cyan)
for face in 0 1 2 3 4 5; do
    convert -size 4x4 "xc:${colours[$face]}" -quality 100 "$folder/Face$face.jpg"
done
