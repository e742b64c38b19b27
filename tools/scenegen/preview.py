#!/usr/bin/python3
"""preview: draws a scene description (as scenegen writes it) through its cameras into PNG
pictures, to look at the pond before the renderer can. A developer's tool; the settings program's
preview picture is drawn with it too (tools/previewgen).

    preview.py <description> <output folder> [<width> <height>]

Textures are sampled with mip maps; materials with a light map show texture x light map, others
are lit by the scene's point lights and its ambient colour (bump maps perturb the normal); water
is blended over the rest with its material's alpha. Culling follows Direct3D's default: clockwise
triangles on screen are kept, unless the material is two-sided.
"""
import math
import os
import re
import sys

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pondgen import description  # noqa: E402


# Skinned vertex formats hold three blend weights and four blend indices after the position.
SKINNED_BITS = 0x100C
BONE_VALUES = 7


class Material:
    def __init__(self, name):
        self.name = name
        self.diffuse = np.ones(4)
        self.specular = np.zeros(4)
        self.power = 10.0
        self.two_sided = False
        self.maps = {}  # kind -> (image name, channel)


def read_description(path):
    """The description as this renderer draws it: materials with their colours and maps by kind,
    and the objects, lights and cameras at their first key frame, placed under their parents."""
    images, records, items, environment = description.read(path)
    materials = {name: _material(record) for name, record in records.items()}
    placed = {"object": [], "light": [], "camera": []}
    for item in items:
        placed[item.kind].append(_drawn_item(item))
    objects, lights, cameras = placed["object"], placed["light"], placed["camera"]
    ambient = np.array(environment) if environment is not None else np.zeros(4)
    _place_under_parents(objects + lights + cameras)
    return images, materials, objects, lights, cameras, ambient


def _material(record):
    material = Material(record["name"])
    for key in ("diffuse", "specular"):
        if key in record:
            setattr(material, key, np.array(record[key]))
    material.power = record.get("power", material.power)
    material.two_sided = record.get("twoSided", 0) != 0
    for texture_map in record["maps"]:
        # A colour map with alpha is drawn as a colour map.
        kind = "Diffuse" if texture_map["kind"] == "DiffuseAlpha" else texture_map["kind"]
        texture = texture_map.get("texture")
        material.maps[kind] = [texture[0] if texture else None, texture_map["channel"]]
    return material


def _drawn_item(item):
    # The first key is the rest pose.
    drawn = {"kind": item.kind, "name": item.name, "parent": item.parent,
             "matrix": item.frames[0] if item.frames else np.identity(4),
             "meshes": [_drawn_mesh(mesh) for mesh in item.meshes]}
    if item.projection is not None:
        drawn["projection"] = item.projection
    if "diffuse" in item.values:
        drawn["diffuse"] = np.array(item.values["diffuse"])
    return drawn


def _drawn_mesh(mesh):
    vertices = mesh.rows
    if mesh.fvf & SKINNED_BITS:
        # drawn at rest: the bone data go
        vertices = np.hstack([vertices[:, :3], vertices[:, 3 + BONE_VALUES:]])
    return {"material": mesh.material, "format": mesh.fvf, "vertices": vertices, "indices": mesh.indices}


def _place_under_parents(items):
    """World matrices: each item's own matrix under its parent's world."""
    by_name = {item["name"]: item for item in items}
    local = {item["name"]: item["matrix"] for item in items}

    def world(item, depth=0):
        parent = by_name.get(item["parent"])
        if parent is None or depth > len(items):
            return local[item["name"]]
        return local[item["name"]] @ world(parent, depth + 1)

    worlds = [world(item) for item in items]
    for item, matrix in zip(items, worlds):
        item["matrix"] = matrix


class Texture:
    """An image and its box-filtered mip maps, sampled bilinearly with wrapping or clamping."""

    def __init__(self, path):
        level = np.asarray(Image.open(path).convert("RGB"), dtype=np.float32) / 255.0
        self.levels = [level]
        while min(level.shape[:2]) > 1:
            h, w = level.shape[0] // 2 * 2, level.shape[1] // 2 * 2
            level = level[:h, :w]
            level = 0.25 * (level[0::2, 0::2] + level[1::2, 0::2] + level[0::2, 1::2] + level[1::2, 1::2])
            self.levels.append(level)

    def sample(self, u, v, lod, clamp):
        level = self.levels[int(np.clip(round(lod), 0, len(self.levels) - 1))]
        h, w = level.shape[:2]
        x = u * w - 0.5
        y = v * h - 0.5
        x0 = np.floor(x).astype(np.int64)
        y0 = np.floor(y).astype(np.int64)
        fx = (x - x0)[:, None]
        fy = (y - y0)[:, None]

        def fetch(ix, iy):
            if clamp:
                return level[np.clip(iy, 0, h - 1), np.clip(ix, 0, w - 1)]
            return level[iy % h, ix % w]

        top = fetch(x0, y0) * (1 - fx) + fetch(x0 + 1, y0) * fx
        bottom = fetch(x0, y0 + 1) * (1 - fx) + fetch(x0 + 1, y0 + 1) * fx
        return top * (1 - fy) + bottom * fy


