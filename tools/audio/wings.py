"""The dragonfly's wings: a low buzz of wing beats with a papery rustle, as a seamless mono loop
(3-D sounds are mono)."""
import numpy as np

import pondaudio as pa
from pondaudio import seconds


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
    drift = 0.35 * np.sin(2 * np.pi * t) + 0.2 * np.sin(2 * np.pi * 3 * t + 1)
    phase = 2 * np.pi * (cycles * t + drift)
    # fore and hind wings beat out of step: a strong and a weaker stroke each cycle
    fore = (0.5 + 0.5 * np.cos(phase)) ** 4
    hind = (0.5 + 0.5 * np.cos(phase - 0.9 * np.pi)) ** 4
    strokes = fore + 0.65 * hind
    rustle_band = lambda f: (pa.magnitude_band(f, rustle_peak * 0.5, rustle_peak * 2.5)
                             * pa.magnitude_band(f, None, 3500.0, 1))
    rustle = pa.shaped_noise(rng, n, rustle_band)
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
