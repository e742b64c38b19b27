"""The light map of the ground: soft sky light darkened where the banks, the basin walls and the
stones hide the sky, plus the light of the lamp with soft cast shadows. White is unshaded ground;
shade is a little blue and light a little warm."""
import numpy as np

from . import noise, terrain

SKY_TINT = np.array([0.86, 0.93, 1.0])
SUN_TINT = np.array([1.0, 0.96, 0.86])


class Footprint:
    """What a stone adds to the ground's height field: an elliptic dome (half extents a, b along
    the stone's turned axes) whose top stands at top_z."""

    def __init__(self, centre, yaw, a, b, top_z):
        self.centre = np.asarray(centre[:2], dtype=np.float64)
        self.yaw = yaw
        self.a = a
        self.b = b
        self.top_z = top_z


def _stone_heights(xs, ys, ground, footprints):
    """The ground with the stones' domes on it; xs and ys are the texel centres of the columns
    and rows."""
    out = ground.copy()
    for f in footprints:
        reach = max(f.a, f.b)
        columns = np.nonzero(np.abs(xs - f.centre[0]) <= reach)[0]
        rows = np.nonzero(np.abs(ys - f.centre[1]) <= reach)[0]
        if len(columns) == 0 or len(rows) == 0:
            continue
        window = (slice(rows[0], rows[-1] + 1), slice(columns[0], columns[-1] + 1))
        dx, dy = np.meshgrid(xs[window[1]] - f.centre[0], ys[window[0]] - f.centre[1])
        c, s = np.cos(f.yaw), np.sin(f.yaw)
        u = (dx * c + dy * s) / f.a
        v = (-dx * s + dy * c) / f.b
        dome = np.sqrt(np.clip(1.0 - (u * u + v * v), 0.0, 1.0)) ** 0.4
        base = ground[window]
        out[window] = np.maximum(out[window], np.where(dome > 0, base + (f.top_z - base) * dome, out[window]))
    return out


def _shifted(padded, pad, dy, dx):
    h = padded.shape[0] - 2 * pad
    w = padded.shape[1] - 2 * pad
    return padded[pad + dy:pad + dy + h, pad + dx:pad + dx + w]


def bake(size, extent, footprints, light_position):
    """An RGB light map (row 0 at the top, +y) of the square world area extent = (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = extent
    texel = (x1 - x0) / size
    xs = x0 + (np.arange(size) + 0.5) * texel
    ys = y1 - (np.arange(size) + 0.5) * texel
    x, y = np.meshgrid(xs, ys)
    ground = terrain.height(x, y)
    h = _stone_heights(xs, ys, ground, footprints)

    gy, gx = np.gradient(h, texel)
    normal = np.stack([-gx, gy, np.ones_like(h)], axis=-1)  # rows run toward -y
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)

    pad = 48
    padded = np.pad(h, pad, mode="edge")
    occlusion = np.zeros_like(h)
    directions = 8
    for i in range(directions):
        angle = 2 * np.pi * i / directions
        steepest = np.zeros_like(h)
        for step in (1, 2, 4, 7, 11, 17, 25, 36):
            dx = int(round(np.cos(angle) * step))
            dy = int(round(np.sin(angle) * step))
            distance = np.hypot(dx, dy) * texel
            steepest = np.maximum(steepest, (_shifted(padded, pad, dy, dx) - h) / distance)
        occlusion += np.sin(np.arctan(steepest))
    sky = np.clip(1.0 - occlusion / directions, 0.0, 1.0) ** 1.3

    to_light = np.stack([light_position[0] - x, light_position[1] - y, light_position[2] - h], axis=-1)
    to_light /= np.linalg.norm(to_light, axis=-1, keepdims=True)
    lambert = np.clip(np.sum(normal * to_light, axis=-1), 0.0, 1.0)
    centre_dir = np.asarray(light_position, dtype=np.float64)
    horizontal = np.hypot(centre_dir[0], centre_dir[1])
    rise = centre_dir[2] / horizontal  # height gained per unit of horizontal travel toward the lamp
    hx, hy = centre_dir[0] / horizontal, centre_dir[1] / horizontal
    excess = np.zeros_like(h)
    for step in range(1, 46, 2):
        dx = int(round(hx * step))
        dy = int(round(-hy * step))
        distance = np.hypot(dx, dy) * texel
        blocker = _shifted(padded, pad, dy, dx) - (h + distance * rise)
        excess = np.maximum(excess, blocker / (0.2 * distance + 12.0))
    visible = noise.blur_wrap(np.clip(1.0 - excess, 0.0, 1.0), 1.5)

    light = 0.52 * sky[..., None] * SKY_TINT + 0.60 * (lambert * visible)[..., None] * SUN_TINT
    lawn = noise.smoothstep(-20.0, 60.0, ground)
    patches = 1.0 + 0.07 * noise.fbm(x / 1400.0, y / 1400.0, 3, seed=17) * lawn
    light *= patches[..., None]
    return np.clip(light / 1.02, 0.0, 1.0)
