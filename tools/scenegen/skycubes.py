#!/usr/bin/python3
"""skycubes: writes the water's sky cube maps "Environment.dds" and "Specular.dds" into a folder.

    skycubes.py <output folder>
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pondgen import skycubes  # noqa: E402


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: skycubes.py <output folder>\n")
        return 2
    os.makedirs(argv[1], exist_ok=True)
    skycubes.write(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
