"""The plants' cut-out textures, RGBA in 0..1 with row 0 at the top: the lily pad (notched, veined,
with a soft rim), clusters of duckweed fronds, thin blades of underwater grass and ruffled algae
fronds. Their alpha is the plant's outline: the renderer blends and alpha-tests it, and the
caustic layer and the shadow silhouettes follow it."""
import numpy as np

from . import noise

# The lily mesh cuts a notch of 16 degrees along its local +x; the texture's notch is a little
# wider so that the notch's edges are soft too.
LILY_NOTCH_HALF_DEGREES = 9.5


def _rgba(image, alpha):
    return np.concatenate([np.clip(image, 0, 1), np.clip(alpha, 0, 1)[..., None]], axis=-1)


def _mix(image, colour, weight):
    weight = np.asarray(weight)[..., None]
    return image * (1 - weight) + np.asarray(colour) * weight


def _centred(size):
    """Texel centres in -1..1, x to the right and y up."""
    coords = (np.arange(size) + 0.5) / size * 2.0 - 1.0
    return np.meshgrid(coords, -coords)


def _lily_veins(r, theta, x, y):
    """Radial veins from the stalk at the centre, forking twice toward the rim."""
    wobble = 0.05 * noise.fbm(x * 3.0, y * 3.0, 3, seed=51)
    veins = np.zeros_like(r)
    for count, start, width, strength in ((19, 0.02, 0.009, 1.0), (38, 0.35, 0.006, 0.65), (76, 0.65, 0.004, 0.4)):
        jitter = 0.25 * np.sin(theta * 3 + count) + 0.2 * np.sin(theta * 7 + 2 * count)
        phase = theta * count / (2 * np.pi) + wobble * count * 0.3 + jitter + (0.5 if count > 19 else 0.0)
        distance = np.abs(phase - np.round(phase)) * (2 * np.pi / count) * np.maximum(r, 1e-3)
        line = np.exp(-(distance / (width * (1.0 + r))) ** 2)
        veins = np.maximum(veins, line * strength * noise.smoothstep(start, start + 0.08, r))
    return veins


def lily_pad(size, rng):
    """The upper face of a water lily leaf, centred, with the notch running from the rim to the
    centre along +x: a waxy green blade with raised lighter veins, yellowing patches and a reddish
    margin; the alpha fades over the last few texels of the rim and of the notch's edges."""
    x, y = _centred(size)
    r = np.hypot(x, y)
    theta = np.arctan2(y, x)
    veins = _lily_veins(r, theta, x, y)
    fine = noise.spectral_noise(size, rng, 1.2, low=30)
    blotch = noise.normalise(noise.fbm(x * 2.5, y * 2.5, 4, seed=52))
    image = np.ones((size, size, 3)) * np.asarray((0.13, 0.27, 0.08))
    image = _mix(image, (0.22, 0.38, 0.12), blotch)
    image *= (1.0 + 0.06 * fine)[..., None]
    # Each vein is a light ridge with a faint shadow beside it.
    image = _mix(image, (0.40, 0.52, 0.22), 0.45 * veins)
    image *= (1.0 - 0.12 * np.clip(noise.blur_wrap(veins, 1.5) - veins, 0, 1))[..., None]
    image = _mix(image, (0.42, 0.52, 0.24), 0.5 * noise.smoothstep(0.10, 0.0, r))
    spots = noise.smoothstep(0.86, 0.94, noise.normalise(noise.fbm(x * 9.0, y * 9.0, 4, seed=53)))
    image = _mix(image, (0.55, 0.48, 0.18), 0.6 * spots)
    # The rim curls up and reddens; the wax shines on the upturned margin.
    image = _mix(image, (0.45, 0.20, 0.12), 0.7 * noise.smoothstep(0.80, 0.90, r))
    image = _mix(image, (0.60, 0.62, 0.45), 0.25 * noise.smoothstep(0.86, 0.89, r) * noise.smoothstep(0.92, 0.89, r))
    image *= (0.92 + 0.12 * noise.normalise(noise.fbm(x * 1.5, y * 1.5, 2, seed=54)))[..., None]
    texel = 2.0 / size
    rim = 0.905 + 0.012 * noise.fbm(np.cos(theta) * 4.0, np.sin(theta) * 4.0, 3, seed=55)
    alpha = noise.smoothstep(rim, rim - 3.0 * texel, r)
    # The notch: the distance from its nearer edge, measured across the leaf.
    half = np.radians(LILY_NOTCH_HALF_DEGREES)
    inside = np.abs(theta) - half
    across = r * np.sin(np.clip(inside, -np.pi / 2, np.pi / 2))
    alpha *= np.where(x > 0, noise.smoothstep(0.0, 2.0 * texel, across), 1.0)
    return _rgba(image, alpha)


