"""The ground's unique textures: each chunk of ground gets its own image painted from world
positions, so neighbouring chunks meet without a seam and nothing repeats. Lawn above the water,
wet earth and pebbles at the edge, silt, gravel and algae film below, darker with depth; the
ground's own relief and the sky it sees are baked into the colour."""
import numpy as np
from PIL import Image

from . import noise, terrain

LIGHT = np.array([-0.25, 0.25, 1.0]) / np.linalg.norm([-0.25, 0.25, 1.0])
# The scene's ambient light against the lamp's, as the renderer lights the ground.
AMBIENT_SHARE = 0.42
# How much darker the floor is right at the bank's foot than out in the open.
FOOT_SHADE = 0.35


def _mix(a, b, t):
    t = np.asarray(t)[..., None]
    return np.asarray(a) * (1.0 - t) + np.asarray(b) * t


def _speckle(x, y, cell, seed, share):
    """Small round and oval specks (pebbles, gravel) of about cell centimetres, covering about share
    of the area."""
    return noise.dots(x, y, cell, seed, min(1.0, share * 2.5))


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
    leaves = noise.dots(x, y, 7.0, 111, 0.12, (0.3, 0.45))
    silt = _mix(silt, (0.50, 0.40, 0.30), 0.9 * leaves)
    silt *= (1.0 + 0.18 * fine + 0.10 * grain)[..., None]
    depth = noise.smoothstep(-60.0, -420.0, z)
    silt *= (1.0 - 0.15 * depth)[..., None]

    gy, gx = np.gradient(z, texel)
    silt = _bank(silt, x, y, z, gx, gy)
    # Dark muck gathers on the floor along the bank's foot, out to a ragged line: where the lamp
    # lights the floor fully and the bank hardly at all, it carries the bank's shade out onto the
    # floor instead of ending it in the foot's line.
    across = _coarse(lambda a, b: terrain.bank_position(a, b, terrain.normalised_radius(a, b)), x, y)
    reach = 0.35 + 0.5 * noise.smoothstep(-0.4, 0.4, _coarse(lambda a, b: noise.fbm(a / 150.0, b / 150.0, 3, seed=118), x, y))
    muck = noise.smoothstep(1.0 + reach, 0.85, across) * noise.smoothstep(0.5, 0.85, across)
    silt *= (1.0 - FOOT_SHADE * muck)[..., None]
    # The wet earth runs a hand's width under the water and ends in a ragged line, scalloped by the
    # water's wash and broken by pebbles, where the silt takes over.
    edge = _coarse(terrain.inward, x, y) + 14.0 * _coarse(lambda a, b: noise.fbm(a / 90.0, b / 90.0, 4, seed=112), x, y)
    image = _mix(silt, earth, noise.smoothstep(24.0, 8.0, edge - 3.0 * fine - 5.0 * pebbles))
    image = _mix(image, lawn, noise.smoothstep(14.0, 30.0, z + 6.0 * fine))

    # Relief: the light on the ground's slope, and the sky that the steep banks hide.
    normal = np.stack([-gx, gy, np.ones_like(z)], axis=-1)  # rows run toward -y
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
    lambert = np.clip(normal @ LIGHT, 0.0, 1.0)
    image *= (0.75 + 0.3 * lambert)[..., None]
    # Under the water the lamp leaves a bank that faces away from it near black: the paint takes
    # back part of the light the slope loses, so the bank still reads as ground under the fog.
    lost = (AMBIENT_SHARE + LIGHT[2]) / (AMBIENT_SHARE + lambert)
    image *= np.where(z < 0.0, np.clip(lost ** 0.5, 1.0, 1.5), 1.0)[..., None]
    return np.clip(image, 0.0, 1.0)


def _bank(silt, x, y, z, gx, gy):
    """The bank under the water: lighter silt washed down it in streaks, roots near its top and
    pebbles gathered along its foot. Painted only where the ground slopes under the water: the
    open floor and the lawn keep their paint."""
    steep = np.hypot(gx, gy)
    where = (z < -5.0) & (z > -325.0) & (steep > 0.08)
    if not where.any():
        return silt
    x, y, z, gx, gy, steep = x[where], y[where], z[where], gx[where], gy[where], steep[where]
    paint = silt[where]
    bank = noise.smoothstep(0.25, 0.9, steep) * noise.smoothstep(-5.0, -30.0, z)
    # Streaks run down the slope: across a north or south bank they are narrow in x, across an east
    # or west bank narrow in y.
    facing = gy * gy / np.maximum(gx * gx + gy * gy, 1e-9)
    streaks = (facing * noise.value_noise(x / 7.0, y / 80.0, 113)
               + (1.0 - facing) * noise.value_noise(x / 80.0, y / 7.0, 114))
    washed = _mix((0.62, 0.61, 0.57), (0.48, 0.47, 0.44), noise.smoothstep(0.2, 0.8, streaks))
    paint = _mix(paint, washed, 0.45 * bank)
    roots = noise.smoothstep(0.955, 0.99, 1.0 - np.abs(noise.fbm(x / 38.0, y / 38.0, 3, seed=115)))
    roots *= noise.smoothstep(-5.0, -25.0, z) * noise.smoothstep(-170.0, -90.0, z)
    paint = _mix(paint, (0.38, 0.35, 0.31), 0.6 * roots)
    foot = noise.smoothstep(-180.0, -250.0, z) * noise.smoothstep(-325.0, -295.0, z) * noise.smoothstep(0.08, 0.3, steep)
    stones = _speckle(x, y, 4.0, 116, 0.3) * foot
    shade = noise.value_noise(x / 4.0, y / 4.0, 117)
    paint = _mix(paint, _mix((0.74, 0.73, 0.69), (0.52, 0.51, 0.49), shade), 0.85 * np.clip(stones, 0.0, 1.0))
    silt = silt.copy()
    silt[where] = paint
    return silt
