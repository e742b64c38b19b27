"""Garden birds singing: a blackbird's fluting warble, a great tit's two-note call, sparrows'
chirps and a wood pigeon's cooing, each a function of a random generator that returns one phrase
(mono samples)."""
import numpy as np

import pondaudio as pa
from pondaudio import seconds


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
