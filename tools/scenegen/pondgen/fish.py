"""The pond's fish, as the fish system drives them: a root dummy "Fish%02i_Dummy01" that places the
fish, its skinned body "Fish%02i_body01" on nine spine bones "Fish%02i_Bone02".."_Bone10" chained
from the root, two eyes on the head, four jaw and two gill bones, twelve fin bones along the spine
and two marker dummies, one at the snout and one atop the dorsal fin: 33 objects a fish.

The model's axes: +y forward, +z up, +x its side; 60 long, the snout 12 ahead of the root. The
spine bones stand still (the fish system bends them); the jaw, gill and fin bones beat in a loop
of keyframes that the fish system plays.
"""
import math

import numpy as np

from .scene import GeomObject, Mesh, placement, translation
from .terrain import vertex_normals

LENGTH = 60.0
SNOUT = 12.0  # ahead of the root
SPINE_BONES = range(2, 11)  # "_Bone02" .. "_Bone10"
SPINE_STEP = 6.0
BEAT_MS = 1000
BEAT_STEP_MS = 100


def _profile(s):
    """Half height and half width of the body at s (0 at the snout, 1 where the tail fin starts),
    as fractions of the body length."""
    nose = np.sqrt(np.clip(s / 0.12, 0.0, 1.0))
    behind = np.clip((s - 0.35) / 0.65, 0.0, None)
    height = 0.125 * nose * (1.0 - 0.78 * behind ** 1.3) + 0.01
    width = 0.085 * nose * (1.0 - 0.75 * behind ** 1.2) + 0.008
    return height, width


def _body(length, rings=40, around=24):
    s = np.linspace(0.0, 1.0, rings)
    theta = np.linspace(0.0, 2.0 * np.pi, around + 1)  # the seam vertex repeats for the texture
    height, width = _profile(s)
    ss, tt = np.meshgrid(s, theta, indexing="ij")
    hh, ww = np.meshgrid(height, theta, indexing="ij")[0], np.meshgrid(width, theta, indexing="ij")[0]
    # A flatter belly than back.
    belly = np.where(np.sin(tt) < 0, 0.85, 1.0)
    x = (0.5 - ss) * length
    y = np.cos(tt) * ww * length
    z = np.sin(tt) * hh * length * belly - 0.02 * length * ss
    positions = np.stack([x, y, z], axis=-1).reshape(-1, 3)
    uv = np.stack([ss * 0.78, tt / (2.0 * np.pi)], axis=-1).reshape(-1, 2)
    columns = around + 1
    j = np.arange(around)
    tris = []
    for r in range(rings - 1):
        a, b = r * columns, (r + 1) * columns
        tris.append(np.stack([a + j, a + j + 1, b + j + 1], axis=1))
        tris.append(np.stack([a + j, b + j + 1, b + j], axis=1))
    # Caps: the snout and the tail's root are closed by fans around their ring's centre.
    triangles = np.concatenate(tris)
    snout = len(positions)
    tail = snout + 1
    positions = np.concatenate([positions, [[0.5 * length + 0.004 * length, 0.0, 0.0],
                                            [x[-1, 0], 0.0, -0.02 * length]]])
    uv = np.concatenate([uv, [[0.0, 0.5], [0.78, 0.5]]])
    last = (rings - 1) * columns
    triangles = np.concatenate([triangles,
                                np.stack([np.full(around, snout), j + 1, j], axis=1),
                                np.stack([np.full(around, tail), last + j, last + j + 1], axis=1)])
    return positions, uv, triangles


def _fin(outline, rows, length, u0):
    """A thin fin as a flat sheet between its root line and its outline: outline(t) gives the tip
    point for t in 0..1 and the root point; the texture's fin strip lies at u0..1."""
    t = np.linspace(0.0, 1.0, rows)
    k = np.linspace(0.0, 1.0, 6)
    root, tip = outline(t)
    points = root[:, None, :] + (tip - root)[:, None, :] * k[None, :, None]
    positions = points.reshape(-1, 3) * length
    uv = np.stack([u0 + (1.0 - u0) * np.repeat(k[None, :], rows, 0), np.repeat(t[:, None], 6, 1)], axis=-1).reshape(-1, 2)
    i = np.arange(rows - 1)[:, None] * 6 + np.arange(5)[None, :]
    i = i.reshape(-1)
    triangles = np.concatenate([np.stack([i, i + 6, i + 7], axis=1), np.stack([i, i + 7, i + 1], axis=1)])
    return positions, uv, triangles


