#!/usr/bin/python3
"""MakeLogo: the renderer's loading-screen logo. The product name "Pondwick" in a warm golden serif
over a pond seen at a low angle: dark water with ripple rings, a lily pad with its flower and a koi
gliding below the surface, all on black so that the picture melts into the black loading screen.
Drawn at twice the size and scaled down (smooth edges), written as a JPEG of 1024 x 512 pixels.

    MakeLogo.py <output .jpg>
"""
import math
import os
import sys

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

WIDTH, HEIGHT = 1024, 512
SCALE = 2
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
SUBTITLE_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NAME = "Pondwick"
SUBTITLE = "3D SCREENSAVER"


def s(value):
    return int(round(value * SCALE))


def radial_mask(size, centre, radii, softness):
    """An ellipse mask that is 255 inside and falls to 0 over the soft border (fraction of the radii)."""
    w, h = size
    y, x = np.mgrid[0:h, 0:w]
    d = np.sqrt(((x - centre[0]) / radii[0]) ** 2 + ((y - centre[1]) / radii[1]) ** 2)
    value = np.clip((1.0 - d) / softness, 0.0, 1.0) * 255.0
    return Image.fromarray(value.astype(np.uint8), "L")


def water(size, centre, radii):
    """Deep teal water, lighter towards the far (upper) edge where the sky is mirrored."""
    w, h = size
    picture = Image.new("RGB", size, (0, 0, 0))
    draw = ImageDraw.Draw(picture)
    cx, cy = centre
    rx, ry = radii
    top, bottom = cy - ry, cy + ry
    for y in range(int(top), int(bottom) + 1):
        t = (y - top) / (bottom - top)
        r = int(20 + (4 - 20) * t)
        g = int(96 + (34 - 96) * t)
        b = int(118 + (52 - 118) * t)
        draw.line([(0, y), (w, y)], fill=(r, g, b))
    return picture


def ripples(size, centre, rings):
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    cx, cy = centre
    for i, (rx, alpha) in enumerate(rings):
        ry = rx * 0.32
        draw.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], outline=(190, 235, 240, alpha), width=s(2.2))
    return layer.filter(ImageFilter.GaussianBlur(s(0.8)))


