#!/usr/bin/python3
"""Checks the pond's generated sounds and music as a listener would judge them, by measurement.

    check_sounds.py <folder with the .ogg files>

Each file is decoded with oggdec and measured: format, length, level (peak and RMS, no clipping),
where its energy lies in the spectrum, its envelope (attack, decay) and, for loops, whether the last
sample runs on into the first without a click. Prints every figure; exits non-zero when a figure
is out of its range.
"""
import sys
import tempfile
from pathlib import Path

import numpy as np

import pondaudio as pa

# name: channels, length range (s), peak range (dBFS), RMS range (dBFS), loop, kind
EXPECTED = {
    "ambient01": (2, (30, 60), (-12, -3), (-32, -24), True, "ambient"),
    "dragonfly01": (1, (1, 4), (-12, -3), (-25, -17), True, "wings"),
    "dragonfly02": (1, (1, 4), (-12, -3), (-25, -17), True, "wings"),
    "splash_1_01": (1, (0.4, 2), (-6, -1), (-30, -12), False, "splash"),
    "splash_2_01": (1, (0.4, 2), (-6, -1), (-30, -12), False, "splash"),
    "splash_3_01": (1, (0.4, 2), (-6, -1), (-30, -12), False, "splash"),
    "splash_4_01": (1, (0.4, 2), (-6, -1), (-30, -12), False, "splash"),
    "water_drop_1_01": (1, (0.2, 1), (-10, -4), (-36, -18), False, "drop"),
    "water_drop_2_01": (1, (0.2, 1), (-10, -4), (-36, -18), False, "drop"),
    "water_drop_3_01": (1, (0.2, 1), (-10, -4), (-36, -18), False, "drop"),
    "water_drop_4_01": (1, (0.2, 1), (-10, -4), (-36, -18), False, "drop"),
    "music01": (2, (120, 300), (-2, -0.3), (-22, -12), True, "music"),
}


def band_share(x, low, high):
    """Share of the energy between low and high Hz (all channels)."""
    spectrum = np.sum(np.abs(np.fft.rfft(x, axis=-1)) ** 2, axis=0)
    f = np.fft.rfftfreq(x.shape[-1], 1.0 / pa.RATE)
    return float(spectrum[(f >= low) & (f < high)].sum() / spectrum.sum())


def centroid(x):
    spectrum = np.sum(np.abs(np.fft.rfft(x, axis=-1)) ** 2, axis=0)
    f = np.fft.rfftfreq(x.shape[-1], 1.0 / pa.RATE)
    return float(np.sum(f * spectrum) / spectrum.sum())


def dominant_frequency(x):
    spectrum = np.sum(np.abs(np.fft.rfft(x, axis=-1)), axis=0)
    f = np.fft.rfftfreq(x.shape[-1], 1.0 / pa.RATE)
    return float(f[np.argmax(spectrum * (f > 50))])


