"""The garden pond: which objects, materials, textures, lights and cameras the scene holds, where
they lie and what they are called (the names the renderer looks for)."""
import math

import numpy as np

from . import lightmap, terrain
from .fish import skinned_fish
from .lilies import lily_pad_mesh
from .scene import (ADDRESS_CLAMP, Camera, GeomObject, Image, Light, Material, Mesh, Scene,
                    TextureMap, placement, translation)
from .stones import StoneShape, stone_mesh

GRASS_TILE = 1200.0  # millimetres of ground that one repeat of a texture covers
BOTTOM_TILE = 800.0
WATER_TILE = 1500.0
LIGHT_MAP_EXTENT = (-4500.0, -4500.0, 4500.0, 4500.0)
LIGHT_MAP_SIZE = 512

LAMP_POSITION = (1800.0, -2200.0, 4500.0)
WATERLILY_REST_HEIGHT = 3.0  # leaves float this far above the still water

# The painted texture images: the function of the textures module that paints them, their size,
# and the names of the images it gives (a colour image, and a bump map where it makes one).
TEXTURE_JOBS = [
    ("grass", 1024, ["Grass.jpg"]),
    ("pond_bottom", 1024, ["PondBottom.jpg"]),
    ("stone", 512, ["Stone.jpg", "StoneBump.png"]),
    ("underwater_stone", 512, ["UnderwaterStone.jpg"]),
    ("lily_pad", 512, ["Waterlily.jpg"]),
    ("water", 512, ["Water.jpg", "WaterBump.png"]),
    ("koi", 512, ["Koi.jpg"]),
    ("goldfish", 256, ["Goldfish.jpg"]),
]
LIGHT_MAP = "PondLight.jpg"


class Pond:
    """The scene and what the light map needs to know of it."""

    def __init__(self, scene, footprints):
        self.scene = scene
        self.footprints = footprints


def _light_map_uv(positions):
    x0, y0, x1, y1 = LIGHT_MAP_EXTENT
    return np.stack([(positions[:, 0] - x0) / (x1 - x0), (y1 - positions[:, 1]) / (y1 - y0)], axis=1)


def _planar_uv(positions, tile):
    return np.stack([positions[:, 0] / tile, -positions[:, 1] / tile], axis=1)


def _ground_mesh(material, surface, tile):
    positions, triangles = surface
    return Mesh(material, positions, terrain.vertex_normals(positions, triangles),
                _planar_uv(positions, tile), triangles, _light_map_uv(positions))


def _outline_frame(count):
    """Points of the water's edge, the unit tangent and the outward normal at count even steps of
    arc length."""
    theta = np.linspace(-np.pi, np.pi, 4096, endpoint=False)
    r = terrain.outline_radius(theta)
    points = np.stack([np.cos(theta) * r, np.sin(theta) * r], axis=1)
    seg = np.linalg.norm(np.roll(points, -1, axis=0) - points, axis=1)
    arc = np.concatenate([[0.0], np.cumsum(seg)])
    wanted = np.arange(count) * (arc[-1] / count)
    index = np.searchsorted(arc, wanted, side="right") - 1
    tangent = np.roll(points, -8, axis=0) - np.roll(points, 8, axis=0)
    tangent /= np.linalg.norm(tangent, axis=1, keepdims=True)
    normal = np.stack([tangent[:, 1], -tangent[:, 0]], axis=1)  # the curve runs counter-clockwise
    return points[index], tangent[index], normal[index], arc[-1]


def _rim_stones(material, rng, footprints):
    stones = []
    _, _, _, perimeter = _outline_frame(1)
    # Stones of uneven length laid along the edge, each reaching over the water a little.
    lengths = rng.uniform(0.6, 1.4, int(perimeter / 380.0))
    lengths *= perimeter / lengths.sum()
    starts = np.concatenate([[0.0], np.cumsum(lengths)[:-1]])
    points, tangents, normals, _ = _outline_frame(4096)
    for i, (start, step) in enumerate(zip(starts, lengths)):
        at = int((start + step * 0.5) / perimeter * 4096) % 4096
        length = step * rng.uniform(0.88, 1.02)
        width = rng.uniform(240.0, 380.0)
        thickness = rng.uniform(45.0, 75.0)
        overhang = rng.uniform(50.0, 110.0)
        centre = points[at] + normals[at] * (width * 0.5 - overhang) + tangents[at] * rng.uniform(-15, 15)
        yaw = math.atan2(tangents[at][1], tangents[at][0]) + rng.uniform(-0.15, 0.15)
        z = terrain.RIM_HEIGHT + thickness * 0.5 - 12.0 + rng.uniform(-6.0, 10.0)
        shape = StoneShape((length * 0.5, width * 0.5, thickness * 0.5), profile=0.22, plan=0.35 + rng.uniform(0, 0.3),
                           roughness=0.04, ragged=0.16)
        positions, normals_, uv, triangles = stone_mesh(shape, rng)
        matrix = placement((centre[0], centre[1], z), yaw, rng.uniform(-0.03, 0.03), rng.uniform(-0.03, 0.03))
        stones.append(GeomObject("Rim_stone%02d" % (i + 1), matrix, [Mesh(material, positions, normals_, uv, triangles)]))
        footprints.append(lightmap.Footprint(centre, yaw, length * 0.5, width * 0.5, z + thickness * 0.5))
    return stones