def koi(size):
    """A koi seen from above through the water: tapering body, white patch, fins and a forked tail."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    # Body along the x axis, head to the right, then rotated into place below.
    body = [(s(640 + 70 * math.cos(a)), s(380 + 17 * math.sin(a) * (1.0 - 0.45 * max(0.0, -math.cos(a)))))
            for a in [i * math.pi / 40 for i in range(81)]]
    draw.polygon(body, fill=(236, 118, 36, 215))
    draw.polygon([(s(580), s(380)), (s(548), s(360)), (s(556), s(380)), (s(548), s(400))], fill=(226, 104, 30, 200))
    draw.ellipse([s(650), s(368), s(690), s(388)], fill=(246, 238, 226, 205))
    draw.polygon([(s(668), s(368)), (s(648), s(352)), (s(654), s(369))], fill=(240, 150, 70, 170))
    draw.polygon([(s(668), s(392)), (s(648), s(408)), (s(654), s(391))], fill=(240, 150, 70, 170))
    draw.ellipse([s(606), s(372), s(626), s(380)], fill=(250, 242, 232, 150))
    draw.ellipse([s(697), s(374), s(703), s(380)], fill=(20, 20, 20, 200))
    layer = layer.rotate(-8, resample=Image.BICUBIC, center=(s(640), s(380)))
    return layer.filter(ImageFilter.GaussianBlur(s(1.4)))


def lily(size, centre, radius):
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    cx, cy = centre
    rx, ry = radius, radius * 0.42
    # The pad with its notch, seen at a low angle.
    draw.pieslice([cx - rx, cy - ry, cx + rx, cy + ry], start=-70, end=250, fill=(46, 122, 44, 255),
                  outline=(30, 84, 30, 255), width=s(2))
    for angle in range(-50, 250, 40):
        a = math.radians(angle)
        draw.line([(cx, cy), (cx + rx * 0.9 * math.cos(a), cy + ry * 0.9 * math.sin(a))], fill=(92, 168, 76, 255),
                  width=s(1.5))
    # The flower: outer and inner petals, a golden heart.
    fx, fy = cx - rx * 0.15, cy - ry * 0.2

    def petal(angle, length, width, lift, fill):
        # A pointed petal from the heart outwards, tilted up as the flower opens.
        a = math.radians(angle)
        tip = (fx + length * math.cos(a), fy + length * 0.45 * math.sin(a) - lift)
        side = math.radians(angle + 90)
        half = (width * math.cos(side), width * 0.45 * math.sin(side))
        middle = (fx + length * 0.5 * math.cos(a), fy + length * 0.5 * 0.45 * math.sin(a) - lift * 0.6)
        draw.polygon([(fx, fy), (middle[0] + half[0], middle[1] + half[1]), tip,
                      (middle[0] - half[0], middle[1] - half[1])], fill=fill, outline=(190, 84, 132, 255))

    for angle in range(0, 360, 30):
        petal(angle + 15, s(40), s(10), s(10), (250, 206, 224, 255))
    for angle in range(0, 360, 45):
        petal(angle, s(28), s(8), s(22), (244, 160, 198, 255))
    for angle in range(200, 350, 30):
        petal(angle, s(18), s(6), s(30), (236, 128, 176, 255))
    draw.ellipse([fx - s(6), fy - s(20), fx + s(6), fy - s(11)], fill=(255, 210, 63, 255), outline=(217, 164, 0, 255))
    return layer


def title(size):
    """The name in gold with a darker rim and a soft glow, the subtitle below it."""
    w, h = size
    font = ImageFont.truetype(FONT, s(132))
    box = font.getbbox(NAME)
    tw, th = box[2] - box[0], box[3] - box[1]
    x, y = (w - tw) // 2 - box[0], s(72) - box[1]
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).text((x, y), NAME, font=font, fill=255)
    # Vertical gold gradient: light on top, deep amber below.
    gradient = Image.new("RGB", size)
    draw = ImageDraw.Draw(gradient)
    for row in range(h):
        t = min(max((row - s(72)) / float(th), 0.0), 1.0)
        draw.line([(0, row), (w, row)], fill=(int(255 - 27 * t), int(226 - 80 * t), int(120 - 115 * t)))
    glow = mask.filter(ImageFilter.GaussianBlur(s(10))).point(lambda v: int(v * 0.55))
    rim = mask.filter(ImageFilter.MaxFilter(5))
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    layer.paste((60, 150, 160), (0, 0), glow)
    layer.paste((70, 40, 4), (0, 0), rim)
    layer.paste(gradient, (0, 0), mask)
    sub_font = ImageFont.truetype(SUBTITLE_FONT, s(28))
    sub_box = sub_font.getbbox(SUBTITLE)
    sub_w = sub_box[2] - sub_box[0]
    spacing = s(8)
    total = sub_w + spacing * (len(SUBTITLE) - 1)
    cursor = (w - total) // 2
    draw = ImageDraw.Draw(layer)
    for letter in SUBTITLE:
        draw.text((cursor, s(236)), letter, font=sub_font, fill=(200, 226, 228, 255))
        cursor += sub_font.getbbox(letter)[2] - sub_font.getbbox(letter)[0] + spacing if letter != " " else s(14)
    return layer


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: MakeLogo.py <output .jpg>\n")
        return 2
    output = argv[1]
    print("Drawing the loading logo %s" % output)
    size = (s(WIDTH), s(HEIGHT))
    centre, radii = (s(512), s(378)), (s(440), s(118))

    picture = Image.new("RGB", size, (0, 0, 0))
    pond = water(size, centre, radii)
    picture.paste(pond, (0, 0), radial_mask(size, centre, radii, 0.18))
    picture = Image.alpha_composite(picture.convert("RGBA"), koi(size))
    picture = Image.alpha_composite(picture, ripples(size, (s(400), s(362)), [(s(36), 150), (s(74), 110), (s(118), 70),
                                                                               (s(168), 40)]))
    picture = Image.alpha_composite(picture, lily(size, (s(300), s(392)), s(92)))
    # The pond fades out into the black at its edge, the lily included.
    fade = radial_mask(size, centre, (radii[0] * 1.04, radii[1] * 1.2), 0.25)
    picture = Image.composite(picture, Image.new("RGBA", size, (0, 0, 0, 255)), ImageChops.lighter(fade, Image.new("L", size, 0)))
    picture = Image.alpha_composite(picture, title(size))
    picture = picture.convert("RGB").resize((WIDTH, HEIGHT), Image.LANCZOS)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    picture.save(output, "JPEG", quality=92)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
