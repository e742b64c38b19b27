"""Meshes of the pond's plants and wood: clumps of underwater grass, algae fronds, fallen branches,
duckweed patches and water lily leaves and flowers. Local coordinates, counter-clockwise
triangles; every builder returns positions, normals, texture coordinates and triangles."""
import math

import numpy as np

from .lilies import lily_pad_mesh
from .terrain import vertex_normals


def _result(positions, uv, triangles):
    positions = np.asarray(positions, dtype=np.float64)
    triangles = np.asarray(triangles, dtype=np.int64)
    return positions, vertex_normals(positions, triangles), np.asarray(uv, dtype=np.float64), triangles


def _strip(spine, widths, side):
    """A ribbon along spine points (n x 3) of the given half widths, spread along side vectors."""
    n = len(spine)
    left = spine - side * widths[:, None]
    right = spine + side * widths[:, None]
    positions = np.empty((2 * n, 3))
    positions[0::2], positions[1::2] = left, right
    t = np.linspace(0.0, 1.0, n)
    uv = np.empty((2 * n, 2))
    uv[0::2, 0], uv[1::2, 0] = 0.0, 1.0
    uv[0::2, 1] = uv[1::2, 1] = 1.0 - t
    i = np.arange(n - 1) * 2
    triangles = np.concatenate([np.stack([i, i + 1, i + 3], axis=1), np.stack([i, i + 3, i + 2], axis=1)])
    return positions, uv, triangles


def merge(parts):
    """One mesh's arrays from several (positions, normals, uv, triangles) parts."""
    offset = 0
    out = ([], [], [], [])
    for positions, normals, uv, triangles in parts:
        out[0].append(positions)
        out[1].append(normals)
        out[2].append(uv)
        out[3].append(triangles + offset)
        offset += len(positions)
    return tuple(np.concatenate(column) for column in out)


def grass_clump(rng, height, blades=8, segments=3):
    """Blades rising from the origin, leaning outward and curving; the texture's eight blades
    across u, the tip at v = 0."""
    parts = []
    for _ in range(blades):
        angle = rng.uniform(0, 2 * np.pi)
        lean = rng.uniform(0.1, 0.45)
        tall = height * rng.uniform(0.6, 1.0)
        t = np.linspace(0.0, 1.0, segments + 1)
        root = np.array([math.cos(angle), math.sin(angle), 0.0]) * rng.uniform(0.0, 6.0)
        out = np.array([math.cos(angle), math.sin(angle), 0.0])
        spine = root + out[None, :] * (lean * tall * t ** 1.6)[:, None] + np.array([0, 0, 1.0])[None, :] * (tall * t)[:, None]
        side = np.array([-math.sin(angle), math.cos(angle), 0.0])
        widths = rng.uniform(0.8, 1.4) * (1.0 - 0.85 * t)
        positions, uv, triangles = _strip(spine, widths, side)
        column = rng.integers(8)
        uv[:, 0] = (column + 0.15 + 0.7 * uv[:, 0]) / 8.0
        parts.append(_result(positions, uv, triangles))
    return merge(parts)


def alga_clump(rng, height, fronds=4, segments=5):
    """Wide wavy fronds rising from the origin."""
    parts = []
    for _ in range(fronds):
        angle = rng.uniform(0, 2 * np.pi)
        tall = height * rng.uniform(0.5, 1.0)
        t = np.linspace(0.0, 1.0, segments + 1)
        out = np.array([math.cos(angle), math.sin(angle), 0.0])
        wave = np.sin(t * 5.0 + rng.uniform(0, 6)) * 4.0 * t
        spine = out[None, :] * (wave + 8.0 * t)[:, None] + np.array([0, 0, 1.0])[None, :] * (tall * t)[:, None]
        side = np.array([-math.sin(angle), math.cos(angle), 0.0])
        widths = rng.uniform(2.5, 4.0) * np.sin(np.pi * (0.08 + 0.84 * t))
        positions, uv, triangles = _strip(spine, widths, side)
        parts.append(_result(positions, uv, triangles))
    return merge(parts)


