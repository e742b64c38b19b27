"""The rules a written pond scene must keep, each failure as (rule, object, camera, text).

The geometric rules G-1 to G-7 are taken at 4:3 and at 16:9 (a = aspect / 1.333) for every pond
camera; the fish's view of the ground is the obstacle boxes, which fill every solid volume."""
import math
import re

import numpy as np

from . import cameras as camera_rules
from .scene import FVF_SKINNED
from .startbands import reach
from .views import ASPECTS, REFRACTION_FOV_FACTOR, REGION_HEIGHT, REGION_Z, View, inside_polygon, polygon_area

POND_CAMERA = re.compile(r"Camera..")
FORMATS = (0x112, 0x212, 0x111C)
FISH_SKINS = 14
FISH_TRIANGLES = 2500
DRAGONFLY_TRIANGLES = 2000
DRAGONFLY_MAPS = [("Bump", 0), ("DiffuseAlpha", 0), ("EnvAlpha", 0)]
FISH_PARTS = (["_Dummy01", "_body01", "_eye01", "_eye02", "_facedummy01", "_plavdummy01"]
              + ["_Bone%02d" % b for b in range(2, 11)] + ["_jaw_Bone%02d" % b for b in range(1, 5)]
              + ["_gills_Bone01", "_gills_Bone02"] + ["_plav_Bone%02d" % b for b in range(1, 13)])
UNDERWATER = ("Underwater_Pond", "Underwater_Stone", "Underwater_Trunk", "Underwater_Grass", "Underwater_Alga", "Fish")
PLANTS = ("Underwater_Grass", "Underwater_Alga", "Waterlily", "Duckweed")
BUDGETS = {"under water": 40000, "above water": 60000, "plants": 5000}
PACK_LIMIT = 20 * 1024 * 1024
# Rules the layout does not keep yet, listed as open instead of failing the pack.
OPEN_RULES = ()
# What lies under the caustic's doubling blend and the dark fog: a mid grey, near neutral.
BOTTOM_OBJECTS = ("Underwater_Pond", "Underwater_Stone", "Underwater_Trunk")
BOTTOM_LEVEL = (0.4, 0.6)
BOTTOM_SATURATION = 0.3
# A sliver of bowl at a chunk's edge samples too few texels to judge its image by.
BOTTOM_SAMPLES = 50


def _world_matrices(items):
    by_name = {i.name: i for i in items}
    cache = {}

    def world(item):
        if item.name not in cache:
            local = item.frames[0] if item.frames else np.identity(4)
            parent = by_name.get(item.parent)
            cache[item.name] = local @ world(parent) if parent else local
        return cache[item.name]
    return {i.name: world(i) for i in items}


def _names(items, fail):
    seen = set()
    for item in items:
        if item.name in seen:
            fail("names", item.name, None, "the name is taken twice")
        seen.add(item.name)
        if "Occluder" in item.name or item.name.startswith(("bb_", "bb2_", "bb3")):
            fail("names", item.name, None, "a name the engine treats specially")
        if item.kind != "camera" and POND_CAMERA.fullmatch(item.name):
            fail("names", item.name, None, "a pond camera's name on an object that is no camera")
    pond = [i.name for i in items if i.kind == "camera" and POND_CAMERA.fullmatch(i.name)]
    if pond != ["Camera%02d" % n for n in range(1, 34)]:
        fail("names", "Camera..", None, "the pond cameras are %s, not Camera01 to Camera33" % ",".join(pond))
    cameras = [i for i in items if i.kind == "camera"]
    if not cameras or cameras[0].name != "Camera01":
        fail("names", "Camera01", None, "not the first camera")
    lights = [i for i in items if i.kind == "light"]
    if [(i.name, i.light_type) for i in lights] != [("Omni01", "POINT")]:
        fail("names", "Omni01", None, "the scene's one light must be the point light Omni01")
    for name in ("SCamera01", "Water01", "Pond_shape01", "Dummy_meter01", "Dummy_meter02"):
        if name not in seen:
            fail("names", name, None, "missing")
    numbers = sorted(int(i.name[4:]) for i in items if re.fullmatch(r"Bbox\d{3}", i.name))
    if numbers != list(range(2, 2 + len(numbers))) or not numbers:
        fail("names", "Bbox002", None, "the obstacle boxes are not numbered from 002 without a gap")
    for n in range(1, 9):
        for part in FISH_PARTS:
            if "Fish%02d%s" % (n, part) not in seen:
                fail("names", "Fish%02d%s" % (n, part), None, "missing")
    if "Fish09_Dummy01" in seen:
        fail("names", "Fish09_Dummy01", None, "more than eight fish")
    for n in range(1, 5):
        body = "Dragonfly%02d" % n
        for name in ["Dragonfly_%02d" % n, body] + [body + w for w in ("_lwing01", "_lwing02", "_rwing01", "_rwing02")]:
            if name not in seen:
                fail("names", name, None, "missing")


