#!/usr/bin/env python3
"""Writes "Background.bmp", the desktop picture shown while the pond runs as an overlay wallpaper:
one flat colour, RGB(16, 0, 16), the key the overlay shows through. Windows stretches it over the
desktop, so a small picture does."""
import struct
import sys

KEY_RGB = (16, 0, 16)
SIZE = 16


def key_picture(width, height):
    row = bytes((KEY_RGB[2], KEY_RGB[1], KEY_RGB[0])) * width
    row += b"\0" * (-len(row) % 4)
    image = row * height
    headers = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", headers + len(image), 0, 0, headers)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 0, 0, 0, 0)
    return file_header + info_header + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: MakeKeyPicture.py <output Background.bmp>")
    with open(sys.argv[1], "wb") as out:
        out.write(key_picture(SIZE, SIZE))


if __name__ == "__main__":
    main()
