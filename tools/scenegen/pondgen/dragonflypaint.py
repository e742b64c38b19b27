"""The dragonfly's paint, laid out as the model's texture coordinates are (see dragonfly): the body
metallic blue-green with dark rings at the abdomen's joints and light stripes on the thorax, the
eyes' facets and the legs below it; the wings clear, with a dense net of dark veins, a darker
leading edge and the pterostigma's spot near the tip. Float RGBA arrays in 0..1, row 0 at the top."""
import numpy as np

from . import noise
from .dragonfly import (ABDOMEN_END, ABDOMEN_SEGMENTS, ABDOMEN_START, EYE_V, TUBE_V, along)


def _grid(size):
    return np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)


def _band(x, centre, half):
    return noise.smoothstep(half, 0.4 * half, np.abs(x - centre))


def _tube(u, v):
    """The body's colour at u along it and v around it (0 the right side, a quarter the back)."""
    theta = 2.0 * np.pi * v / TUBE_V
    back = 0.5 + 0.5 * np.sin(theta)  # 1 on the back, 0 on the belly
    colour = (back ** 0.7)[..., None] * np.asarray((0.06, 0.42, 0.48)) + (1 - back ** 0.7)[..., None] * np.asarray((0.22, 0.62, 0.58))
    head_end, thorax_end = float(along(3.15)), float(along(-0.1))
    # The thorax: brown-green with two light stripes slanting across each side.
    t = np.clip((u - head_end) / (thorax_end - head_end), 0.0, 1.0)
    stripes = noise.smoothstep(0.55, 0.8, np.cos(2.0 * np.pi * (2.0 * t + 1.2 * np.abs(np.sin(theta)) * 0.5)))
    thorax = np.asarray((0.20, 0.28, 0.14)) * (1 - stripes[..., None]) + np.asarray((0.62, 0.80, 0.35)) * stripes[..., None]
    in_thorax = ((u > head_end) & (u < thorax_end))[..., None]
    colour = np.where(in_thorax, thorax, colour)
    # The abdomen: a dark ring at every joint, a dark line along the back and a pale pair of spots
    # on each segment.
    joints = along(ABDOMEN_START - np.arange(ABDOMEN_SEGMENTS + 1) * (ABDOMEN_START - ABDOMEN_END) / ABDOMEN_SEGMENTS)
    rings = np.zeros_like(u)
    for joint in joints:
        rings = np.maximum(rings, _band(u, joint, 0.007))
    abdomen = u > float(along(-0.1))
    step = float(joints[1] - joints[0])
    phase = np.mod((u - joints[0]) / step, 1.0)
    spots = abdomen * _band(phase, 0.35, 0.2) * _band(np.abs(np.cos(theta)), 0.6, 0.3)
    line = abdomen * _band(back, 1.0, 0.03)
    colour = colour * (1 - 0.85 * np.maximum(rings, line))[..., None]
    colour = colour * (1 - spots[..., None]) + np.asarray((0.55, 0.85, 0.80)) * spots[..., None]
    # The head's face is pale in front.
    face = noise.smoothstep(0.025, 0.005, u)[..., None]
    return colour * (1 - face) + np.asarray((0.70, 0.80, 0.55)) * face


def _eyes_and_legs(u, v):
    """The eyes' strip: deep blue-green facets, darker below; the legs beside it near black."""
    rise = np.clip((v - EYE_V[0]) / (EYE_V[1] - EYE_V[0]), 0.0, 1.0)
    facets = 0.5 + 0.5 * np.cos(u * 2 * np.pi * 40.0) * np.cos(v * 2 * np.pi * 90.0)
    eye = rise[..., None] * np.asarray((0.10, 0.45, 0.55)) + (1 - rise)[..., None] * np.asarray((0.12, 0.10, 0.06))
    eye = eye * (0.75 + 0.25 * facets)[..., None]
    legs = np.ones_like(eye) * np.asarray((0.06, 0.05, 0.04))
    return np.where((u < 0.5)[..., None], eye, legs)


def body(size):
    """The body's image, opaque."""
    u, v = _grid(size)
    image = np.where((v < TUBE_V + 0.01)[..., None], _tube(u, np.minimum(v, TUBE_V)), _eyes_and_legs(u, v))
    return np.concatenate([np.clip(image, 0, 1), np.ones_like(u)[..., None]], axis=-1)


def _cell_edges(u, v, columns, rows, rng):
    """Closeness to the edges of jittered cells (1 on an edge): the cross veins' net."""
    points = (np.stack(np.meshgrid(np.arange(columns), np.arange(rows), indexing="ij"), axis=-1)
              + rng.uniform(0.15, 0.85, (columns, rows, 2)))
    x, y = u * columns, v * rows
    cx, cy = np.floor(x).astype(int), np.floor(y).astype(int)
    first = np.full(u.shape, np.inf)
    second = np.full(u.shape, np.inf)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            px, py = cx + dx, cy + dy
            p = points[np.clip(px, 0, columns - 1), np.clip(py, 0, rows - 1)]
            outside = (px < 0) | (px >= columns) | (py < 0) | (py >= rows)
            d = np.where(outside, np.inf, np.hypot(p[..., 0] - x, p[..., 1] - y))
            second = np.where(d < first, first, np.minimum(second, d))
            first = np.minimum(first, d)
    return noise.smoothstep(0.16, 0.04, second - first)


def wing(size, rng):
    """The wing's image: u from the root to the tip, v from the leading edge to the trailing one."""
    u, v = _grid(size)
    # The long veins run from the root toward the tip, fanning out across the wing.
    long_veins = np.zeros_like(u)
    for start, end in ((0.06, 0.05), (0.12, 0.10), (0.2, 0.3), (0.3, 0.5), (0.4, 0.68), (0.55, 0.85)):
        long_veins = np.maximum(long_veins, _band(v, start + (end - start) * u ** 0.8, 0.012))
    net = _cell_edges(u, v, 30, 7, rng) * 0.8
    margin = np.maximum(_band(v, 0.985, 0.015), _band(u, 0.99, 0.01))
    leading = noise.smoothstep(0.05, 0.02, v)
    stigma = noise.smoothstep(0.015, 0.0, np.maximum(np.abs(u - 0.84) - 0.035, np.abs(v - 0.045) - 0.035))
    veins = np.maximum.reduce([long_veins, net, margin, leading])
    membrane = np.asarray((0.86, 0.88, 0.84)) * (1.0 - 0.15 * noise.smoothstep(0.15, 0.0, u))[..., None] + \
        np.asarray((0.05, 0.03, -0.05)) * noise.smoothstep(0.15, 0.0, u)[..., None]
    image = membrane * (1 - 0.85 * veins[..., None])
    image = image * (1 - stigma[..., None]) + np.asarray((0.25, 0.12, 0.05)) * stigma[..., None]
    alpha = np.maximum.reduce([0.18 + 0.67 * veins, 0.95 * leading, stigma])
    return np.concatenate([np.clip(image, 0, 1), np.clip(alpha, 0, 1)[..., None]], axis=-1)