def lily_flower(size, rng):
    """A water lily flower seen from above, laid on its petals from the middle out: a yellow heart
    of stamens, then white petals with faint lengthwise veins that blush pink toward their tips;
    transparent past the tips' circle."""
    x, y = _centred(size)
    r = np.hypot(x, y)
    theta = np.arctan2(y, x)
    image = np.ones((size, size, 3)) * np.asarray((0.93, 0.92, 0.86))
    veins = 0.5 + 0.5 * np.sin(theta * 60.0 + 2.0 * noise.fbm(x * 3.0, y * 3.0, 2, seed=61))
    image *= (1.0 - 0.06 * veins * noise.smoothstep(0.15, 0.5, r))[..., None]
    image = _mix(image, (0.90, 0.55, 0.66), 0.6 * noise.smoothstep(0.55, 0.9, r))
    stamens = 0.5 + 0.5 * np.sin(theta * 40.0) * np.sin(r * 90.0)
    heart = _mix(np.ones((size, size, 3)) * np.asarray((0.95, 0.75, 0.15)), (0.80, 0.50, 0.08), 0.5 * stamens)
    image = _mix(image, heart, noise.smoothstep(0.2, 0.12, r))
    image *= (1.0 + 0.04 * noise.spectral_noise(size, rng, 1.0, low=20))[..., None]
    texel = 2.0 / size
    return _rgba(image, noise.smoothstep(0.95, 0.95 - 3.0 * texel, r))


def _ellipse(x, y, cx, cy, a, b, turn):
    """The ellipse's normalised radius (1 on the outline) and its coordinates along its axes."""
    c, s = np.cos(turn), np.sin(turn)
    u = ((x - cx) * c + (y - cy) * s) / a
    v = (-(x - cx) * s + (y - cy) * c) / b
    return np.hypot(u, v), u, v


def _bleed(image, alpha, passes=6):
    """The colour under the transparent texels: the blurred colour of the covered ones, so that the
    smaller mip levels keep the plant's colour at its rim instead of darkening it."""
    weight = alpha[..., None]
    colour = image * weight
    for _ in range(passes):
        colour = np.stack([noise.blur_wrap(colour[..., k], 2.0) for k in range(3)], axis=-1)
        weight = noise.blur_wrap(weight[..., 0], 2.0)[..., None]
    filled = colour / np.maximum(weight, 1e-6)
    return image * alpha[..., None] + filled * (1.0 - alpha[..., None])


def duckweed(size, rng):
    """Six to nine clusters of small oval duckweed fronds crowding a disc, each a mother frond with
    daughters budding from it, in the lily leaves' green with a darker rim and a pale node, over a
    sheet of tinier ones; the gaps are few and small, so that a patch holds together as a green
    sheet when seen from afar. The mesh lays the texture on small hexagons, its round middle on
    each."""
    x, y = _centred(size)
    texel = 2.0 / size
    # Under the fronds one can see, a sheet of fronds too small to draw one by one: a speckled
    # darker green, nearly opaque, its edge broken up.
    r = np.hypot(x, y) + 0.12 * noise.fbm(x * 4.0, y * 4.0, 3, seed=57)
    speckle = noise.normalise(noise.spectral_noise(size, rng, 0.6, low=6))
    image = _mix(np.ones((size, size, 3)) * np.asarray((0.11, 0.22, 0.05)), (0.20, 0.34, 0.09), speckle)
    alpha = 0.92 * noise.smoothstep(0.85, 0.65, r) * noise.smoothstep(0.15, 0.45, speckle + 0.3 * (0.7 - r))
    light = np.array([-0.4, 0.5, 0.77])
    light /= np.linalg.norm(light)
    fronds = []
    count = int(rng.integers(6, 10))
    for k in range(count):
        a = 2 * np.pi * k / (count - 1) + rng.uniform(-0.3, 0.3)
        reach = 0.0 if k == 0 else rng.uniform(0.38, 0.6)
        cx, cy = reach * np.cos(a), reach * np.sin(a)
        turn = rng.uniform(0, 2 * np.pi)
        fronds.append((cx, cy, 0.19, 0.13, turn))
        for d in range(int(rng.integers(2, 4))):
            b = turn + np.pi * (d - 1) * 0.6 + rng.uniform(-0.3, 0.3)
            fronds.append((cx + 0.18 * np.cos(b), cy + 0.18 * np.sin(b), rng.uniform(0.1, 0.14), rng.uniform(0.07, 0.1), b))
    for cx, cy, a, b, turn in fronds:
        d, u, v = _ellipse(x, y, cx, cy, a, b, turn)
        cover = noise.smoothstep(1.0, 1.0 - 1.5 * texel / b, d)
        dome = np.sqrt(np.clip(1.0 - d * d, 0, 1))
        normal = np.stack([u * 0.6, v * 0.6, dome + 0.3], axis=-1)
        normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
        lit = np.clip(normal @ light, 0, 1)
        colour = np.ones((size, size, 3)) * np.asarray((0.17, 0.33, 0.08)) * rng.uniform(0.85, 1.08)
        colour = _mix(colour, (0.12, 0.24, 0.05), noise.smoothstep(0.7, 1.0, d))
        colour = _mix(colour, (0.36, 0.48, 0.20), 0.35 * noise.smoothstep(0.35, 0.1, np.hypot(u + 0.45, v)))
        colour *= (0.75 + 0.35 * lit)[..., None]
        colour += 0.06 * (lit ** 24)[..., None]
        image = _mix(image, colour, cover)
        alpha = np.maximum(alpha, cover)
    image *= (1.0 + 0.05 * noise.spectral_noise(size, rng, 1.0, low=20))[..., None]
    alpha *= noise.smoothstep(0.97, 0.88, np.hypot(x, y))
    return _rgba(_bleed(image, alpha), alpha)


