#!/usr/bin/python3
"""scenegen: writes the pond scene's description and its texture images into a folder, for the
scene pack writer.

    scenegen.py <output folder>

The folder receives PONDWICK.scene and the images it names. Everything is made from fixed seeds,
so the output is the same on every run.
"""
import os
import sys
from concurrent.futures import ProcessPoolExecutor

# The jobs run side by side in processes of their own, so each keeps its linear algebra to one
# thread; and nothing is cached beside the sources.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
sys.dont_write_bytecode = True

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pondgen import fishregions, groundpaint, plantpaint, pond, scene, textures  # noqa: E402

DESCRIPTION = "PONDWICK.scene"
HEADER = """The garden pond, written by tools/scenegen/scenegen.py: do not edit.
Centimetres, Z up, the water in the plane z = 0."""


def save_image(array, path):
    pixels = (np.clip(array, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)
    picture = Image.fromarray(pixels, "RGBA" if pixels.shape[2] == 4 else "RGB")
    if path.endswith(".png"):
        picture.save(path, optimize=False, compress_level=6)
    else:
        picture.save(path, quality=88, subsampling=0)
    return picture.size


def paint(job, folder):
    """Paints one texture job and saves its images; returns their names and sizes."""
    function, size, names, args = job
    seed = sum(ord(c) for c in function) * 7919 + sum(int(a) * 31 ** i for i, a in enumerate(args))
    rng = np.random.default_rng(seed & 0xFFFFFFFF)
    painter = getattr(textures, function, None) or getattr(plantpaint, function, None) or getattr(groundpaint, function)
    result = painter(size, rng, *args)
    arrays = result if isinstance(result, tuple) else (result,)
    return {name: save_image(array, os.path.join(folder, name)) for name, array in zip(names, arrays)}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: scenegen.py <output folder>\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    cameras, shadow_camera = pond.layout_cameras()
    chunks = pond.ground_chunks(cameras)
    jobs = pond.TEXTURE_JOBS + pond.ground_texture_jobs(chunks)
    with ProcessPoolExecutor(max_workers=3) as pool:
        paintings = [pool.submit(paint, job, folder) for job in jobs]
        sizes = {name: (size, size) for _, size, names, _ in jobs for name in names}
        garden = pond.build(sizes, cameras, shadow_camera, chunks)
        written = {}
        for job in paintings:
            written.update(job.result())
    if written != sizes:
        sys.stderr.write("scenegen: the images written differ from those the scene names\n")
        return 1
    with open(os.path.join(folder, DESCRIPTION), "w") as out:
        out.write(scene.description_text(garden.scene, HEADER))
    fishregions.write(garden.scene, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