def _boulders(material, rng, footprints):
    spots = [((-1950.0, 1650.0), (330.0, 260.0, 230.0)), ((2150.0, 420.0), (260.0, 210.0, 170.0)),
             ((-1500.0, -1350.0), (190.0, 150.0, 120.0))]
    boulders = []
    for i, ((x, y), half) in enumerate(spots):
        shape = StoneShape(half, profile=0.7, plan=0.7, roughness=0.10, ragged=0.12)
        positions, normals, uv, triangles = stone_mesh(shape, rng)
        ground = float(terrain.height(x, y))
        yaw = rng.uniform(0, 2 * np.pi)
        z = ground + half[2] * 0.55
        matrix = placement((x, y, z), yaw, rng.uniform(-0.1, 0.1), rng.uniform(-0.1, 0.1))
        boulders.append(GeomObject("Stone%02d" % (i + 1), matrix, [Mesh(material, positions, normals, uv, triangles)]))
        footprints.append(lightmap.Footprint((x, y), yaw, half[0], half[1], z + half[2]))
    return boulders


def _underwater_stones(material, rng):
    spots = [(0.86, 2.4, 150.0), (0.88, -2.6, 120.0), (0.45, 0.6, 200.0), (0.30, -1.9, 170.0),
             (0.87, -0.4, 110.0), (0.55, 2.0, 140.0)]
    stones = []
    for i, (s, theta, size) in enumerate(spots):
        r = terrain.outline_radius(theta) * s
        x, y = r * math.cos(theta), r * math.sin(theta)
        half = (size, size * rng.uniform(0.6, 0.9), size * rng.uniform(0.45, 0.65))
        shape = StoneShape(half, profile=0.9, plan=0.9, roughness=0.08)
        positions, normals, uv, triangles = stone_mesh(shape, rng)
        z = float(terrain.height(x, y)) + half[2] * 0.4
        matrix = placement((x, y, z), rng.uniform(0, 2 * np.pi), rng.uniform(-0.15, 0.15), rng.uniform(-0.15, 0.15))
        stones.append(GeomObject("Underwater_Stone%02d" % (i + 1), matrix, [Mesh(material, positions, normals, uv, triangles)]))
    return stones


def _water(material):
    theta = np.linspace(-np.pi, np.pi, 720, endpoint=False)
    r = terrain.outline_radius(theta) + 150.0
    x0, x1 = (np.cos(theta) * r).min(), (np.cos(theta) * r).max()
    y0, y1 = (np.sin(theta) * r).min(), (np.sin(theta) * r).max()
    columns, rows = 32, 22
    gx, gy = np.meshgrid(np.linspace(x0, x1, columns + 1), np.linspace(y0, y1, rows + 1))
    positions = np.stack([gx.reshape(-1), gy.reshape(-1), np.zeros(gx.size)], axis=1)
    i = np.arange(rows)[:, None] * (columns + 1) + np.arange(columns)[None, :]
    i = i.reshape(-1)
    triangles = np.concatenate([np.stack([i, i + 1, i + columns + 2], axis=1), np.stack([i, i + columns + 2, i + columns + 1], axis=1)])
    normals = np.tile([0.0, 0.0, 1.0], (len(positions), 1))
    return GeomObject("Water01", translation((0, 0, 0)), [Mesh(material, positions, normals, _planar_uv(positions, WATER_TILE), triangles)])


def _waterlilies(material, rng):
    clusters = [((950.0, 250.0), 5), ((-1050.0, -200.0), 4)]
    pads = []
    for (cx, cy), count in clusters:
        placed = 0
        while placed < count:
            x, y = rng.normal(cx, 260.0), rng.normal(cy, 220.0)
            radius = rng.uniform(95.0, 150.0)
            theta = math.atan2(y, x)
            if math.hypot(x, y) + radius > 0.88 * terrain.outline_radius(theta):
                continue
            if any(math.hypot(x - px, y - py) < radius + pr - 15.0 for px, py, pr, _ in pads):
                continue
            pads.append((x, y, radius, rng.uniform(0, 2 * np.pi)))
            placed += 1
    lilies = []
    for i, (x, y, radius, yaw) in enumerate(pads):
        positions, normals, uv, triangles = lily_pad_mesh(radius, rng)
        matrix = placement((x, y, WATERLILY_REST_HEIGHT), yaw)
        lilies.append(GeomObject("Waterlily%02d" % (i + 1), matrix, [Mesh(material, positions, normals, uv, triangles)]))
    return lilies


