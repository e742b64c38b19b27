"""The garden pond: which objects, materials, textures, lights and cameras the scene holds, where
they lie and what they are called (the names the renderer looks for). Centimetres, Z up, the
water in the plane z = 0."""
import math

import numpy as np

from . import boxes, cameras, dragonfly, fish, lilies, plants, rimstones, terrain
from .scene import (ADDRESS_CLAMP, GeomObject, Image, Light, Material, Mesh, Scene, TextureMap,
                    placement, translation)
from .stones import StoneShape, stone_mesh
from .views import ASPECTS, REFRACTION_FOV_FACTOR, View

CHUNK = 1000.0  # centimetres of ground one unique texture covers
CHUNK_TEXELS = 1024
CHUNK_CELLS = 40
CHUNK_ORIGIN = (-3500.0, -3000.0)
WATER_TILE = 400.0
LILY_HEIGHT = 3.0
DUCKWEED_HEIGHT = 2.0
FISH_COUNT = 8
FISH_SKINS = 14
DRAGONFLIES = 4
AMBIENT = (0.42, 0.43, 0.3)
LIGHT_COLOUR = np.array([1.0, 0.97, 0.9])
LIGHT_DISTANCE = 100000.0
LIGHT_ATTENUATION = 0.11
# The lamp's diffuse is its colour times the constant attenuation: lit with 1 / 0.11, the ground
# gets the whole colour.
LIGHT_STRENGTH = LIGHT_ATTENUATION
# The alpha below which a plant's texel is not drawn: the floating leaves keep their soft rims, the
# underwater cut-outs drop their faint fringes (drawn without sorting, those would hide what lies
# behind them).
SOFT_EDGE_REF = 8
CUT_OUT_REF = 96

# The painted texture images: (function of the texture modules, size, image names, arguments).
TEXTURE_JOBS = [
    ("stone", 512, ["Stone.jpg", "StoneBump.png"], ()),
    ("underwater_stone", 512, ["UnderwaterStone.jpg"], ()),
    ("bark", 512, ["Bark.jpg"], ()),
    ("pond_grass", 256, ["PondGrass.png"], ()),
    ("alga", 256, ["Alga.png"], ()),
    ("lily_pad", 512, ["Waterlily.png"], ()),
    ("lily_flower", 128, ["WaterlilyFlower.png"], ()),
    ("duckweed", 128, ["Duckweed.png"], ()),
    ("water", 256, ["Water.jpg", "WaterBump.png"], ()),
    ("dragonfly", 256, ["Dragonfly.png", "DragonflyWing.png"], ()),
    ("creature_shading", 256, ["CreatureBump.png", "CreatureSheen.png"], ()),
] + [("fish_skin", 256, ["Fish%02d.png" % n, "Fish%02d_01.png" % n], (n,)) for n in range(1, FISH_SKINS + 1)]


class Pond:
    """The scene and the obstacle boxes it holds."""

    def __init__(self, scene, obstacle_boxes):
        self.scene = scene
        self.boxes = obstacle_boxes


def _views(camera_list):
    return [View(c.matrix, c.fov, a) for c in camera_list for a in ASPECTS]