def pond_grass(size, rng):
    """Thin blades of underwater grass, one in each of eight columns across u (the mesh's strip
    takes the column's middle 70 %), the tip at v = 0 and the root at v = 1: green, lighter along
    the midrib, browner and wider toward the root, pointed at the tip."""
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    column = np.floor(u * 8.0)
    across = (u * 8.0 - column - 0.5) / 0.35  # -1..1 over the strip
    sway = 0.12 * np.sin(v * 7.0 + column * 1.7)
    half = 0.55 * np.clip(np.sqrt(v / 0.18), 0, 1) * (0.85 + 0.15 * v)
    offset = across - sway * (1 - v)
    texel = 8.0 / (0.35 * 2.0) / size
    alpha = noise.smoothstep(half, half - 1.5 * texel, np.abs(offset))
    middle = noise.smoothstep(0.5, 0.0, np.abs(offset) / np.maximum(half, 1e-3))
    hue = 0.5 + 0.5 * np.sin(column * 2.3)
    green = np.stack([0.16 + 0.06 * hue, 0.34 + 0.08 * hue, 0.08 + 0.02 * hue], axis=-1) * np.ones((size, size, 3))
    image = _mix(green, (0.34, 0.52, 0.18), 0.5 * middle)
    image = _mix(image, (0.30, 0.25, 0.12), 0.55 * v ** 2)
    image = _mix(image, (0.42, 0.40, 0.20), 0.4 * noise.smoothstep(0.12, 0.0, v))
    streaks = noise.spectral_noise(size, rng, 0.8, low=20)
    image *= (1.0 + 0.08 * streaks)[..., None]
    return _rgba(image, alpha)


def alga(size, rng):
    """A frond of green algae across u (the root at v = 1, the tip at v = 0): a darker midrib, a
    net of cells, lighter translucent-looking margins and a ruffled, torn outline."""
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    across = np.abs(u - 0.5) * 2.0
    ruffle = 0.06 * np.sin(v * 46.0 + 4.0 * noise.fbm(u * 2.0, v * 6.0, 2, seed=96)) + 0.12 * noise.fbm(u * 6.0, v * 14.0, 3, seed=97)
    edge = (0.86 + ruffle) * np.clip(np.sqrt(v / 0.1), 0, 1)
    texel = 2.0 / size
    alpha = noise.smoothstep(edge, edge - 2.0 * texel, across)
    holes = noise.smoothstep(0.88, 0.92, noise.normalise(noise.fbm(u * 10.0, v * 10.0, 3, seed=98)))
    alpha *= 1.0 - holes * noise.smoothstep(0.15, 0.3, across)
    cells = noise.tile_fbm(size, 12, 3, seed=95)
    image = _mix(np.ones((size, size, 3)) * np.asarray((0.22, 0.38, 0.10)), (0.36, 0.50, 0.16), 0.5 + 0.5 * cells)
    image = _mix(image, (0.14, 0.26, 0.07), 0.6 * noise.smoothstep(0.09, 0.0, across))
    image = _mix(image, (0.50, 0.62, 0.26), 0.45 * noise.smoothstep(0.55, 0.9, across / np.maximum(edge, 1e-3)))
    return _rgba(image, alpha)
