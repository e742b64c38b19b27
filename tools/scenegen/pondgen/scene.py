"""The scene model the generator fills, and its description text for the scene pack writer.

Units are millimetres, the world is Z-up and the water lies in the plane z = 0. Matrices are
Direct3D row-vector matrices: a point is multiplied on the left and the translation is the fourth
row.
"""
import math

import numpy as np

# Flexible vertex formats of the meshes: position, normal and one or two texture sets; and the
# skinned one: position, three blend weights and four blend indices of a byte, normal, one set.
FVF_ONE_SET = 0x112
FVF_TWO_SETS = 0x212
FVF_SKINNED = 0x111C

# Address modes of a texture map: wrap in both directions, or clamp in both.
ADDRESS_WRAP = 0
ADDRESS_CLAMP = 40


class Image:
    def __init__(self, name, width, height):
        self.name = name
        self.width = width
        self.height = height


class TextureMap:
    def __init__(self, kind, image, channel=0, address=ADDRESS_WRAP):
        self.kind = kind
        self.image = image
        self.channel = channel
        self.address = address


class Material:
    def __init__(self, name, diffuse, specular=(0.0, 0.0, 0.0), power=10.0, alpha=1.0, two_sided=False, maps=(),
                 alpha_ref=0):
        self.name = name
        self.diffuse = tuple(diffuse) + (alpha,)
        self.ambient = tuple(diffuse) + (alpha,)
        self.specular = tuple(specular) + (1.0,)
        self.emissive = (0.0, 0.0, 0.0, 1.0)
        self.power = power
        self.two_sided = two_sided
        self.alpha_ref = alpha_ref  # texels of alpha at most this (0..255) are not drawn
        self.maps = list(maps)

    def map_kinds(self):
        return sorted(m.kind for m in self.maps)


class Mesh:
    """Vertices (positions, normals, one or two texture sets) and a triangle list."""

    def __init__(self, material, positions, normals, uv0, indices, uv1=None):
        self.material = material
        self.positions = np.asarray(positions, dtype=np.float64)
        self.normals = np.asarray(normals, dtype=np.float64)
        self.uv0 = np.asarray(uv0, dtype=np.float64)
        self.uv1 = None if uv1 is None else np.asarray(uv1, dtype=np.float64)
        self.indices = np.asarray(indices, dtype=np.int64).reshape(-1)
        if len(self.positions) > 65535:
            raise ValueError("a mesh of %s holds more than 65535 vertices" % material.name)
        self.weights = None
        self.bone_indices = None
        self.bones = []

    def skin(self, weights, bone_indices, bones):
        """Makes the mesh skinned: three weights (the fourth is 1 less their sum) and four palette
        indices a vertex (255 for none), and the bones as (object name, palette index)."""
        self.weights = np.asarray(weights, dtype=np.float64)
        self.bone_indices = np.asarray(bone_indices, dtype=np.int64)
        self.bones = list(bones)

    @property
    def vertex_format(self):
        if self.weights is not None:
            return FVF_SKINNED
        return FVF_ONE_SET if self.uv1 is None else FVF_TWO_SETS


class SceneObject:
    """A geometry object (with meshes or without, as a dummy), a light or a camera. Keyframes are
    (milliseconds, matrix) pairs; without them the matrix is the one frame. Metadata is JSON text."""

    def __init__(self, name, matrix=None, parent=None, keyframes=None, metadata=None):
        self.name = name
        self.matrix = np.identity(4) if matrix is None else np.asarray(matrix, dtype=np.float64)
        self.parent = parent
        self.keyframes = keyframes
        self.metadata = metadata

    @property
    def position(self):
        return self.matrix[3, :3]


class GeomObject(SceneObject):
    def __init__(self, name, matrix=None, meshes=(), parent=None, keyframes=None, metadata=None):
        super().__init__(name, matrix, parent, keyframes, metadata)
        self.meshes = list(meshes)


class Light(SceneObject):
    def __init__(self, name, position, diffuse, specular, range_, attenuation):
        super().__init__(name, translation(position))
        self.diffuse = tuple(diffuse) + (1.0,)
        self.specular = tuple(specular) + (1.0,)
        self.ambient = (0.0, 0.0, 0.0, 1.0)
        self.range = range_
        self.attenuation = attenuation


class Camera(SceneObject):
    def __init__(self, name, eye, target, fov_degrees, aspect=4.0 / 3.0, near=20.0, far=30000.0):
        super().__init__(name, look_at(eye, target))
        self.fov = math.radians(fov_degrees)
        self.aspect = aspect
        self.near = near
        self.far = far
        self.target = np.asarray(target, dtype=np.float64)

    def projection(self):
        """The left-handed perspective projection Direct3D builds for this lens."""
        y_scale = 1.0 / math.tan(self.fov * 0.5)
        q = self.far / (self.far - self.near)
        p = np.zeros((4, 4))
        p[0, 0] = y_scale / self.aspect
        p[1, 1] = y_scale
        p[2, 2] = q
        p[2, 3] = 1.0
        p[3, 2] = -self.near * q
        return p


class Scene:
    def __init__(self):
        self.images = []
        self.materials = []
        self.objects = []
        self.lights = []
        self.cameras = []
        self.ambient = (0.0, 0.0, 0.0, 1.0)

    def find(self, name):
        for item in self.objects + self.lights + self.cameras:
            if item.name == name:
                return item
        return None


def translation(position):
    m = np.identity(4)
    m[3, :3] = position
    return m