def view_matrix(world):
    m = world.copy()
    m[2] = -m[2]
    return np.linalg.inv(m)


def clip_near(tri, near_w):
    """Clips a triangle of clip-space vertex rows (x, y, z, w, attributes...) against w > near."""
    out = []
    n = len(tri)
    for i in range(n):
        a, b = tri[i], tri[(i + 1) % n]
        a_in, b_in = a[3] > near_w, b[3] > near_w
        if a_in:
            out.append(a)
        if a_in != b_in:
            t = (near_w - a[3]) / (b[3] - a[3])
            out.append(a + (b - a) * t)
    return [np.array([out[0], out[i], out[i + 1]]) for i in range(1, len(out) - 1)]


class Renderer:
    def __init__(self, width, height, textures, materials, lights, ambient):
        self.width, self.height = width, height
        self.textures = textures
        self.materials = materials
        self.lights = lights
        self.ambient = ambient[:3]
        self.color = np.zeros((height, width, 3), dtype=np.float32)
        self.depth = np.full((height, width), np.inf, dtype=np.float32)
        sky = np.linspace(0.78, 0.62, height)[:, None, None]
        self.color[:] = sky * np.array([0.80, 0.88, 1.0])

    def draw_mesh(self, world, mesh, view_proj, eye, blend):
        material = self.materials[mesh["material"]]
        data = np.array(mesh["vertices"], dtype=np.float64)
        if len(data) == 0:
            return
        positions = data[:, :3] @ world[:3, :3] + world[3, :3]
        normals = data[:, 3:6] @ world[:3, :3]
        normals /= np.linalg.norm(normals, axis=1, keepdims=True)
        clip = np.hstack([positions, np.ones((len(positions), 1))]) @ view_proj
        attributes = np.hstack([clip, positions, normals, data[:, 6:]])
        indices = np.array(mesh["indices"]).reshape(-1, 3)
        for tri in indices:
            verts = attributes[tri]
            if (verts[:, 3] <= 1.0).any():
                for piece in clip_near(list(verts), 1.0):
                    self.raster(piece, material, eye, blend)
            else:
                self.raster(verts, material, eye, blend)

    def raster(self, verts, material, eye, blend):
        w = verts[:, 3]
        sx = (verts[:, 0] / w * 0.5 + 0.5) * self.width
        sy = (0.5 - verts[:, 1] / w * 0.5) * self.height
        area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0])
        if abs(area) < 1e-9 or (area < 0 and not material.two_sided):
            return
        x0, x1 = max(int(np.floor(sx.min())), 0), min(int(np.ceil(sx.max())), self.width - 1)
        y0, y1 = max(int(np.floor(sy.min())), 0), min(int(np.ceil(sy.max())), self.height - 1)
        if x0 > x1 or y0 > y1:
            return
        px, py = np.meshgrid(np.arange(x0, x1 + 1) + 0.5, np.arange(y0, y1 + 1) + 0.5)
        px, py = px.reshape(-1), py.reshape(-1)
        b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area
        b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area
        b2 = 1.0 - b0 - b1
        inside = (b0 >= 0) & (b1 >= 0) & (b2 >= 0)
        if not inside.any():
            return
        px, py, b = px[inside], py[inside], np.stack([b0[inside], b1[inside], b2[inside]], axis=1)
        inv_w = b @ (1.0 / w)
        depth = (b @ (verts[:, 2] / w))
        ix, iy = px.astype(np.int64), py.astype(np.int64)
        front = depth < self.depth[iy, ix]
        if not front.any():
            return
        ix, iy, b, inv_w, depth = ix[front], iy[front], b[front], inv_w[front], depth[front]
        attrs = (b @ (verts[:, 4:] / w[:, None])) / inv_w[:, None]
        position, normal, uv = attrs[:, 0:3], attrs[:, 3:6], attrs[:, 6:]
        normal /= np.linalg.norm(normal, axis=1, keepdims=True)
        color = self.shade(material, verts, sx, sy, area, position, normal, uv, eye)
        if blend:
            alpha = material.diffuse[3]
            self.color[iy, ix] = self.color[iy, ix] * (1 - alpha) + color * alpha
        else:
            self.color[iy, ix] = color
            self.depth[iy, ix] = depth

    def lod(self, texture, verts, uv_columns, area):
        uv = verts[:, 10 + uv_columns[0]:10 + uv_columns[1]]
        h, w = texture.levels[0].shape[:2]
        uv_area = abs((uv[1, 0] - uv[0, 0]) * (uv[2, 1] - uv[0, 1]) - (uv[2, 0] - uv[0, 0]) * (uv[1, 1] - uv[0, 1])) * w * h
        return 0.5 * math.log2(max(uv_area / max(abs(area), 1e-6), 1.0))

    def sample(self, material, kind, verts, uv, area):
        name, channel = material.maps[kind]
        texture = self.textures[name]
        columns = (2 * channel, 2 * channel + 2)
        coords = uv[:, columns[0]:columns[1]]
        clamp = kind in ("Light",) or material.name.startswith("Waterlily")
        return texture.sample(coords[:, 0], coords[:, 1], self.lod(texture, verts, columns, area), clamp)

    def shade(self, material, verts, sx, sy, area, position, normal, uv, eye):
        albedo = self.sample(material, "Diffuse", verts, uv, area) if "Diffuse" in material.maps else np.ones((len(uv), 3))
        albedo = albedo * material.diffuse[:3]
        if "Light" in material.maps:
            return albedo * self.sample(material, "Light", verts, uv, area)
        if "Bump" in material.maps:
            normal = self.bump(material, verts, area, uv, normal)
        view = eye - position
        view /= np.linalg.norm(view, axis=1, keepdims=True)
        lit = np.tile(self.ambient * 0.55, (len(uv), 1))
        specular = np.zeros((len(uv), 3))
        for light in self.lights:
            to_light = light["matrix"][3, :3] - position
            to_light /= np.linalg.norm(to_light, axis=1, keepdims=True)
            n_dot_l = np.sum(normal * to_light, axis=1)
            if material.two_sided:
                n_dot_l = np.abs(n_dot_l)
            lit += np.clip(n_dot_l, 0, 1)[:, None] * light["diffuse"][:3] * 0.8
            half = to_light + view
            half /= np.linalg.norm(half, axis=1, keepdims=True)
            specular += np.clip(np.sum(normal * half, axis=1), 0, 1)[:, None] ** material.power * material.specular[:3]
        return albedo * lit + specular

    def bump(self, material, verts, area, uv, normal):
        """Per-triangle tangent frame from the texture coordinates, then the normal map's normal."""
        p = verts[:, 4:7]
        t = verts[:, 10:12]
        e1, e2 = p[1] - p[0], p[2] - p[0]
        d1, d2 = t[1] - t[0], t[2] - t[0]
        det = d1[0] * d2[1] - d2[0] * d1[1]
        if abs(det) < 1e-12:
            return normal
        tangent = (e1 * d2[1] - e2 * d1[1]) / det
        binormal = (e2 * d1[0] - e1 * d2[0]) / det
        tangent = tangent - normal * np.sum(normal * tangent, axis=1, keepdims=True)
        binormal = binormal - normal * np.sum(normal * binormal, axis=1, keepdims=True)
        tangent /= np.maximum(np.linalg.norm(tangent, axis=1, keepdims=True), 1e-9)
        binormal /= np.maximum(np.linalg.norm(binormal, axis=1, keepdims=True), 1e-9)
        n = self.sample(material, "Bump", verts, uv, area) * 2.0 - 1.0
        out = tangent * n[:, 0:1] + binormal * n[:, 1:2] + normal * n[:, 2:3]
        return out / np.linalg.norm(out, axis=1, keepdims=True)


