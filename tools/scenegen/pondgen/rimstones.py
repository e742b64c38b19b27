"""The stones along the pond's rim, laid as a gardener lays them: mostly flat stones of mixed size
end to end along the shore, a few big slabs among them, some reaching a little over the water and
some set back, one now and then overlapping the one before, small gaps between some, and here and
there a cluster of smaller stones tucked in beside a larger one."""
import math

import numpy as np

from . import noise, terrain

# Kinds of stone: (share of the row, length, width and thickness ranges in cm, profile and plan
# roundness ranges; small exponents are boxy, 1 is round).
KINDS = (
    (0.16, (85.0, 125.0), (50.0, 72.0), (16.0, 26.0), (0.30, 0.40), (0.40, 0.60)),  # slabs
    (0.58, (42.0, 85.0), (28.0, 52.0), (12.0, 22.0), (0.30, 0.50), (0.40, 0.70)),  # the row's stones
    (0.26, (24.0, 40.0), (18.0, 32.0), (10.0, 16.0), (0.50, 0.80), (0.60, 0.90)),  # cobbles
)
COBBLE = KINDS[2]
# How far a stone stands back from the water's edge (cm): a slow swing along the shore plus a
# stone's own jitter; a negative distance reaches over the water.
SETBACK_SWING = 24.0
SETBACK_JITTER = (-10.0, 12.0)
# The step to the next stone as a share of this one's length: overlapping, end to end or with a gap.
STEPS = ((0.25, (0.62, 0.85)), (0.55, (0.88, 1.05)), (0.20, (1.12, 1.55)))
CLUSTER_SHARE = 0.3


class RimStone:
    """One stone: where it lies (world x, y), its half extents, roundness, heading (radians about z)
    and its height over the ground under its middle (cm): sunk a little, or raised onto the stone
    it overlaps."""

    def __init__(self, x, y, half_extents, profile, plan, heading, rise):
        self.x = x
        self.y = y
        self.half_extents = half_extents
        self.profile = profile
        self.plan = plan
        self.heading = heading
        self.rise = rise


def _draw(rng, choices):
    """One of (share, value) choices by share."""
    pick = rng.uniform() * sum(share for share, *_ in choices)
    for choice in choices:
        pick -= choice[0]
        if pick <= 0.0:
            return choice
    return choices[-1]


def _shore(theta):
    """The water's edge at theta: its radius, the shore's length per radian and the heading along it."""
    radius = float(terrain.outline_radius(theta))
    slope = (float(terrain.outline_radius(theta + 1e-3)) - radius) / 1e-3
    return radius, math.hypot(radius, slope), theta + math.atan2(radius, slope)


def _stone(rng, kind, theta, setback, turn, lift=0.0):
    """A stone of a kind whose near side lies setback cm beyond the water's edge at theta, raised by
    lift when it rests on another."""
    _, length, width, thick, profile, plan = kind
    half = np.array([rng.uniform(*length), rng.uniform(*width), rng.uniform(*thick)]) * 0.5
    radius, _, heading = _shore(theta)
    distance = radius + half[1] + setback
    return RimStone(distance * math.cos(theta), distance * math.sin(theta), half, rng.uniform(*profile),
                    rng.uniform(*plan), heading + rng.uniform(-turn, turn), half[2] * rng.uniform(0.3, 0.8) + lift)


def layout(rng):
    """The rim's stones all around the pond, in order along the shore."""
    stones = []
    theta = 0.0
    lift = 0.0
    while theta < 2 * np.pi:
        _, shore, _ = _shore(theta)
        swing = SETBACK_SWING * noise.value_noise(theta * shore / 450.0, 0.5, seed=41)
        kind = _draw(rng, KINDS)
        setback = swing + rng.uniform(*SETBACK_JITTER)
        stone = _stone(rng, kind, theta, setback, 0.35 if kind is not COBBLE else np.pi, lift)
        stones.append(stone)
        length = 2.0 * stone.half_extents[0]
        if kind is not COBBLE and rng.uniform() < CLUSTER_SHARE:
            # Cobbles beside the stone: behind it on the lawn or at its end by the water.
            for _ in range(int(rng.integers(1, 3))):
                along = theta + rng.uniform(-0.6, 0.6) * length / shore
                behind = rng.uniform() < 0.6
                depth = setback + (2.0 * stone.half_extents[1] * rng.uniform(0.55, 0.95) if behind
                                   else rng.uniform(-6.0, 4.0))
                stones.append(_stone(rng, COBBLE, along, depth, np.pi))
        step = _draw(rng, STEPS)
        # The next stone overlapping this one rests on its end.
        lift = stone.half_extents[2] * 0.8 if step is STEPS[0] else 0.0
        theta += length * rng.uniform(*step[1]) / shore
    return stones
