#!/usr/bin/python3
"""checkscene: checks the written pond scene against the rules the renderer and the fish rely on,
and prints every failure with its rule, object and camera.

    checkscene.py <scene description> <scene pack> <effects folder>

Reads the description the pack was written from (with its images beside it) and the pack's size.
Exits 1 when a rule fails.
"""
import os
import re
import shlex
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pondgen import checks  # noqa: E402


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
    def __init__(self, material, fvf):
        self.material = material
        self.fvf = fvf
        self.positions = []
        self.normals = []
        self.uvs = []
        self.indices = []
        self.weights = []
        self.bone_indices = []
        self.bones = []


def read_description(path):
    images, materials, items = {}, {}, []
    material = None
    current = None
    mesh = None
    ambient = None
    with open(path) as text:
        for line in text:
            if not line.strip() or line.startswith("#"):
                continue
            words = line.split() if '"' not in line else shlex.split(line)
            key, args = words[0], words[1:]
            if key == "vertex":
                mesh.positions.append([float(a) for a in args[:3]])
                if mesh.fvf == checks.FVF_SKINNED:
                    # position, three weights, four bone indices, normal, uv
                    mesh.weights.append([float(a) for a in args[3:6]])
                    mesh.bone_indices.append([int(a) for a in args[6:10]])
                    mesh.normals.append([float(a) for a in args[10:13]])
                    mesh.uvs.append([float(a) for a in args[13:15]])
                else:
                    mesh.normals.append([float(a) for a in args[3:6]])
                    mesh.uvs.append([float(a) for a in args[6:8]])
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
            elif key == "map":
                material["maps"].append({"kind": args[0], "channel": int(args[1])})
            elif key in ("size", "texture", "address") and material is not None and current is None:
                material["maps"][-1][key] = args
            elif key in ("twoSided", "alphaRef") and material is not None and current is None:
                material[key] = int(args[0])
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
            elif current is not None and key in ("diffuse", "range", "atten", "specular"):
                current.values[key] = [float(a) for a in args]
    for item in items:
        for m in item.meshes:
            m.positions = np.array(m.positions).reshape(-1, 3)
            m.normals = np.array(m.normals).reshape(-1, 3)
            m.uvs = np.array(m.uvs).reshape(-1, 2)
            m.indices = np.array(m.indices, dtype=np.int64)
            m.weights = np.array(m.weights).reshape(-1, 3)
            m.bone_indices = np.array(m.bone_indices, dtype=np.int64).reshape(-1, 4)
    return images, materials, items, ambient


def effect_conditions(folder):
    conditions = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".xml"):
            root = ElementTree.parse(os.path.join(folder, name)).getroot()
            for condition in root.iter("Condition"):
                conditions.append(frozenset(t.text for t in condition.iter("Texture")))
    return conditions


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: checkscene.py <scene description> <scene pack> <effects folder>\n")
        return 2
    images, materials, items, ambient = read_description(argv[1])
    failures = checks.run(images, materials, items, ambient, os.path.getsize(argv[2]), effect_conditions(argv[3]),
                          lambda path: Image.open(path))
    failed = [f for f in failures if f[0] not in checks.OPEN_RULES]
    for rule, name, camera, text in failures:
        word = "FAILED" if rule not in checks.OPEN_RULES else "OPEN"
        print("%s %s: %s%s: %s" % (word, rule, name, " (%s)" % camera if camera else "", text))
    print("%d failures, %d open" % (len(failed), len(failures) - len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
