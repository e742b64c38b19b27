"""The fish's regions as the renderer will see them, exported beside the pack for the fish tests,
the benchmark and the start-band check: per pond camera ("Camera.." in name order) its world
position, and per obstacle box ("Bbox002", "Bbox003", ... up to the first missing number) its world
box as the engine computes it: minimum and maximum over the mesh vertices placed by the object's
world matrix, without its children.

    fishregions.write(scene, folder)    # writes <folder>/FishRegions.json
"""
import json
import os
import re

import numpy as np

FILE_NAME = "FishRegions.json"
POND_CAMERA = re.compile(r"Camera..\Z")
FLOAT_MAX = 3.4028234663852886e38


def _as_written(values):
    """Numbers as the scene description writes them (six significant digits), so the export holds
    what the engine reads back."""
    return np.vectorize(lambda v: float("%.6g" % v))(np.asarray(values, dtype=np.float64))


def _local_matrix(item):
    matrix = item.keyframes[0][1] if item.keyframes else item.matrix
    return _as_written(np.asarray(matrix, dtype=np.float64).reshape(4, 4))


def _world_matrix(scene, item):
    """Row-vector matrices: the local matrix, then the parent's world matrix."""
    matrix = _local_matrix(item)
    parent = scene.find(item.parent) if item.parent else None
    while parent is not None:
        matrix = matrix @ _local_matrix(parent)
        parent = scene.find(parent.parent) if parent.parent else None
    return matrix


def _box(scene, item):
    """The engine's bounding box of an object's own meshes; an object without vertices keeps the
    engine's starting values (+max for the minimum, -max for the maximum)."""
    low = np.full(3, FLOAT_MAX)
    high = np.full(3, -FLOAT_MAX)
    world = _world_matrix(scene, item)
    for mesh in getattr(item, "meshes", []):
        if len(mesh.positions) == 0:
            continue
        points = np.hstack([_as_written(mesh.positions), np.ones((len(mesh.positions), 1))]) @ world
        placed = points[:, :3] / points[:, 3:4]
        low = np.minimum(low, placed.min(axis=0))
        high = np.maximum(high, placed.max(axis=0))
    return low, high


def regions(scene):
    """The export's content: cameras and obstacle boxes."""
    cameras = sorted((c for c in scene.cameras if POND_CAMERA.match(c.name)), key=lambda c: c.name)
    objects = {item.name: item for item in scene.objects}
    obstacles = []
    number = 2
    while "Bbox%03d" % number in objects:
        name = "Bbox%03d" % number
        low, high = _box(scene, objects[name])
        obstacles.append({"name": name, "min": [float(v) for v in low], "max": [float(v) for v in high]})
        number += 1
    return {
        "cameras": [{"name": c.name, "position": [float(v) for v in _world_matrix(scene, c)[3, :3]]} for c in cameras],
        "obstacles": obstacles,
    }


def write(scene, folder):
    with open(os.path.join(folder, FILE_NAME), "w") as out:
        json.dump(regions(scene), out, indent=1)
        out.write("\n")