def _limb(spine, radii, around, u_turns=2.0):
    """A round limb along spine points (n x 3) with the given radii, its rings square to the spine;
    the bark texture runs along v (its length over the circumference at the limb's base)."""
    n = len(spine)
    along = np.gradient(spine, axis=0)
    along /= np.linalg.norm(along, axis=1, keepdims=True)
    # A frame carried along the spine, so that the rings do not twist.
    side = np.cross(along[0], (0.0, 0.0, 1.0))
    if np.linalg.norm(side) < 1e-6:
        side = np.cross(along[0], (0.0, 1.0, 0.0))
    sides, ups = [], []
    for k in range(n):
        side = side - along[k] * np.dot(side, along[k])
        side /= np.linalg.norm(side)
        sides.append(side)
        ups.append(np.cross(along[k], side))
    sides, ups = np.array(sides), np.array(ups)
    theta = np.linspace(0.0, 2 * np.pi, around + 1)
    ring = np.cos(theta)[None, :, None] * sides[:, None, :] + np.sin(theta)[None, :, None] * ups[:, None, :]
    positions = (spine[:, None, :] + ring * radii[:, None, None]).reshape(-1, 3)
    length = np.concatenate([[0.0], np.cumsum(np.linalg.norm(np.diff(spine, axis=0), axis=1))])
    tt, ll = np.meshgrid(theta, length)
    uv = np.stack([tt / (2 * np.pi) * u_turns, ll / (2 * np.pi * radii[0])], axis=-1).reshape(-1, 2)
    columns = around + 1
    j = np.arange(around)
    tris = []
    for k in range(n - 1):
        a, b = k * columns, (k + 1) * columns
        tris += [np.stack([a + j, b + j + 1, b + j], axis=1), np.stack([a + j, a + j + 1, b + j + 1], axis=1)]
    # Each end closed by a point on the spine a little past it: the base a cut, the tip rounded.
    ends = len(positions)
    positions = np.concatenate([positions, [spine[0] - along[0] * radii[0] * 0.2, spine[-1] + along[-1] * radii[-1]]])
    uv = np.concatenate([uv, [[0.5, 0.0], [0.5, uv[-1, 1]]]])
    last = (n - 1) * columns
    tris += [np.stack([np.full(around, ends), j + 1, j], axis=1),
             np.stack([np.full(around, ends + 1), last + j, last + j + 1], axis=1)]
    return _result(positions, uv, np.concatenate(tris))


def _bent_spine(rng, start, direction, length, bend, sag, segments):
    """Points along a gently bent line from start: it turns by bend (radians, in the ground's plane)
    over its length, with a small wiggle, and sags by sag at its middle."""
    t = np.linspace(0.0, 1.0, segments + 1)
    heading = math.atan2(direction[1], direction[0]) + bend * (t - 0.5) + 0.06 * np.sin(t * 9.0 + rng.uniform(0, 6))
    steps = np.stack([np.cos(heading), np.sin(heading)], axis=1) * (length / segments)
    xy = np.concatenate([[[0.0, 0.0]], np.cumsum(steps[:-1] * 0.5 + steps[1:] * 0.5, axis=0)])
    z = -sag * np.sin(np.pi * t)
    return np.asarray(start, dtype=np.float64) + np.column_stack([xy, z])


def branch(rng, length, radius, around=9, segments=8):
    """A fallen branch lying along local x, centred: round and tapering toward its tip, slightly
    bent, with a side twig forking off and the stub of a broken one; the bark runs along v."""
    spine = _bent_spine(rng, (0.0, 0.0, 0.0), (1.0, 0.0), length, rng.uniform(-0.35, 0.35), radius * 0.3, segments)
    spine -= (spine[0] + spine[-1]) * 0.5
    t = np.linspace(0.0, 1.0, segments + 1)
    radii = radius * (1.0 - 0.6 * t) * (1.0 + 0.05 * np.sin(t * 13.0 + rng.uniform(0, 6)))
    parts = [_limb(spine, radii, around)]
    side = rng.choice((-1.0, 1.0))
    for share, reach, thickness, turn in ((rng.uniform(0.35, 0.6), rng.uniform(0.3, 0.45), 0.55, rng.uniform(0.4, 0.7)),
                                          (rng.uniform(0.15, 0.3), rng.uniform(0.05, 0.08), 0.5, rng.uniform(0.9, 1.3))):
        k = int(round(share * segments))
        forward = spine[min(k + 1, segments)] - spine[max(k - 1, 0)]
        heading = math.atan2(forward[1], forward[0]) + side * turn
        base = radii[k] * thickness
        steps = 4 if reach > 0.1 else 1
        twig = _bent_spine(rng, spine[k], (math.cos(heading), math.sin(heading)), length * reach, side * 0.3, 0.0, steps)
        twig[:, 2] -= np.linspace(0.0, 1.0, steps + 1) * base * 0.5  # settles toward the bottom
        parts.append(_limb(twig, base * np.linspace(1.0, 0.45 if steps > 1 else 0.8, steps + 1), max(around - 3, 5)))
        side = -side
    return merge(parts)