def _tail_fin(t):
    """A forked tail: the root across the tail's end, the tips of the lobes far behind."""
    root = np.stack([np.full_like(t, -0.5), np.zeros_like(t), (t - 0.5) * 0.05 - 0.02], axis=1)
    spread = (t - 0.5) * 2.0
    fork = 0.20 - 0.11 * np.cos(spread * np.pi * 0.5) ** 2  # shorter in the middle
    tip = np.stack([-0.5 - fork, np.zeros_like(t), spread * 0.16 - 0.02], axis=1)
    return root, tip


def _dorsal_fin(t):
    root_x = 0.12 - 0.42 * t
    s = 0.5 - root_x
    height, _ = _profile(s)
    root = np.stack([root_x, np.zeros_like(t), height * 0.97], axis=1)
    rise = 0.07 * np.sin(np.pi * np.clip(t * 1.1, 0.0, 1.0)) ** 0.6 + 0.005
    tip = np.stack([root_x - 0.05, np.zeros_like(t), height + rise], axis=1)
    return root, tip


def _pectoral_fin(side):
    def outline(t):
        root = np.stack([0.28 - 0.06 * t, side * 0.07 * np.ones_like(t), -0.06 + 0.0 * t], axis=1)
        tip = np.stack([0.20 - 0.10 * t, side * (0.07 + 0.10 * np.sin(np.pi * (0.15 + 0.7 * t))), -0.10 - 0.02 * t], axis=1)
        return root, tip
    return outline


def _merge(parts):
    positions, uvs, triangles = [], [], []
    offset = 0
    for p, uv, tri in parts:
        positions.append(p)
        uvs.append(uv)
        triangles.append(tri + offset)
        offset += len(p)
    return np.concatenate(positions), np.concatenate(uvs), np.concatenate(triangles)


def _to_model(positions):
    """From the shape helpers' frame (head toward +x, centred) into the model's (+y forward, the
    snout 12 ahead of the root)."""
    x, y, z = positions[:, 0], positions[:, 1], positions[:, 2]
    return np.stack([-y, x + SNOUT - LENGTH * 0.5, z], axis=1)


def _spine_y(bone):
    return SPINE_STEP - SPINE_STEP * (bone - 2)


def _spine_weights(positions):
    """Two neighbouring spine bones share each vertex by where it lies along the body."""
    y = np.clip(positions[:, 1], _spine_y(10), _spine_y(2))
    place = (_spine_y(2) - y) / SPINE_STEP  # 0 at Bone02, 8 at Bone10
    first = np.minimum(np.floor(place).astype(np.int64), 7)
    share = place - first
    weights = np.zeros((len(positions), 3))
    weights[:, 0] = 1.0 - share
    weights[:, 1] = share
    indices = np.full((len(positions), 4), 255, dtype=np.int64)
    indices[:, 0] = first
    indices[:, 1] = first + 1
    return weights, indices


def _skinned(material, parts, bones):
    positions, uv, triangles = _merge(parts)
    positions = _to_model(positions)
    mesh = Mesh(material, positions, vertex_normals(positions, triangles), uv, triangles)
    weights, indices = _spine_weights(positions)
    mesh.skin(weights, indices, bones)
    return mesh


def _eye(material, side):
    """A small sphere; its texture is the skin's eye."""
    around, rings, radius = 8, 5, 1.3
    theta, phi = np.meshgrid(np.linspace(0, 2 * np.pi, around, endpoint=False), np.linspace(-1.2, 1.2, rings))
    points = np.stack([np.cos(theta) * np.cos(phi), np.sin(theta) * np.cos(phi), np.sin(phi)], axis=-1).reshape(-1, 3)
    points = np.concatenate([points, [[0, 0, -1.0], [0, 0, 1.0]]]) * radius
    j = np.arange(around)
    k = (j + 1) % around
    tris = []
    for r in range(rings - 1):
        tris += [np.stack([r * around + j, r * around + k, (r + 1) * around + k], axis=1),
                 np.stack([r * around + j, (r + 1) * around + k, (r + 1) * around + j], axis=1)]
    bottom, top = len(points) - 2, len(points) - 1
    tris += [np.stack([np.full(around, bottom), k, j], axis=1),
             np.stack([(rings - 1) * around + j, (rings - 1) * around + k, np.full(around, top)], axis=1)]
    triangles = np.concatenate(tris)
    uv = np.tile([0.055, 0.07 if side > 0 else 0.43], (len(points), 1))
    return Mesh(material, points, vertex_normals(points, triangles), uv, triangles)


