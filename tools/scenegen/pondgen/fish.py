"""The pond's fish, as the fish system drives them: a root dummy "Fish%02i_Dummy01" that places the
fish, its skinned body "Fish%02i_body01" on nine spine bones "Fish%02i_Bone02".."_Bone10" chained
from the root, two eyes on the head, four jaw and two gill bones, twelve fin bones along the spine
and two marker dummies, one at the snout and one atop the dorsal fin: 33 objects a fish.

The model's axes: +y forward, +z up, +x its side; 60 long with the tail fin, the snout 12 ahead of the
root, the tail 48 behind it. Every spine bone's local +y is the fish's up and its +z runs to the tail. The
spine bones stand still (the fish system bends them); the jaw, gill and fin bones beat in a loop
of keyframes that the fish system plays.
"""
import math

import numpy as np

from .scene import GeomObject, Mesh, translation
from .terrain import vertex_normals

LENGTH = 50.0  # the body; the tail fin adds a fifth behind it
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
    # The rings run toward the tail and around from the side over the back: turned so that the
    # normals point out of the body, where the light and the viewer are.
    return positions, uv, triangles[:, ::-1]


def _fin(outline, rows, length, u0):
    """A thin fin as a flat sheet between its root line and its outline: outline(t) gives the tip
    point for t in 0..1 and the root point; the texture's fin strip lies at u0..1."""
    t = np.linspace(0.0, 1.0, rows)
    k = np.linspace(0.0, 1.0, 6)
    root, tip = outline(t)
    points = root[:, None, :] + (tip - root)[:, None, :] * k[None, :, None]
    positions = points.reshape(-1, 3) * length
    reach = np.repeat(k[None, :], rows, 0).reshape(-1)
    uv = np.stack([u0 + (1.0 - u0) * np.repeat(k[None, :], rows, 0), np.repeat(t[:, None], 6, 1)], axis=-1).reshape(-1, 2)
    i = np.arange(rows - 1)[:, None] * 6 + np.arange(5)[None, :]
    i = i.reshape(-1)
    triangles = np.concatenate([np.stack([i, i + 6, i + 7], axis=1), np.stack([i, i + 7, i + 1], axis=1)])
    # A fin is seen from both sides but shaded by its one normal: a sloping fin faces up to the light.
    if vertex_normals(positions, triangles)[:, 2].sum() < 0.0:
        triangles = triangles[:, ::-1]
    return positions, uv, triangles, reach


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


def _skinned_fins(material, fins, palette):
    """The fins as one mesh, each (sheet, palette slot of its bone) on its own bone."""
    positions = _to_model(np.concatenate([f[0] for f, _ in fins]))
    _, uv, triangles = _merge([(f[0], f[1], f[2]) for f, _ in fins])
    weights, indices = [], []
    start = 0
    for (sheet, _, _, reach), slot in fins:
        w, i = _fin_weights(positions[start:start + len(sheet)], reach, slot)
        weights.append(w)
        indices.append(i)
        start += len(sheet)
    mesh = Mesh(material, positions, vertex_normals(positions, triangles), uv, triangles)
    mesh.skin(np.concatenate(weights), np.concatenate(indices), palette)
    return mesh


def _to_model(positions):
    """From the shape helpers' frame (head toward +x, centred) into the model's (+y forward, the
    snout 12 ahead of the root)."""
    x, y, z = positions[:, 0], positions[:, 1], positions[:, 2]
    return np.stack([-y, x + SNOUT - LENGTH * 0.5, z], axis=1)


def _spine_y(bone):
    return SNOUT - SPINE_STEP * (bone - 2)


# A spine bone's frame in its parent's: its local +y is the fish's up (so a turn about it bends the
# fish sideways) and its local +z runs towards the tail.
UP_AND_BACK = np.array([[1, 0, 0, 0], [0, 0, 1, 0], [0, -1, 0, 0], [0, 0, 0, 1]], dtype=np.float64)


def _spine_weights(positions):
    """The head (ahead of Bone03) is rigid on Bone02; behind it two neighbouring spine bones share
    each vertex by where it lies along the body. Palette slot k is spine bone k + 2."""
    y = np.clip(positions[:, 1], _spine_y(10), _spine_y(3))
    place = (_spine_y(2) - y) / SPINE_STEP  # 1 at Bone03, 8 at Bone10
    first = np.minimum(np.floor(place).astype(np.int64), 7)
    share = place - first
    head = positions[:, 1] > _spine_y(3)
    first = np.where(head, 0, first)
    share = np.where(head, 0.0, share)
    weights = np.zeros((len(positions), 3))
    weights[:, 0] = 1.0 - share
    weights[:, 1] = share
    indices = np.full((len(positions), 4), 255, dtype=np.int64)
    indices[:, 0] = first
    indices[:, 1] = first + 1
    return weights, indices


def _fin_weights(positions, reach, fin_slot):
    """A fin on its bone, blended softly into the spine near its root: reach is 0 at the root line
    and 1 at the outline."""
    weights, indices = _spine_weights(positions)
    own = np.clip(reach / 0.4, 0.0, 1.0)
    own = own * own * (3.0 - 2.0 * own)
    weights[:, :2] *= (1.0 - own)[:, None]
    weights[:, 2] = own
    indices[:, 2] = fin_slot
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