def duckweed_patch(rng, radius, clusters=64):
    """Small hexagons, each carrying the texture's cluster of fronds turned its own way, crowded
    into an unbroken sheet in the patch's middle and thinning out to strays at its ragged edge;
    local z 0..0.3 (they float)."""
    parts = []
    lobes = rng.uniform(0, 2 * np.pi, 3)
    for _ in range(clusters):
        a = rng.uniform(0, 2 * np.pi)
        # The edge wanders in and out around the patch.
        edge = radius * (1.0 + 0.18 * sum(math.sin(a * (k + 2) + lobes[k]) for k in range(3)) / 3.0)
        r = edge * rng.uniform() ** 0.8
        size = rng.uniform(6.0, 8.5) * (1.0 - 0.3 * r / edge)
        theta = np.linspace(0, 2 * np.pi, 6, endpoint=False) + rng.uniform(0, 2 * np.pi)
        ring = np.stack([np.cos(theta) * size, np.sin(theta) * size * 0.8, np.zeros(6)], axis=1)
        ring += (math.cos(a) * r, math.sin(a) * r, rng.uniform(0.0, 0.3))
        centre = np.array([[math.cos(a) * r, math.sin(a) * r, ring[0, 2]]])
        positions = np.concatenate([centre, ring])
        uv = np.concatenate([[[0.5, 0.5]], np.stack([0.5 + 0.5 * np.cos(theta), 0.5 + 0.5 * np.sin(theta)], axis=1)])
        j = np.arange(6)
        parts.append(_result(positions, uv, np.stack([np.zeros(6, dtype=np.int64), 1 + j, 1 + (j + 1) % 6], axis=1)))
    return merge(parts)


def lily_leaf(rng, radius):
    """A lily leaf with its face in local z 0..1; every other leaf shows the texture mirrored across
    its notch, so that neighbours differ. A young small leaf has fewer triangles."""
    positions, normals, uv, triangles = lily_pad_mesh(radius, rng, segments=int(np.clip(round(radius * 0.8), 12, 20)),
                                                      rings=2 if radius < 15.0 else 3)
    if rng.uniform() < 0.5:
        uv[:, 1] = 1.0 - uv[:, 1]
    z = positions[:, 2]
    positions[:, 2] = (z - z.min()) / max(z.max() - z.min(), 1e-6)
    return positions, vertex_normals(positions, triangles), uv, triangles


def lily_flower(rng, radius, petals=8, rise=(0.55, 0.9)):
    """A flower sitting on the leaf: two rings of pointed petals rising by the given shares of
    their length (an open flower's, or a bud's steep ones); the texture's yellow heart at u 0.5,
    v 0.5 and the petals' tips toward its rim."""
    parts = []
    rings = ((petals, radius, rise[0], 0.0), (petals - 3, radius * 0.7, rise[1], 0.3))
    for count, length, lift, turn in rings:
        turn += rng.uniform(0.0, 0.5)
        for k in range(count):
            a = 2 * np.pi * k / count + turn
            out = np.array([math.cos(a), math.sin(a), 0.0])
            side = np.array([math.sin(a), -math.cos(a), 0.0])  # so that the petal's face looks up
            t = np.linspace(0.0, 1.0, 4)
            spine = out[None, :] * (length * t)[:, None] + np.array([0, 0, 1.0])[None, :] * (length * lift * t ** 1.3 + 1.0)[:, None]
            widths = length * 0.28 * np.sin(np.pi * np.clip(t * 0.95 + 0.05, 0, 1))
            positions, uv, triangles = _strip(spine, widths, side)
            # The petal's own length across the texture, so that a bud's steep petals have tips too.
            reach = np.linalg.norm(positions[:, :2], axis=1) + (positions[:, 2] - 1.0)
            direction = positions[:, :2] / np.maximum(np.linalg.norm(positions[:, :2], axis=1, keepdims=True), 1e-6)
            uv = 0.5 + 0.45 * direction * (reach / (radius * (1.0 + lift)))[:, None] * np.array([1.0, -1.0])
            parts.append(_result(positions, uv, triangles))
    return merge(parts)
