"""Stones as closed meshes: superellipsoids (flat slabs with rounded edges for the rim, rounder
forms for boulders and the stones on the bottom) whose radius is roughened by smooth noise on the
sphere. Texture coordinates are a slanted planar projection, so every face but a narrow band gets
a well proportioned piece of the tiling stone texture without seams."""
import numpy as np

from .terrain import vertex_normals


class StoneShape:
    """Half extents along local x, y and z (mm), the roundness of the profile (exponent 1 is an
    ellipsoid, small ones are boxy) and of the plan, how rough the surface is and how ragged the
    outline seen from above."""

    def __init__(self, half_extents, profile, plan, roughness, ragged=0.0):
        self.half_extents = np.asarray(half_extents, dtype=np.float64)
        self.profile = profile
        self.plan = plan
        self.roughness = roughness
        self.ragged = ragged


def _signed_power(value, exponent):
    return np.sign(value) * np.abs(value) ** exponent


def _sphere_noise(directions, rng, waves=9):
    """Smooth noise on the unit sphere: a sum of plane waves in random directions."""
    total = np.zeros(len(directions))
    for i in range(waves):
        axis = rng.normal(size=3)
        axis /= np.linalg.norm(axis)
        frequency = rng.uniform(1.5, 4.5) * (1.0 + i * 0.25)
        total += np.sin(frequency * (directions @ axis) + rng.uniform(0, 2 * np.pi)) / (1.0 + i * 0.5)
    return total / 2.5


def stone_mesh(shape, rng, around=32, rings=16):
    """Local positions, normals, texture coordinates (for a 450 mm tile) and counter-clockwise
    triangles of one stone."""
    theta = np.linspace(-np.pi, np.pi, around, endpoint=False)
    phi = np.linspace(-np.pi / 2, np.pi / 2, rings + 1)[1:-1]
    t, p = np.meshgrid(theta, phi)
    cos_p = _signed_power(np.cos(p), shape.profile)
    unit = np.stack([np.cos(t) * np.cos(p), np.sin(t) * np.cos(p), np.sin(p)], axis=-1).reshape(-1, 3)
    body = np.stack([cos_p * _signed_power(np.cos(t), shape.plan),
                     cos_p * _signed_power(np.sin(t), shape.plan),
                     _signed_power(np.sin(p), shape.profile)], axis=-1).reshape(-1, 3)
    poles = np.array([[0.0, 0.0, -1.0], [0.0, 0.0, 1.0]])
    unit = np.concatenate([unit, poles])
    body = np.concatenate([body, poles])
    bumps = 1.0 + shape.roughness * _sphere_noise(unit, rng) + 0.3 * shape.roughness * _sphere_noise(unit, rng, 14)
    outline = 1.0 + shape.ragged * _sphere_noise(unit * np.array([1.0, 1.0, 0.2]), rng, 6)
    positions = body * shape.half_extents[None, :] * bumps[:, None]
    positions[:, :2] *= outline[:, None]
    j = np.arange(around)
    k = (j + 1) % around
    tris = []
    for r in range(rings - 2):
        lower, upper = r * around, (r + 1) * around
        tris.append(np.stack([lower + j, lower + k, upper + k], axis=1))
        tris.append(np.stack([lower + j, upper + k, upper + j], axis=1))
    bottom, top = len(positions) - 2, len(positions) - 1
    last = (rings - 2) * around
    tris.append(np.stack([np.full(around, bottom), k, j], axis=1))
    tris.append(np.stack([last + j, last + k, np.full(around, top)], axis=1))
    triangles = np.concatenate(tris)
    offset = rng.uniform(0, 1, 2)
    uv = np.stack([(positions[:, 0] + 0.45 * positions[:, 2]) / 450.0 + offset[0],
                   -(positions[:, 1] - 0.7 * positions[:, 2]) / 450.0 + offset[1]], axis=1)
    return positions, vertex_normals(positions, triangles), uv, triangles
