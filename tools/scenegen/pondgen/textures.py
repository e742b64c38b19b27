"""Procedural textures of the pond: grass, the muddy and pebbly bottom, stone with its bump map,
algae-covered underwater stone, bark, the water with its ripple bump map, and the skins of the fish
and the dragonflies (the plants' cut-outs are in plantpaint).

The ground's textures tile. Images are float RGB arrays in 0..1, row 0 at the top.
Bump maps are tangent-space normal maps (see noise.normal_map).
"""
import numpy as np

from . import dragonflypaint, noise


def _palette_mix(weights, colors):
    """Per-pixel blend of colours by weights that sum to 1."""
    out = np.zeros(weights[0].shape + (3,))
    for w, c in zip(weights, colors):
        out += w[..., None] * np.asarray(c)
    return out


def _splat(image, xs, ys, colors):
    """Writes colours at wrapped pixel positions (later entries win)."""
    h, w = image.shape[:2]
    image[np.mod(ys, h), np.mod(xs, w)] = colors


def grass(size, rng):
    """A lawn seen from above: layers of thin blades in many greens over dark soil."""
    soil = noise.tile_fbm(size, 16, 5, seed=11)
    image = _palette_mix([0.5 + 0.5 * soil, 0.5 - 0.5 * soil], [(0.17, 0.15, 0.08), (0.10, 0.11, 0.05)])
    patches = noise.tile_fbm(size, 4, 4, seed=12)  # lighter, drier and denser patches
    layers = [(0.45, 26000, 0.55), (0.75, 32000, 0.8), (1.0, 36000, 1.0)]
    for depth, count, brightness in layers:
        roots = rng.uniform(0, size, (count, 2))
        angle = rng.uniform(0, 2 * np.pi, count)
        length = rng.uniform(7, 24, count) * (0.7 + 0.6 * depth)
        steps = 18
        t = np.linspace(0.0, 1.0, steps)
        bend = rng.normal(0.0, 0.35, count)
        ang = angle[:, None] + bend[:, None] * t[None, :]
        px = roots[:, 0:1] + np.cos(ang) * length[:, None] * t[None, :]
        py = roots[:, 1:2] + np.sin(ang) * length[:, None] * t[None, :]
        ix = np.floor(px).astype(np.int64) % size
        iy = np.floor(py).astype(np.int64) % size
        local = patches[iy[:, 0], ix[:, 0]]
        hue = rng.uniform(0, 1, count)
        dry = (rng.uniform(0, 1, count) < 0.06 + 0.10 * np.clip(local, 0, 1)).astype(np.float64)
        base = np.stack([0.17 + 0.14 * hue, 0.29 + 0.17 * hue, 0.07 + 0.05 * rng.uniform(0, 1, count)], axis=1)
        straw = np.stack([0.42 + 0.1 * hue, 0.40 + 0.08 * hue, 0.16 + 0.04 * hue], axis=1)
        color = base * (1 - dry[:, None]) + straw * dry[:, None]
        color *= (brightness * (0.85 + 0.3 * rng.uniform(0, 1, count)) * (1.0 + 0.12 * local))[:, None]
        shade = 0.55 + 0.45 * t  # darker toward the root, lit at the tip
        colors = color[:, None, :] * shade[None, :, None]
        _splat(image, ix.reshape(-1), iy.reshape(-1), colors.reshape(-1, 3))
        wide = rng.uniform(0, 1, count) < 0.45  # some blades are two texels wide
        _splat(image, (ix[wide] + 1).reshape(-1), iy[wide].reshape(-1), (colors[wide] * 0.9).reshape(-1, 3))
    tint = noise.tile_fbm(size, 3, 3, seed=13)
    image *= (1.0 + 0.10 * tint)[..., None]
    image[..., 0] *= 1.0 + 0.10 * np.clip(patches, 0, 1)
    return np.clip(image, 0, 1)


