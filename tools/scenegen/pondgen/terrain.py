"""The ground of the garden: the pond's outline, one height function for the grass banks and the
basin, and the meshes made from it.

The outline is a star-shaped curve radius(theta) around the origin. A point's normalised radius
s = distance / radius(theta) is below 1 inside the pond. The basin falls from the rim at s = 1
down a steep wall to a planting shelf, then to the muddy bottom; outside, the ground rises from the
rim, on which the rim stones lie, to the lawn and, further off, to the banks of the hollow the pond
sits in. Meshes are rings of the polar grid, so they follow the outline exactly.
"""
import numpy as np

from . import noise

RIM_HEIGHT = 40.0  # the bed of the rim stones, just above the water
SHELF_DEPTH = -220.0
BOTTOM_DEPTH = -470.0


def outline_radius(theta):
    """Distance of the water's edge from the pond's centre in the direction theta (radians)."""
    a, b = 1750.0, 1200.0
    c, s = np.cos(theta), np.sin(theta)
    ellipse = a * b / np.sqrt((b * c) ** 2 + (a * s) ** 2)
    bay = np.angle(np.exp(1j * (theta - 1.75)))  # the inlet on the north side makes a kidney
    shape = (1.0 + 0.07 * np.cos(2 * theta + 0.6) + 0.05 * np.sin(3 * theta + 1.1)
             + 0.03 * np.cos(5 * theta + 0.3) - 0.13 * np.exp(-(bay / 0.45) ** 2))
    return ellipse * shape


def _basin_height(x, y, s):
    wall = RIM_HEIGHT + (SHELF_DEPTH - RIM_HEIGHT) * noise.smoothstep(1.0, 0.935, s)
    shelf = -30.0 * noise.smoothstep(0.935, 0.80, s)
    slope = (BOTTOM_DEPTH - SHELF_DEPTH + 30.0) * noise.smoothstep(0.80, 0.58, s)
    mud = 28.0 * noise.fbm(x / 520.0, y / 520.0, 3, seed=7) * noise.smoothstep(0.95, 0.85, s)
    return wall + shelf + slope + mud


def _ground_height(x, y, t):
    lawn = 60.0 + 35.0 * noise.fbm(x / 1100.0, y / 1100.0, 4, seed=3)
    rockery = 320.0 * np.exp(-((x + 1900.0) ** 2 + (y - 1750.0) ** 2) / 1000.0 ** 2)
    hollow = 1900.0 * noise.smoothstep(2600.0, 9000.0, t) * (0.8 + 0.4 * noise.fbm(x / 3000.0, y / 3000.0, 2, seed=5))
    ground = lawn + rockery * noise.smoothstep(150.0, 600.0, t) + hollow
    return RIM_HEIGHT + (ground - RIM_HEIGHT) * noise.smoothstep(0.0, 380.0, t)


def height(x, y):
    """The ground's height (mm) at world points; z = 0 is the water."""
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)
    theta = np.arctan2(y, x)
    radius = outline_radius(theta)
    distance = np.hypot(x, y)
    s = distance / radius
    return np.where(s < 1.0, _basin_height(x, y, s), _ground_height(x, y, distance - radius))


def vertex_normals(positions, triangles):
    """Area-weighted normals of counter-clockwise (right-hand rule) triangles."""
    a, b, c = (positions[triangles[:, k]] for k in range(3))
    face = np.cross(b - a, c - a)
    normals = np.zeros_like(positions)
    for k in range(3):
        np.add.at(normals, triangles[:, k], face)
    length = np.linalg.norm(normals, axis=1, keepdims=True)
    return normals / np.maximum(length, 1e-12)


def ring_triangles(rings, segments, first=0):
    """Triangles between consecutive closed rings of segments vertices each, counter-clockwise
    seen from above when the rings grow outward."""
    tris = []
    j = np.arange(segments)
    k = (j + 1) % segments
    for r in range(rings - 1):
        inner = first + r * segments
        outer = inner + segments
        tris.append(np.stack([inner + j, outer + j, outer + k], axis=1))
        tris.append(np.stack([inner + j, outer + k, inner + k], axis=1))
    return np.concatenate(tris)


def polar_points(theta, distances):
    """World points (x, y) of rings at the given distances along each direction; distances is a
    (rings, segments) array."""
    return np.cos(theta)[None, :] * distances, np.sin(theta)[None, :] * distances


SEGMENTS = 192
_THETA = np.linspace(-np.pi, np.pi, SEGMENTS, endpoint=False)

# Distances beyond the water's edge (mm) of the rings of the banks, and normalised radii of the
# rings of the basin (its centre is one more vertex).
BANK_RINGS = np.array([0, 25, 60, 110, 170, 250, 350, 480, 650, 850, 1100, 1400, 1800, 2300,
                       2900, 3600, 4500, 5600, 7000, 8600, 10500, 13000], dtype=np.float64)
BASIN_RINGS = np.array([1.0, 0.99, 0.98, 0.97, 0.96, 0.95, 0.94, 0.93, 0.91, 0.88, 0.84, 0.80,
                        0.76, 0.71, 0.66, 0.60, 0.53, 0.45, 0.36, 0.27, 0.18, 0.09], dtype=np.float64)


def bank_surface():
    """Positions and counter-clockwise triangles of the ground from the water's edge outward."""
    radius = outline_radius(_THETA)
    x, y = polar_points(_THETA, radius[None, :] + BANK_RINGS[:, None])
    z = height(x, y)
    positions = np.stack([x, y, z], axis=-1).reshape(-1, 3)
    return positions, ring_triangles(len(BANK_RINGS), SEGMENTS)


def basin_surface():
    """Positions and counter-clockwise triangles of the basin from the water's edge inward."""
    radius = outline_radius(_THETA)
    x, y = polar_points(_THETA, radius[None, :] * BASIN_RINGS[:, None])
    x = np.concatenate([x.reshape(-1), [0.0]])
    y = np.concatenate([y.reshape(-1), [0.0]])
    positions = np.stack([x, y, height(x, y)], axis=-1)
    # Rings shrink inward here, so the ring triangles are turned round to face up.
    tris = ring_triangles(len(BASIN_RINGS), SEGMENTS)[:, ::-1]
    centre = len(positions) - 1
    last = (len(BASIN_RINGS) - 1) * SEGMENTS
    j = np.arange(SEGMENTS)
    fan = np.stack([last + j, last + (j + 1) % SEGMENTS, np.full(SEGMENTS, centre)], axis=1)
    return positions, np.concatenate([tris, fan])
