"""Skinned fish: a koi-like body (a tapered tube of elliptic rings with a forked tail fin and a
dorsal fin) that hangs on a chain of bones along its spine, and the keyframes that swing the tail.

The fish lies along its local x axis, head toward +x, back toward +z. Its bones are dummies placed
at joints along the spine, each the child of the one before, so that turning a bone about its own
z axis swings everything behind it. Vertices near a joint share two bones, so the body bends
smoothly.
"""
import math

import numpy as np

from .scene import GeomObject, Mesh, rotation_z, translation
from .terrain import vertex_normals

# Where the spine's joints lie, as fractions of the body length from the snout (the first bone
# carries the head), and how far each joint swings to either side (radians). The head sways a
# little against the tail, as a swimming fish's does.
JOINTS = (0.18, 0.42, 0.62, 0.80)
SWING = (-0.06, 0.10, 0.16, 0.26)
BLEND = 0.07  # half the stretch of body, as a fraction of its length, where two bones share a vertex

SWIM_PERIOD_MS = 1200
KEY_STEP_MS = 40  # 25 keys a second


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


def _bone_weights(positions, length):
    """Two influences a vertex: the bone of the stretch it lies in, and near a joint the bone in
    front of that joint, blended smoothly. Returns the three stored weights and four indices."""
    s = np.clip(0.5 - positions[:, 0] / length, 0.0, 1.5)
    count = len(positions)
    weights = np.zeros((count, 3))
    indices = np.full((count, 4), 255, dtype=np.int64)
    for v in range(count):
        bone = max(0, sum(1 for joint in JOINTS if s[v] >= joint) - 1)
        behind = bone + 1 < len(JOINTS) and s[v] > JOINTS[bone + 1] - BLEND
        ahead = bone > 0 and s[v] < JOINTS[bone] + BLEND
        if behind:
            share = 0.5 + 0.5 * (s[v] - JOINTS[bone + 1]) / BLEND
            indices[v, :2] = (bone, bone + 1)
            weights[v, :2] = (1.0 - share, share)
        elif ahead:
            share = 0.5 + 0.5 * (JOINTS[bone] - s[v]) / BLEND
            indices[v, :2] = (bone, bone - 1)
            weights[v, :2] = (1.0 - share, share)
        else:
            indices[v, 0] = bone
            weights[v, 0] = 1.0
    return weights, indices


def _bone_keys(index, length, period):
    """Keyframes of one bone over one swim cycle: a turn about the joint, then the joint's place
    behind the bone before it (or, for the first, behind the fish's origin). The first key is the
    rest pose, where the bones bind."""
    start = JOINTS[index] if index == 0 else JOINTS[index] - JOINTS[index - 1]
    offset = translation(((0.5 - JOINTS[index]) * length if index == 0 else -start * length, 0.0, 0.0))
    keys = []
    for ms in range(0, period + 1, KEY_STEP_MS):
        angle = SWING[index] * math.sin(2.0 * math.pi * ms / period)
        keys.append((ms, rotation_z(angle) @ offset))
    return keys


def skinned_fish(name, material, matrix, length, period=SWIM_PERIOD_MS, metadata=None):
    """The objects of one fish: its root dummy (placed by the matrix), the skinned body and the
    chain of bones, named "<name>", "<name>_Body" and "<name>_Bone01" onward. One swing of the tail
    takes period milliseconds (a multiple of the key step)."""
    parts = [_body(length), _fin(_tail_fin, 9, length, 0.8), _fin(_dorsal_fin, 7, length, 0.8),
             _fin(_pectoral_fin(1.0), 4, length, 0.8), _fin(_pectoral_fin(-1.0), 4, length, 0.8)]
    positions, uv, triangles = _merge(parts)
    normals = vertex_normals(positions, triangles)
    weights, indices = _bone_weights(positions, length)
    bone_names = ["%s_Bone%02d" % (name, i + 1) for i in range(len(JOINTS))]
    body = Mesh(material, positions, normals, uv, triangles)
    body.skin(weights, indices, list(zip(bone_names, range(len(JOINTS)))))
    objects = [GeomObject(name, matrix),
               GeomObject(name + "_Body", parent=name, meshes=[body], metadata=metadata)]
    parent = name
    for i, bone in enumerate(bone_names):
        keys = _bone_keys(i, length, period)
        objects.append(GeomObject(bone, keys[0][1], parent=parent, keyframes=keys))
        parent = bone
    return objects
