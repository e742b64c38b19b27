"""The pond's cameras: 33 views looking almost straight down onto the open water from about
7.5 m, all facing north (+y) with one field of view, and the light camera "SCamera01" that the shadows look
through. Candidate places are drawn from a fixed seed over a jittered grid and kept when their
view passes the geometric rules the renderer relies on (see views.py and checks.py)."""
import math

import numpy as np

from . import terrain
from .scene import Camera
from .views import ASPECTS, WATER_GRIDS, View, inside_polygon, polygon_area

COUNT = 33
FOV_DEGREES = 40.0
NEAR = 10.0
FAR = 5000.0
LIGHT_DIRECTION = np.array([0.25, -0.25, -1.0]) / np.linalg.norm([0.25, -0.25, -1.0])
LIGHT_CAMERA_DISTANCE = 3000.0
SHADOW_VIEW_SIZE = 2000.0
SHADOW_AXIS_DEPTH = -200.0


def view_matrix(eye, yaw_degrees, pitch_degrees):
    """A camera's world matrix: rows right, up, the negated view direction and the eye."""
    yaw, pitch = math.radians(yaw_degrees), math.radians(pitch_degrees)
    forward = np.array([math.sin(yaw) * math.cos(pitch), math.cos(yaw) * math.cos(pitch), -math.sin(pitch)])
    right = np.cross(forward, (0.0, 0.0, 1.0))
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    m = np.identity(4)
    m[0, :3], m[1, :3], m[2, :3], m[3, :3] = right, up, -forward, eye
    return m


def axis_at(view, z):
    t = (z - view.eye[2]) / view.forward[2]
    return view.eye + view.forward * t


def light_camera_position(first):
    """Up the light from where the first camera's axis meets z = -200."""
    return axis_at(first, SHADOW_AXIS_DEPTH) - LIGHT_DIRECTION * LIGHT_CAMERA_DISTANCE


def shadow_square(position):
    """Right and up axes of the light camera's square view and its centre."""
    right = np.cross(LIGHT_DIRECTION, (0.0, 0.0, 1.0))
    right /= np.linalg.norm(right)
    up = np.cross(right, LIGHT_DIRECTION)
    return right, up, np.asarray(position, dtype=np.float64)


def deepest_floor(view):
    """The lowest ground under the view's section below the deepest floor."""
    section = view.section(terrain.HOLLOW_DEPTH - 10.0)
    lo, hi = section.min(axis=0), section.max(axis=0)
    gx, gy = np.meshgrid(np.linspace(lo[0], hi[0], 40), np.linspace(lo[1], hi[1], 40))
    inside = inside_polygon(gx, gy, section)
    return float(min(terrain.height(gx[inside], gy[inside]).min(), -1.0))


def visible_water(view, samples=60):
    """Area of the water the view sees at z = 0 (the ground above it left out)."""
    section = view.section(0.0)
    lo, hi = section.min(axis=0), section.max(axis=0)
    gx, gy = np.meshgrid(np.linspace(lo[0], hi[0], samples), np.linspace(lo[1], hi[1], samples))
    inside = inside_polygon(gx, gy, section)
    water = inside & (terrain.height(gx, gy) < 0.0)
    return polygon_area(section) * water.sum() / max(inside.sum(), 1)


def footprint_problems(view, floor):
    """The rules G-1 to G-5's geometric parts for one view at one aspect, as (rule, text) pairs."""
    problems = []
    a = view.aspect / (4.0 / 3.0)
    if view.pitch() - math.degrees(view.fov) * 0.5 < 10.0:
        problems.append(("G-1", "the top edge looks only %.1f degrees down" % (view.pitch() - math.degrees(view.fov) * 0.5)))
        return problems
    for name, (rows, margins) in WATER_GRIDS.items():
        x0, y0, x1, y1 = view.water_grid(rows, margins)
        corners = view.section(0.0)
        if (corners[:, 0].min() < x0 - 1e-3 or corners[:, 0].max() > x1 + 1e-3 or
                corners[:, 1].min() < y0 - 1e-3 or corners[:, 1].max() > y1 + 1e-3):
            problems.append(("G-2", "the %s water grid misses part of the view" % name))
    cx, cy = view.eye[:2]
    for z in (0.0, floor):
        section = view.section(z)
        if (section[:, 0].min() < cx - 850 * a or section[:, 0].max() > cx + 610 * a or
                section[:, 1].min() < cy - 610 or section[:, 1].max() > cy + 840):
            problems.append(("G-3", "the footprint at z %.0f leaves the fish region's visible rectangle" % z))
            break
    if view.eye[2] - 200.0 < 300.0:
        problems.append(("G-5", "only %.0f above the dragonflies' height" % (view.eye[2] - 200.0)))
    elif polygon_area(view.section(200.0)) < 0.5 * visible_water(view):
        problems.append(("G-5", "the section at z 200 covers less than half the visible water"))
    return problems


def shadow_problems(view, offset, floor):
    """G-6: the light camera, moved with this camera, holds the view's footprint down to the floor."""
    right, up, centre = shadow_square(view.eye + offset)
    for z in (0.0, floor):
        for point in view.section(z):
            d = point - centre
            if abs(d @ right) > SHADOW_VIEW_SIZE * 0.5 or abs(d @ up) > SHADOW_VIEW_SIZE * 0.5:
                return [("G-6", "the light camera's square misses the footprint at z %.0f" % z)]
    return []


# Rows of candidate places: (y of the cameras, x from, x to), from south to north.
ROWS = ((-1150.0, -1050.0, 1050.0), (-650.0, -1550.0, 1550.0), (-150.0, -1700.0, 1700.0),
        (350.0, -1650.0, 1650.0), (850.0, -1350.0, 1350.0), (1250.0, -800.0, 800.0))


def _candidates(rng):
    while True:
        row = ROWS[rng.integers(len(ROWS))]
        x = rng.uniform(row[1], row[2])
        y = row[0] + rng.uniform(-180.0, 180.0)
        yield (x, y, rng.uniform(710.0, 800.0), rng.uniform(-3.0, 3.0), rng.uniform(85.0, 89.0))


def _spread_enough(place, kept):
    return all(math.hypot(place[0] - k[0], place[1] - k[1]) > 420.0 for k in kept)


def place_cameras(rng):
    """The 33 pond cameras and the light camera, as scene cameras."""
    first_place = (0.0, -400.0, 740.0, 0.0, 87.0)
    places = [first_place]
    first = View(view_matrix(first_place[:3], first_place[3], first_place[4]), math.radians(FOV_DEGREES), ASPECTS[0])
    light = light_camera_position(first)
    offset = light - first.eye
    for place in _candidates(rng):
        if len(places) == COUNT:
            break
        if not _spread_enough(place, places):
            continue
        matrix = view_matrix(place[:3], place[3], place[4])
        ok = True
        for aspect in ASPECTS:
            view = View(matrix, math.radians(FOV_DEGREES), aspect)
            floor = deepest_floor(view)
            if footprint_problems(view, floor) or shadow_problems(view, offset, floor):
                ok = False
                break
        if ok:
            places.append(place)
    cameras = []
    for i, (x, y, z, yaw, pitch) in enumerate(places):
        camera = Camera("Camera%02d" % (i + 1), (x, y, z), (x, y + 1.0, 0.0), FOV_DEGREES, near=NEAR, far=FAR)
        camera.matrix = view_matrix((x, y, z), yaw, pitch)
        cameras.append(camera)
    shadow = Camera("SCamera01", light, light + LIGHT_DIRECTION, FOV_DEGREES, near=1.0, far=10000.0)
    return cameras, shadow