def _pebbles(image, height, rng, count, radius_range, palette, density):
    """Rounded pebbles lying in the ground, lit from the upper left, with contact shadows."""
    size = image.shape[0]
    light = np.array([-0.45, -0.55, 0.70])
    light /= np.linalg.norm(light)
    placed = 0
    while placed < count:
        cx, cy = rng.uniform(0, size, 2)
        if rng.uniform() > density[int(cy) % size, int(cx) % size]:
            continue
        placed += 1
        r = rng.uniform(*radius_range) * (1.0 if rng.uniform() > 0.15 else 1.6)
        aspect = rng.uniform(0.55, 1.0)
        rot = rng.uniform(0, np.pi)
        extent = int(np.ceil(r * 1.35)) + 2
        ys = np.arange(int(cy) - extent, int(cy) + extent + 1)
        xs = np.arange(int(cx) - extent, int(cx) + extent + 1)
        gx, gy = np.meshgrid(xs - cx, ys - cy)
        c, s = np.cos(rot), np.sin(rot)
        u = (gx * c + gy * s) / r
        v = (-gx * s + gy * c) / (r * aspect)
        d2 = u * u + v * v
        rows = np.mod(ys, size)[:, None]
        cols = np.mod(xs, size)[None, :]
        # Contact shadow: darkens the ground just beyond the pebble, most toward the lower right.
        su = ((gx - 0.18 * r) * c + (gy - 0.22 * r) * s) / (r * 1.15)
        sv = (-(gx - 0.18 * r) * s + (gy - 0.22 * r) * c) / (r * aspect * 1.15)
        shadow = np.clip(1.0 - (su * su + sv * sv), 0, 1) * (d2 > 1.0)
        image[rows, cols] *= (1.0 - 0.35 * shadow)[..., None]
        inside = d2 < 1.0
        if not inside.any():
            continue
        dome = np.sqrt(np.clip(1.0 - d2, 0, 1))
        # The dome's normal in image space, from the gradient of the ellipse.
        nu = u * c - v * s / aspect
        nv = u * s + v * c / aspect
        n = np.stack([nu, nv, dome * 1.2 + 0.05], axis=-1)
        n /= np.linalg.norm(n, axis=-1, keepdims=True)
        lit = np.clip(n @ light, 0, 1)
        base = np.asarray(palette[rng.integers(len(palette))]) * rng.uniform(0.8, 1.1)
        grain = rng.uniform(0.92, 1.08, d2.shape)
        col = base[None, None, :] * (0.55 + 0.55 * lit)[..., None] * grain[..., None]
        col += 0.10 * (lit ** 16)[..., None]  # wet sheen
        edge = np.clip((1.0 - d2) * 6.0, 0, 1)[..., None]
        patch = image[rows, cols]
        patch = np.where(inside[..., None], patch * (1 - edge) + col * edge, patch)
        image[rows, cols] = patch
        height[rows, cols] = np.where(inside, np.maximum(height[rows, cols], dome * r * 0.02), height[rows, cols])


def pond_bottom(size, rng):
    """Dark pond mud with sunken gravel and pebbles under a thin film of algae."""
    mud = noise.tile_fbm(size, 8, 6, seed=21)
    fine = noise.spectral_noise(size, rng, 1.0, low=40)
    image = _palette_mix([np.clip(0.5 + 0.5 * mud, 0, 1), np.clip(0.5 - 0.5 * mud, 0, 1)],
                         [(0.27, 0.23, 0.15), (0.17, 0.15, 0.10)])
    image *= (1.0 + 0.08 * fine)[..., None]
    height = np.zeros((size, size))
    clusters = noise.normalise(noise.tile_fbm(size, 5, 4, seed=22))
    density = 0.25 + 0.75 * clusters
    stones = [(0.48, 0.45, 0.40), (0.42, 0.38, 0.32), (0.52, 0.47, 0.38), (0.36, 0.34, 0.32),
              (0.56, 0.53, 0.49), (0.45, 0.36, 0.28), (0.30, 0.29, 0.27), (0.50, 0.42, 0.31)]
    _pebbles(image, height, rng, 800, (2.0, 5.0), stones, density)
    _pebbles(image, height, rng, 240, (6.0, 17.0), stones, density ** 2)
    silt = noise.normalise(noise.tile_fbm(size, 12, 5, seed=24))
    mud_colour = np.asarray((0.22, 0.19, 0.13))
    cover = (0.15 + 0.45 * silt)[..., None]
    image = image * (1 - cover) + mud_colour * cover
    algae = noise.normalise(noise.tile_fbm(size, 6, 5, seed=23))
    film = np.asarray((0.20, 0.26, 0.11))
    image = image * (1 - 0.35 * algae[..., None]) + film * 0.35 * algae[..., None]
    return np.clip(image, 0, 1)


