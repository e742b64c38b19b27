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

from pondgen import fishregions, lightmap, pond, scene, textures  # noqa: E402

DESCRIPTION = "PONDWICK.scene"
HEADER = """The garden pond, written by tools/scenegen/scenegen.py: do not edit.
Millimetres, Z up, the water in the plane z = 0."""


def save_image(array, path):
    pixels = (np.clip(array, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)
    picture = Image.fromarray(pixels, "RGB")
    if path.endswith(".png"):
        picture.save(path, optimize=False, compress_level=6)
    else:
        picture.save(path, quality=90, subsampling=0)
    return picture.size


def paint(job, folder):
    """Paints one texture job and saves its images; returns their names and sizes."""
    function, size, names = job
    rng = np.random.default_rng(sum(ord(c) for c in function) * 7919)
    result = getattr(textures, function)(size, rng)
    arrays = result if isinstance(result, tuple) else (result,)
    return {name: save_image(array, os.path.join(folder, name)) for name, array in zip(names, arrays)}


def bake_light_map(footprints, folder):
    array = lightmap.bake(pond.LIGHT_MAP_SIZE, pond.LIGHT_MAP_EXTENT, footprints, pond.LAMP_POSITION)
    return {pond.LIGHT_MAP: save_image(array, os.path.join(folder, pond.LIGHT_MAP))}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: scenegen.py <output folder>\n")
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    with ProcessPoolExecutor() as pool:
        paintings = [pool.submit(paint, job, folder) for job in pond.TEXTURE_JOBS]
        # The stones' places decide the light map, so the scene is laid out before the bake; the
        # image sizes it names are known beforehand.
        sizes = {name: (size, size) for _, size, names in pond.TEXTURE_JOBS for name in names}
        sizes[pond.LIGHT_MAP] = (pond.LIGHT_MAP_SIZE, pond.LIGHT_MAP_SIZE)
        garden = pond.build(sizes)
        baking = pool.submit(bake_light_map, garden.footprints, folder)
        written = {}
        for job in paintings + [baking]:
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
