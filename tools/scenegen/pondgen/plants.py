"""Meshes of the pond's plants and logs: clumps of underwater grass, algae fronds, sunken trunks,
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


def trunk(rng, length, radius, around=10, rings=6):
    """A log lying along local x, centred, with closed ends; the bark texture runs along v."""
    theta = np.linspace(0.0, 2 * np.pi, around + 1)
    x = np.linspace(-0.5, 0.5, rings + 1) * length
    xx, tt = np.meshgrid(x, theta, indexing="ij")
    swell = 1.0 + 0.08 * np.sin(xx / length * 7.0 + rng.uniform(0, 6)) - 0.12 * np.abs(xx / length)
    r = radius * swell
    positions = np.stack([xx, np.cos(tt) * r, np.sin(tt) * r], axis=-1).reshape(-1, 3)
    uv = np.stack([tt / (2 * np.pi) * 2.0, xx / (2 * np.pi * radius)], axis=-1).reshape(-1, 2)
    columns = around + 1
    j = np.arange(around)
    tris = []
    for ring in range(rings):
        a, b = ring * columns, (ring + 1) * columns
        tris += [np.stack([a + j, b + j, b + j + 1], axis=1), np.stack([a + j, b + j + 1, a + j + 1], axis=1)]
    ends = len(positions)
    positions = np.concatenate([positions, [[x[0], 0, 0], [x[-1], 0, 0]]])
    uv = np.concatenate([uv, [[0.5, 0.5], [0.5, 0.5]]])
    last = rings * columns
    tris += [np.stack([np.full(around, ends), j + 1, j], axis=1),
             np.stack([np.full(around, ends + 1), last + j, last + j + 1], axis=1)]
    return _result(positions, uv, np.concatenate(tris))


def duckweed_patch(rng, radius, clusters=48):
    """Small hexagons, each carrying the texture's cluster of fronds turned its own way, crowded
    toward the patch's middle; local z 0..0.3 (they float)."""
    parts = []
    for _ in range(clusters):
        r = radius * rng.uniform() ** 0.7
        a = rng.uniform(0, 2 * np.pi)
        size = rng.uniform(3.5, 5.0)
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
    """A lily leaf with its face in local z 0..1."""
    positions, normals, uv, triangles = lily_pad_mesh(radius, rng, segments=20, rings=3)
    z = positions[:, 2]
    positions[:, 2] = (z - z.min()) / max(z.max() - z.min(), 1e-6)
    return positions, vertex_normals(positions, triangles), uv, triangles


def lily_flower(rng, radius, petals=10):
    """A flower sitting on the leaf: two rings of pointed petals opening upward; the texture's
    pale centre at u 0.5, v 0.5 and petals toward the rim."""
    parts = []
    for ring, (count, length, rise, turn) in enumerate(((petals, radius, 0.55, 0.0), (petals - 3, radius * 0.7, 0.9, 0.3))):
        for k in range(count):
            a = 2 * np.pi * k / count + turn
            out = np.array([math.cos(a), math.sin(a), 0.0])
            side = np.array([-math.sin(a), math.cos(a), 0.0])
            t = np.linspace(0.0, 1.0, 4)
            spine = out[None, :] * (length * t)[:, None] + np.array([0, 0, 1.0])[None, :] * (length * rise * t ** 1.3 + 1.0)[:, None]
            widths = length * 0.28 * np.sin(np.pi * np.clip(t * 0.95 + 0.05, 0, 1))
            positions, uv, triangles = _strip(spine, widths, side)
            uv = np.stack([0.5 + 0.45 * (positions[:, 0] / (radius * 1.2)), 0.5 - 0.45 * (positions[:, 1] / (radius * 1.2))], axis=1)
            parts.append(_result(positions, uv, triangles))
    return merge(parts)
