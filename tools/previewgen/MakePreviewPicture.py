#!/usr/bin/python3
"""MakePreviewPicture: the settings program's preview picture, the small view of the pond that
Windows shows on its screensaver page. The pond scene is drawn through one of its cameras by the
scene generator's preview renderer at twice the size, scaled down (which smooths the edges) and
written as a JPEG of 152 x 112 pixels.

    MakePreviewPicture.py <scene description> <output .jpg>
"""
import os
import sys

import numpy as np
from PIL import Image, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenegen"))
import preview  # noqa: E402  (the scene generator's renderer)

WIDTH, HEIGHT = 152, 112
SUPERSAMPLING = 2
# The view onto the fish.
CAMERA = "Camera01"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: MakePreviewPicture.py <scene description> <output .jpg>\n")
        return 2
    description, output = argv[1], argv[2]
    print("Drawing the preview picture %s from %s" % (output, CAMERA))
    scene = preview.read_description(description)
    cameras = {camera["name"]: camera for camera in scene[4]}
    if CAMERA not in cameras:
        sys.stderr.write("the scene has no camera %s\n" % CAMERA)
        return 1
    textures = {name: preview.Texture(path) for name, path in scene[0].items()}
    color = preview.render(scene, textures, cameras[CAMERA], WIDTH * SUPERSAMPLING, HEIGHT * SUPERSAMPLING)
    picture = Image.fromarray((np.clip(color, 0, 1) * 255 + 0.5).astype(np.uint8))
    picture = picture.resize((WIDTH, HEIGHT), Image.LANCZOS)
    # The gravel of the bottom is finer than the picture's pixels: a light blur keeps it from
    # shimmering when Windows scales the picture to its preview window.
    picture = picture.filter(ImageFilter.GaussianBlur(0.7))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    picture.save(output, "JPEG", quality=92)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