# Fin bones: (number, parent spine bone, pivot in the model's axes, beat axis in the model's axes,
# amplitude). Pectoral, pelvic, dorsal, anal and tail fins, from head to tail.
FIN_BONES = [
    (1, 3, (3.5, 1.0, -3.0), "y", 0.35), (2, 3, (-3.5, 1.0, -3.0), "y", 0.35),
    (3, 5, (2.0, -10.0, -4.5), "y", 0.25), (4, 5, (-2.0, -10.0, -4.5), "y", 0.25),
    (5, 4, (0.0, -7.0, 6.0), "y", 0.12), (6, 5, (0.0, -14.0, 6.0), "y", 0.12),
    (7, 6, (0.0, -20.0, 5.0), "y", 0.12), (8, 7, (0.0, -26.0, 4.0), "y", 0.12),
    (9, 7, (0.0, -24.0, -3.5), "y", 0.12), (10, 8, (0.0, -30.0, -3.0), "y", 0.12),
    (11, 10, (0.0, -38.0, 1.0), "z", 0.15), (12, 10, (0.0, -38.0, -1.0), "z", 0.15),
]


def _on_spine(point, bone):
    """A point of the model (side, forward, up) in the axes of a spine bone (unbent)."""
    x, y, z = point
    return (x, z, _spine_y(bone) - y)


def _eye_place(side):
    """An eye on the head bone, pivot at the eyeball's centre, its local +y (the gaze) to its side."""
    m = np.identity(4)
    m[0, :3] = (0.0, 0.0, side)
    m[1, :3] = (side, 0.0, 0.0)
    m[2, :3] = (0.0, 1.0, 0.0)
    m[3, :3] = _on_spine((side * 3.2, SNOUT - 4.0, 1.8), 2)
    return m


# Which fin bone carries each fin sheet (the shape helpers' side +1 is the model's -x).
FIN_SHEETS = {"pectoral+": 2, "pectoral-": 1, "dorsal": 5, "tail": 11}
# A beat about the model's axis is one about this axis of a spine bone.
SPINE_AXIS = {"x": "x", "y": "z", "z": "y"}


def fish(number, body_material, fin_material, matrix):
    """The 33 objects of fish number (1-based), its root placed by matrix."""
    prefix = "Fish%02d" % number
    bone_names = ["%s_Bone%02d" % (prefix, b) for b in SPINE_BONES]
    bone_names += ["%s_plav_Bone%02d" % (prefix, n) for n, *_ in FIN_BONES]
    palette = list(zip(bone_names, range(len(bone_names))))
    fin_slot = {n: len(SPINE_BONES) + k for k, (n, *_) in enumerate(FIN_BONES)}
    body = _skinned(body_material, [_body(LENGTH, rings=22, around=14)], palette)
    fins = _skinned_fins(fin_material, [(_fin(_tail_fin, 7, LENGTH, 0.0), fin_slot[FIN_SHEETS["tail"]]),
                                        (_fin(_dorsal_fin, 6, LENGTH, 0.0), fin_slot[FIN_SHEETS["dorsal"]]),
                                        (_fin(_pectoral_fin(1.0), 4, LENGTH, 0.0), fin_slot[FIN_SHEETS["pectoral+"]]),
                                        (_fin(_pectoral_fin(-1.0), 4, LENGTH, 0.0), fin_slot[FIN_SHEETS["pectoral-"]])],
                         palette)
    objects = [GeomObject(prefix + "_Dummy01", matrix),
               GeomObject(prefix + "_body01", parent=prefix + "_Dummy01", meshes=[body, fins])]
    parent = prefix + "_Dummy01"
    for b in SPINE_BONES:
        place = UP_AND_BACK @ translation((0.0, SNOUT, 0.0)) if b == 2 else translation((0.0, 0.0, SPINE_STEP))
        objects.append(GeomObject("%s_Bone%02d" % (prefix, b), place, parent=parent))
        parent = "%s_Bone%02d" % (prefix, b)
    head = prefix + "_Bone02"
    for i, side in ((1, 1.0), (2, -1.0)):
        objects.append(GeomObject("%s_eye%02d" % (prefix, i), _eye_place(side), parent=head,
                                  meshes=[_eye(body_material, side)]))
    parent = head
    # The jaw: a chain from under the snout, each bone a little behind the one before.
    for i in range(1, 5):
        name = "%s_jaw_Bone%02d" % (prefix, i)
        offset = _on_spine((0.0, SNOUT - 1.5, -1.5), 2) if i == 1 else (0.0, 0.0, 0.8)
        objects.append(_beating(name, parent, offset, "x", 0.06))
        parent = name
    for i, side in ((1, 1.0), (2, -1.0)):
        objects.append(_beating("%s_gills_Bone%02d" % (prefix, i), head, _on_spine((side * 3.0, SNOUT - 7.0, 0.0), 2),
                                "y", 0.1 * side))
    for n, spine, pivot, axis, amplitude in FIN_BONES:
        objects.append(_beating("%s_plav_Bone%02d" % (prefix, n), "%s_Bone%02d" % (prefix, spine),
                                _on_spine(pivot, spine), SPINE_AXIS[axis], amplitude, phase=0.4 * n))
    objects.append(GeomObject(prefix + "_facedummy01", translation((0.0, 0.0, 0.0)), parent=head))
    objects.append(GeomObject(prefix + "_plavdummy01", translation(_on_spine((0.0, -16.5, 8.8), 5)),
                              parent=prefix + "_Bone05"))
    return objects


def fish_matrix(position):
    """The root's matrix: the fish at position, unturned (the fish system places it)."""
    return translation(position)
