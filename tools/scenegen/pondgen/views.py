"""What a pond camera sees: its frustum's edge rays, where they meet horizontal planes, the water
grid the renderer lays for it, and the fish region around it. Shared by the layout, which places
the cameras, and by the checks of the written scene.

A view is given by the camera's world matrix (rows right, up, the negated view direction and the
eye, as scene.look_at makes it) and its vertical field of view; the aspect is the display's.
"""
import math

import numpy as np

ASPECTS = (4.0 / 3.0, 16.0 / 9.0)
REGION_HEIGHT = 1700.0  # "Fish.AquaSystem.STATIC.RegionSizeY"
REGION_Z = (-500.0, 15.0)
REFRACTION_FOV_FACTOR = 1.15

# The water grid of each graphics quality: visible rows and the margins left, top, right, bottom.
WATER_GRIDS = {
    "quality 0": (40, (2, 2, 2, 2)),
    "quality 1-2": (80, (2, 3, 2, 3)),
    "quality 3-4": (80, (70, 55, 21, 3)),
}


class View:
    def __init__(self, matrix, fov, aspect):
        m = np.asarray(matrix, dtype=np.float64)
        self.right = m[0, :3] / np.linalg.norm(m[0, :3])
        self.up = m[1, :3] / np.linalg.norm(m[1, :3])
        self.forward = -m[2, :3] / np.linalg.norm(m[2, :3])
        self.eye = m[3, :3].copy()
        self.fov = fov
        self.aspect = aspect

    def corner_rays(self, widen=1.0):
        """Directions of the four edge rays: top left, top right, bottom right, bottom left."""
        ty = math.tan(self.fov * 0.5 * widen)
        tx = ty * self.aspect
        return [self.forward + sx * tx * self.right + sy * ty * self.up
                for sx, sy in ((-1, 1), (1, 1), (1, -1), (-1, -1))]

    def pitch(self):
        """Degrees the view direction points below the horizon."""
        return math.degrees(math.asin(-self.forward[2]))

    def section(self, z, widen=1.0):
        """The corners where the edge rays meet the plane at height z, or None when one misses it."""
        points = []
        for ray in self.corner_rays(widen):
            if ray[2] >= -1e-9:
                return None
            t = (z - self.eye[2]) / ray[2]
            if t <= 0:
                return None
            points.append(self.eye + ray * t)
        return np.array(points)

    def region(self):
        """The fish region of this camera: (x0, y0, x1, y1)."""
        half_x = REGION_HEIGHT * self.aspect * 0.5
        half_y = REGION_HEIGHT * 0.5
        return (self.eye[0] - half_x, self.eye[1] - half_y, self.eye[0] + half_x, self.eye[1] + half_y)

    def water_grid(self, rows, margins):
        """The rectangle (x0, y0, x1, y1) the water grid covers, as the renderer lays it."""
        left, top, right, bottom = margins
        inner_w = int(rows * self.aspect)
        tl, tr, br, _ = self.section(0.0)
        u = abs(tl[0] - tr[0]) / (inner_w - 1)
        cx = (br[0] + tl[0]) * 0.5
        cy = (br[1] + tl[1]) * 0.5
        x0 = cx - (inner_w - 1) * u * 0.5 - left * u
        y_top = cy + (rows - 1) * u * 0.5 + top * u
        width = (inner_w + left + right - 1) * u
        height = (rows + top + bottom - 1) * u
        return (x0, y_top - height, x0 + width, y_top)

    def contains(self, point, widen=1.0):
        """Whether a world point lies inside the view's frustum (without near and far)."""
        d = np.asarray(point, dtype=np.float64) - self.eye
        depth = d @ self.forward
        if depth <= 0:
            return False
        ty = math.tan(self.fov * 0.5 * widen)
        return abs(d @ self.up) <= ty * depth and abs(d @ self.right) <= ty * self.aspect * depth


def polygon_area(points):
    x, y = points[:, 0], points[:, 1]
    return 0.5 * abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))


def inside_polygon(px, py, polygon):
    """Whether the points (arrays px, py) lie inside a convex polygon of world corners."""
    inside = np.ones(np.broadcast(px, py).shape, dtype=bool)
    sign = None
    n = len(polygon)
    for i in range(n):
        ax, ay = polygon[i][:2]
        bx, by = polygon[(i + 1) % n][:2]
        cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
        if sign is None:
            cx, cy = polygon[(i + 2) % n][:2]
            sign = np.sign((bx - ax) * (cy - ay) - (by - ay) * (cx - ax))
        inside &= cross * sign >= 0
    return inside
