"""Water drops and splashes, one-shot mono sounds.

A drop is a short impact tick and a low plop, then a resonating bubble whose pitch rises as it dies
away; a splash is a burst of filtered noise with a low slap, a bubbly tail and droplets falling
back. Both get the faint reflections of the garden around the pond.
"""
import numpy as np

import pondaudio as pa
from pondaudio import RATE, seconds, times


def impact_tick(rng, level):
    """The first millisecond of a drop meeting the surface: a bright click."""
    n = seconds(0.004)
    click = rng.standard_normal(n) * np.exp(-times(n) / 0.0005)
    click = pa.linear_filter(click, lambda f: pa.magnitude_band(f, 1500.0, 7000.0, 3))
    return level * click / pa.peak(click)


def plop(frequency, decay, level):
    """The low body of a drop pushing the water down: a heavily damped low sine."""
    n = seconds(0.08)
    t = times(n)
    body = np.sin(2 * np.pi * frequency * t * (1 - 0.8 * t)) * np.exp(-decay * t)
    return level * body * pa.fade_in(n, seconds(0.002))


def drop_sound(rng, bubbles, tick=0.3, thump=None, length=0.55):
    """One drop: the tick, an optional plop (frequency, decay, level) and its bubbles, each
    (delay s, f0 Hz, pitch glide, decay 1/s, level)."""
    x = np.zeros(seconds(length))
    pa.add_at(x, impact_tick(rng, tick), 0)
    if thump:
        pa.add_at(x, plop(*thump), seconds(0.001))
    for delay, f0, glide, decay, level in bubbles:
        life = min(length - delay, 8.0 / decay)
        pa.add_at(x, level * pa.bubble(f0, glide, decay, life), seconds(delay))
    return x


def outdoors(rng, x, wet, decay_time=0.35):
    """Adds the faint reflections of the garden around the pond to a one-shot sound."""
    response = pa.room_response(rng, decay_time * 1.2, decay_time)
    tail = pa.convolve(x, response)[..., :x.shape[-1]]
    return x + wet * tail * (pa.rms(x) / max(pa.rms(tail), 1e-9))


WATER_DROPS = {
    # a clear plink
    "water_drop_1_01": dict(seed=11, bubbles=[(0.003, 1150, 0.9, 42, 1.0)], tick=0.25,
                            thump=(190, 90, 0.15)),
    # a rounder bloop of a bigger drop
    "water_drop_2_01": dict(seed=12, bubbles=[(0.004, 780, 0.7, 30, 1.0)], tick=0.2,
                            thump=(150, 70, 0.35)),
    # a drip and its smaller rebound drop
    "water_drop_3_01": dict(seed=13, bubbles=[(0.003, 1400, 0.85, 50, 1.0),
                                              (0.115, 1100, 0.7, 45, 0.55)],
                            tick=0.3, thump=(210, 100, 0.12), length=0.6),
    # a deep plop with a tiny bubble breaking after it
    "water_drop_4_01": dict(seed=14, bubbles=[(0.005, 500, 0.6, 22, 1.0),
                                              (0.065, 2000, 0.8, 80, 0.22)],
                            tick=0.18, thump=(120, 55, 0.5), length=0.7),
}


def make_water_drop(seed, bubbles, tick, thump, length=0.55):
    rng = np.random.default_rng(seed)
    x = drop_sound(rng, bubbles, tick, thump, length)
    x = outdoors(rng, x, 0.12)
    return pa.scale_to_peak(trim_tail(x), -8.0)


def trim_tail(x, floor_db=-70.0, fade=0.03):
    """Ends a one-shot sound where its tail has died 70 dB under its peak, with a short fade."""
    loud = np.nonzero(np.abs(x) > pa.peak(x) * 10 ** (floor_db / 20))[0]
    x = x[:min(x.size, loud[-1] + seconds(fade))]
    return x * pa.fade_in(x.size, seconds(fade))[::-1]


