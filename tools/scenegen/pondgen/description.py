"""The scene description read back as the generator wrote it (scene.py): the images, the materials
with their maps, and the objects, lights and cameras with their key frames and meshes, for the tools
that check the pond and draw it.

    images, materials, items, ambient = description.read(path)

images maps an image name to its file beside the description; materials maps a name to a record of
its maps and values; items are in the order written. Lines are split on blanks unless they quote a
name with a space in it: the vertex lines, most of the text, never do."""
import os
import shlex

import numpy as np

from .scene import FVF_SKINNED


class Item:
    def __init__(self, kind, name):
        self.kind = kind
        self.name = name
        self.parent = None
        self.frames = []
        self.times = []
        self.anim = False
        self.meshes = []
        self.projection = None
        self.light_type = None
        self.values = {}


class MeshRecord:
    """One mesh: every vertex as written (rows), and its parts by the vertex format."""

    def __init__(self, material, fvf):
        self.material = material
        self.fvf = fvf
        self.rows = []
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []
        self.weights = []
        self.bone_indices = []
        self.bones = []

    def _split_rows(self):
        # position, then for the skinned format three weights and four bone indices, normal, uv
        width = max((len(row) for row in self.rows), default=0)
        rows = np.array(self.rows, dtype=np.float64).reshape(len(self.rows), width)
        self.rows = rows
        self.positions = rows[:, :3].reshape(-1, 3)
        if self.fvf == FVF_SKINNED:
            self.weights = rows[:, 3:6].reshape(-1, 3)
            self.bone_indices = rows[:, 6:10].astype(np.int64).reshape(-1, 4)
            self.normals = rows[:, 10:13].reshape(-1, 3)
            self.uvs = rows[:, 13:15].reshape(-1, 2)
        else:
            self.weights = np.zeros((0, 3))
            self.bone_indices = np.zeros((0, 4), dtype=np.int64)
            self.normals = rows[:, 3:6].reshape(-1, 3)
            self.uvs = rows[:, 6:8].reshape(-1, 2)
        self.indices = np.array(self.indices, dtype=np.int64)


# The values a material or an item line carries, as lists of floats.
MATERIAL_COLOURS = ("diffuse", "ambient", "specular", "emissive")
ITEM_VALUES = ("diffuse", "range", "atten", "specular")
# What a material's lines may say after its name.
MATERIAL_KEYS = ("map", "size", "texture", "address", "twoSided", "alphaRef", "power") + MATERIAL_COLOURS


def read(path):
    images, materials, items = {}, {}, []
    material = None
    current = None
    mesh = None
    ambient = None
    with open(path) as text:
        for line in text:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            words = line.split() if '"' not in line else shlex.split(line)
            key, args = words[0], words[1:]
            if key == "vertex":
                mesh.rows.append([float(a) for a in args])
            elif key == "bone":
                mesh.bones.append((args[0], int(args[1])))
            elif key == "indices":
                mesh.indices.extend(int(a) for a in args)
            elif key == "image":
                images[args[0]] = os.path.join(os.path.dirname(path), args[1])
            elif key == "material":
                material = {"name": args[0], "maps": []}
                materials[args[0]] = material
                current = None
            elif key in MATERIAL_KEYS and material is not None and current is None:
                if key == "map":
                    material["maps"].append({"kind": args[0], "channel": int(args[1])})
                elif key in ("size", "texture", "address"):
                    material["maps"][-1][key] = args
                elif key in ("twoSided", "alphaRef"):
                    material[key] = int(args[0])
                elif key in MATERIAL_COLOURS:
                    material[key] = [float(a) for a in args]
                elif key == "power":
                    material[key] = float(args[0])
            elif key in ("object", "light", "camera"):
                current = Item(key, args[0])
                if key == "light":
                    current.light_type = args[1]
                items.append(current)
                material = None
                mesh = None
            elif key == "parent":
                current.parent = args[0]
            elif key == "anim":
                current.anim = True
            elif key == "frame":
                current.times.append(float(args[0]))
                current.frames.append(np.array([float(a) for a in args[1:17]]).reshape(4, 4))
            elif key == "mesh":
                mesh = MeshRecord(args[0], int(args[1], 16))
                current.meshes.append(mesh)
            elif key == "projection":
                current.projection = np.array([float(a) for a in args]).reshape(4, 4)
            elif key == "environment":
                ambient = [float(a) for a in args]
            elif current is not None and key in ITEM_VALUES:
                current.values[key] = [float(a) for a in args]
    for item in items:
        for m in item.meshes:
            m._split_rows()
    return images, materials, items, ambient
