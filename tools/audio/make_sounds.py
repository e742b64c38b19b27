#!/usr/bin/python3
"""Writes the pond's sound effects as Ogg Vorbis files into a folder.

    make_sounds.py <output folder> [name ...]

Water drops are a short impact tick and a low plop, then a resonating bubble whose pitch rises as it
dies away; splashes are bursts of filtered noise with a slap, a bubbly tail and droplets falling
back; the dragonfly is a low buzz of wing beats with noise rustle, a seamless mono loop for 3-D
placement; the ambient bed is a seamless stereo loop of lapping water, a small trickle of bubbles,
the odd plop, leaves in a breeze and birds singing in the distance. Every sound comes from a fixed
seed, so each build writes the same samples.
"""
import sys
import tempfile
import zlib
from pathlib import Path

import numpy as np

import pondaudio as pa
from pondaudio import RATE, seconds, times


# ---------------------------------------------------------------------------------------------
# Water drops

def impact_tick(rng, level):
    """The first millisecond of a drop meeting the surface: a bright click."""
    n = seconds(0.004)
    click = rng.standard_normal(n) * np.exp(-times(n) / 0.0005)
    click = pa.linear_filter(click, lambda f: pa.magnitude_band(f, 1500.0, 7000.0, 3))[:n]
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