def _materials(images):
    def tex(kind, name, channel=0, address=0):
        return TextureMap(kind, images[name], channel, address)

    return {
        "grass": Material("Grass 01", (1.0, 1.0, 1.0), (0.04, 0.05, 0.03), 8.0,
                          maps=[tex("Diffuse", "Grass.jpg"), tex("Light", LIGHT_MAP, 1, ADDRESS_CLAMP)]),
        "bottom": Material("Pond bottom 01", (1.0, 1.0, 1.0), (0.06, 0.06, 0.05), 12.0,
                           maps=[tex("Diffuse", "PondBottom.jpg"), tex("Light", LIGHT_MAP, 1, ADDRESS_CLAMP)]),
        "stone": Material("Stone 01", (1.0, 1.0, 1.0), (0.22, 0.22, 0.2), 24.0,
                          maps=[tex("Diffuse", "Stone.jpg"), tex("Bump", "StoneBump.png")]),
        "underwater stone": Material("Stone 02", (1.0, 1.0, 1.0), (0.12, 0.12, 0.1), 16.0,
                                     maps=[tex("Diffuse", "UnderwaterStone.jpg")]),
        "lily": Material("Waterlily 01", (1.0, 1.0, 1.0), (0.45, 0.5, 0.4), 40.0, two_sided=True,
                         maps=[tex("Diffuse", "Waterlily.jpg", 0, ADDRESS_CLAMP)]),
        "koi": Material("Koi 01", (1.0, 1.0, 1.0), (0.5, 0.5, 0.5), 30.0, two_sided=True,
                        maps=[tex("Diffuse", "Koi.jpg", 0, ADDRESS_CLAMP)]),
        "goldfish": Material("Goldfish 01", (1.0, 1.0, 1.0), (0.5, 0.45, 0.35), 30.0, two_sided=True,
                             maps=[tex("Diffuse", "Goldfish.jpg", 0, ADDRESS_CLAMP)]),
        "water": Material("Water 01", (1.0, 1.0, 1.0), (0.9, 0.9, 0.9), 80.0, alpha=0.6,
                          maps=[tex("Diffuse", "Water.jpg"), tex("Bump", "WaterBump.png")]),
    }


def _cameras():
    return [
        Camera("Camera01", (350.0, -3500.0, 1750.0), (0.0, -150.0, -150.0), 42.0),
        Camera("Camera02", (3000.0, 900.0, 1250.0), (-250.0, -50.0, -120.0), 42.0),
        Camera("Camera03", (-700.0, -1700.0, 650.0), (-800.0, 0.0, -60.0), 45.0),
        Camera("Camera04", (-500.0, -700.0, 3400.0), (100.0, 50.0, -200.0), 50.0),
        Camera("SCamera01", LAMP_POSITION, (0.0, 0.0, -200.0), 60.0),
    ]


def build(image_sizes):
    """The whole pond. image_sizes maps every texture image name to its (width, height)."""
    scene = Scene()
    images = {name: Image(name, *size) for name, size in image_sizes.items()}
    scene.images = [images[name] for _, _, names in TEXTURE_JOBS for name in names] + [images[LIGHT_MAP]]
    materials = _materials(images)
    scene.materials = list(materials.values())
    footprints = []
    rng = np.random.default_rng(20240518)
    scene.objects.append(GeomObject("Pond_shape01", meshes=[_ground_mesh(materials["grass"], terrain.bank_surface(), GRASS_TILE)]))
    scene.objects.append(GeomObject("Underwater_Pond01", meshes=[_ground_mesh(materials["bottom"], terrain.basin_surface(), BOTTOM_TILE)]))
    scene.objects += _rim_stones(materials["stone"], rng, footprints)
    scene.objects += _boulders(materials["stone"], rng, footprints)
    scene.objects += _underwater_stones(materials["underwater stone"], rng)
    scene.objects.append(_water(materials["water"]))
    scene.objects += _waterlilies(materials["lily"], rng)
    # Two fish bask at the surface, their backs out of the water, swinging their tails: the koi
    # is skinned on the processor, the goldfish (its body says so) by the vertex shader.
    scene.objects += skinned_fish("Koi01", materials["koi"], placement((-550.0, -420.0, -30.0), 0.4), 600.0)
    scene.objects += skinned_fish("Goldfish01", materials["goldfish"], placement((450.0, -380.0, -20.0), 2.6), 360.0,
                                  period=920, metadata='{"skinning": "gpu"}')
    # Two markers one metre apart give the scene's length unit.
    scene.objects.append(GeomObject("Dummy_meter01", translation((-500.0, -2600.0, 0.0))))
    scene.objects.append(GeomObject("Dummy_meter02", translation((500.0, -2600.0, 0.0))))
    # The effects do not cap the light's attenuation at 1: with the control file's constant
    # attenuation 0.11, colours of 0.11 x the lamp's light the pond at the lamp's full colour.
    scene.lights.append(Light("Omni01", LAMP_POSITION, tuple(0.11 * c for c in (1.0, 0.96, 0.88)), (0.11, 0.11, 0.11),
                              20000.0, (0.11, 0.0, 0.0)))
    scene.cameras = _cameras()
    scene.ambient = (0.43, 0.58, 0.63, 1.0)  # a bright sky, as values from 0 to 1
    return Pond(scene, footprints)
