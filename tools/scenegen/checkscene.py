#!/usr/bin/python3
"""checkscene: checks the written pond scene against the rules the renderer and the fish rely on,
and prints every failure with its rule, object and camera.

    checkscene.py <scene description> <scene pack> <effects folder>

Reads the description the pack was written from (with its images beside it) and the pack's size.
Exits 1 when a rule fails.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
from PIL import Image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pondgen import checks, description  # noqa: E402


def effect_conditions(folder):
    conditions = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".xml"):
            root = ElementTree.parse(os.path.join(folder, name)).getroot()
            for condition in root.iter("Condition"):
                conditions.append(frozenset(t.text for t in condition.iter("Texture")))
    return conditions


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: checkscene.py <scene description> <scene pack> <effects folder>\n")
        return 2
    images, materials, items, ambient = description.read(argv[1])
    failures = checks.run(images, materials, items, ambient, os.path.getsize(argv[2]), effect_conditions(argv[3]),
                          lambda path: Image.open(path))
    failed = [f for f in failures if f[0] not in checks.OPEN_RULES]
    for rule, name, camera, text in failures:
        word = "FAILED" if rule not in checks.OPEN_RULES else "OPEN"
        print("%s %s: %s%s: %s" % (word, rule, name, " (%s)" % camera if camera else "", text))
    print("%d failures, %d open" % (len(failed), len(failures) - len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
