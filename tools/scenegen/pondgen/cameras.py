"""The pond's cameras: 33 views looking down into the water from 6.8 to 7.7 m, 79 to 86 degrees
below the horizon, all facing north (+y) with one field of view narrow enough for the caustic's
texture to hold the bottom each view shows, and the light camera "SCamera01"
that the shadows look through. Candidate places are drawn from a fixed seed over the pond and kept
when their view passes the geometric rules the renderer and the fish rely on (see views.py and
checks.py). Ten views, the first among them, stand along the straight north shore and show the bank
and its rim stones at the top of the picture: there the fish's places in the middle of the region
stay open water, which a bank at the side or the bottom of a view would fill."""
import math

import numpy as np

from . import terrain
from .scene import Camera
from .views import ASPECTS, REGION_Z, WATER_GRIDS, View, inside_polygon, polygon_area

COUNT = 33
FOV_DEGREES = 34.0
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


# The caustic looks along the light at the middle of the quality 3-4 water grid; its texture spans
# 2 / "Caustic.ProjectionWidth" by 2 / "Caustic.ProjectionHeight". The dark fog ("FogEnd", table fog
# on the depth from the eye) hides the bottom beyond its end.
CAUSTIC_SIZE = (2.0 / 0.00155, 2.0 / 0.00221)
FOG_END = 1490.0
# The placer keeps this much room: the written bottom's vertices are not the height function's grid.
CAUSTIC_ROOM = 10.0


def caustic_axes():
    """The caustic view's right and up axes: a left-handed look-at along the light with +y up."""
    across = np.cross((0.0, 1.0, 0.0), LIGHT_DIRECTION)
    across /= np.linalg.norm(across)
    return across, np.cross(LIGHT_DIRECTION, across)


def visible_bottom(view, points, over_land):
    """The bottom points (under the water) the view shows: inside the frustum, nearer than the fog's
    end, and not behind the bank: the sight line meets the water's plane over water."""
    d = points - view.eye
    depth = d @ view.forward
    ty = math.tan(view.fov * 0.5)
    seen = (points[:, 2] < 0.0) & (depth > 0.0) & (depth <= FOG_END) & \
        (np.abs(d @ view.up) <= ty * depth) & (np.abs(d @ view.right) <= ty * view.aspect * depth)
    t = view.eye[2] / np.maximum(view.eye[2] - points[seen, 2], 1e-6)
    crossing = view.eye + (points[seen] - view.eye) * t[:, None]
    seen[np.flatnonzero(seen)[over_land(crossing[:, 0], crossing[:, 1])]] = False
    return points[seen]


def caustic_overshoot(view, points, over_land):
    """G-7: how far the visible bottom reaches past the caustic's texture across and along the light
    (negative: the room left), or None when the view shows no bottom."""
    x0, y0, x1, y1 = view.water_grid(*WATER_GRIDS["quality 3-4"])
    bottom = visible_bottom(view, points, over_land)
    if not len(bottom):
        return None
    # The app moves the grid's middle along the light to the caustic's eye: the orthographic texture
    # is the same from anywhere along that line.
    local = bottom - np.array([(x0 + x1) * 0.5, (y0 + y1) * 0.5, 0.0])
    across, along = caustic_axes()
    return (np.abs(local @ across).max() - CAUSTIC_SIZE[0] * 0.5,
            np.abs(local @ along).max() - CAUSTIC_SIZE[1] * 0.5)


def terrain_bottom(view, samples=48):
    """The ground under the water below the view's footprint, sampled from the height function."""
    section = view.section(terrain.HOLLOW_DEPTH - 10.0)
    lo, hi = section.min(axis=0), section.max(axis=0)
    gx, gy = np.meshgrid(np.linspace(lo[0], hi[0], samples), np.linspace(lo[1], hi[1], samples))
    gz = terrain.height(gx, gy)
    points = np.column_stack([gx.ravel(), gy.ravel(), gz.ravel()])
    return points[points[:, 2] < 0.0]


def terrain_land(x, y):
    return terrain.height(x, y) > 0.0