def _hierarchy(items, worlds, fail):
    by_name = {i.name: i for i in items}
    children = {}
    for item in items:
        if item.parent is not None and item.parent not in by_name:
            fail("hierarchy", item.name, None, "its parent %s is missing" % item.parent)
        children.setdefault(item.parent, []).append(item)
        if not item.frames or (len(item.frames) > 1 and not item.anim):
            fail("frames", item.name, None, "needs one frame, or keys")
    for item in items:
        if item.name == "SCamera01" and item.parent:
            fail("hierarchy", item.name, None, "not top-level")
        if re.fullmatch(r"Waterlily\d+|Duckweed01_\d+", item.name):
            height = 3.0 if item.name.startswith("Waterlily") else 2.0
            if item.parent or item.name in children or len(item.frames) != 1 or not item.meshes:
                fail("hierarchy", item.name, None, "a floating plant is one top-level object of one frame with meshes")
            elif abs(worlds[item.name][3, 2] - height) > 1e-3:
                fail("hierarchy", item.name, None, "its origin is not at z %g" % height)
            else:
                _floating_pad(item, fail)
        if re.fullmatch(r"Fish\d\d_Dummy01", item.name) and item.parent:
            fail("hierarchy", item.name, None, "a fish's root is top-level")
        if re.fullmatch(r"Fish\d\d_(Bone\d\d|jaw_Bone\d\d|gills_Bone\d\d|plav_Bone\d\d|facedummy01|plavdummy01|Dummy01)",
                        item.name) and item.meshes:
            fail("hierarchy", item.name, None, "bones and dummies carry no mesh")


# The name an effect condition knows a map kind by, where the two differ.
LOOKUP_NAMES = {"DiffuseAlpha": "Diffuse", "EnvAlpha": "EnvironmentAlpha"}


def _floating_pad(item, fail):
    """The pad (the plant's first mesh) floats with its face in local z 0..1; a lily's is 20 to 56
    across, a young leaf's to an old one's (its notch and wavy rim may take it a little past either
    end), so that it lies within the circle of the points it rocks on."""
    pad = item.meshes[0].positions
    if pad[:, 2].min() < -1e-3 or pad[:, 2].max() > 1.0 + 1e-3:
        fail("hierarchy", item.name, None, "its pad spans local z %.2f..%.2f, not within 0..1" % (pad[:, 2].min(), pad[:, 2].max()))
    if item.name.startswith("Waterlily"):
        across = max(np.ptp(pad[:, 0]), np.ptp(pad[:, 1]))
        if not 18.0 <= across <= 60.0:
            fail("hierarchy", item.name, None, "its pad is %.1f across, not about 20-56" % across)


def _has_alpha(picture):
    """Cut-outs, shadow silhouettes and the caustic layer follow an alpha image's alpha channel."""
    return picture.mode in ("RGBA", "LA")


def _meshes(items, materials, conditions, images, open_image, fail):
    for item in items:
        for mesh in item.meshes:
            if len(mesh.positions) > 65535:
                fail("meshes", item.name, None, "more than 65535 vertices")
            if mesh.fvf not in FORMATS:
                fail("meshes", item.name, None, "vertex format 0x%X" % mesh.fvf)
            if mesh.material not in materials:
                fail("meshes", item.name, None, "its material %s is missing" % mesh.material)
    for name, material in materials.items():
        kinds = frozenset(LOOKUP_NAMES.get(m["kind"], m["kind"]) for m in material["maps"])
        if kinds not in conditions:
            fail("map sets", name, None, "no effect takes the maps %s" % ",".join(sorted(kinds)))
        for texture_map in material["maps"]:
            image = texture_map.get("texture", [None])[0]
            if image not in images:
                fail("textures", name, None, "its image %s is missing" % image)
                continue
            picture = open_image(images[image])
            if list(picture.size) != [int(v) for v in texture_map.get("size", [0, 0])]:
                fail("textures", name, None, "%s is %dx%d, not the size its map names" % ((image,) + picture.size))
            if texture_map["kind"] in ("DiffuseAlpha", "Alpha") and (not image.endswith(".png") or not _has_alpha(picture)):
                fail("textures", name, None, "%s: an alpha image is a PNG with alpha" % image)
            if texture_map["kind"] != "DiffuseAlpha" and max(picture.size) > 1024:
                fail("textures", name, None, "%s is larger than 1024" % image)
        if name == "Water 01" and sorted((m["kind"], m["channel"]) for m in material["maps"]) != [("Bump", 0), ("Diffuse", 0)]:
            fail("map sets", name, None, "the water has a Diffuse and a Bump map, both on channel 0")


