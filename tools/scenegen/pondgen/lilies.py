"""Water lily leaves: round, slightly cupped blades with the deep notch that runs from the rim to
the stalk at the centre."""
import math

import numpy as np

from .terrain import vertex_normals


def lily_pad_mesh(radius, rng, notch_degrees=16.0, segments=44, rings=6):
    """Local positions (the leaf's centre at the origin, lying in the plane z = 0), normals,
    texture coordinates (the leaf texture centred) and counter-clockwise triangles."""
    half_notch = np.radians(notch_degrees) * 0.5
    theta = np.linspace(half_notch, 2 * np.pi - half_notch, segments + 1)
    r = np.linspace(0.0, 1.0, rings + 1)[1:]
    rr, tt = np.meshgrid(r, theta, indexing="ij")
    waviness = 1.0 + 0.025 * np.sin(tt * rng.integers(5, 9) + rng.uniform(0, 6))
    x = np.cos(tt) * rr * radius * waviness
    y = np.sin(tt) * rr * radius * waviness
    z = 2.5 * rr ** 4 + 0.8 * np.sin(tt * 3 + rng.uniform(0, 6)) * rr ** 3  # the rim curls up a little
    ring_points = np.stack([x, y, z], axis=-1).reshape(-1, 3)
    positions = np.concatenate([[[0.0, 0.0, 0.0]], ring_points])
    columns = segments + 1
    tris = []
    j = np.arange(segments)
    tris.append(np.stack([np.zeros(segments, dtype=np.int64), 1 + j, 2 + j], axis=1))
    for ring in range(rings - 1):
        inner = 1 + ring * columns
        outer = inner + columns
        tris.append(np.stack([inner + j, outer + j, outer + j + 1], axis=1))
        tris.append(np.stack([inner + j, outer + j + 1, inner + j + 1], axis=1))
    triangles = np.concatenate(tris)
    uv = np.stack([0.5 + positions[:, 0] / (2.0 * radius) * 0.97, 0.5 - positions[:, 1] / (2.0 * radius) * 0.97], axis=1)
    return positions, vertex_normals(positions, triangles), uv, triangles


# Pad radii: a young leaf just unrolled, an old one at its full spread.
YOUNG_RADIUS = 10.0
OLD_RADIUS = 28.0


def clump_pads(rng, clumps, inside, strays=5):
    """Where the leaves float: (x, y, radius, turn) for each. Every clump (x, y, leaves) grows from
    one to three rootstocks near its middle; each leaf lies on a stalk around its rootstock, the old
    large ones farther out than the young small ones, and may overlap its neighbours a little. A
    few strays lie on their own some way from a clump. inside(x, y) tells where leaves may float.
    The larger leaves come first, so that the young ones are drawn over them."""
    pads = []

    def free(x, y, radius, overlap):
        return all(math.hypot(x - px, y - py) >= (radius + pr) * overlap for px, py, pr, _ in pads)

    grown = []
    for cx, cy, count in clumps:
        roots = [(cx, cy)] + [(cx + rng.normal(0.0, 30.0), cy + rng.normal(0.0, 30.0))
                              for _ in range(int(rng.integers(0, 3)))]
        placed = 0
        for _ in range(count * 40):
            if placed == count:
                break
            rx, ry = roots[int(rng.integers(len(roots)))]
            age = rng.uniform() ** 0.8
            radius = YOUNG_RADIUS + (OLD_RADIUS - YOUNG_RADIUS) * age
            stalk = (12.0 + 40.0 * age) * rng.uniform(0.6, 1.2)
            angle = rng.uniform(0, 2 * np.pi)
            x, y = rx + stalk * math.cos(angle), ry + stalk * math.sin(angle)
            if not inside(x, y) or not free(x, y, radius, 0.8):
                continue
            pads.append((x, y, radius, rng.uniform(0, 2 * np.pi)))
            placed += 1
        if placed:
            grown.append((cx, cy))
    for _ in range(strays * 40):
        if strays == 0 or not grown:
            break
        cx, cy = grown[int(rng.integers(len(grown)))]
        angle = rng.uniform(0, 2 * np.pi)
        distance = rng.uniform(130.0, 260.0)
        x, y = cx + distance * math.cos(angle), cy + distance * math.sin(angle)
        radius = rng.uniform(YOUNG_RADIUS, OLD_RADIUS * 0.8)
        if inside(x, y) and free(x, y, radius, 1.2):
            pads.append((x, y, radius, rng.uniform(0, 2 * np.pi)))
            strays -= 1
    return sorted(pads, key=lambda pad: -pad[2])
