"""The ground's unique textures: each chunk of ground gets its own image painted from world
positions, so neighbouring chunks meet without a seam and nothing repeats. Lawn above the water,
wet earth and pebbles at the edge, silt, gravel and algae film below, darker with depth; the
ground's own relief and the sky it sees are baked into the colour."""
import numpy as np
from PIL import Image

from . import noise, terrain

LIGHT = np.array([-0.25, 0.25, 1.0]) / np.linalg.norm([-0.25, 0.25, 1.0])


def _mix(a, b, t):
    t = np.asarray(t)[..., None]
    return np.asarray(a) * (1.0 - t) + np.asarray(b) * t


def _speckle(x, y, cell, seed, share):
    """Small round specks (pebbles, gravel) of about cell centimetres, covering share of the area."""
    v = noise.value_noise(x / cell, y / cell, seed)
    return noise.smoothstep(1.0 - share, 1.0 - share * 0.6, v)


def _coarse(function, x, y, step=4):
    """A smooth field computed on every step-th texel and enlarged to the full size."""
    small = function(x[::step, ::step], y[::step, ::step]).astype(np.float32)
    size = x.shape[1], x.shape[0]
    return np.asarray(Image.fromarray(small, "F").resize(size, Image.BILINEAR), dtype=np.float64)


def ground(size, rng, x0, y0, extent):
    """The chunk [x0, x0 + extent] x [y0, y0 + extent]; row 0 is its north (+y) edge."""
    texel = extent / size
    xs = x0 + (np.arange(size) + 0.5) * texel
    ys = y0 + extent - (np.arange(size) + 0.5) * texel
    x, y = np.meshgrid(xs, ys)
    z = _coarse(terrain.height, x, y)

    broad = _coarse(lambda a, b: noise.fbm(a / 180.0, b / 180.0, 4, seed=101), x, y)
    fine = noise.fbm(x / 9.0, y / 9.0, 3, seed=102)
    grain = noise.value_noise(x / 1.6, y / 1.6, 103) - 0.5

    # The lawn: greens with drier patches and a blade-like streak.
    streak = noise.value_noise(x / 0.9, y / 4.0, 104) - 0.5
    lawn = _mix((0.30, 0.48, 0.13), (0.44, 0.58, 0.19), noise.smoothstep(-0.5, 0.6, broad))
    lawn = _mix(lawn, (0.42, 0.40, 0.20), 0.35 * noise.smoothstep(0.35, 0.8, _coarse(lambda a, b: noise.fbm(a / 400.0, b / 400.0, 3, seed=105), x, y)))
    lawn *= (1.0 + 0.22 * streak + 0.12 * fine)[..., None]
    # The edge: wet earth with pebbles.
    earth = _mix((0.56, 0.52, 0.45), (0.44, 0.41, 0.36), noise.smoothstep(-0.4, 0.5, fine))
    pebbles = _speckle(x, y, 6.0, 106, 0.35)
    earth = _mix(earth, (0.74, 0.71, 0.65), 0.8 * pebbles)
    # The bottom: mid-grey silt, gravel and a thin green film, darker down the slope, but bright and
    # neutral enough to read under the dark fog and to carry the caustic's light.
    silt = _mix((0.66, 0.64, 0.58), (0.46, 0.45, 0.41), noise.smoothstep(-0.6, 0.6, broad + 0.5 * fine))
    gravel = _speckle(x, y, 6.0, 107, 0.18) + 0.8 * _speckle(x, y, 14.0, 108, 0.10)
    shade = noise.value_noise(x / 6.0, y / 6.0, 110)
    stone = _mix((0.80, 0.79, 0.75), (0.50, 0.50, 0.50), shade)
    silt = _mix(silt, stone, np.clip(gravel, 0, 1) * 0.85)
    algae = noise.smoothstep(0.0, 0.6, _coarse(lambda a, b: noise.fbm(a / 120.0, b / 120.0, 4, seed=109), x, y, 2))
    silt = _mix(silt, (0.46, 0.52, 0.36), 0.35 * algae)
    leaves = noise.smoothstep(0.93, 0.97, noise.value_noise(x / 7.0, y / 7.0, 111))
    silt = _mix(silt, (0.50, 0.40, 0.30), 0.9 * leaves)
    silt *= (1.0 + 0.18 * fine + 0.10 * grain)[..., None]
    depth = noise.smoothstep(-60.0, -420.0, z)
    silt *= (1.0 - 0.15 * depth)[..., None]

    image = _mix(silt, earth, noise.smoothstep(-25.0, -2.0, z))
    image = _mix(image, lawn, noise.smoothstep(14.0, 30.0, z + 6.0 * fine))

    # Relief: the light on the ground's slope, and the sky that the steep banks hide.
    gy, gx = np.gradient(z, texel)
    normal = np.stack([-gx, gy, np.ones_like(z)], axis=-1)  # rows run toward -y
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
    lambert = np.clip(normal @ LIGHT, 0.0, 1.0)
    image *= (0.75 + 0.3 * lambert)[..., None]
    return np.clip(image, 0.0, 1.0)