def start_water(view):
    """The share of the fish's start bands (the region shrunk by 60 outside the visible rectangle,
    z -440..-45) that the ground leaves open, as the obstacle boxes will see it."""
    a = view.aspect / (4.0 / 3.0)
    cx, cy = view.eye[:2]
    x0, y0, x1, y1 = view.region()
    gx, gy = np.meshgrid(np.linspace(x0 + 60.0, x1 - 60.0, 48), np.linspace(y0 + 60.0, y1 - 60.0, 40))
    band = ~((gx > cx - 850 * a) & (gx < cx + 610 * a) & (gy > cy - 610) & (gy < cy + 840))
    ground = np.maximum(terrain.height(gx[band], gy[band]), -440.0)
    return float(np.clip((-45.0 - ground) / 395.0, 0.0, 1.0).mean())


# The fish's Research goals: fixed places in each region (x, y and z from 0 to 1 over the region
# box, z -500..15), drawn with a spread of 0.05 and counted as reached when the fish's middle is
# within a tenth of the region of the draw along each axis (51.5 in z). A place whose reach is all
# ground is never reached: the fish tries again for good, unseen.
RESEARCH_POINTS = ((0.5, 0.5, 0.5), (0.7, 0.5, 0.5), (0.5, 0.4, 0.6), (0.3, 0.4, 0.6), (0.35, 0.6, 0.3))
RESEARCH_SPREAD = 0.05
RESEARCH_REACH = 0.1
RESEARCH_REACH_Z = 51.5
RESEARCH_DRAWS = ((0.0, 0.0), (-RESEARCH_SPREAD, -RESEARCH_SPREAD), (RESEARCH_SPREAD, -RESEARCH_SPREAD),
                  (RESEARCH_SPREAD, RESEARCH_SPREAD), (-RESEARCH_SPREAD, RESEARCH_SPREAD))
# The obstacle boxes round the ground up by 10; plants and stones on it take some more, so a
# fifth of the reach must lie low enough.
GROUND_COVER = 20.0
RESEARCH_OPEN_SHARE = 0.2


def research_problems(view):
    """Research places that some draw leaves out of reach: too little ground within the reach of the
    draw lies low enough for the fish's middle to come within reach in z."""
    x0, y0, x1, y1 = view.region()
    reach = np.linspace(-RESEARCH_REACH, RESEARCH_REACH, 9)
    problems = []
    for rx, ry, rz in RESEARCH_POINTS:
        target = REGION_Z[0] + (REGION_Z[1] - REGION_Z[0]) * rz
        for dx, dy in RESEARCH_DRAWS:
            gx, gy = np.meshgrid(x0 + (x1 - x0) * (rx + dx + reach), y0 + (y1 - y0) * (ry + dy + reach))
            ground = float(np.quantile(terrain.height(gx, gy), RESEARCH_OPEN_SHARE))
            if ground + GROUND_COVER > target + RESEARCH_REACH_Z:
                problems.append(("G-4", "the research place (%g, %g, %g) drawn at (%+g, %+g) lies over ground at z %.0f"
                                 % (rx, ry, rz, dx, dy, ground)))
                break
    return problems


def land_share(view, samples=40):
    """The share of the view's picture at z = 0 taken by ground above the water."""
    section = view.section(0.0)
    lo, hi = section.min(axis=0), section.max(axis=0)
    gx, gy = np.meshgrid(np.linspace(lo[0], hi[0], samples), np.linspace(lo[1], hi[1], samples))
    inside = inside_polygon(gx, gy, section)
    return float((terrain.height(gx[inside], gy[inside]) > 0.0).mean())


# The least share of the start bands left open (the fish's rule asks a fifth; the boxes of stones,
# trunks and plants take some more) and the most of a picture the banks and lawn may fill.
LEAST_START_WATER = 0.3
MOST_LAND = 0.35
# Every view shows the water; about a third of them, near the edge, show some bank too.
EDGE_VIEWS = 10


def _candidates(rng):
    """Places over the pond: (x, y, height, yaw, pitch) drawn from a fixed seed, each with whether
    it stands along the north bank."""
    slots = 0
    while True:
        theta = rng.uniform(-np.pi, np.pi)
        s = math.sqrt(rng.uniform(0.0, 0.92 ** 2))
        r = s * float(terrain.outline_radius(theta))
        yield (r * math.cos(theta), r * math.sin(theta), rng.uniform(680.0, 770.0), rng.uniform(-4.0, -1.0),
               rng.uniform(82.0, 86.0)), False
        # Every other place lies a few metres short of the north shore, where a view shows the bank,
        # in one of the places along it, one after another.
        slot = BANK_SLOTS[slots % len(BANK_SLOTS)]
        slots += 1
        yield (slot + rng.uniform(-30.0, 30.0), terrain.NORTH_SHORE - rng.uniform(270.0, 310.0),
               rng.uniform(690.0, 740.0), rng.uniform(-4.0, -1.0), rng.uniform(80.5, 83.0)), True


