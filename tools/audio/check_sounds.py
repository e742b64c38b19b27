#!/usr/bin/python3
"""Checks the pond's generated sounds and music as a listener would judge them, by measurement.

    check_sounds.py <folder with the .ogg files>

Each file is decoded with oggdec and measured: format, length, level (peak and RMS, no clipping),
where its energy lies in the spectrum, its envelope (attack, decay) and, for loops, whether the
last sample runs on into the first without a click. Prints every figure; exits non-zero when a
figure is out of its range.
"""
import sys
import tempfile
from pathlib import Path

import numpy as np

# The modules beside this script are imported from the source tree: no byte code is cached there.
sys.dont_write_bytecode = True

import pondaudio as pa  # noqa: E402

# name: (channels, kind)
SOUNDS = {
    "ambient01": (2, "ambient"),
    "dragonfly01": (1, "wings"),
    "dragonfly02": (1, "wings"),
    "splash_1_01": (1, "splash"),
    "splash_2_01": (1, "splash"),
    "splash_3_01": (1, "splash"),
    "splash_4_01": (1, "splash"),
    "water_drop_1_01": (1, "drop"),
    "water_drop_2_01": (1, "drop"),
    "water_drop_3_01": (1, "drop"),
    "water_drop_4_01": (1, "drop"),
    "music01": (2, "music"),
}

INF = float("inf")
SMOOTH_SEAM = 6.0
LOOP = [("seam", -INF, SMOOTH_SEAM, "dB of click where the loop's end runs into its start"),
        ("seam with a step", SMOOTH_SEAM, INF, "dB of click with a jump as large as the sound's "
                                               "RMS put into the seam: the check must notice it")]

# kind: (figure, lowest, highest, what the figure is)
RANGES = {
    "drop": [("length", 0.2, 1.0, "s"), ("peak", -10, -4, "dBFS"), ("rms", -36, -18, "dBFS"),
             ("attack", 0, 0.02, "s to the loudest moment: a drop starts at once"),
             ("fall", 40, INF, "dB the last fifth lies under the loudest: a drop dies away"),
             ("dominant", 400, 3000, "Hz of the strongest tone: a bubble's pitch"),
             ("centroid", 0, 3500, "Hz, the spectrum's centre")],
    "splash": [("length", 0.4, 2.0, "s"), ("peak", -6, -1, "dBFS"), ("rms", -30, -12, "dBFS"),
               ("attack", 0, 0.03, "s to the loudest moment: a splash bursts at once"),
               ("fall", 30, INF, "dB the last fifth lies under the loudest: a splash dies away"),
               ("above 2 kHz", 0.2, 1.0, "of the energy: a splash is broadband"),
               ("centroid", 800, 6000, "Hz, the spectrum's centre")],
    "wings": [("length", 1, 4, "s"), ("peak", -12, -3, "dBFS"), ("rms", -25, -17, "dBFS"),
              ("below 1 kHz", 0.6, 1.0, "of the energy: wing buzz is low"),
              ("beat", 20, 60, "Hz at which the level swings: a wing beat")] + LOOP,
    "ambient": [("length", 30, 60, "s"), ("peak", -12, -3, "dBFS"), ("rms", -32, -24, "dBFS"),
                ("below 1 kHz", 0.5, 1.0, "of the energy: the water bed is low"),
                ("birdsong", 0.08, 0.5, "of the time a steady tone sings over the bed"),
                ("quietest 2 s", -45, INF, "dBFS: no gaps in the water")] + LOOP,
    "music": [("length", 120, 300, "s"), ("peak", -2, -0.3, "dBFS"), ("rms", -22, -12, "dBFS"),
              ("centroid", 200, 3000, "Hz, the spectrum's centre"),
              ("quietest 2 s", -40, INF, "dBFS: no gap in the music")] + LOOP,
}


def spectrum(x):
    """Energy spectrum of all channels together, and its frequencies."""
    return (np.sum(np.abs(np.fft.rfft(x, axis=-1)) ** 2, axis=0),
            np.fft.rfftfreq(x.shape[-1], 1.0 / pa.RATE))


def band_share(x, low, high):
    s, f = spectrum(x)
    return float(s[(f >= low) & (f < high)].sum() / s.sum())


def centroid(x):
    s, f = spectrum(x)
    return float(np.sum(f * s) / s.sum())


def dominant_frequency(x):
    s, f = spectrum(x)
    return float(f[np.argmax(s * (f > 50))])