def rotation_z(angle):
    c, s = math.cos(angle), math.sin(angle)
    m = np.identity(4)
    m[0, 0], m[0, 1], m[1, 0], m[1, 1] = c, s, -s, c
    return m


def placement(position, yaw=0.0, tilt_x=0.0, tilt_y=0.0):
    """Local-to-world matrix: a small tilt about x and y, a turn about z, then the translation."""
    cx, sx = math.cos(tilt_x), math.sin(tilt_x)
    cy, sy = math.cos(tilt_y), math.sin(tilt_y)
    rx = np.array([[1, 0, 0, 0], [0, cx, sx, 0], [0, -sx, cx, 0], [0, 0, 0, 1]], dtype=np.float64)
    ry = np.array([[cy, 0, -sy, 0], [0, 1, 0, 0], [sy, 0, cy, 0], [0, 0, 0, 1]], dtype=np.float64)
    return rx @ ry @ rotation_z(yaw) @ translation(position)


def look_at(eye, target):
    """A camera's world matrix: it looks along its negative local z with its local y up, so the
    rows are right, up, the negated view direction and the eye."""
    eye = np.asarray(eye, dtype=np.float64)
    forward = np.asarray(target, dtype=np.float64) - eye
    forward /= np.linalg.norm(forward)
    right = np.cross(forward, (0.0, 0.0, 1.0))
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    m = np.identity(4)
    m[0, :3] = right
    m[1, :3] = up
    m[2, :3] = -forward
    m[3, :3] = eye
    return m


def _number(value):
    text = "%.6g" % value
    return "0" if text == "-0" else text


def _numbers(values):
    return " ".join(_number(v) for v in values)


def _quoted(name):
    return '"%s"' % name if " " in name else name


def _write_object_properties(lines, item):
    if item.parent:
        lines.append("parent %s" % _quoted(item.parent))
    if item.metadata:
        lines.append("metadata %s" % item.metadata)
    if not item.keyframes:
        lines.append("frame 0 %s" % _numbers(item.matrix.reshape(-1)))
        return
    lines.append("anim %d %d" % (item.keyframes[0][0], item.keyframes[-1][0]))
    for ms, matrix in item.keyframes:
        lines.append("frame %d %s" % (ms, _numbers(np.asarray(matrix).reshape(-1))))


def _write_mesh(lines, mesh):
    lines.append("mesh %s 0x%X" % (_quoted(mesh.material.name), mesh.vertex_format))
    if mesh.weights is not None:
        for position, weights, indices, normal, uv in zip(mesh.positions, mesh.weights, mesh.bone_indices,
                                                          mesh.normals, mesh.uv0):
            lines.append("vertex %s %s %s %s %s" % (_numbers(position), _numbers(weights),
                                                   " ".join(str(int(i)) for i in indices), _numbers(normal), _numbers(uv)))
    else:
        columns = [mesh.positions, mesh.normals, mesh.uv0]
        if mesh.uv1 is not None:
            columns.append(mesh.uv1)
        table = np.hstack(columns)
        lines.extend("vertex " + _numbers(row) for row in table)
    for bone, index in mesh.bones:
        lines.append("bone %s %d" % (_quoted(bone), index))
    # The builders wind triangles counter-clockwise seen from the front (the right-hand rule of the
    # Z-up world); Direct3D keeps clockwise triangles under its default culling.
    indices = mesh.indices.reshape(-1, 3)[:, [0, 2, 1]].reshape(-1)
    for start in range(0, len(indices), 48):
        lines.append("indices " + " ".join(str(int(i)) for i in indices[start:start + 48]))


def _write_colors(lines, item, keywords):
    """One line for each colour of a material or light, named as the description names it."""
    for keyword in keywords:
        lines.append("%s %s" % (keyword, _numbers(getattr(item, keyword))))


def description_text(scene, header):
    """The scene description in the writer's text format."""
    lines = ["# " + line for line in header.splitlines()]
    for image in scene.images:
        lines.append("image %s %s" % (image.name, image.name))
    for material in scene.materials:
        lines.append("")
        lines.append("material %s" % _quoted(material.name))
        _write_colors(lines, material, ("diffuse", "ambient", "specular", "emissive"))
        lines.append("power %s" % _number(material.power))
        lines.append("twoSided %d" % (1 if material.two_sided else 0))
        if material.alpha_ref:
            lines.append("alphaRef %d" % material.alpha_ref)
        for texture_map in material.maps:
            lines.append("map %s %d" % (texture_map.kind, texture_map.channel))
            lines.append("address %d" % texture_map.address)
            lines.append("size %d %d" % (texture_map.image.width, texture_map.image.height))
            lines.append("texture %s" % texture_map.image.name)
    for item in scene.objects:
        lines.append("")
        lines.append("object %s" % _quoted(item.name))
        _write_object_properties(lines, item)
        if item.meshes:
            lines.append("meshFrame 0")
            for mesh in item.meshes:
                _write_mesh(lines, mesh)
    for light in scene.lights:
        lines.append("")
        lines.append("light %s POINT" % _quoted(light.name))
        _write_colors(lines, light, ("diffuse", "specular", "ambient"))
        lines.append("range %s" % _number(light.range))
        lines.append("atten %s" % _numbers(light.attenuation))
        _write_object_properties(lines, light)
    for camera in scene.cameras:
        lines.append("")
        lines.append("camera %s" % _quoted(camera.name))
        lines.append("projection %s" % _numbers(camera.projection().reshape(-1)))
        _write_object_properties(lines, camera)
    lines.append("")
    lines.append("environment %s" % _numbers(scene.ambient))
    return "\n".join(lines) + "\n"
