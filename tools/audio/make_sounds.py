#!/usr/bin/python3
"""Writes the pond's sound effects as Ogg Vorbis files into a folder.

    make_sounds.py <output folder> [name ...]

Every sound comes from a fixed seed, so each build writes the same bytes.
"""
import sys
import tempfile
import zlib
from pathlib import Path

# The modules beside this script are imported from the source tree: no byte code is cached there.
sys.dont_write_bytecode = True

import ambient  # noqa: E402
import pondaudio as pa  # noqa: E402
import water  # noqa: E402
import wings  # noqa: E402

# name: (maker, its arguments, Vorbis quality)
SOUNDS = {
    **{name: (water.make_water_drop, shape, 6) for name, shape in water.WATER_DROPS.items()},
    **{name: (water.make_splash, shape, 6) for name, shape in water.SPLASHES.items()},
    **{name: (wings.make_dragonfly, shape, 5) for name, shape in wings.DRAGONFLIES.items()},
    "ambient01": (ambient.make_ambient, dict(seed=41), 4),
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