def outdoors(rng, x, wet, decay_time=0.35, stereo=False):
    """Adds the faint reflections of the garden around the pond to a one-shot sound."""
    response = pa.room_response(rng, decay_time * 1.2, decay_time, 2 if stereo else None)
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
    "water_drop_3_01": dict(seed=13, bubbles=[(0.003, 1400, 0.85, 50, 1.0), (0.115, 1100, 0.7, 45, 0.55)],
                            tick=0.3, thump=(210, 100, 0.12), length=0.6),
    # a deep plop with a tiny bubble breaking after it
    "water_drop_4_01": dict(seed=14, bubbles=[(0.005, 500, 0.6, 22, 1.0), (0.065, 2000, 0.8, 80, 0.22)],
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
    return x * (1.0 - end_fade(x.size, fade))


def end_fade(n, length=0.03):
    """0 until the last length seconds, then rising to 1: subtracting it fades the end out."""
    e = np.zeros(n)
    k = seconds(length)
    e[n - k:] = 0.5 - 0.5 * np.cos(np.pi * np.arange(k) / k)
    return e


# ---------------------------------------------------------------------------------------------
# Splashes

def noise_burst(rng, n, attack, decay_time, low, high, tilt=0.0):
    """Filtered noise with a fast rise and an exponential fall (decay_time = -60 dB)."""
    t = times(n)
    envelope = pa.fade_in(n, seconds(attack)) * np.exp(-6.9 * t / decay_time)
    noise = pa.linear_filter(rng.standard_normal(n),
                             lambda f: pa.magnitude_band(f, low, high) * pa.pink(f, tilt))[:n]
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
        pa.add_at(x, amplitude * pa.bubble(f0, rng.uniform(0.1, 0.5), decay, 6.0 / decay), seconds(delay))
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


# ---------------------------------------------------------------------------------------------
# Dragonfly wings

DRAGONFLIES = {
    # a bigger dragonfly: slower, deeper beats
    "dragonfly01": dict(seed=31, loop=2.0, beat=30.0, hum=1.0, rustle_peak=380),
    # a smaller, quicker one
    "dragonfly02": dict(seed=32, loop=2.0, beat=37.5, hum=0.8, rustle_peak=520),
}


def make_dragonfly(seed, loop, beat, hum, rustle_peak):
    """Wing beats as a periodic loop: beat x loop is a whole number, so the loop has whole beats."""
    rng = np.random.default_rng(seed)
    n = seconds(loop)
    cycles = beat * loop
    assert abs(cycles - round(cycles)) < 1e-9
    t = np.arange(n) / n
    # the beat rate drifts a little as the insect steers, but returns to its phase at the loop end
    phase = 2 * np.pi * (cycles * t + 0.35 * np.sin(2 * np.pi * t) + 0.2 * np.sin(2 * np.pi * 3 * t + 1))
    # fore and hind wings beat out of step: a strong and a weaker stroke each cycle
    fore = (0.5 + 0.5 * np.cos(phase)) ** 4
    hind = (0.5 + 0.5 * np.cos(phase - 0.9 * np.pi)) ** 4
    strokes = fore + 0.65 * hind
    rustle = pa.shaped_noise(rng, n, lambda f: pa.magnitude_band(f, rustle_peak * 0.5, rustle_peak * 2.5)
                             * pa.magnitude_band(f, None, 3500.0, 1))
    buzz = np.zeros(n)
    for h in range(1, 12):
        buzz += np.sin(h * phase + rng.uniform(0, 2 * np.pi)) / h ** 0.9
    buzz = pa.circular_filter(buzz, lambda f: pa.magnitude_band(f, 25.0, 450.0))
    flight = pa.periodic_wobble(rng, n, (1, 2, 5), (0.18, 0.1, 0.05))
    x = flight * (rustle * strokes / pa.rms(rustle * strokes) + hum * buzz / pa.rms(buzz))
    x = pa.scale_to_rms(x, -21.0)
    if pa.peak(x) > 10 ** (-6 / 20):
        x = pa.scale_to_peak(x, -6.0)
    return x


# ---------------------------------------------------------------------------------------------
# The ambient bed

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
        decay = 0.13 * f0 * rng.uniform(0.4, 1.0)
        b = rng.lognormal(0, 0.5) * pa.bubble(f0, rng.uniform(0.05, 0.35), decay, 5.0 / decay)
        p = np.clip(pan + rng.normal(0, 0.15), 0, 1)
        pa.add_at(x, np.stack([np.sqrt(1 - p) * b, np.sqrt(p) * b]), start, wrap=True)
    return x


def leaves(rng, n):
    """A breeze in the leaves around the garden: airy high noise that comes and goes."""
    shape = lambda f: pa.magnitude_band(f, 1200.0, 5000.0, 4) * pa.pink(f, 0.5)
    noise = pa.shaped_noise(rng, n, shape, channels=2)
    gusts = np.maximum(pa.periodic_wobble(rng, n, (2, 3, 5), (0.7, 0.35, 0.25)), 0.05)
    return noise * gusts ** 2


def bird_note(contour, duration, vibrato=(0.0, 0.0), harmonics=((1, 1.0), (2, 0.12))):
    """One sung note whose pitch passes smoothly through the contour's frequencies (Hz, evenly
    spaced in time), with an optional warble (rate Hz, relative depth)."""
    n = seconds(duration)
    u = np.linspace(0, 1, n)
    position = u * (len(contour) - 1)
    segment = np.minimum(position.astype(int), len(contour) - 2)
    eased = 0.5 - 0.5 * np.cos(np.pi * (position - segment))
    contour = np.asarray(contour, dtype=float)
    freq = contour[segment] + (contour[segment + 1] - contour[segment]) * eased
    rate, depth = vibrato
    if depth:
        freq = freq * (1 + depth * np.sin(2 * np.pi * rate * u * duration))
    amp = np.sin(np.pi * u) ** 0.6 * pa.fade_in(n, seconds(0.006))
    return pa.tone(freq, amp, harmonics)


def phrase(notes):
    """Concatenates (gap s, note) pairs into one phrase."""
    parts = []
    for gap, note in notes:
        parts.append(np.zeros(seconds(gap)))
        parts.append(note)
    return np.concatenate(parts)


def blackbird(rng):
    """A fluting, unhurried warble of rising and falling notes, ending in a short twitter."""
    x = []
    base = rng.uniform(1700, 2100)
    for _ in range(rng.integers(3, 6)):
        a = base * rng.choice([1.0, 1.12, 1.26, 1.33, 1.5])
        contour = [a, a * rng.uniform(1.0, 1.25), a * rng.uniform(0.8, 1.1)]
        note = bird_note(contour, rng.uniform(0.1, 0.22), (rng.uniform(20, 35), 0.02))
        x.append((rng.uniform(0.04, 0.12), rng.uniform(0.6, 1.0) * note))
    for _ in range(rng.integers(2, 5)):
        f = rng.uniform(3800, 5200)
        x.append((0.02, 0.6 * bird_note([f, f * 0.7], 0.035)))
    return phrase(x)


def great_tit(rng):
    """The two-note call of a great tit, repeated: high-low, high-low."""
    high, low = rng.uniform(4800, 5400), rng.uniform(3300, 3700)
    x = []
    for _ in range(rng.integers(3, 5)):
        x.append((0.09, bird_note([high, high * 0.96], 0.11)))
        x.append((0.04, bird_note([low * 1.03, low], 0.09)))
    return phrase(x)


def sparrow(rng):
    """A few quick chirps: up and down again."""
    x = []
    for _ in range(rng.integers(2, 6)):
        f = rng.uniform(3200, 4300)
        n = seconds(rng.uniform(0.05, 0.08))
        u = np.linspace(0, 1, n)
        freq = f * (1 + 0.35 * np.sin(np.pi * u))
        amp = np.sin(np.pi * u) ** 0.8
        x.append((rng.uniform(0.06, 0.25), pa.tone(freq, amp, ((1, 1.0), (2, 0.25), (3, 0.08)))))
    return phrase(x)


def wood_pigeon(rng):
    """The soft cooing of a wood pigeon: coo-COO-coo, coo-coo."""
    f = rng.uniform(420, 480)
    h = ((1, 1.0), (2, 0.3), (3, 0.1))
    pattern = [(0.0, 0.32), (0.08, 0.5), (0.08, 0.28), (0.18, 0.3), (0.07, 0.3)]
    notes = []
    for i, (gap, duration) in enumerate(pattern):
        g = f * (1.08 if i == 1 else 1.0)
        notes.append((gap, 0.8 * bird_note([g * 0.96, g, g * 0.98], duration, (6, 0.01), h)))
    return phrase(notes)


SONGBIRDS = (blackbird, great_tit, sparrow)


def birds(rng, n):
    """Birds singing in the garden and beyond, placed in stereo and far enough to be soft."""
    dry = np.zeros((2, n))
    loop = n / RATE
    calls = []
    t = rng.uniform(0.5, 2.0)
    while t < loop - 1.0:
        calls.append((t, SONGBIRDS[rng.integers(len(SONGBIRDS))]))
        t += rng.uniform(2.0, 5.5)
    calls.append((rng.uniform(0, loop), wood_pigeon))
    calls.append((rng.uniform(0, loop), wood_pigeon))
    pans = {blackbird: 0.25, great_tit: 0.75, sparrow: 0.55, wood_pigeon: 0.15}
    for when, bird in calls:
        song = bird(rng) * rng.uniform(0.45, 1.0)
        p = np.clip(pans[bird] + rng.normal(0, 0.08), 0, 1)
        level = 0.5 if bird is wood_pigeon else 1.0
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
        drop = drop_sound(rng, [(0.003, f0, rng.uniform(0.5, 0.9), rng.uniform(30, 60), 1.0)],
                          tick=0.15, thump=(rng.uniform(120, 200), 70, 0.3), length=0.35)
        drop = outdoors(rng, drop, 0.3)
        p = rng.uniform(0.2, 0.8)
        pa.add_at(x, np.stack([np.sqrt(1 - p) * drop, np.sqrt(p) * drop]) * rng.uniform(0.4, 1.0),
                  seconds(rng.uniform(0, n / RATE)), wrap=True)
    return x


def make_ambient(seed):
    rng = np.random.default_rng(seed)
    n = seconds(AMBIENT_LOOP)
    water = pa.scale_to_rms(lapping_water(rng, n), -32.0)
    babble = pa.scale_to_rms(trickle(rng, n, 28.0, 0.62), -33.0)
    breeze = pa.scale_to_rms(leaves(rng, n), -44.0)
    song = pa.scale_to_peak(birds(rng, n), -19.0)
    nibbles = pa.scale_to_peak(plops(rng, n, 5), -20.0)
    x = water + babble + breeze + song + nibbles
    if pa.peak(x) > 10 ** (-6 / 20):
        x = pa.scale_to_peak(x, -6.0)
    return x


# ---------------------------------------------------------------------------------------------

SOUNDS = {
    **{name: (make_water_drop, shape, 6) for name, shape in WATER_DROPS.items()},
    **{name: (make_splash, shape, 6) for name, shape in SPLASHES.items()},
    **{name: (make_dragonfly, shape, 5) for name, shape in DRAGONFLIES.items()},
    "ambient01": (make_ambient, dict(seed=41), 4),
}


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: make_sounds.py <output folder> [name ...]")
    folder = Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    names = argv[2:] or list(SOUNDS)
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            make, shape, quality = SOUNDS[name]
            x = make(**shape)
            wav = Path(scratch) / f"{name}.wav"
            pa.write_wav(wav, x, seed=zlib.crc32(name.encode()))
            pa.encode_ogg(wav, folder / f"{name}.ogg", quality)


if __name__ == "__main__":
    main(sys.argv)