def _outward_share(mesh, step=2.0):
    """The share of a body's vertices whose normal points away from the middle of its cross-section
    (the vertices within about step of each other along the body, +y forward)."""
    along = np.round(mesh.positions[:, 1] / step)
    middle = np.zeros_like(mesh.positions)
    for place in np.unique(along):
        ring = along == place
        middle[ring] = mesh.positions[ring].mean(axis=0)
    away = mesh.positions - middle
    away[:, 1] = 0.0
    return float(np.mean(np.einsum("ij,ij->i", away, mesh.normals) > 0.0))


def _fish_rig(items, materials, fail):
    """The rig the fish system drives: every body mesh skinned on one full bone list of resolvable
    bones, the body's normals pointing out of it; the root unturned; the spine's local +y the fish's up and unkeyed; the jaw, gill and fin
    bones in one seamless loop over the jaw's range; fourteen distinct skin pairs with alpha."""
    by_name = {i.name: i for i in items}
    for n in range(1, 9):
        prefix = "Fish%02d" % n
        root, body = by_name.get(prefix + "_Dummy01"), by_name.get(prefix + "_body01")
        if root is None or body is None:
            continue
        if len(root.frames) != 1 or not np.allclose(root.frames[0][:3, :3], np.identity(3), atol=1e-6):
            fail("fish rig", root.name, None, "a fish's root has one frame and no turn")
        meshes = body.meshes
        if not meshes or any(m.fvf != FVF_SKINNED for m in meshes):
            fail("fish rig", body.name, None, "every mesh of the body is skinned")
            continue
        palette = dict(meshes[0].bones)
        for bone in palette:
            if bone not in by_name:
                fail("fish rig", body.name, None, "its bone %s is missing" % bone)
        triangles = 0
        for item in items:
            if item.name.startswith(prefix + "_"):
                triangles += sum(len(m.indices) // 3 for m in item.meshes)
        if triangles > FISH_TRIANGLES:
            fail("fish rig", prefix, None, "%d triangles, more than %d" % (triangles, FISH_TRIANGLES))
        for mesh in meshes:
            for bone, index in mesh.bones:
                if palette.get(bone) != index:
                    fail("fish rig", body.name, None, "bone %s is not in the first mesh's list at %d" % (bone, index))
            used = set(mesh.bone_indices[mesh.bone_indices != 255].tolist())
            if not used <= set(palette.values()):
                fail("fish rig", body.name, None, "a vertex names a bone outside the list")
            if mesh.weights.min() < -1e-6 or mesh.weights.sum(axis=1).max() > 1.0 + 1e-4:
                fail("fish rig", body.name, None, "weights outside 0..1")
        if _outward_share(meshes[0]) < 0.9:
            fail("fish rig", body.name, None, "the body's normals point into it: the light never reaches it")
        up = root.frames[0][2, :3]
        world = root.frames[0]
        for b in range(2, 11):
            bone = by_name.get("%s_Bone%02d" % (prefix, b))
            if bone is None:
                break
            world = bone.frames[0] @ world
            if bone.anim:
                fail("fish rig", bone.name, None, "a spine bone has no keys")
            if not np.allclose(world[1, :3], up, atol=1e-6):
                fail("fish rig", bone.name, None, "its local +y is not the fish's up")
        jaw = by_name.get(prefix + "_jaw_Bone01")
        if jaw is None or len(jaw.times) < 2:
            fail("fish rig", prefix + "_jaw_Bone01", None, "the jaw has no loop of keys")
            continue
        span = (jaw.times[0], jaw.times[-1])
        for item in items:
            if not re.fullmatch(prefix + r"_(jaw|gills|plav)_Bone\d\d", item.name):
                continue
            steps = np.diff(item.times)
            if (len(item.times) < 2 or (item.times[0], item.times[-1]) != span or not np.allclose(steps, steps[0])
                    or not np.allclose(item.frames[0], item.frames[-1]) or not 1000 <= span[1] - span[0] <= 2000):
                fail("fish rig", item.name, None, "not a seamless 1-2 s loop of regular keys over the jaw's range")
    images = set()
    for nn in range(1, FISH_SKINS + 1):
        for name in ("Fish %02d" % nn, "Fish %02d_01" % nn):
            maps = [m for m in materials.get(name, {"maps": []})["maps"] if m["kind"] == "DiffuseAlpha"]
            if not maps:
                fail("fish skins", name, None, "missing, or without a DiffuseAlpha map")
                continue
            images.add(maps[0].get("texture", [None])[0])
    if len(images) != 2 * FISH_SKINS:
        fail("fish skins", "Fish ..", None, "%d distinct skin images, not %d" % (len(images), 2 * FISH_SKINS))


def _dragonfly_models(items, materials, fail):
    """The models the dragonfly system drives: a top-level root of one unturned frame (its +y the
    heading), the body under it whose first mesh is a closed shell with outward normals, four
    wings under the body rooted at their origin and spanning along x outward, every material the
    two-sided creature set on channel 0, and at most DRAGONFLY_TRIANGLES a dragonfly."""
    by_name = {i.name: i for i in items}
    for n in range(1, 5):
        root, body = by_name.get("Dragonfly_%02d" % n), by_name.get("Dragonfly%02d" % n)
        if root is None or body is None:
            continue
        if root.parent or len(root.frames) != 1 or not np.allclose(root.frames[0][:3, :3], np.identity(3), atol=1e-6):
            fail("dragonflies", root.name, None, "a dragonfly's root is top-level with one unturned frame")
        if body.parent != root.name or not body.meshes:
            fail("dragonflies", body.name, None, "the body lies under its root and has meshes")
            continue
        if _outward_share(body.meshes[0], 0.5) < 0.9:
            fail("dragonflies", body.name, None, "the body's normals point into it: the light never reaches it")
        length = np.ptp(np.concatenate([m.positions for m in body.meshes])[:, 1])
        if not 12.0 <= length <= 18.0:
            fail("dragonflies", body.name, None, "%.1f long, not about 15" % length)
        triangles = sum(len(m.indices) // 3 for m in body.meshes)
        meshes = list(body.meshes)
        for side, sign in (("l", -1.0), ("r", 1.0)):
            for k in (1, 2):
                wing = by_name.get("%s_%swing%02d" % (body.name, side, k))
                if wing is None:
                    continue
                triangles += sum(len(m.indices) // 3 for m in wing.meshes)
                meshes += wing.meshes
                if wing.parent != body.name or not wing.meshes:
                    fail("dragonflies", wing.name, None, "a wing lies under the body and has meshes")
                    continue
                x = np.concatenate([m.positions for m in wing.meshes])[:, 0] * sign
                if abs(x.min()) > 1e-3 or x.max() < 3.0:
                    fail("dragonflies", wing.name, None, "not rooted at its origin and spanning outward along x")
        if triangles > DRAGONFLY_TRIANGLES:
            fail("dragonflies", root.name, None, "%d triangles, more than %d" % (triangles, DRAGONFLY_TRIANGLES))
        for name in sorted({m.material for m in meshes}):
            material = materials.get(name, {"maps": []})
            if (sorted((m["kind"], m["channel"]) for m in material["maps"]) != DRAGONFLY_MAPS
                    or not material.get("twoSided")):
                fail("dragonflies", name, None, "not two-sided with DiffuseAlpha, Bump and EnvAlpha on channel 0")


RIG_RADIUS = 200.0
RIG_TOLERANCE = 3.0


def _rotation_y(angle):
    c, s = math.cos(angle), math.sin(angle)
    return np.array([[c, 0, -s, 0], [0, 1, 0, 0], [s, 0, c, 0], [0, 0, 0, 1]], dtype=np.float64)


def bent_spine(frames, radius=RIG_RADIUS):
    """The spine's world positions when the fish swims a left-turning circle of the radius about
    the origin, bent as the fish system bends it with no wave: the root at (radius, 0, 0) heading
    +y with the side to -x, each bone turned about its local y by the path's turn at its distance
    (sampled at half of it), growing to 4.5 times towards the tail. frames: the root's local
    matrix, then Bone02..Bone10's."""
    rest = [frames[0]]
    for local in frames[1:]:
        rest.append(local @ rest[-1])
    positions = [m[3, :3] for m in rest[1:]]
    s = np.concatenate([[0.0], np.cumsum([np.linalg.norm(b - a) for a, b in zip(positions, positions[1:])])])

    def point(distance):
        angle = -0.5 * distance / radius
        return np.array([radius * math.cos(angle), radius * math.sin(angle)])

    def direction(distance):
        angle = -0.5 * distance / radius
        return np.array([-math.sin(angle), math.cos(angle)])

    def unit(v):
        length = math.hypot(v[0], v[1])
        return v / length if length > 0 else v

    n = len(s)
    bends = []
    for i in range(n):
        back = point(s[i]) - point(s[i - 1]) if i > 0 else -direction(s[i])
        fwd = point(s[i + 1]) - point(s[i]) if i < n - 1 else -direction(s[i])
        b, f = unit(back), unit(fwd)
        turn = -math.asin(max(-1.0, min(1.0, b[0] * f[1] - b[1] * f[0])))
        bends.append(turn * ((s[i] / s[-1]) ** 2.5 * 3.5 + 1.0))
    orientation = np.identity(4)
    orientation[0, :3], orientation[1, :3], orientation[2, :3] = (-1, 0, 0), (0, 1, 0), (0, 0, 1)
    root_rotation = frames[0].copy()
    root_rotation[3, :3] = 0.0
    world = root_rotation @ orientation
    world[3, :3] = (radius, 0.0, 0.0)
    bent = []
    for local, bend in zip(frames[1:], bends):
        world = _rotation_y(bend) @ local @ world
        bent.append(world[3, :3].copy())
    return bent


def _fish_bending(items, fail):
    """On a left-turning circle every spine bone stays on the circle: a wrong bone axis or sign
    puts the tail about 10 outside."""
    by_name = {i.name: i for i in items}
    for n in range(1, 9):
        names = ["Fish%02d_Dummy01" % n] + ["Fish%02d_Bone%02d" % (n, b) for b in range(2, 11)]
        if any(name not in by_name or not by_name[name].frames for name in names):
            continue
        for name, p in zip(names[1:], bent_spine([by_name[name].frames[0] for name in names])):
            off = abs(math.hypot(p[0], p[1]) - RIG_RADIUS)
            if off > RIG_TOLERANCE:
                fail("fish rig", name, None, "bent along a circle of radius %g it lies %.1f off it" % (RIG_RADIUS, off))


def _world_points(item, worlds):
    if not item.meshes:
        return np.zeros((0, 3))
    points = np.concatenate([m.positions for m in item.meshes])
    return (np.hstack([points, np.ones((len(points), 1))]) @ worlds[item.name])[:, :3]


def _levels(items, worlds, fail):
    for item in items:
        if not item.meshes or item.name.startswith("Bbox"):
            continue
        points = _world_points(item, worlds)
        low, high = points[:, 2].min(), points[:, 2].max()
        if item.name == "Pond_shape01" and low < -1e-3:
            fail("levels", item.name, None, "land reaches below the water (%.1f)" % low)
        if low < -1e-3 and not item.name.startswith(UNDERWATER):
            fail("levels", item.name, None, "only the underwater groups and the fish lie below the water (%.1f)" % low)
        if item.name.startswith(("Underwater_Grass", "Underwater_Alga")) and high > -20.0:
            fail("plant heights", item.name, None, "a plant reaches %.1f, too near the surface" % high)
        if item.name.startswith("Dragonfly") and low <= 0.0:
            fail("levels", item.name, None, "a dragonfly below the water")


def _centres(item):
    """The rounded plan positions of an item's triangles' middles."""
    found = set()
    for mesh in item.meshes:
        corners = mesh.positions[mesh.indices.reshape(-1, 3)]
        found.update(map(tuple, np.round(corners[:, :, :2].mean(axis=1), 2).tolist()))
    return found


def _water_line(items, fail):
    """The lawn and the bowl meet in the water's line: a ground triangle that crosses the water held
    in both, clamped to the water's plane, would cover that line and show a stepped shore along the
    mesh's cells."""
    land = [i for i in items if i.name == "Pond_shape01"]
    if not land:
        return
    above = _centres(land[0])
    for item in items:
        if item.name.startswith("Underwater_Pond"):
            shared = len(_centres(item) & above)
            if shared:
                fail("water line", item.name, None, "%d triangles lie in the land too" % shared)


def _cut_out_problem(material, images, open_image):
    """Why a plant's material would not draw as a two-sided cut-out, or None: its alpha map's image
    needs texels the alpha test drops and texels drawn whole, or the plant shows as a rectangle (or
    not at all) and so do its caustic and its shadow."""
    if not material.get("twoSided"):
        return "not two-sided"
    maps = [m for m in material["maps"] if m["kind"] in ("DiffuseAlpha", "Alpha")]
    if not maps:
        return "without a DiffuseAlpha or Alpha map"
    image = maps[0].get("texture", [None])[0]
    if image not in images:
        return None  # the textures rule names the missing image
    picture = open_image(images[image])
    if picture.mode != "RGBA":
        return None  # the textures rule names an image without alpha
    alpha = np.asarray(picture.getchannel("A"))
    if alpha.min() > material.get("alphaRef", 0) or alpha.max() < 255:
        return "%s's alpha (%d..%d) cuts no outline" % (image, alpha.min(), alpha.max())
    return None


def _plant_cut_outs(items, materials, images, open_image, fail):
    """Every plant is drawn through a two-sided material whose alpha cuts its outline."""
    problems = {}
    for item in items:
        if not item.name.startswith(PLANTS):
            continue
        for mesh in item.meshes:
            if mesh.material not in materials:
                continue
            if mesh.material not in problems:
                problems[mesh.material] = _cut_out_problem(materials[mesh.material], images, open_image)
            if problems[mesh.material]:
                fail("plant cut-outs", item.name, None, "its material %s: %s" % (mesh.material, problems[mesh.material]))
                break


class _Ground:
    """The fish's ground: the obstacle boxes, and the ground's meshes for the deepest floor."""

    def __init__(self, items, worlds):
        boxes = []
        for item in items:
            if re.fullmatch(r"Bbox\d{3}", item.name):
                p = _world_points(item, worlds)
                boxes.append(np.concatenate([p.min(axis=0), p.max(axis=0)]))
        self.boxes = np.array(boxes)
        floors = [_world_points(i, worlds) for i in items if i.name.startswith("Underwater_Pond")]
        self.floor = np.concatenate(floors) if floors else np.zeros((0, 3))

    def deepest(self, polygon):
        inside = inside_polygon(self.floor[:, 0], self.floor[:, 1], polygon)
        return float(self.floor[inside, 2].min()) if inside.any() else -1.0

    def land(self, x, y):
        """Whether the ground over (x, y) rises above the water."""
        high = self.boxes[self.boxes[:, 5] >= 0.0]
        result = np.zeros(np.shape(x), dtype=bool)
        for b in high:
            result |= (x >= b[0]) & (x <= b[3]) & (y >= b[1]) & (y <= b[4])
        return result

    def open_water(self, xs, ys, zs):
        """Voxels of centres xs x ys x zs that no box holds and that lie under the water."""
        free = np.ones((len(xs), len(ys), len(zs)), dtype=bool)
        free &= (zs < 0.0)[None, None, :]
        lo = np.array([xs[0], ys[0], zs[0]])
        hi = np.array([xs[-1], ys[-1], zs[-1]])
        near = np.all(self.boxes[:, 3:] >= lo, axis=1) & np.all(self.boxes[:, :3] <= hi, axis=1)
        for b in self.boxes[near]:
            i = (xs >= b[0]) & (xs <= b[3])
            j = (ys >= b[1]) & (ys <= b[4])
            k = (zs >= b[2]) & (zs <= b[5])
            free[np.ix_(i, j, k)] = False
        return free


def _start_bands(view, ground, fail, name, label):
    """G-4: the start bands hold 20 % open water joined to the visible water."""
    a = view.aspect / (4.0 / 3.0)
    cx, cy = view.eye[:2]
    half_x = REGION_HEIGHT * view.aspect * 0.5 - 60.0
    half_y = REGION_HEIGHT * 0.5 - 60.0
    step = 25.0
    xs = np.arange(cx - half_x + step / 2, cx + half_x, step)
    ys = np.arange(cy - half_y + step / 2, cy + half_y, step)
    zs = np.arange(-440.0 + step / 2, -45.0, step)
    free = ground.open_water(xs, ys, zs)
    in_x = (xs > cx - 850 * a) & (xs < cx + 610 * a)
    in_y = (ys > cy - 610) & (ys < cy + 840)
    rectangle = np.broadcast_to((in_x[:, None] & in_y[None, :])[:, :, None], free.shape)
    visible = inside_polygon(xs[:, None], ys[None, :], view.section(0.0))
    seed = np.broadcast_to(visible[:, :, None], free.shape)
    joined = reach(free, seed)
    band = ~rectangle
    share = (joined & band).sum() / max(band.sum(), 1)
    if share < 0.2:
        fail("G-4", name, label, "the start bands hold %.0f %% open water joined to the view" % (share * 100))


def _research_places(view, ground, fail, name, label):
    """G-4: a fish reaches every Research place whatever its draw: within the reach of the middle
    and of each corner of the place's spread square lies open water for the fish's middle."""
    x0, y0, x1, y1 = view.region()
    reach = np.linspace(-camera_rules.RESEARCH_REACH, camera_rules.RESEARCH_REACH, 9)
    for rx, ry, rz in camera_rules.RESEARCH_POINTS:
        target = REGION_Z[0] + (REGION_Z[1] - REGION_Z[0]) * rz
        zs = np.linspace(target - camera_rules.RESEARCH_REACH_Z, target + camera_rules.RESEARCH_REACH_Z, 9)
        for dx, dy in camera_rules.RESEARCH_DRAWS:
            xs = x0 + (x1 - x0) * (rx + dx + reach)
            ys = y0 + (y1 - y0) * (ry + dy + reach)
            if not ground.open_water(xs, ys, zs).any():
                fail("G-4", name, label, "the research place (%g, %g, %g) drawn at (%+g, %+g) is out of the fish's reach"
                     % (rx, ry, rz, dx, dy))
                break


def _caustic_cover(view, ground, fail, name, label):
    """G-7: the caustic's texture, seen along the light from the grid's middle, holds every point of
    the bottom the view shows: in the frustum, before the fog's end and not behind the bank."""
    overshoot = camera_rules.caustic_overshoot(view, ground.floor, ground.land)
    if overshoot is not None and max(overshoot) > 0.0:
        fail("G-7", name, label, "the caustic's %.0f x %.0f misses the visible bottom by %.0f across and %.0f along"
             % (camera_rules.CAUSTIC_SIZE + tuple(max(o, 0.0) for o in overshoot)))


def _bottom_textures(items, materials, images, open_image, fail):
    """The bottom's, the stones' and the trunks' diffuse images, where their meshes sample them under
    the water (the bowl's edge is held at z 0 where the ground rises above it): a mid grey with little
    colour."""
    samples = {}
    for item in items:
        if item.name.startswith(BOTTOM_OBJECTS):
            for mesh in item.meshes:
                submerged = mesh.positions[:, 2] < -1e-3
                if submerged.any():
                    samples.setdefault(mesh.material, []).append(mesh.uvs[submerged])
    for name, uvs in sorted(samples.items()):
        maps = [m for m in materials.get(name, {"maps": []})["maps"] if m["kind"] == "Diffuse" and "texture" in m]
        if not maps or maps[0]["texture"][0] not in images:
            continue
        picture = np.asarray(open_image(images[maps[0]["texture"][0]]).convert("RGB"), dtype=np.float64) / 255.0
        uv = np.concatenate(uvs) % 1.0
        if len(uv) < BOTTOM_SAMPLES:
            continue
        rows = np.minimum((uv[:, 1] * picture.shape[0]).astype(int), picture.shape[0] - 1)
        columns = np.minimum((uv[:, 0] * picture.shape[1]).astype(int), picture.shape[1] - 1)
        mean = picture[rows, columns].mean(axis=0)
        level = float(mean.mean())
        saturation = float((mean.max() - mean.min()) / max(mean.max(), 1e-6))
        if not BOTTOM_LEVEL[0] <= level <= BOTTOM_LEVEL[1] or saturation > BOTTOM_SATURATION:
            fail("bottom", name, None, "mean level %.2f and saturation %.2f, not %.1f-%.1f and at most %.1f"
                 % ((level, saturation) + BOTTOM_LEVEL + (BOTTOM_SATURATION,)))


def _budgets(items, worlds, views_of, fail):
    """The triangles a view draws: the engine tests each mesh's bounds against the view, so every
    mesh counts on its own. The obstacle boxes and the water's mesh are hidden."""
    boxes = []
    for item in items:
        if item.name.startswith("Bbox") or item.name == "Water01":
            continue
        for mesh in item.meshes:
            p = (np.hstack([mesh.positions, np.ones((len(mesh.positions), 1))]) @ worlds[item.name])[:, :3]
            boxes.append((item.name, p.min(axis=0), p.max(axis=0), len(mesh.indices) // 3))
    for name, label, view in views_of:
        sections = np.concatenate([view.section(100.0, REFRACTION_FOV_FACTOR), view.section(-460.0, REFRACTION_FOV_FACTOR)])
        lo, hi = sections.min(axis=0), sections.max(axis=0)
        totals = dict.fromkeys(BUDGETS, 0)
        for object_name, bmin, bmax, triangles in boxes:
            if bmax[0] < lo[0] or bmin[0] > hi[0] or bmax[1] < lo[1] or bmin[1] > hi[1]:
                continue
            group = "under water" if object_name.startswith(UNDERWATER) else "above water"
            totals[group] += triangles
            if object_name.startswith(PLANTS):
                totals["plants"] += triangles
        for group, limit in BUDGETS.items():
            if totals[group] > limit:
                fail("budgets", name, label, "%d triangles %s, more than %d" % (totals[group], group, limit))


def run(images, materials, items, ambient, pack_size, conditions, open_image):
    failures = []

    def fail(rule, name, camera, text):
        failures.append((rule, name, camera, text))

    worlds = _world_matrices(items)
    _names(items, fail)
    _hierarchy(items, worlds, fail)
    _meshes(items, materials, conditions, images, open_image, fail)
    _fish_rig(items, materials, fail)
    _fish_bending(items, fail)
    _dragonfly_models(items, materials, fail)
    _levels(items, worlds, fail)
    _water_line(items, fail)
    _bottom_textures(items, materials, images, open_image, fail)
    _plant_cut_outs(items, materials, images, open_image, fail)
    if pack_size >= PACK_LIMIT:
        fail("budgets", "PONDWICK.SSS", None, "the pack holds %d bytes" % pack_size)
    by_name = {i.name: i for i in items}
    pond = [i for i in items if i.kind == "camera" and POND_CAMERA.fullmatch(i.name)]
    if not pond or "SCamera01" not in by_name:
        return failures
    ground = _Ground(items, worlds)
    offset = worlds["SCamera01"][3, :3] - worlds["Camera01"][3, :3]
    fovs = set()
    views_of = []
    for camera in pond:
        fov = 2.0 * math.atan(1.0 / camera.projection[1, 1])
        fovs.add(round(math.degrees(fov), 3))
        near = -camera.projection[3, 2] / camera.projection[2, 2]
        far = near * camera.projection[2, 2] / (camera.projection[2, 2] - 1.0)
        if abs(near - 10.0) > 0.01 or far < 4000.0:
            fail("cameras", camera.name, None, "near %.2f and far %.0f, not 10 and 4000 or more" % (near, far))
        m = worlds[camera.name]
        if abs(m[0, 2]) > 1e-4:
            fail("cameras", camera.name, None, "the camera rolls")
        forward = -m[2, :3]
        yaw = math.degrees(math.atan2(forward[0], forward[1]))
        if abs(yaw) > 10.0:
            fail("cameras", camera.name, None, "faces %.1f degrees off +y" % yaw)
        for aspect, label in zip(ASPECTS, ("4:3", "16:9")):
            view = View(m, fov, aspect)
            views_of.append((camera.name, label, view))
            if view.section(0.0) is None:
                fail("G-1", camera.name, label, "an edge ray misses the water")
                continue
            floor = ground.deepest(view.section(-460.0))
            for rule, text in camera_rules.footprint_problems(view, floor):
                if rule != "G-5":
                    fail(rule, camera.name, label, text)
            if view.eye[2] - 200.0 < 300.0:
                fail("G-5", camera.name, label, "only %.0f above the dragonflies' height" % (view.eye[2] - 200.0))
            else:
                section = view.section(0.0)
                lo, hi = section.min(axis=0), section.max(axis=0)
                gx, gy = np.meshgrid(np.linspace(lo[0], hi[0], 50), np.linspace(lo[1], hi[1], 50))
                inside = inside_polygon(gx, gy, section)
                water = polygon_area(section) * (inside & ~ground.land(gx, gy)).sum() / max(inside.sum(), 1)
                if polygon_area(view.section(200.0)) < 0.5 * water:
                    fail("G-5", camera.name, label, "the section at z 200 covers less than half the visible water")
            for rule, text in camera_rules.shadow_problems(view, offset, floor):
                fail(rule, camera.name, label, text)
            _caustic_cover(view, ground, fail, camera.name, label)
            _start_bands(view, ground, fail, camera.name, label)
            _research_places(view, ground, fail, camera.name, label)
            for item in items:
                if item.name.startswith("Dragonfly") and item.meshes and view.contains(worlds[item.name][3, :3]):
                    fail("dragonflies", item.name, camera.name + " " + label, "in view")
    if len(fovs) != 1:
        fail("cameras", "Camera..", None, "the pond cameras have %d fields of view" % len(fovs))
    _budgets(items, worlds, views_of, fail)
    return failures
