"""Noise for textures and terrain.

Texture noise is tileable: spectral noise is filtered white noise on a torus, and lattice noise
takes its lattice modulo a period. Terrain noise is lattice noise on the plane, evaluated at any
world point, so that meshes and the light map sample the very same surface.
"""
import numpy as np


def _hash(ix, iy, seed):
    """A well mixed 32-bit hash of lattice coordinates, as floats in [0, 1)."""
    h = (ix.astype(np.int64) * 374761393 + iy.astype(np.int64) * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h = h ^ (h >> 16)
    return h.astype(np.float64) / 4294967296.0


def _smooth(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


def value_noise(x, y, seed=0, period=None):
    """Smooth lattice noise in [0, 1) with one lattice cell per unit; with a period it tiles."""
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)
    x0 = np.floor(x)
    y0 = np.floor(y)
    fx = _smooth(x - x0)
    fy = _smooth(y - y0)
    x0 = x0.astype(np.int64)
    y0 = y0.astype(np.int64)
    x1 = x0 + 1
    y1 = y0 + 1
    if period is not None:
        x0, x1, y0, y1 = x0 % period, x1 % period, y0 % period, y1 % period
    a = _hash(x0, y0, seed)
    b = _hash(x1, y0, seed)
    c = _hash(x0, y1, seed)
    d = _hash(x1, y1, seed)
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fbm(x, y, octaves=4, seed=0, period=None, gain=0.5, lacunarity=2.0):
    """Fractal sum of lattice noise, centred on 0, roughly in [-1, 1]."""
    total = np.zeros(np.broadcast(np.asarray(x), np.asarray(y)).shape)
    amplitude = 1.0
    norm = 0.0
    frequency = 1.0
    for octave in range(octaves):
        p = None if period is None else int(round(period * frequency))
        total += amplitude * (value_noise(np.asarray(x) * frequency, np.asarray(y) * frequency, seed + 97 * octave, p) - 0.5)
        norm += amplitude * 0.5
        amplitude *= gain
        frequency *= lacunarity
    return total / norm


def _interpolation_matrix(size, period):
    """Rows of smooth interpolation weights from a periodic lattice of period cells to size texels."""
    t = np.arange(size) * (period / size)
    i0 = np.floor(t).astype(np.int64)
    f = _smooth(t - i0)
    weights = np.zeros((size, period), dtype=np.float32)
    rows = np.arange(size)
    np.add.at(weights, (rows, i0 % period), 1.0 - f)
    np.add.at(weights, (rows, (i0 + 1) % period), f)
    return weights


def tile_noise(size, period, seed):
    """value_noise with the given period sampled on a size x size texel grid, made as two matrix
    products (the interpolation is separable), which is far quicker than texel by texel."""
    lattice = np.arange(period)
    ix, iy = np.meshgrid(lattice, lattice)
    weights = _interpolation_matrix(size, period)
    return (weights @ _hash(ix, iy, seed).astype(np.float32) @ weights.T).astype(np.float64)


def tile_fbm(size, cells, octaves=5, seed=0, gain=0.5):
    """A size x size tileable fractal noise image whose coarsest lattice has cells x cells cells;
    centred on 0, roughly in [-1, 1]."""
    total = np.zeros((size, size))
    amplitude = 1.0
    norm = 0.0
    for octave in range(octaves):
        total += amplitude * (tile_noise(size, cells << octave, seed + 97 * octave) - 0.5)
        norm += amplitude * 0.5
        amplitude *= gain
    return total / norm


def spectral_noise(size, rng, exponent=1.8, low=1.0, high=None):
    """Tileable noise with an amplitude spectrum falling as 1/k^exponent between two wave numbers,
    scaled to zero mean and unit deviation."""
    white = rng.standard_normal((size, size)).astype(np.float32)
    ky = (np.fft.fftfreq(size) * size)[:, None]
    kx = (np.fft.rfftfreq(size) * size)[None, :]
    radius = np.sqrt(kx * kx + ky * ky)
    filt = np.where(radius >= low, 1.0 / np.maximum(radius, 1e-6) ** exponent, 0.0)
    if high is not None:
        filt *= np.exp(-(radius / high) ** 2)
    field = np.fft.irfft2(np.fft.rfft2(white) * filt, s=(size, size))
    return (field - field.mean()) / (field.std() + 1e-12)


def normalise(a, low_pct=1.0, high_pct=99.0):
    """Maps the given percentiles of an array to 0 and 1, clipping the rest."""
    lo, hi = np.percentile(a, [low_pct, high_pct])
    return np.clip((a - lo) / max(hi - lo, 1e-12), 0.0, 1.0)


def smoothstep(edge0, edge1, x):
    t = np.clip((np.asarray(x, dtype=np.float64) - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def blur_wrap(image, radius):
    """Gaussian blur on a torus (through the spectrum), so tileable images stay tileable."""
    if radius <= 0:
        return image
    h, w = image.shape[:2]
    ky = np.fft.fftfreq(h)[:, None]
    kx = np.fft.rfftfreq(w)[None, :]
    gauss = np.exp(-2.0 * (np.pi * radius) ** 2 * (kx * kx + ky * ky))
    if image.ndim == 2:
        return np.fft.irfft2(np.fft.rfft2(image) * gauss, s=(h, w))
    return np.stack([np.fft.irfft2(np.fft.rfft2(image[..., c]) * gauss, s=(h, w)) for c in range(image.shape[2])], axis=-1)


def normal_map(height, strength):
    """A tangent-space normal map of a tileable height image: x along u (to the right), y along v
    (down the image), z out of the surface; returned as 0..1 colours (n * 0.5 + 0.5)."""
    du = (np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)) * 0.5 * strength
    dv = (np.roll(height, -1, axis=0) - np.roll(height, 1, axis=0)) * 0.5 * strength
    n = np.stack([-du, -dv, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return n * 0.5 + 0.5


def dots(x, y, cell, seed, cover, radius=(0.22, 0.45)):
    """Scattered round and oval dots (pebbles, gravel, fallen leaves) on the plane: at most one in
    each lattice cell of cell units, in the given share of the cells, each of its own size (radius
    range as a share of the cell), shape and turn. 1 inside a dot, 0 outside, with soft rims; unlike
    thresholded lattice noise, the dots are never squares nor lined up with the lattice."""
    gx = (np.asarray(x, dtype=np.float64) / cell).astype(np.float32)
    gy = (np.asarray(y, dtype=np.float64) / cell).astype(np.float32)
    ix = np.floor(gx).astype(np.int64)
    iy = np.floor(gy).astype(np.int64)
    # Each cell's dot, drawn once for the cells the points fall in and their neighbours.
    x0, y0 = ix.min() - 1, iy.min() - 1
    lx, ly = np.meshgrid(np.arange(x0, ix.max() + 2), np.arange(y0, iy.max() + 2))
    width = lx.shape[1]
    present = (_hash(lx, ly, seed) < cover).ravel()
    middle_x = (lx + 0.25 + 0.5 * _hash(lx, ly, seed + 1)).ravel().astype(np.float32)
    middle_y = (ly + 0.25 + 0.5 * _hash(lx, ly, seed + 2)).ravel().astype(np.float32)
    # The shape as the inverse radii along the dot's two axes, turned.
    size = radius[0] + (radius[1] - radius[0]) * _hash(lx, ly, seed + 3)
    turn = np.pi * _hash(lx, ly, seed + 4)
    oval = 0.55 + 0.45 * _hash(lx, ly, seed + 5)
    along_x, along_y = (np.cos(turn) / size).ravel().astype(np.float32), (np.sin(turn) / size).ravel().astype(np.float32)
    across_x, across_y = (-np.sin(turn) / (size * oval)).ravel().astype(np.float32), (np.cos(turn) / (size * oval)).ravel().astype(np.float32)
    # A dot's middle lies in the middle half of its cell and its radius is under half a cell, so a
    # point can lie only in its own cell's dot or those of the three cells on its nearer sides.
    sx = np.where(gx - ix < 0.5, -1, 1)
    sy = np.where(gy - iy < 0.5, -1, 1)
    nearest = np.full(np.broadcast(gx, gy).shape, np.float32(4.0))
    for dx in (0, 1):
        for dy in (0, 1):
            k = (iy + dy * sy - y0) * width + (ix + dx * sx - x0)
            px = middle_x[k] - gx
            py = middle_y[k] - gy
            d2 = (px * along_x[k] + py * along_y[k]) ** 2 + (px * across_x[k] + py * across_y[k]) ** 2
            nearest = np.minimum(nearest, np.where(present[k], d2, np.float32(4.0)))
    return smoothstep(1.0, 0.7, np.sqrt(nearest))
