#!/usr/bin/python3
"""Renders the pond's music into music01.ogg: a seamless stereo loop of the whole piece.

    make_music.py <output folder> <General MIDI sound font>

The score (music01.py) is written as a MIDI file that starts with the piece's last bars, rendered
by FluidSynth, and cut at the piece's first bar, so the loop's start already rings with the
reverberation of its own ending. The last second is cross-faded into the lead-in's copy of the
same music, so the last sample runs on into the first one.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

# The modules beside this script are imported from the source tree: no byte code is cached there.
sys.dont_write_bytecode = True

import music01  # noqa: E402
import pondaudio as pa  # noqa: E402
from pondaudio import RATE  # noqa: E402

LEAD_IN_BARS = 4
CROSS_FADE = 1.0
PEAK_DB = -1.0


def samples_of(ticks):
    return int(round(music01.seconds_of(ticks) * RATE))


def render(midi_path, font, raw_path):
    subprocess.run(["fluidsynth", "-n", "-i", "-q", "-g", "0.6", "-r", str(RATE),
                    "-T", "raw", "-O", "float", "-F", str(raw_path),
                    "-o", "synth.chorus.active=0",
                    "-o", "synth.reverb.room-size=0.75", "-o", "synth.reverb.damp=0.4",
                    "-o", "synth.reverb.width=1.0", "-o", "synth.reverb.level=0.8",
                    str(font), str(midi_path)], check=True, stdin=subprocess.DEVNULL)
    return np.fromfile(raw_path, dtype="<f4").reshape(-1, 2).T.astype(np.float64)


def first_sound(x, threshold=1e-4):
    return int(np.argmax(np.max(np.abs(x), axis=0) > threshold))


def seamless_loop(x, start, length, fade):
    """x[start:start + length] whose last fade samples blend into the samples before start."""
    loop = x[:, start:start + length].copy()
    w = 0.5 - 0.5 * np.cos(np.pi * np.arange(fade) / fade)
    loop[:, length - fade:] = (1 - w) * loop[:, length - fade:] + w * x[:, start - fade:start]
    return loop


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_music.py <output folder> <sound font>")
    folder, font = Path(argv[1]), Path(argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    piece = music01.arrangement()
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        lead, length = music01.write_midi(scratch / "music01.mid", piece, LEAD_IN_BARS)
        x = render(scratch / "music01.mid", font, scratch / "music01.raw")
        # the synthesizer starts a few blocks late; the first note of the lead-in shows by how much
        cut = piece.length - lead
        first_note = min(tick for tick, *_ in piece.notes if tick >= cut) - cut
        latency = first_sound(x) - samples_of(first_note)
        start = samples_of(lead) + latency
        n = samples_of(length)
        if start + n > x.shape[1]:
            sys.exit(f"the rendering is {x.shape[1]} samples, too short for the loop")
        loop = pa.scale_to_peak(seamless_loop(x, start, n, pa.seconds(CROSS_FADE)), PEAK_DB)
        wav = scratch / "music01.wav"
        pa.write_wav(wav, loop, seed=203)
        pa.encode_ogg(wav, folder / "music01.ogg", 4)


if __name__ == "__main__":
    main(sys.argv)