def _beat(offset, axis, amplitude, phase=0.0):
    """Keyframes of a bone that turns to and fro about one local axis in one loop."""
    keys = []
    for ms in range(0, BEAT_MS + 1, BEAT_STEP_MS):
        angle = amplitude * math.sin(2.0 * math.pi * ms / BEAT_MS + phase)
        c, s = math.cos(angle), math.sin(angle)
        turn = np.identity(4)
        a, b = {"x": (1, 2), "y": (0, 2), "z": (0, 1)}[axis]
        turn[a, a], turn[a, b], turn[b, a], turn[b, b] = c, s, -s, c
        keys.append((ms, turn @ translation(offset)))
    keys[-1] = (BEAT_MS, keys[0][1])
    return keys


def _beating(name, parent, offset, axis, amplitude, phase=0.0):
    keys = _beat(offset, axis, amplitude, phase)
    return GeomObject(name, keys[0][1], parent=parent, keyframes=keys)


# Fin bones: (number, parent spine bone, offset from it, axis, amplitude). Pectoral, pelvic,
# dorsal, anal and tail fins, from head to tail.
FIN_BONES = [
    (1, 3, (3.5, 0.0, -2.5), "y", 0.35), (2, 3, (-3.5, 0.0, -2.5), "y", 0.35),
    (3, 5, (2.0, 0.0, -4.0), "y", 0.25), (4, 5, (-2.0, 0.0, -4.0), "y", 0.25),
    (5, 4, (0.0, 2.0, 6.0), "y", 0.12), (6, 5, (0.0, 0.0, 6.0), "y", 0.12),
    (7, 6, (0.0, 0.0, 5.0), "y", 0.12), (8, 7, (0.0, 0.0, 4.0), "y", 0.12),
    (9, 7, (0.0, 0.0, -3.5), "y", 0.12), (10, 8, (0.0, 0.0, -3.0), "y", 0.12),
    (11, 10, (0.0, -3.0, 1.5), "z", 0.15), (12, 10, (0.0, -3.0, -1.5), "z", 0.15),
]


def fish(number, body_material, fin_material, matrix):
    """The 33 objects of fish number (1-based), its root placed by matrix."""
    prefix = "Fish%02d" % number
    bone_names = ["%s_Bone%02d" % (prefix, b) for b in SPINE_BONES]
    palette = list(zip(bone_names, range(len(bone_names))))
    body = _skinned(body_material, [_body(LENGTH, rings=22, around=14)], palette)
    fins = _skinned(fin_material, [_fin(_tail_fin, 7, LENGTH, 0.0), _fin(_dorsal_fin, 6, LENGTH, 0.0),
                                   _fin(_pectoral_fin(1.0), 4, LENGTH, 0.0), _fin(_pectoral_fin(-1.0), 4, LENGTH, 0.0)],
                    palette)
    objects = [GeomObject(prefix + "_Dummy01", matrix),
               GeomObject(prefix + "_body01", parent=prefix + "_Dummy01", meshes=[body, fins])]
    parent = prefix + "_Dummy01"
    for b in SPINE_BONES:
        offset = (0.0, SPINE_STEP, 0.0) if b == 2 else (0.0, -SPINE_STEP, 0.0)
        objects.append(GeomObject("%s_Bone%02d" % (prefix, b), translation(offset), parent=parent))
        parent = "%s_Bone%02d" % (prefix, b)
    head = prefix + "_Bone02"
    for i, side in ((1, 1.0), (2, -1.0)):
        objects.append(GeomObject("%s_eye%02d" % (prefix, i), translation((side * 3.2, 2.0, 1.8)), parent=head,
                                  meshes=[_eye(body_material, side)]))
    parent = head
    for i in range(1, 5):
        name = "%s_jaw_Bone%02d" % (prefix, i)
        objects.append(_beating(name, parent, (0.0, 4.5 if i == 1 else 0.8, -1.5 if i == 1 else 0.0), "x", 0.06))
        parent = name
    for i, side in ((1, 1.0), (2, -1.0)):
        objects.append(_beating("%s_gills_Bone%02d" % (prefix, i), head, (side * 3.0, -1.0, 0.0), "z", 0.1 * side))
    for n, spine, offset, axis, amplitude in FIN_BONES:
        objects.append(_beating("%s_plav_Bone%02d" % (prefix, n), "%s_Bone%02d" % (prefix, spine), offset, axis,
                                amplitude, phase=0.4 * n))
    objects.append(GeomObject(prefix + "_facedummy01", translation((0.0, SNOUT - SPINE_STEP, 0.0)), parent=head))
    objects.append(GeomObject(prefix + "_plavdummy01", translation((0.0, 0.0, 10.0)), parent=prefix + "_Bone05"))
    return objects


def fish_matrix(position, heading):
    """The root's matrix: the fish at position, its forward (+y) turned heading radians from +y."""
    return placement(position, heading)
