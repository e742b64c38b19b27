"""Water lily leaves: round, slightly cupped blades with the deep notch that runs from the rim to
the stalk at the centre."""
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