def ground_chunks(camera_list):
    """The chunks (column, row) of ground that some view sees, in the lawn or under the water."""
    wanted = set()
    for view in _views(camera_list):
        for z, widen in ((80.0, 1.0), (terrain.HOLLOW_DEPTH - 10.0, REFRACTION_FOV_FACTOR)):
            section = view.section(z, widen)
            lo, hi = section.min(axis=0), section.max(axis=0)
            for i in range(int((lo[0] - CHUNK_ORIGIN[0]) // CHUNK), int((hi[0] - CHUNK_ORIGIN[0]) // CHUNK) + 1):
                for j in range(int((lo[1] - CHUNK_ORIGIN[1]) // CHUNK), int((hi[1] - CHUNK_ORIGIN[1]) // CHUNK) + 1):
                    wanted.add((i, j))
    return sorted(wanted, key=lambda c: (c[1], c[0]))


def chunk_corner(chunk):
    return CHUNK_ORIGIN[0] + chunk[0] * CHUNK, CHUNK_ORIGIN[1] + chunk[1] * CHUNK


def ground_texture_jobs(chunks):
    return [("ground", CHUNK_TEXELS, ["Ground%02d.jpg" % (k + 1)], chunk_corner(c) + (CHUNK,)) for k, c in enumerate(chunks)]


def _part(positions, normals, triangles, keep):
    """The triangles chosen by keep, with their own vertices."""
    used, inverse = np.unique(triangles[keep].reshape(-1), return_inverse=True)
    return positions[used], normals[used], inverse.reshape(-1, 3)


def _quarters(x0, y0, positions, triangles):
    """The triangles split into the chunk's four quarters by their centres: the renderer tests
    each mesh against the view, so a view near a chunk's corner draws only the quarters it sees."""
    centres = positions[triangles].mean(axis=1)
    east = centres[:, 0] >= x0 + CHUNK * 0.5
    north = centres[:, 1] >= y0 + CHUNK * 0.5
    return [(east == e) & (north == n) for n in (False, True) for e in (False, True)]


def _ground(chunks, materials):
    """"Pond_shape01", the lawn and banks above the water with one mesh a chunk, and the bowl below
    it, "Underwater_Pond01" on, one a chunk in four meshes. The two meet in the water's line."""
    land, bowls = [], []
    for k, chunk in enumerate(chunks):
        x0, y0 = chunk_corner(chunk)
        grid, cells = terrain.grid_surface(x0, y0, CHUNK, CHUNK_CELLS)
        positions, above, below = terrain.split_at_water(grid, cells)
        triangles = np.concatenate([above, below])
        normals = terrain.vertex_normals(positions, triangles)
        is_above = np.arange(len(triangles)) < len(above)
        material = materials["Ground %02d" % (k + 1)]

        def mesh(keep):
            points, point_normals, tris = _part(positions, normals, triangles, keep)
            uv = np.stack([(points[:, 0] - x0) / CHUNK, (y0 + CHUNK - points[:, 1]) / CHUNK], axis=1)
            return Mesh(material, points, point_normals, uv, tris)
        if len(above):
            land.append(mesh(is_above))
        quarters = [~is_above & quarter for quarter in _quarters(x0, y0, positions, triangles)]
        if len(below):
            bowls.append([mesh(quarter) for quarter in quarters if quarter.any()])
    objects = [GeomObject("Pond_shape01", meshes=land)]
    objects += [GeomObject("Underwater_Pond%02d" % (i + 1), meshes=meshes) for i, meshes in enumerate(bowls)]
    return objects


def _chunk_of(x, y):
    return (int((x - CHUNK_ORIGIN[0]) // CHUNK), int((y - CHUNK_ORIGIN[1]) // CHUNK))


def _grouped(name, material, pieces, chunks):
    """Small static pieces of one material merged into one object a chunk: pieces are (world x,
    y, positions, normals, uv, triangles) in world coordinates."""
    by_chunk = {}
    for x, y, part in pieces:
        by_chunk.setdefault(_chunk_of(x, y), []).append(part)
    objects = []
    for chunk in [c for c in chunks if c in by_chunk] + sorted(c for c in by_chunk if c not in chunks):
        positions, normals, uv, triangles = plants.merge(by_chunk[chunk])
        objects.append(GeomObject("%s%02d" % (name, len(objects) + 1),
                                  meshes=[Mesh(material, positions, normals, uv, triangles)]))
    return objects


def _world(matrix, part):
    positions, normals, uv, triangles = part
    p = np.hstack([positions, np.ones((len(positions), 1))]) @ matrix
    n = normals @ matrix[:3, :3]
    n /= np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)
    return p[:, :3], n, uv, triangles


def _seen(x, y, chunks):
    return _chunk_of(x, y) in chunks


def _rim_stones(rng, chunks, obstacle):
    pieces = []
    for stone in rimstones.layout(rng):
        if not _seen(stone.x, stone.y, chunks):
            continue
        shape = StoneShape(stone.half_extents, stone.profile, stone.plan, roughness=0.05, ragged=0.12)
        ground = float(terrain.height(stone.x, stone.y))
        matrix = placement((stone.x, stone.y, ground + stone.rise), stone.heading,
                           rng.uniform(-0.07, 0.07), rng.uniform(-0.07, 0.07))
        part = _world(matrix, stone_mesh(shape, rng, around=12, rings=8))
        pieces.append((stone.x, stone.y, part))
        obstacle.append(boxes.around(part[0]))
    return pieces


def _spots(rng, count, low, high, chunks, apart, taken):
    """Places on the pond's floor between the normalised radii low and high, not too near
    another."""
    found = []
    tries = 0
    while len(found) < count and tries < count * 200:
        tries += 1
        theta = rng.uniform(-np.pi, np.pi)
        s = math.sqrt(rng.uniform(low * low, high * high))
        r = s * float(terrain.outline_radius(theta))
        x, y = r * math.cos(theta), r * math.sin(theta)
        if not _seen(x, y, chunks):
            continue
        if any(math.hypot(x - px, y - py) < apart + pr for px, py, pr in taken):
            continue
        taken.append((x, y, apart * 0.5))
        found.append((x, y))
    return found


def _underwater_stones(rng, chunks, obstacle, taken):
    pieces = []
    for x, y in _spots(rng, 120, 0.1, 0.94, chunks, 50.0, taken):
        size = rng.uniform(18.0, 55.0)
        half = (size, size * rng.uniform(0.6, 0.9), size * rng.uniform(0.4, 0.6))
        shape = StoneShape(half, profile=0.85, plan=0.85, roughness=0.08)
        ground = float(terrain.height(x, y))
        matrix = placement((x, y, ground + half[2] * 0.35), rng.uniform(0, 2 * np.pi), rng.uniform(-0.15, 0.15),
                           rng.uniform(-0.15, 0.15))
        part = _world(matrix, stone_mesh(shape, rng, around=12, rings=8))
        pieces.append((x, y, part))
        obstacle.append(boxes.around(part[0]))
    return pieces


def _trunks(rng, material, chunks, obstacle, taken):
    """Fallen branches on the bottom, each laid along the ground under its two ends and sunk a
    little into the silt."""
    objects = []
    for x, y in _spots(rng, 12, 0.15, 0.8, chunks, 220.0, taken):
        # A branch's shape comes from a generator of its own, seeded by the five draws a branch
        # has always taken from the pond's: the stones and plants laid out after it stay put.
        own = np.random.default_rng((rng.uniform(size=5) * 2.0 ** 32).astype(np.uint64))
        length = own.uniform(150.0, 320.0)
        radius = own.uniform(5.0, 11.0)
        yaw = own.uniform(0, np.pi)
        reach = np.array([math.cos(yaw), math.sin(yaw)]) * length * 0.5
        low, high = (float(terrain.height(x + s * reach[0], y + s * reach[1])) for s in (-1.0, 1.0))
        ground = max((low + high) * 0.5, float(terrain.height(x, y)))
        matrix = placement((x, y, ground + radius * 0.4), yaw, 0.0, -math.atan2(high - low, length))
        positions, normals, uv, triangles = plants.branch(own, length, radius)
        objects.append(GeomObject("Underwater_Trunk%02d" % (len(objects) + 1), matrix,
                                  [Mesh(material, positions, normals, uv, triangles)]))
        world = _world(matrix, (positions, normals, uv, triangles))[0]
        along = positions[:, 0]
        cuts = np.linspace(along.min() - 1e-6, along.max() + 1e-6, 6)
        for k in range(5):  # a diagonal branch gets a box for each fifth of its length
            section = (along >= cuts[k]) & (along <= cuts[k + 1])
            if section.any():
                obstacle.append(boxes.around(world[section]))
    return objects


def _clumps(rng, builder, count, low, high, height_range, chunks, obstacle, taken):
    pieces = []
    for x, y in _spots(rng, count, low, high, chunks, 40.0, taken):
        ground = float(terrain.height(x, y))
        room = -25.0 - ground  # plants stay well under the water
        tall = min(rng.uniform(*height_range), room)
        if tall < 20.0:
            continue
        part = _world(translation((x, y, ground - 2.0)), builder(rng, tall))
        pieces.append((x, y, part))
        obstacle.append(boxes.around(part[0]))
    return pieces


def _lily_flower(rng, radius):
    """Now and then an old leaf has an open flower or a bud beside its middle, away from the notch;
    None for the others."""
    if radius < 20.0:
        return None
    chance = rng.uniform()
    if chance < 0.14:
        positions, normals, uv, triangles = plants.lily_flower(rng, rng.uniform(8.0, 11.0))
    elif chance < 0.22:
        positions, normals, uv, triangles = plants.lily_flower(rng, rng.uniform(4.5, 6.0), petals=6, rise=(2.2, 2.6))
    else:
        return None
    angle = rng.uniform(0.6, 2 * np.pi - 0.6)
    positions = positions + (radius * 0.3 * math.cos(angle), radius * 0.3 * math.sin(angle), 0.0)
    return positions, normals, uv, triangles


def _waterlilies(rng, materials, chunks, views):
    clusters = []
    for theta in np.linspace(-np.pi, np.pi, 14, endpoint=False) + rng.uniform(-0.2, 0.2, 14):
        s = rng.uniform(0.82, 0.93)
        r = s * float(terrain.outline_radius(theta))
        clusters.append((r * math.cos(theta), r * math.sin(theta), int(rng.integers(4, 9))))
    clusters += [(600.0, 300.0, 7), (-800.0, 500.0, 5), (200.0, -900.0, 6)]
    clusters = [c for c in clusters if _seen(c[0], c[1], chunks)]
    pads = lilies.clump_pads(rng, clusters, lambda x, y: terrain.normalised_radius(x, y) <= 0.96)
    leaves = []
    for x, y, radius, turn in pads:
        meshes = [Mesh(materials["Waterlily 01"], *plants.lily_leaf(rng, radius))]
        flower = _lily_flower(rng, radius)
        if flower:
            meshes.append(Mesh(materials["Waterlily flower 01"], *flower))
        leaves.append(GeomObject("Waterlily%02d" % (len(leaves) + 1), placement((x, y, LILY_HEIGHT), turn), meshes))
    patches = []
    for theta in np.linspace(-np.pi, np.pi, 9, endpoint=False) + 0.17:
        r = 0.9 * float(terrain.outline_radius(theta))
        x, y = r * math.cos(theta), r * math.sin(theta)
        if not _seen(x, y, chunks) or any(math.hypot(x - px, y - py) < 90.0 for px, py, _, _ in pads):
            continue
        mesh = Mesh(materials["Duckweed 01"], *plants.duckweed_patch(rng, rng.uniform(35.0, 60.0)))
        patches.append(GeomObject("Duckweed01_%02d" % (len(patches) + 1), translation((x, y, DUCKWEED_HEIGHT)), [mesh]))
    return leaves + patches


def _water(material):
    x0, y0, x1, y1 = -2700.0, -2100.0, 2700.0, 2100.0
    columns, rows = 54, 42
    gx, gy = np.meshgrid(np.linspace(x0, x1, columns + 1), np.linspace(y0, y1, rows + 1))
    positions = np.stack([gx.reshape(-1), gy.reshape(-1), np.zeros(gx.size)], axis=1)
    i = (np.arange(rows)[:, None] * (columns + 1) + np.arange(columns)[None, :]).reshape(-1)
    triangles = np.concatenate([np.stack([i, i + 1, i + columns + 2], axis=1), np.stack([i, i + columns + 2, i + columns + 1], axis=1)])
    normals = np.tile([0.0, 0.0, 1.0], (len(positions), 1))
    uv = np.stack([positions[:, 0] / WATER_TILE, -positions[:, 1] / WATER_TILE], axis=1)
    return GeomObject("Water01", translation((0, 0, 0)), [Mesh(material, positions, normals, uv, triangles)])


def _dragonflies(materials):
    """Four dragonflies resting over the lawn out of every view, heading +y."""
    objects = []
    spots = ((-3300.0, 2600.0), (3300.0, 2600.0), (-3300.0, -2700.0), (3300.0, -2700.0))
    shell, parts = dragonfly.body()
    for n in range(1, DRAGONFLIES + 1):
        x, y = spots[n - 1]
        root = "Dragonfly_%02d" % n
        body_name = "Dragonfly%02d" % n
        body_material = materials["Dragonfly %02d" % n]
        objects.append(GeomObject(root, translation((x, y, 200.0))))
        objects.append(GeomObject(body_name, parent=root, meshes=[Mesh(body_material, *shell), Mesh(body_material, *parts)]))
        for side, sign in (("l", -1.0), ("r", 1.0)):
            for k in (1, 2):
                wing = Mesh(materials["D%02d_motionwings %02d" % (n, k)], *dragonfly.wing(k, sign))
                objects.append(GeomObject("%s_%swing%02d" % (body_name, side, k), translation(dragonfly.wing_root(k, sign)),
                                          parent=body_name, meshes=[wing]))
    return objects


def _materials(images, chunks):
    def tex(kind, name, channel=0, address=0):
        return TextureMap(kind, images[name], channel, address)

    def material(name, maps, specular=(0.05, 0.05, 0.05), power=10.0, two_sided=False, alpha=1.0, alpha_ref=0):
        return Material(name, (1.0, 1.0, 1.0), specular, power, alpha=alpha, two_sided=two_sided, maps=maps,
                        alpha_ref=alpha_ref)

    found = [
        material("Stone 01", [tex("Diffuse", "Stone.jpg"), tex("Bump", "StoneBump.png")], (0.2, 0.2, 0.18), 24.0),
        material("Stone 02", [tex("Diffuse", "UnderwaterStone.jpg")], (0.1, 0.1, 0.08), 16.0),
        material("Trunk 01", [tex("Diffuse", "Bark.jpg")]),
        # The plants are cut-outs: their alpha maps blend the soft rims and drop what lies outside.
        material("Pond grass 01", [tex("DiffuseAlpha", "PondGrass.png", 0, ADDRESS_CLAMP)], two_sided=True, alpha_ref=CUT_OUT_REF),
        material("Alga 01", [tex("DiffuseAlpha", "Alga.png", 0, ADDRESS_CLAMP)], two_sided=True, alpha_ref=CUT_OUT_REF),
        material("Waterlily 01", [tex("DiffuseAlpha", "Waterlily.png", 0, ADDRESS_CLAMP)], (0.4, 0.45, 0.35), 40.0, True,
                 alpha_ref=SOFT_EDGE_REF),
        material("Waterlily flower 01", [tex("DiffuseAlpha", "WaterlilyFlower.png", 0, ADDRESS_CLAMP)], (0.2, 0.2, 0.2), 20.0,
                 True, alpha_ref=SOFT_EDGE_REF),
        material("Duckweed 01", [tex("DiffuseAlpha", "Duckweed.png", 0, ADDRESS_CLAMP)], (0.12, 0.14, 0.1), 20.0, True,
                 alpha_ref=SOFT_EDGE_REF),
        material("Water 01", [tex("Diffuse", "Water.jpg"), tex("Bump", "WaterBump.png")], (0.9, 0.9, 0.9), 80.0, alpha=0.6),
        material("Bbox 01", []),
    ]
    found += [material("Ground %02d" % (k + 1), [tex("Diffuse", "Ground%02d.jpg" % (k + 1), 0, ADDRESS_CLAMP)])
              for k in range(len(chunks))]
    # The fish and dragonflies are shaded with scales and a sheen: the lookup set of their maps is
    # the "CookTorrance" effect's condition.
    def creature(image):
        return [tex("DiffuseAlpha", image, 0, ADDRESS_CLAMP), tex("Bump", "CreatureBump.png"), tex("EnvAlpha", "CreatureSheen.png")]
    for n in range(1, FISH_SKINS + 1):
        found.append(material("Fish %02d" % n, creature("Fish%02d.png" % n), (0.5, 0.5, 0.5), 30.0, True))
        found.append(material("Fish %02d_01" % n, creature("Fish%02d_01.png" % n), (0.3, 0.3, 0.3), 20.0, True))
    for n in range(1, DRAGONFLIES + 1):
        found.append(material("Dragonfly %02d" % n, creature("Dragonfly.png"), (0.6, 0.6, 0.6), 40.0, True))
        for k in (1, 2):
            found.append(material("D%02d_motionwings %02d" % (n, k), creature("DragonflyWing.png"), (0.6, 0.6, 0.6), 40.0, True))
    return {m.name: m for m in found}


def _fish(materials, first):
    """The eight fish, resting in the first camera's view at several depths."""
    objects = []
    cx, cy = first.section(-100.0).mean(axis=0)[:2]
    for n in range(1, FISH_COUNT + 1):
        angle = 2 * np.pi * n / FISH_COUNT
        position = (cx + 230.0 * math.cos(angle), cy + 150.0 * math.sin(angle), -50.0 - 15.0 * n)
        objects += fish.fish(n, materials["Fish %02d" % n], materials["Fish %02d_01" % n],
                             fish.fish_matrix(position))
    return objects


def layout_cameras():
    return cameras.place_cameras(np.random.default_rng(3301))


def build(image_sizes, camera_list, shadow_camera, chunks):
    """The whole pond. image_sizes maps every texture image name to its (width, height)."""
    scene = Scene()
    images = {name: Image(name, *size) for name, size in image_sizes.items()}
    scene.images = [images[name] for name in sorted(images)]
    materials = _materials(images, chunks)
    scene.materials = list(materials.values())
    rng = np.random.default_rng(20261215)
    obstacle = []
    taken = []
    scene.objects += _ground(chunks, materials)
    scene.objects += _grouped("Rim_stones", materials["Stone 01"], _rim_stones(rng, chunks, obstacle), chunks)
    scene.objects += _trunks(rng, materials["Trunk 01"], chunks, obstacle, taken)
    scene.objects += _grouped("Underwater_Stone", materials["Stone 02"], _underwater_stones(rng, chunks, obstacle, taken), chunks)
    scene.objects += _grouped("Underwater_Grass", materials["Pond grass 01"],
                              _clumps(rng, plants.grass_clump, 60, 0.88, 0.97, (40.0, 150.0), chunks, obstacle, taken)
                              + _clumps(rng, plants.grass_clump, 25, 0.2, 0.8, (60.0, 140.0), chunks, obstacle, taken), chunks)
    scene.objects += _grouped("Underwater_Alga", materials["Alga 01"],
                              _clumps(rng, plants.alga_clump, 30, 0.2, 0.85, (50.0, 120.0), chunks, obstacle, taken), chunks)
    scene.objects.append(_water(materials["Water 01"]))
    scene.objects += _waterlilies(rng, materials, chunks, _views(camera_list))
    first = View(camera_list[0].matrix, camera_list[0].fov, ASPECTS[0])
    scene.objects += _fish(materials, first)
    scene.objects += _dragonflies(materials)
    # Two markers one metre apart give the scene's length unit.
    scene.objects.append(GeomObject("Dummy_meter01", translation((-50.0, -2600.0, 0.0))))
    scene.objects.append(GeomObject("Dummy_meter02", translation((50.0, -2600.0, 0.0))))
    regions = [View(c.matrix, c.fov, ASPECTS[1]).region() for c in camera_list]
    x0 = min(r[0] for r in regions)
    y0 = min(r[1] for r in regions)
    x1 = max(r[2] for r in regions)
    y1 = max(r[3] for r in regions)
    all_boxes = boxes.ground_columns(x0, y0, x1, y1) + obstacle
    scene.objects += boxes.objects(all_boxes, materials["Bbox 01"])

    light_direction = -cameras.LIGHT_DIRECTION
    lamp = light_direction * LIGHT_DISTANCE
    colour = LIGHT_COLOUR * LIGHT_STRENGTH
    scene.lights.append(Light("Omni01", lamp, colour, colour, 250000.0, (LIGHT_ATTENUATION, 0.0, 0.0)))
    scene.cameras = list(camera_list) + [shadow_camera]
    scene.ambient = AMBIENT + (1.0,)
    for m in scene.materials:
        m.ambient = m.diffuse
    return Pond(scene, all_boxes)