def envelope(x, window=0.005):
    """RMS in consecutive windows (s) of the mono sum, in dBFS."""
    mono = np.mean(x, axis=0)
    w = pa.seconds(window)
    frames = mono[:mono.size // w * w].reshape(-1, w)
    return 20 * np.log10(np.maximum(np.sqrt(np.mean(frames ** 2, axis=1)), 1e-9))


def attack_and_decay(x):
    """Time until the level comes within 6 dB of its loudest 5 ms, and how far the last fifth of
    the sound lies under that loudest (dB)."""
    e = envelope(x)
    loudest = float(np.max(e))
    return int(np.argmax(e >= loudest - 6)) * 0.005, loudest - float(np.max(e[int(len(e) * 0.8):]))


def modulation_peak(x, low=10.0, high=80.0):
    """The strongest rate (Hz) at which the level swings, between low and high."""
    mono = np.abs(np.mean(x, axis=0))
    mono -= mono.mean()
    spectrum = np.abs(np.fft.rfft(mono))
    f = np.fft.rfftfreq(mono.size, 1.0 / pa.RATE)
    inside = (f >= low) & (f <= high)
    return float(f[inside][np.argmax(spectrum[inside])])


CLICK_BANDS = ((1000, 2000), (2000, 4000), (4000, 8000), (8000, 16000))
CLICK_WINDOW = 256


def band_energies(x, centre):
    """Energy in each click band of a short Hann window of x (all channels) around centre."""
    part = x[:, centre - CLICK_WINDOW // 2:centre + CLICK_WINDOW // 2] * np.hanning(CLICK_WINDOW)
    spectrum = np.sum(np.abs(np.fft.rfft(part, axis=1)) ** 2, axis=0)
    f = np.fft.rfftfreq(CLICK_WINDOW, 1.0 / pa.RATE)
    return np.array([spectrum[(f >= low) & (f < high)].sum() for low, high in CLICK_BANDS])


def click_excess(x, at):
    """How much more energy (dB) the few milliseconds around `at` hold than the moments just
    before and after them, in the band where that excess is largest. A click brings energy the
    sound around it does not have and stands out by tens of dB; an ordinary moment, a note's
    onset included, does not rise above both its neighbours by much. Energy 40 dB under the sound
    around it is masked and does not count."""
    here = band_energies(x, at)
    around = np.max([band_energies(x, at + offset) for offset in (-512, -384, -256, 256, 384, 512)],
                    axis=0)
    floor = 1e-4 * np.sum(around)
    return float(np.max(10 * np.log10((here + floor) / (around + floor))))


SMOOTH_SEAM = 6.0
# the same loop cut short by these many samples must mostly fail the seam check, or it checks nothing
CUTS = (37, 331, 1789, 4410, 9001, 15013, 22050, 30011)


def seam_excess(x):
    """The click excess where the loop's last sample runs on into its first."""
    wrapped = np.concatenate([x[:, -4096:], x[:, :4096]], axis=1)
    return click_excess(wrapped, 4096)


def measure(name, x, rate):
    m = {"channels": x.shape[0], "rate": rate, "length": x.shape[1] / rate,
         "peak": pa.db(pa.peak(x)), "rms": pa.db(pa.rms(x)), "centroid": centroid(x)}
    kind = EXPECTED[name][5]
    if kind in ("drop", "splash"):
        m["attack"], m["fall"] = attack_and_decay(x)
        m["dominant"] = dominant_frequency(x)
        m["above 2 kHz"] = band_share(x, 2000, 22050)
    if kind == "wings":
        m["below 1 kHz"] = band_share(x, 0, 1000)
        m["beat"] = modulation_peak(x)
    if kind == "ambient":
        m["below 1 kHz"] = band_share(x, 0, 1000)
        m["birds 2-6 kHz"] = band_share(x, 2000, 6000)
        song = envelope(pa.circular_filter(x, lambda f: pa.magnitude_band(f, 2500, 6000, 4)), 0.05)
        m["song swing"] = float(np.percentile(song, 99) - np.percentile(song, 50))
        m["quietest 2 s"] = float(np.min(envelope(x, 2.0)))
    if kind == "music":
        m["quietest 2 s"] = float(np.min(envelope(x, 2.0)))
        m["loudest 2 s"] = float(np.max(envelope(x, 2.0)))
    if EXPECTED[name][4]:
        m["seam"] = seam_excess(x)
        m["seam cut short"] = float(np.median([seam_excess(x[:, :x.shape[1] - cut]) for cut in CUTS]))
    return m


def problems(name, m):
    channels, length, peak, rms, loop, kind = EXPECTED[name]
    found = []

    def check(ok, text):
        if not ok:
            found.append(text)
    check(m["channels"] == channels, f"{m['channels']} channels, expected {channels}")
    check(m["rate"] == pa.RATE, f"{m['rate']} Hz, expected {pa.RATE}")
    check(length[0] <= m["length"] <= length[1], f"{m['length']:.2f} s, expected {length}")
    check(peak[0] <= m["peak"] <= peak[1], f"peak {m['peak']:.1f} dBFS, expected {peak}")
    check(rms[0] <= m["rms"] <= rms[1], f"RMS {m['rms']:.1f} dBFS, expected {rms}")
    if loop:
        check(m["seam"] < SMOOTH_SEAM, f"the loop clicks at its seam ({m['seam']:.0f} dB)")
        check(m["seam cut short"] >= SMOOTH_SEAM,
              f"the seam check does not notice the loop cut short ({m['seam cut short']:.0f} dB)")
    if kind == "drop":
        check(m["attack"] <= 0.02, f"attack {m['attack'] * 1000:.0f} ms, a drop starts at once")
        check(m["fall"] >= 40, f"falls only {m['fall']:.0f} dB, a drop dies away")
        check(400 <= m["dominant"] <= 3000, f"rings at {m['dominant']:.0f} Hz, not a bubble's pitch")
        check(m["centroid"] <= 3500, f"centroid {m['centroid']:.0f} Hz, too bright for a drop")
    if kind == "splash":
        check(m["attack"] <= 0.03, f"attack {m['attack'] * 1000:.0f} ms, a splash bursts at once")
        check(m["fall"] >= 30, f"falls only {m['fall']:.0f} dB, a splash dies away")
        check(m["above 2 kHz"] >= 0.2, f"{m['above 2 kHz']:.0%} above 2 kHz, a splash is broadband")
        check(800 <= m["centroid"] <= 6000, f"centroid {m['centroid']:.0f} Hz")
    if kind == "wings":
        check(m["below 1 kHz"] >= 0.6, f"{m['below 1 kHz']:.0%} below 1 kHz, wing buzz is low")
        check(20 <= m["beat"] <= 80, f"level swings at {m['beat']:.1f} Hz, not at a wing beat")
    if kind == "ambient":
        check(m["below 1 kHz"] >= 0.5, f"{m['below 1 kHz']:.0%} below 1 kHz, the water bed is low")
        check(0.02 <= m["birds 2-6 kHz"] <= 0.4, f"{m['birds 2-6 kHz']:.1%} in the birds' band")
        check(m["song swing"] >= 10, f"the birds' band swings {m['song swing']:.0f} dB: no calls")
        check(m["quietest 2 s"] >= -45, f"falls to {m['quietest 2 s']:.0f} dBFS: gaps in the water")
    if kind == "music":
        check(m["quietest 2 s"] >= -40, f"falls to {m['quietest 2 s']:.0f} dBFS: a gap in the music")
        check(200 <= m["centroid"] <= 3000, f"centroid {m['centroid']:.0f} Hz")
    return found


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: check_sounds.py <folder>")
    folder = Path(argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in EXPECTED:
            ogg = folder / f"{name}.ogg"
            if not ogg.exists():
                print(f"{name}: missing")
                failures += 1
                continue
            x, rate = pa.decode_ogg(ogg, Path(scratch) / f"{name}.wav")
            m = measure(name, x, rate)
            figures = ", ".join(f"{k} {v:.3g}" if isinstance(v, float) else f"{k} {v}"
                                for k, v in m.items())
            print(f"{name}: {figures}")
            for text in problems(name, m):
                print(f"  FAULT {name}: {text}")
                failures += 1
    print("all sounds in range" if failures == 0 else f"{failures} figures out of range")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