def _stone_height(size, rng, seed):
    """Weathered stone: broad undulation, grain, pits and a few cracks."""
    broad = noise.tile_fbm(size, 4, 6, seed=seed, gain=0.55)
    grain = noise.spectral_noise(size, rng, 0.6, low=60)
    pits = np.clip(noise.spectral_noise(size, rng, 1.2, low=20) - 1.6, 0, None)
    ridge = 1.0 - np.abs(noise.tile_fbm(size, 3, 5, seed=seed + 1))
    cracks = np.clip((ridge - 0.965) / 0.035, 0, 1) ** 2
    layers = noise.tile_fbm(size, 2, 3, seed=seed + 2)
    bands = np.sin((np.arange(size)[:, None] / size * 14 + layers * 3.0) * np.pi) * 0.08
    return broad * 1.0 + grain * 0.10 + bands - pits * 0.35 - cracks * 0.7, cracks


def stone(size, rng):
    """Pale garden sandstone with mineral specks, lichen and dark stains along its cracks; returns
    the colour and the bump (normal) map."""
    height, cracks = _stone_height(size, rng, 31)
    tone = noise.normalise(noise.tile_fbm(size, 2, 6, seed=32, gain=0.6))
    image = _palette_mix([tone, 1 - tone], [(0.58, 0.53, 0.45), (0.38, 0.37, 0.35)])
    specks = noise.spectral_noise(size, rng, 0.2, low=100)
    image *= (1.0 + 0.07 * specks)[..., None]
    dark = rng.uniform(0, 1, (size, size)) < 0.012
    image[dark] *= 0.55
    lichen = noise.normalise(noise.tile_fbm(size, 12, 5, seed=33) + 0.6 * noise.tile_fbm(size, 3, 3, seed=34))
    yellow = noise.smoothstep(0.80, 0.86, lichen)
    crust = noise.smoothstep(0.10, 0.04, lichen)
    image = image * (1 - 0.55 * yellow[..., None]) + np.asarray((0.62, 0.62, 0.44)) * 0.55 * yellow[..., None]
    image = image * (1 - 0.5 * crust[..., None]) + np.asarray((0.78, 0.77, 0.73)) * 0.5 * crust[..., None]
    stain = noise.blur_wrap(cracks, 1.2)
    image *= (1.0 - 0.45 * np.clip(stain * 1.5, 0, 1))[..., None]
    shade = noise.normalise(height)
    image *= (0.82 + 0.3 * shade)[..., None]
    return np.clip(image, 0, 1), noise.normal_map(height, 6.0)


def underwater_stone(size, rng):
    """Rounded mid-grey stone under a thin grey-green algae film."""
    height, cracks = _stone_height(size, rng, 41)
    tone = noise.normalise(noise.tile_fbm(size, 5, 5, seed=42))
    image = _palette_mix([tone, 1 - tone], [(0.62, 0.61, 0.58), (0.46, 0.46, 0.44)])
    image *= (1.0 + 0.08 * noise.spectral_noise(size, rng, 0.3, low=80))[..., None]
    algae = noise.normalise(noise.tile_fbm(size, 4, 6, seed=43))
    film = noise.smoothstep(0.35, 0.75, algae)[..., None]
    image = image * (1 - 0.5 * film) + np.asarray((0.42, 0.46, 0.34)) * 0.5 * film
    image *= (1.0 - 0.4 * np.clip(noise.blur_wrap(cracks, 2.0) * 2.0, 0, 1))[..., None]
    image *= (0.85 + 0.25 * noise.normalise(height))[..., None]
    return np.clip(image, 0, 1)


def _ripples(size, rng):
    return noise.spectral_noise(size, rng, 2.2, low=2, high=size / 6)