def noise_burst(rng, n, attack, decay_time, low, high, tilt=0.0):
    """Filtered noise with a fast rise and an exponential fall (decay_time = -60 dB)."""
    t = times(n)
    envelope = pa.fade_in(n, seconds(attack)) * np.exp(-6.9 * t / decay_time)
    noise = pa.linear_filter(rng.standard_normal(n),
                             lambda f: pa.magnitude_band(f, low, high) * pa.pink(f, tilt))
    return envelope * noise / pa.rms(noise)


def bubbly_tail(rng, n, start, count, spread, low, high, level):
    """Bubbles freed by the splash: many small resonances after start, thinning out."""
    x = np.zeros(n)
    for _ in range(count):
        delay = start + rng.exponential(spread)
        if delay > n / RATE - 0.05:
            continue
        f0 = np.exp(rng.uniform(np.log(low), np.log(high)))
        decay = max(0.13 * f0 * rng.uniform(0.25, 0.6), 60.0)
        amplitude = level * rng.uniform(0.3, 1.0) * np.exp(-(delay - start) / (2 * spread))
        ring = pa.bubble(f0, rng.uniform(0.1, 0.5), decay, 6.0 / decay)
        pa.add_at(x, amplitude * ring, seconds(delay))
    return x


def droplets(rng, n, start, count, spread, level):
    """Water thrown up by the splash falling back as small drops."""
    x = np.zeros(n)
    for _ in range(count):
        delay = start + rng.uniform(0, spread)
        f0 = rng.uniform(1400, 3600)
        drop = drop_sound(rng, [(0.002, f0, rng.uniform(0.5, 1.0), rng.uniform(70, 120), 1.0)],
                          tick=0.2, length=0.12)
        pa.add_at(x, level * rng.uniform(0.3, 1.0) * drop, seconds(delay))
    return x


def splash_sound(rng, length, bursts, tail_bubbles, drops):
    """bursts: (time s, strength, size): size stretches the burst and lowers its spectrum."""
    n = seconds(length)
    x = np.zeros(n)
    for when, strength, size in bursts:
        m = n - seconds(when)
        body = noise_burst(rng, m, 0.004, 0.25 * size, 350 / size, 7000, 0.3)
        slap = noise_burst(rng, m, 0.002, 0.06 * size, 70, 700 / size, 0.0)
        hiss = noise_burst(rng, m, 0.006, 0.5 * size, 2500, 11000, 0.0)
        pa.add_at(x, strength * (0.55 * body + 0.5 * slap + 0.12 * hiss), seconds(when))
        pa.add_at(x, bubbly_tail(rng, m, 0.02, int(tail_bubbles * strength), 0.12 * size,
                                 450 / size, 3200, 0.5 * strength), seconds(when))
    x += droplets(rng, n, bursts[0][0] + 0.12, drops, 0.45 * length, 0.35)
    return x


SPLASHES = {
    # a fish's lips breaking the surface: a small flick
    "splash_1_01": dict(seed=21, length=0.7, bursts=[(0.0, 0.7, 0.8)], tail_bubbles=40, drops=3),
    # a body roll: a fuller splash
    "splash_2_01": dict(seed=22, length=1.0, bursts=[(0.0, 1.0, 1.1)], tail_bubbles=60, drops=6),
    # a tail flapping twice
    "splash_3_01": dict(seed=23, length=1.1, bursts=[(0.0, 0.8, 0.9), (0.16, 1.0, 1.0)],
                        tail_bubbles=45, drops=5),
    # a fish leaping and falling back: the largest
    "splash_4_01": dict(seed=24, length=1.4, bursts=[(0.0, 1.0, 1.35)], tail_bubbles=80, drops=10),
}


def make_splash(seed, **shape):
    rng = np.random.default_rng(seed)
    x = splash_sound(rng, **shape)
    x = outdoors(rng, x, 0.15, decay_time=0.5)
    return pa.scale_to_peak(trim_tail(x), -4.0)
