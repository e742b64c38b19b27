"""The ground of the garden: the pond's outline and one height function for the lawn, the banks
and the bowl, in centimetres with the water in the plane z = 0.

The outline is a star-shaped curve radius(theta) around the origin, an irregular oval whose
north shore runs nearly straight; a point's normalised radius
s = distance / radius(theta) is below 1 inside the pond. From the lawn the ground drops over the
water's edge down a short wall to a planting shelf, then down a bank whose toe eases into the
floor, about 3.2 m down under the open water and deeper in two hollows far from the middle.
"""
import numpy as np

from . import noise

CENTRE = (0.0, 0.0)
SHELF_DEPTH = -80.0
FLOOR_DEPTH = -320.0
HOLLOW_DEPTH = -450.0
EDGE_HEIGHT = 12.0  # the lawn's edge, just above the water
NORTH_SHORE = 1150.0  # y of the nearly straight north shore
NORTH_CORNER_SOFTNESS = 80.0  # how round its corners run into the curved shore
# Two hollows off the open water, where the floor drops to its deepest.
HOLLOWS = ((-1750.0, -950.0, 420.0), (1800.0, -900.0, 380.0))
WALL_WIDTH = 70.0  # centimetres from the water's edge down the wall to the shelf
# The bank runs from the shelf's edge down to the floor between these normalised radii, its line
# wandering toward the shore by up to BANK_WANDER. The floor must stay full depth from s = 0.87
# in: the fish's goals near the north bank lie that deep.
BANK_TOP = 0.95
BANK_FOOT = 0.86
BANK_WANDER = 0.035


def outline_radius(theta):
    """Distance of the water's edge from the pond's centre in the direction theta (radians)."""
    a, b = 2900.0, 1850.0
    c, s = np.cos(theta), np.sin(theta)
    ellipse = a * b / np.sqrt((b * c) ** 2 + (a * s) ** 2)
    shape = (1.0 + 0.05 * np.cos(2 * theta + 0.6) + 0.04 * np.sin(3 * theta + 1.1)
             + 0.025 * np.cos(5 * theta + 0.3))
    rounded = ellipse * shape
    # The north shore runs nearly straight: every view looks north, so its bank lies along the top
    # of the picture and leaves the water in the middle and at the sides of the view open.
    along = NORTH_SHORE * c / np.maximum(s, 1e-3)
    wobble = 22.0 * np.sin(along / 410.0 + 0.7) + 12.0 * np.sin(along / 170.0 + 2.1)
    north = np.where(s > 1e-3, (NORTH_SHORE + wobble) / np.maximum(s, 1e-3), 1e9)
    k = NORTH_CORNER_SOFTNESS
    low = np.minimum(rounded, north)
    return low - k * np.log1p(np.exp(-np.abs(rounded - north) / k))


def inward(x, y):
    """Centimetres from the water's edge toward the pond's centre (negative on the land)."""
    return outline_radius(np.arctan2(y, x)) - np.hypot(x, y)


def normalised_radius(x, y):
    theta = np.arctan2(y, x)
    return np.hypot(x, y) / outline_radius(theta)


def _bank_descent(t):
    """The bank's fall from its top (t = 0) to the floor (t = 1), 0 to 1: steepest just under the
    shelf, then a long toe of silt that eases into the floor, with no kink at either end."""
    return noise.smoothstep(0.0, 1.0, np.clip(t, 0.0, 1.0) ** 0.6)


def bank_position(x, y, s):
    """Where a point at normalised radius s lies across the bank: 0 at its top, 1 at its foot and
    beyond 1 out on the floor, in the bank's widths. The bank's top and foot wander, so that its
    foot is no straight line along the north shore."""
    wander = BANK_WANDER * np.clip(0.5 + noise.fbm(x / 420.0, y / 420.0, 3, seed=17)
                                   + 0.5 * noise.fbm(x / 110.0, y / 110.0, 2, seed=19), 0.0, 1.0)
    return (BANK_TOP + wander - s) / (BANK_TOP - BANK_FOOT)


def _bowl_height(x, y, s, radius):
    # The wall is measured in centimetres from the edge, so that it spans a few of the ground mesh's
    # cells along the short north shore too: the water's line across the mesh then follows the
    # outline instead of the cells. It falls steeply from the lip and eases onto the shelf.
    inward = np.clip((1.0 - s) * radius / WALL_WIDTH, 0.0, 1.0)
    wall = EDGE_HEIGHT + (SHELF_DEPTH - EDGE_HEIGHT) * (1.0 - (1.0 - inward) ** 2)
    shelf = -15.0 * noise.smoothstep(0.975, 0.94, s)
    descent = _bank_descent(bank_position(x, y, s))
    slope = (FLOOR_DEPTH - SHELF_DEPTH + 15.0) * descent
    mud = 9.0 * noise.fbm(x / 260.0, y / 260.0, 3, seed=7) * noise.smoothstep(0.95, 0.85, s)
    height = wall + shelf + slope + mud
    for hx, hy, hollow in HOLLOWS:
        d = np.hypot(x - hx, y - hy) / hollow
        height += (HOLLOW_DEPTH - FLOOR_DEPTH) * noise.smoothstep(1.0, 0.3, d) * noise.smoothstep(0.92, 0.82, s)
    return height