def envelope(x, window=0.005):
    """RMS in consecutive windows (s) of the mono sum, in dBFS."""
    mono = np.mean(x, axis=0)
    w = pa.seconds(window)
    frames = mono[:mono.size // w * w].reshape(-1, w)
    return 20 * np.log10(np.maximum(np.sqrt(np.mean(frames ** 2, axis=1)), 1e-9))


def attack(x):
    """Time until the level comes within 6 dB of its loudest 5 ms."""
    e = envelope(x)
    return int(np.argmax(e >= np.max(e) - 6)) * 0.005


def fall(x):
    """How far the last fifth of the sound lies under its loudest 5 ms (dB)."""
    e = envelope(x)
    return float(np.max(e) - np.max(e[int(len(e) * 0.8):]))


def modulation_peak(x, low=10.0, high=80.0):
    """The strongest rate (Hz) at which the level swings, between low and high."""
    mono = np.abs(np.mean(x, axis=0))
    s = np.abs(np.fft.rfft(mono - mono.mean()))
    f = np.fft.rfftfreq(mono.size, 1.0 / pa.RATE)
    inside = (f >= low) & (f <= high)
    return float(f[inside][np.argmax(s[inside])])


def steady_tones(x, low=1500, high=6000, prominence=15.0, frame=1024, run=4):
    """Share of the time in which a tone stands out of the sound's own background between low
    and high Hz and holds its pitch (within 8 %) for run frames (about 50 ms): birds singing,
    which a bubbling bed of short blips does not do."""
    mono = np.mean(x, axis=0)
    hop = frame // 2
    count = (mono.size - frame) // hop
    frames = np.stack([mono[i * hop:i * hop + frame] for i in range(count)]) * np.hanning(frame)
    s = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    f = np.fft.rfftfreq(frame, 1.0 / pa.RATE)
    inside = (f >= low) & (f < high)
    band = s[:, inside] / np.median(s[:, inside], axis=0)
    pitch = f[inside][np.argmax(band, axis=1)]
    standing = 10 * np.log10(np.max(band, axis=1)) > prominence
    held = standing[1:] & standing[:-1] & (np.abs(np.diff(pitch)) <= 0.08 * pitch[:-1])
    steady = np.zeros(count, bool)
    length = 0
    for i, same in enumerate(held, start=1):
        length = length + 1 if same else 0
        if length >= run - 1:
            steady[i - run + 1:i + 1] = True
    return float(steady.mean())


CLICK_BANDS = ((1000, 2000), (2000, 4000), (4000, 8000), (8000, 16000))
CLICK_WINDOW = 256


def band_energies(x, centre):
    """Energy in each click band of a short Hann window of x (all channels) around centre."""
    part = x[:, centre - CLICK_WINDOW // 2:centre + CLICK_WINDOW // 2] * np.hanning(CLICK_WINDOW)
    s = np.sum(np.abs(np.fft.rfft(part, axis=1)) ** 2, axis=0)
    f = np.fft.rfftfreq(CLICK_WINDOW, 1.0 / pa.RATE)
    return np.array([s[(f >= low) & (f < high)].sum() for low, high in CLICK_BANDS])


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


def seam_excess(x, step=0.0):
    """The click excess where the loop's last sample runs on into its first; step adds a jump of
    that size at the seam, as a loop of the wrong length would have."""
    wrapped = np.concatenate([x[:, -4096:], x[:, :4096] + step], axis=1)
    return click_excess(wrapped, 4096)


FIGURES = {
    "length": lambda x: x.shape[1] / pa.RATE,
    "peak": lambda x: pa.db(pa.peak(x)),
    "rms": lambda x: pa.db(pa.rms(x)),
    "centroid": centroid,
    "attack": attack,
    "fall": fall,
    "dominant": dominant_frequency,
    "above 2 kHz": lambda x: band_share(x, 2000, 22050),
    "below 1 kHz": lambda x: band_share(x, 0, 1000),
    "beat": modulation_peak,
    "birdsong": steady_tones,
    "quietest 2 s": lambda x: float(np.min(envelope(x, 2.0))),
    "seam": seam_excess,
    "seam with a step": lambda x: seam_excess(x, pa.rms(x)),
}


def check(name, x, rate):
    """Prints the sound's figures and returns what is out of range."""
    channels, kind = SOUNDS[name]
    faults = []
    if x.shape[0] != channels or rate != pa.RATE:
        faults.append(f"{x.shape[0]} channels at {rate} Hz, expected {channels} at {pa.RATE}")
    figures = []
    for figure, low, high, meaning in RANGES[kind]:
        value = FIGURES[figure](x)
        figures.append(f"{figure} {value:.3g}")
        if not low <= value <= high:
            faults.append(f"{figure} {value:.3g}, expected {low:g} to {high:g} {meaning}")
    print(f"{name}: {x.shape[0]} ch, {rate} Hz, " + ", ".join(figures))
    return faults


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: check_sounds.py <folder>")
    folder = Path(argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name in SOUNDS:
            ogg = folder / f"{name}.ogg"
            if not ogg.exists():
                print(f"  FAULT {name}: missing")
                failures += 1
                continue
            x, rate = pa.decode_ogg(ogg, Path(scratch) / f"{name}.wav")
            for fault in check(name, x, rate):
                print(f"  FAULT {name}: {fault}")
                failures += 1
    print("all sounds in range" if failures == 0 else f"{failures} figures out of range")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