def water(size, rng):
    """Still pond water seen from above: dark green-brown depth with soft sky reflections on the
    ripples. Returns the colour and the ripple bump (normal) map."""
    ripples = _ripples(size, rng)
    depth = noise.normalise(noise.tile_fbm(size, 3, 4, seed=61))
    image = _palette_mix([depth, 1 - depth], [(0.17, 0.23, 0.17), (0.11, 0.16, 0.12)])
    slope = noise.normalise(np.roll(ripples, -2, axis=0) - np.roll(ripples, 2, axis=0))
    sky = 0.25 * noise.smoothstep(0.55, 0.95, slope)
    image = image * (1 - sky[..., None]) + np.asarray((0.42, 0.50, 0.52)) * sky[..., None]
    return np.clip(image, 0, 1), noise.normal_map(ripples, 0.8)


def _fish_skin(size, rng, back, belly, patches, patch_cover, seed):
    """A fish's skin unrolled: u along the body from the snout (0) to the tail's root (0.78), v
    around it (0.25 the back, 0.75 the belly, 0 and 0.5 the flanks); the strip from u = 0.8 holds
    the fins, with their rays along v. Patches of the patch colour cover the back where noise
    rises above patch_cover; the scales are a fine diamond net; the eyes sit on both flanks."""
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    up = np.sin(v * 2 * np.pi)  # 1 on the back, -1 on the belly
    image = _palette_mix([0.5 + 0.5 * up, 0.5 - 0.5 * up], [back, belly])
    blotch = noise.normalise(noise.fbm(u * 7.0, np.sin(v * 2 * np.pi) * 2.2 + np.cos(v * 2 * np.pi) * 0.7, 4, seed=seed))
    cover = noise.smoothstep(patch_cover, patch_cover + 0.06, blotch) * noise.smoothstep(-0.55, 0.1, up)
    image = image * (1 - cover[..., None]) + np.asarray(patches) * cover[..., None]
    # Scales: rows of overlapping arcs, darker at their edges.
    a = u * 120.0
    b = v * 60.0 + 0.5 * np.floor(a)
    edge = np.minimum(np.abs(a - np.round(a)), np.abs(b - np.round(b)) * 1.4)
    image *= (0.86 + 0.14 * noise.smoothstep(0.0, 0.18, edge))[..., None]
    image *= (1.0 + 0.05 * noise.spectral_noise(size, rng, 1.5, low=8))[..., None]
    for centre in (0.07, 0.43):  # the flanks' eyes: a dark pupil in a golden ring
        r = np.hypot((u - 0.055) * 5.0, v - centre)
        ring = noise.smoothstep(0.035, 0.025, r)[..., None]
        pupil = noise.smoothstep(0.022, 0.016, r)[..., None]
        image = image * (1 - ring) + np.asarray((0.62, 0.48, 0.16)) * ring
        image = image * (1 - pupil) + np.asarray((0.03, 0.03, 0.04)) * pupil
    fins = u >= 0.79
    rays = 0.5 + 0.5 * np.cos(v * 2 * np.pi * 18.0)
    fin = np.asarray(belly) * 0.55 + np.asarray(patches) * 0.45
    fin_image = fin[None, None, :] * (0.8 + 0.2 * rays)[..., None] * (1.0 - 0.25 * (u - 0.8) / 0.2)[..., None]
    image[fins] = fin_image[fins]
    return np.clip(image, 0, 1)


# The skins of the fish, numbered as their materials: (back, belly, patches, patch cover). Koi and
# goldfish: white with red, orange, gold, bronze, blue-grey; two dark ones that their sheen lifts.
FISH_SKINS = [
    ((0.93, 0.91, 0.86), (0.97, 0.96, 0.93), (0.86, 0.24, 0.07), 0.55),
    ((0.93, 0.48, 0.10), (0.98, 0.82, 0.52), (0.82, 0.26, 0.04), 0.62),
    ((0.20, 0.20, 0.22), (0.80, 0.78, 0.70), (0.90, 0.55, 0.12), 0.58),
    ((0.95, 0.93, 0.88), (0.98, 0.97, 0.94), (0.10, 0.10, 0.12), 0.66),
    ((0.85, 0.35, 0.08), (0.95, 0.80, 0.55), (0.96, 0.94, 0.90), 0.60),
    ((0.80, 0.60, 0.32), (0.95, 0.88, 0.72), (0.55, 0.38, 0.18), 0.50),
    ((0.96, 0.80, 0.30), (0.99, 0.92, 0.70), (0.80, 0.30, 0.05), 0.70),
    ((0.55, 0.62, 0.72), (0.88, 0.90, 0.92), (0.92, 0.45, 0.12), 0.62),
    ((0.90, 0.20, 0.06), (0.98, 0.75, 0.55), (0.15, 0.12, 0.10), 0.68),
    ((0.92, 0.88, 0.78), (0.97, 0.95, 0.90), (0.95, 0.62, 0.10), 0.52),
    ((0.90, 0.72, 0.28), (0.98, 0.92, 0.75), (0.85, 0.40, 0.10), 0.64),
    ((0.97, 0.60, 0.20), (0.99, 0.88, 0.70), (0.97, 0.96, 0.93), 0.57),
    ((0.25, 0.22, 0.20), (0.70, 0.62, 0.50), (0.95, 0.75, 0.25), 0.60),
    ((0.88, 0.86, 0.84), (0.96, 0.95, 0.94), (0.70, 0.15, 0.10), 0.60),
]