def render(scene, textures, camera, width, height):
    images, materials, objects, lights, cameras, ambient = scene
    projection = camera["projection"].copy()
    projection[0, 0] = projection[1, 1] * height / width  # the picture's own aspect ratio
    view_proj = view_matrix(camera["matrix"]) @ projection
    eye = camera["matrix"][3, :3]
    renderer = Renderer(width, height, textures, materials, lights, ambient)
    transparent = []
    for item in objects:
        if re.fullmatch(r"Bbox\d+", item["name"]) or item["name"] == "Water01":
            continue  # the fish's obstacle boxes are never drawn, and the pond draws its water itself
        for mesh in item["meshes"]:
            if materials[mesh["material"]].diffuse[3] < 1.0:
                transparent.append((item, mesh))
            else:
                renderer.draw_mesh(item["matrix"], mesh, view_proj, eye, blend=False)
    for item, mesh in transparent:
        renderer.draw_mesh(item["matrix"], mesh, view_proj, eye, blend=True)
    return renderer.color


def main(argv):
    if len(argv) not in (3, 5):
        sys.stderr.write("usage: preview.py <description> <output folder> [<width> <height>]\n")
        return 2
    width, height = (int(argv[3]), int(argv[4])) if len(argv) == 5 else (960, 720)
    os.makedirs(argv[2], exist_ok=True)
    scene = read_description(argv[1])
    textures = {name: Texture(path) for name, path in scene[0].items()}
    for camera in scene[4]:
        color = render(scene, textures, camera, width, height)
        path = os.path.join(argv[2], camera["name"] + ".png")
        Image.fromarray((np.clip(color, 0, 1) * 255 + 0.5).astype(np.uint8)).save(path)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
