"""The water's two sky cube maps, as uncompressed 32-bit DDS cube files without mip levels.

"Environment.dds" is what the water reflects: a sky with soft clouds over a dark ring of trees at
the horizon. "Specular.dds" is black but for the sun, a small bright disc in a faint haze, whose
reflection on the ripples gives the water its glints. Cube directions follow the engine's
convention: world (x, y, z) is cube (x, z, y), so cube +Y is the zenith and cube +Z the direction
the cameras look.
"""
import struct

import numpy as np

from . import noise

SUN_DIRECTION = np.array([-0.25, 0.25, 1.0]) / np.linalg.norm([-0.25, 0.25, 1.0])
ENVIRONMENT_SIZE = 256
SPECULAR_SIZE = 256

# The file order of the faces: +X, -X, +Y, -Y, +Z, -Z.
FACE_COUNT = 6


def face_directions(face, size):
    """Unit world directions (size x size x 3) of the texel centres of one cube face."""
    s = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    s, t = np.meshgrid(s, s)
    one = np.ones_like(s)
    cube = [
        (one, -t, -s),
        (-one, -t, s),
        (s, one, t),
        (s, -one, -t),
        (s, -t, one),
        (-s, -t, -one),
    ][face]
    x, y, z = cube
    world = np.stack([x, z, y], axis=-1)
    return world / np.linalg.norm(world, axis=-1, keepdims=True)


def environment_face(face, size=ENVIRONMENT_SIZE):
    d = face_directions(face, size)
    x, y, z = d[..., 0], d[..., 1], d[..., 2]
    elevation = np.clip(z, -1.0, 1.0)
    up = np.clip(elevation, 0.0, 1.0)[..., None]
    horizon = np.array([205.0, 218.0, 232.0])
    zenith = np.array([62.0, 112.0, 186.0])
    sky = horizon + (zenith - horizon) * np.sqrt(up)
    # Clouds on a plane above the viewer, thinning toward the horizon.
    lift = np.maximum(z, 0.02) + 0.15
    cloud = noise.fbm(x / lift * 1.6, y / lift * 1.6, octaves=5, seed=71)
    cover = noise.smoothstep(0.05, 0.55, cloud) * noise.smoothstep(0.0, 0.25, z)
    sky = sky + (np.array([246.0, 246.0, 250.0]) - sky) * (0.85 * cover)[..., None]
    # The tree line: a dark ring whose top edge rises and falls around the horizon.
    azimuth = np.arctan2(y, x)
    edge = 0.07 + 0.05 * (noise.fbm(np.cos(azimuth) * 6.0 + 11.0, np.sin(azimuth) * 6.0 + 11.0, octaves=4, seed=5) + 0.5)
    trees = np.array([28.0, 44.0, 26.0]) * (0.8 + 0.4 * noise.value_noise(azimuth * 40.0, z * 40.0, seed=9))[..., None]
    tree_part = 1.0 - noise.smoothstep(edge - 0.01, edge + 0.01, elevation)
    colour = sky + (trees - sky) * tree_part[..., None]
    ground = np.array([36.0, 46.0, 30.0])
    colour = np.where((elevation < -0.02)[..., None], ground, colour)
    return np.clip(colour, 0, 255).astype(np.uint8)


def specular_face(face, size=SPECULAR_SIZE):
    """The sun: a small disc that clips to white, a tight glow around it and a faint wide haze.

    The disc is under a degree across (a couple of texels), so that the ripples break its
    reflection into sparkles; the haze leaves a dim sheen between them where the glitter runs.
    """
    d = face_directions(face, size)
    cosine = np.clip(d @ SUN_DIRECTION, -1.0, 1.0)
    angle = np.arccos(cosine)
    disc = 1.0 - noise.smoothstep(0.017, 0.028, angle)
    glow = 0.4 * np.exp(-angle / 0.025)
    haze = 0.10 * np.exp(-angle / 0.12)
    level = np.clip(disc + glow + haze, 0.0, 1.0) * 255.0
    colour = np.stack([level, level * 0.97, level * 0.9], axis=-1)
    return np.clip(colour, 0, 255).astype(np.uint8)


def dds_cube_bytes(faces):
    """An uncompressed A8R8G8B8 cube DDS of six equal square RGB faces, without mip levels."""
    size = faces[0].shape[0]
    header = struct.pack(
        "<4s7I44x8I",
        b"DDS ", 124, 0x100F, size, size, size * 4, 0, 0,
        32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<4I4x", 0x1008, 0xFE00, 0, 0)
    body = bytearray()
    for face in faces:
        bgra = np.empty(face.shape[:2] + (4,), dtype=np.uint8)
        bgra[..., 0] = face[..., 2]
        bgra[..., 1] = face[..., 1]
        bgra[..., 2] = face[..., 0]
        bgra[..., 3] = 255
        body += bgra.tobytes()
    return header + caps + bytes(body)


def write(folder):
    """Writes both cube files into the folder."""
    import os
    for name, make in (("Environment.dds", environment_face), ("Specular.dds", specular_face)):
        faces = [make(face) for face in range(FACE_COUNT)]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(dds_cube_bytes(faces))