def _with_alpha(image, alpha):
    return np.concatenate([image, alpha[..., None]], axis=-1)


def fish_skin(size, rng, number):
    """Skin number (1..14) of a fish, opaque, and its fins' partner image, whose alpha fades the
    fins toward their rims."""
    back, belly, patches, cover = FISH_SKINS[number - 1]
    body = _fish_skin(size, rng, back, belly, patches, cover, 80 + number)
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    fins = np.asarray(belly) * 0.5 + np.asarray(patches) * 0.5
    rays = 0.5 + 0.5 * np.cos(u * 2 * np.pi * 24.0)
    fin_image = fins[None, None, :] * (0.75 + 0.25 * rays)[..., None] * np.ones_like(body)
    fin_alpha = 0.95 - 0.55 * noise.smoothstep(0.6, 1.0, v)
    return _with_alpha(body, np.ones_like(u)), _with_alpha(np.clip(fin_image, 0, 1), fin_alpha)


def dragonfly(size, rng):
    """A dragonfly's body and its wings, both with alpha (painted in dragonflypaint)."""
    return dragonflypaint.body(size), dragonflypaint.wing(size, rng)


def creature_shading(size, rng):
    """The shading maps the fish and the dragonflies share: a normal map of overlapping scales in
    offset rows, and a white sheen mask (the highlight's strength) laid out as the fish skins are,
    v around the body: strong over the back and flanks that the sun above lights, strongest on the
    silvery belly, and broken up by the scales' rims so that the highlight glitters."""
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    rows = 16.0
    row = np.floor(v * rows)
    shifted = u * rows + 0.5 * np.mod(row, 2.0)
    du = np.mod(shifted, 1.0) - 0.5
    dv = np.mod(v * rows, 1.0)
    # Each scale is a dome rising from its rim toward the row below.
    height = np.clip(1.0 - np.hypot(du * 1.6, dv - 0.15), 0.0, 1.0) ** 0.7
    bump = noise.normal_map(height, 3.0)
    rims = noise.smoothstep(0.25, 0.0, height)
    up = np.sin(v * 2 * np.pi)  # 1 on the back, -1 on the belly
    sheen = (0.85 - 0.15 * up) * (1.0 - 0.35 * rims)
    return np.clip(bump, 0, 1), _with_alpha(np.ones_like(bump), np.clip(sheen, 0, 1))


def bark(size, rng):
    """Waterlogged bark, greyed by the water: darker furrows along the log (v runs along it) under a
    thin grey-green film."""
    u, v = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    furrows = noise.tile_fbm(size, 4, 5, seed=91)
    stretched = 0.5 + 0.5 * np.sin((u * 22.0 + 1.5 * furrows) * 2 * np.pi)
    image = _palette_mix([stretched, 1 - stretched], [(0.60, 0.55, 0.48), (0.40, 0.37, 0.32)])
    film = noise.normalise(noise.tile_fbm(size, 3, 4, seed=92))
    image = image * (1 - 0.35 * film[..., None]) + np.asarray((0.44, 0.46, 0.36)) * 0.35 * film[..., None]
    image *= (1.0 + 0.08 * noise.spectral_noise(size, rng, 0.8, low=40))[..., None]
    return np.clip(image, 0, 1)
