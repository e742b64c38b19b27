"""The fish's obstacle boxes "Bbox002", "Bbox003", ...: axis-aligned boxes that fill every solid
volume of the fish regions between z = -500 and 15, so that a fish never swims into the ground, a
bank, a stone, a log or a plant. The ground becomes columns from -500 up to its highest point over
each cell (cells of equal height merged into rectangles); the objects add their own boxes."""
import numpy as np

from . import terrain
from .scene import GeomObject, Mesh

BOTTOM = -500.0
TOP = 15.0
CELL = 50.0
STEP = 10.0  # column tops are rounded up to this


def ground_columns(x0, y0, x1, y1):
    """Boxes (min x, y, z, max x, y, z) of the ground over the rectangle."""
    nx = int(np.ceil((x1 - x0) / CELL))
    ny = int(np.ceil((y1 - y0) / CELL))
    samples = 6
    t = (np.arange(samples) + 0.0) / (samples - 1)
    cx = x0 + (np.arange(nx)[:, None] + t[None, :]) * CELL
    cy = y0 + (np.arange(ny)[:, None] + t[None, :]) * CELL
    gx = np.broadcast_to(cx[:, None, :, None], (nx, ny, samples, samples))
    gy = np.broadcast_to(cy[None, :, None, :], (nx, ny, samples, samples))
    top = terrain.height(gx, gy).max(axis=(2, 3))
    top = np.minimum(np.ceil(top / STEP) * STEP, TOP)
    used = np.zeros((nx, ny), dtype=bool)
    boxes = []
    for i in range(nx):
        for j in range(ny):
            if used[i, j] or top[i, j] <= BOTTOM:
                continue
            h = top[i, j]
            j1 = j
            while j1 + 1 < ny and not used[i, j1 + 1] and top[i, j1 + 1] == h:
                j1 += 1
            i1 = i
            while i1 + 1 < nx and np.all(~used[i1 + 1, j:j1 + 1]) and np.all(top[i1 + 1, j:j1 + 1] == h):
                i1 += 1
            used[i:i1 + 1, j:j1 + 1] = True
            boxes.append((x0 + i * CELL, y0 + j * CELL, BOTTOM, x0 + (i1 + 1) * CELL, y0 + (j1 + 1) * CELL, h))
    return boxes


def around(points, floor_margin=0.0):
    """The box of a set of world points, reaching down into the ground beneath them."""
    lo = points.min(axis=0)
    hi = points.max(axis=0)
    ground = float(terrain.height(points[:, 0], points[:, 1]).min())
    return (lo[0], lo[1], min(lo[2], ground - floor_margin), hi[0], hi[1], min(hi[2], TOP))


def objects(boxes, material):
    """The boxes as meshes of eight corners, numbered from 2 on."""
    result = []
    for number, (ax, ay, az, bx, by, bz) in enumerate(boxes, start=2):
        corners = np.array([[x, y, z] for z in (az, bz) for y in (ay, by) for x in (ax, bx)], dtype=np.float64)
        triangles = np.array([[0, 2, 1], [1, 2, 3], [4, 5, 6], [5, 7, 6], [0, 1, 4], [1, 5, 4],
                              [2, 6, 3], [3, 6, 7], [0, 4, 2], [2, 4, 6], [1, 3, 5], [3, 7, 5]])
        normals = corners - corners.mean(axis=0)
        normals /= np.linalg.norm(normals, axis=1, keepdims=True)
        uv = np.zeros((8, 2))
        result.append(GeomObject("Bbox%03d" % number, meshes=[Mesh(material, corners, normals, uv, triangles)]))
    return result