# Views stand at least this far apart; those along the north bank a little closer, as the bank and
# its stones differ from one view to the next anyway (less than a slot's width apart: a slot between
# two kept neighbours stays free for its own view).
SPREAD = 420.0
BANK_SPREAD = 290.0
# The places along the north bank where a view shows the bank over open water.
BANK_SLOTS = np.arange(-1490.0, 1500.0, 330.0)


def _spread_enough(place, kept, spread):
    return all(math.hypot(place[0] - k[0], place[1] - k[1]) > spread for k in kept)


def _fits(matrix, offset):
    """Whether the view keeps every rule at both aspects; returns the largest land share or None."""
    most_land = 0.0
    for aspect in ASPECTS:
        view = View(matrix, math.radians(FOV_DEGREES), aspect)
        floor = deepest_floor(view)
        if footprint_problems(view, floor) or shadow_problems(view, offset, floor):
            return None
        if start_water(view) < LEAST_START_WATER or research_problems(view):
            return None
        overshoot = caustic_overshoot(view, terrain_bottom(view), terrain_land)
        if overshoot is not None and max(overshoot) > -CAUSTIC_ROOM:
            return None
        most_land = max(most_land, land_share(view))
    return most_land if most_land <= MOST_LAND else None


def place_cameras(rng):
    """The 33 pond cameras and the light camera, as scene cameras."""
    # The first view (the one the pond starts with until the camera switcher takes over) stands near
    # the north bank: the lawn, the rim stones and the bank fill the top sixth of the picture over the
    # water (looking a little less steeply down than the others to show it).
    # The grid's far right corner is the tightest: a slight turn to the left keeps it on the water
    # grid at every quality.
    first_place = (-500.0, 850.0, 725.0, -3.0, 79.0)
    places = [first_place]
    first = View(view_matrix(first_place[:3], first_place[3], first_place[4]), math.radians(FOV_DEGREES), ASPECTS[0])
    light = light_camera_position(first)
    offset = light - first.eye
    first_land = _fits(view_matrix(first_place[:3], first_place[3], first_place[4]), offset)
    if first_land is None or first_land <= 0.03:
        raise RuntimeError("the first pond view breaks a rule or shows no bank")
    edges = 1
    shows_bank = []
    for tries, (place, along_bank) in enumerate(_candidates(rng)):
        if len(places) == COUNT:
            break
        if tries == 30000:
            raise RuntimeError("only %d of the %d pond views keep the rules, %d near the edge" % (len(places), COUNT, edges))
        if along_bank and edges >= EDGE_VIEWS or not _spread_enough(place, places, BANK_SPREAD):
            continue
        close = not _spread_enough(place, places, SPREAD)
        land = _fits(view_matrix(place[:3], place[3], place[4]), offset)
        if land is None:
            continue
        edge = land > 0.03
        if close and not edge:
            continue
        if edge and edges >= EDGE_VIEWS or not edge and len(places) - edges >= COUNT - EDGE_VIEWS:
            continue
        edges += edge
        places.append(place)
        shows_bank.append(edge)
    # The first two views show the bank, then
    # open-water views and bank views take turns: one camera after another shows a different part of
    # the pond.
    banks = [p for p, edge in zip(places[1:], shows_bank) if edge]
    open_water = [p for p, edge in zip(places[1:], shows_bank) if not edge]
    places = places[:1] + banks[:1]
    banks = banks[1:]
    while banks or open_water:
        for group in (open_water, banks, open_water):
            if group:
                places.append(group.pop(0))
    cameras = []
    for i, (x, y, z, yaw, pitch) in enumerate(places):
        camera = Camera("Camera%02d" % (i + 1), (x, y, z), (x, y + 1.0, 0.0), FOV_DEGREES, near=NEAR, far=FAR)
        camera.matrix = view_matrix((x, y, z), yaw, pitch)
        cameras.append(camera)
    shadow = Camera("SCamera01", light, light + LIGHT_DIRECTION, FOV_DEGREES, near=1.0, far=10000.0)
    return cameras, shadow
