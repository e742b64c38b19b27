"""The ambient bed: a seamless stereo loop of lapping water, a small trickle of bubbles, the odd
plop, leaves in a breeze and birds singing in the distance. Everything that happens near the end
of the loop wraps around to its start."""
import numpy as np

import birds
import pondaudio as pa
import water
from pondaudio import RATE, seconds


AMBIENT_LOOP = 40.0


def lapping_water(rng, n):
    """Small waves against the bank: low, slowly swelling noise, wider in stereo."""
    shape = lambda f: pa.pink(f, 0.6) * pa.magnitude_band(f, 90.0, 1400.0, 2)
    common = pa.shaped_noise(rng, n, shape)
    sides = pa.shaped_noise(rng, n, shape, channels=2)
    bed = 0.6 * common + 0.8 * sides
    swell = pa.periodic_wobble(rng, n, (13, 21, 34), (0.35, 0.22, 0.12))
    return bed * swell


def trickle(rng, n, rate, pan):
    """Water running in over stones: a steady babble of tiny bubbles, in bursts."""
    x = np.zeros((2, n))
    density = pa.periodic_wobble(rng, n, (7, 17, 29), (0.4, 0.3, 0.2))
    expected = rate * n / RATE
    starts = np.sort(rng.uniform(0, n, int(expected * 1.6)))
    keep = rng.uniform(0, 1.6, starts.size) < density[starts.astype(int)]
    for start in starts[keep].astype(int):
        f0 = np.exp(rng.uniform(np.log(700), np.log(4200)))
        decay = (0.13 * f0 + 0.0072 * f0 ** 1.5) * rng.uniform(0.4, 0.8)
        b = rng.lognormal(0, 0.35) * pa.bubble(f0, rng.uniform(0.05, 0.35), decay, 5.0 / decay)
        p = np.clip(pan + rng.normal(0, 0.15), 0, 1)
        pa.add_at(x, np.stack([np.sqrt(1 - p) * b, np.sqrt(p) * b]), start, wrap=True)
    return x


def leaves(rng, n):
    """A breeze in the leaves around the garden: airy high noise that comes and goes."""
    shape = lambda f: pa.magnitude_band(f, 1200.0, 5000.0, 4) * pa.pink(f, 0.5)
    noise = pa.shaped_noise(rng, n, shape, channels=2)
    gusts = np.maximum(pa.periodic_wobble(rng, n, (2, 3, 5), (0.7, 0.35, 0.25)), 0.05)
    return noise * gusts ** 2


def distant_birds(rng, n):
    """Birds singing in the garden and beyond, placed in stereo and far enough to be soft."""
    dry = np.zeros((2, n))
    loop = n / RATE
    calls = []
    t = rng.uniform(0.5, 2.0)
    while t < loop - 1.0:
        calls.append((t, birds.SONGBIRDS[rng.integers(len(birds.SONGBIRDS))]))
        t += rng.uniform(2.0, 5.5)
    calls.append((rng.uniform(0, loop), birds.wood_pigeon))
    calls.append((rng.uniform(0, loop), birds.wood_pigeon))
    pans = {birds.blackbird: 0.25, birds.great_tit: 0.75, birds.sparrow: 0.55,
            birds.wood_pigeon: 0.15}
    for when, bird in calls:
        song = bird(rng) * rng.uniform(0.45, 1.0)
        p = np.clip(pans[bird] + rng.normal(0, 0.08), 0, 1)
        level = 0.5 if bird is birds.wood_pigeon else 1.0
        pa.add_at(dry, level * np.stack([np.sqrt(1 - p) * song, np.sqrt(p) * song]), seconds(when),
                  wrap=True)
    # distance: the air takes the highest overtones, and the garden adds its reflections
    dry = pa.circular_filter(dry, lambda f: pa.magnitude_band(f, 300.0, 6500.0, 1))
    wet = pa.convolve(dry, pa.room_response(rng, 1.2, 0.9, channels=2, high=5000.0), circular=True)
    return dry + 0.9 * wet


def plops(rng, n, count):
    """Now and then a drop or a fish nibbling at the surface, further away."""
    x = np.zeros((2, n))
    for _ in range(count):
        f0 = rng.uniform(600, 1500)
        drop = water.drop_sound(rng, [(0.003, f0, rng.uniform(0.5, 0.9), rng.uniform(30, 60), 1.0)],
                                tick=0.15, thump=(rng.uniform(120, 200), 70, 0.3), length=0.35)
        drop = water.outdoors(rng, drop, 0.3)
        p = rng.uniform(0.2, 0.8)
        pa.add_at(x, np.stack([np.sqrt(1 - p) * drop, np.sqrt(p) * drop]) * rng.uniform(0.4, 1.0),
                  seconds(rng.uniform(0, n / RATE)), wrap=True)
    return x


def make_ambient(seed):
    rng = np.random.default_rng(seed)
    n = seconds(AMBIENT_LOOP)
    lapping = pa.scale_to_rms(lapping_water(rng, n), -32.0)
    babble = pa.scale_to_rms(trickle(rng, n, 80.0, 0.62), -34.0)
    breeze = pa.scale_to_rms(leaves(rng, n), -44.0)
    singing = pa.scale_to_peak(distant_birds(rng, n), -19.0)
    nibbles = pa.scale_to_peak(plops(rng, n, 5), -20.0)
    x = lapping + babble + breeze + singing + nibbles
    if pa.peak(x) > 10 ** (-6 / 20):
        x = pa.scale_to_peak(x, -6.0)
    return x