def _land_height(x, y, t):
    """The lawn t centimetres beyond the water's edge: it rises gently away from the pond."""
    lawn = 35.0 + 14.0 * noise.fbm(x / 500.0, y / 500.0, 4, seed=3)
    rise = 60.0 * noise.smoothstep(300.0, 1500.0, t)
    return EDGE_HEIGHT + (lawn + rise - EDGE_HEIGHT) * noise.smoothstep(0.0, 160.0, t)


def height(x, y):
    """The ground's height (cm) at world points; z = 0 is the water."""
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)
    theta = np.arctan2(y, x)
    radius = outline_radius(theta)
    distance = np.hypot(x, y)
    s = distance / radius
    return np.where(s < 1.0, _bowl_height(x, y, s, radius), _land_height(x, y, distance - radius))


def vertex_normals(positions, triangles):
    """Area-weighted normals of counter-clockwise (right-hand rule) triangles."""
    a, b, c = (positions[triangles[:, k]] for k in range(3))
    face = np.cross(b - a, c - a)
    normals = np.zeros_like(positions)
    for k in range(3):
        np.add.at(normals, triangles[:, k], face)
    length = np.linalg.norm(normals, axis=1, keepdims=True)
    return normals / np.maximum(length, 1e-12)


def grid_surface(x0, y0, size, cells):
    """Positions and counter-clockwise triangles of the ground over the square [x0, x0 + size] x
    [y0, y0 + size] in cells x cells squares, each cut along the diagonal that follows the ground
    best."""
    t = np.linspace(0.0, size, cells + 1)
    gx, gy = np.meshgrid(x0 + t, y0 + t)
    gz = height(gx, gy)
    positions = np.stack([gx.reshape(-1), gy.reshape(-1), gz.reshape(-1)], axis=1)
    columns = cells + 1
    i = (np.arange(cells)[:, None] * columns + np.arange(cells)[None, :]).reshape(-1)
    a, b, c, d = i, i + 1, i + columns + 1, i + columns  # counter-clockwise seen from above
    z = positions[:, 2]
    first = np.abs(z[a] - z[c]) <= np.abs(z[b] - z[d])
    tris = np.concatenate([
        np.stack([a, b, c], axis=1)[first], np.stack([a, c, d], axis=1)[first],
        np.stack([a, b, d], axis=1)[~first], np.stack([b, c, d], axis=1)[~first]])
    return positions, tris


def split_at_water(positions, triangles):
    """The surface cut along the water's plane z = 0: positions with the points where edges cross
    the water added, and the counter-clockwise triangles above the water and those below it. Each
    triangle that crosses the water is cut along the line through its edges' crossings, so the
    ground meets the water in that line and not along the mesh's cells."""
    z = positions[:, 2]
    above = z[triangles] > 0.0
    count = above.sum(axis=1)
    crossing = (count == 1) | (count == 2)
    # Each crossing triangle turned so that its first corner is the one alone on its side.
    tris = triangles[crossing]
    alone = np.where(count[crossing] == 1, np.argmax(above[crossing], axis=1), np.argmin(above[crossing], axis=1))
    turn = (alone[:, None] + np.arange(3)[None, :]) % 3
    tris = np.take_along_axis(tris, turn, axis=1)
    # The crossing points on the two edges from the lone corner, shared with the neighbours.
    edges = np.concatenate([tris[:, [0, 1]], tris[:, [0, 2]]])
    keys = np.sort(edges, axis=1)
    unique, inverse = np.unique(keys, axis=0, return_inverse=True)
    inverse = inverse.reshape(-1)
    za, zb = z[unique[:, 0]], z[unique[:, 1]]
    t = (za / (za - zb))[:, None]
    points = positions[unique[:, 0]] * (1.0 - t) + positions[unique[:, 1]] * t
    points[:, 2] = 0.0
    first = len(positions) + inverse[:len(tris)]
    second = len(positions) + inverse[len(tris):]
    lone = np.stack([tris[:, 0], first, second], axis=1)
    rest = np.concatenate([np.stack([first, tris[:, 1], tris[:, 2]], axis=1),
                           np.stack([first, tris[:, 2], second], axis=1)])
    lone_above = count[crossing] == 1
    rest_above = np.concatenate([~lone_above, ~lone_above])
    all_positions = np.concatenate([positions, points])
    land = np.concatenate([triangles[count == 3], lone[lone_above], rest[rest_above]])
    bowl = np.concatenate([triangles[count == 0], lone[~lone_above], rest[~rest_above]])
    return all_positions, land, bowl
