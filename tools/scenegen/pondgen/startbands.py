#!/usr/bin/python3
"""The pond world's start-band rule, checked on the exported fish regions: a fish starts its course
at a random point of its camera's region outside the visible rectangle (the region shrunk by the
largest body size, 60), so enough of those entry bands must be open water, and the water under the
picture must be reachable from them. The obstacle boxes are rasterised into each camera's grid as
the fish system does it, at 4:3 and at 16:9.

    startbands.py <FishRegions.json> <ControlFile.txt>

Prints per camera and aspect the free fraction of each entry band and of the water under the
rectangle, and exits with 1 when the bands together are less than a fifth free (a fish starts at any
point of them) or most of that water is cut off from the bands.
"""
import json
import sys

import numpy as np

ASPECTS = (("4:3", np.float32(4.0 / 3.0)), ("16:9", np.float32(16.0 / 9.0)))
BOTTOM, TOP = -500.0, 15.0
START_MARGIN = 60.0
LEAST_FREE_BAND = 0.2
LEAST_JOINED_WATER = 0.5
KEYS = ("Fish.AquaSystem.STATIC.RegionSizeY", "Fish.AquaSystem.STATIC.CageSize", "Fish.Trajectory.VisibleRect.left",
        "Fish.Trajectory.VisibleRect.top", "Fish.Trajectory.VisibleRect.right", "Fish.Trajectory.VisibleRect.bottom")


def read_keys(path):
    values = {}
    with open(path, encoding="latin-1") as control:
        for line in control:
            words = line.split()
            if len(words) >= 2 and words[0] in KEYS:
                values[words[0]] = float(words[1])
    missing = [key for key in KEYS if key not in values]
    if missing:
        raise SystemExit("startbands: %s lacks %s" % (path, ", ".join(missing)))
    return values


class Grid:
    """A camera region's cells (True for a permanent obstacle), counted and indexed as the fish grid
    does it in single precision."""

    def __init__(self, centre, width, depth, cage):
        half = np.array([width / 2, depth / 2], dtype=np.float32)
        self.low = np.array([centre[0] - half[0], centre[1] - half[1], BOTTOM], dtype=np.float32)
        self.high = np.array([centre[0] + half[0], centre[1] + half[1], TOP], dtype=np.float32)
        cage = max(np.float32(cage), np.float32(1.0))
        self.counts = np.maximum(np.abs((self.high - self.low) / cage).astype(np.int64), 1)
        self.size = (self.high - self.low) / self.counts.astype(np.float32)
        self.blocked = np.zeros(tuple(self.counts), dtype=bool)

    def mark(self, low, high):
        lo = np.trunc((np.asarray(low, dtype=np.float32) - self.low) / self.size)
        hi = np.trunc((np.asarray(high, dtype=np.float32) - self.low) / self.size)
        top = (self.counts - 1).astype(np.float32)
        lo = np.maximum(np.minimum(lo, top), 0).astype(np.int64)
        hi = np.maximum(np.minimum(hi, top), 0).astype(np.int64)
        if np.any(hi < lo):
            return
        self.blocked[lo[0]:hi[0] + 1, lo[1]:hi[1] + 1, lo[2]:hi[2] + 1] = True

    def centres(self, axis):
        return self.low[axis] + self.size[axis] * (np.arange(self.counts[axis]) + 0.5)


def reach(free, seeds):
    """The free cells joined to the seeds through faces."""
    reached = seeds & free
    while True:
        grown = reached.copy()
        grown[1:] |= reached[:-1]
        grown[:-1] |= reached[1:]
        grown[:, 1:] |= reached[:, :-1]
        grown[:, :-1] |= reached[:, 1:]
        grown[:, :, 1:] |= reached[:, :, :-1]
        grown[:, :, :-1] |= reached[:, :, 1:]
        grown &= free
        if np.array_equal(grown, reached):
            return reached
        reached = grown


def check_region(camera, obstacles, aspect, keys):
    """Returns the report line and whether the region keeps the rule."""
    depth = np.float32(keys["Fish.AquaSystem.STATIC.RegionSizeY"])
    width = np.float32(depth * aspect)
    grid = Grid(camera["position"], width, depth, keys["Fish.AquaSystem.STATIC.CageSize"])
    for obstacle in obstacles:
        grid.mark(np.minimum(obstacle["min"], obstacle["max"]), np.maximum(obstacle["min"], obstacle["max"]))
    widening = np.float32(aspect / np.float32(1.333))
    left = int(widening * np.float32(keys["Fish.Trajectory.VisibleRect.left"]))
    right = int(widening * np.float32(keys["Fish.Trajectory.VisibleRect.right"]))
    top = int(keys["Fish.Trajectory.VisibleRect.top"])
    bottom = int(keys["Fish.Trajectory.VisibleRect.bottom"])
    cx, cy = camera["position"][0], camera["position"][1]
    x, y, z = (grid.centres(axis) for axis in range(3))
    inner_x = (x >= grid.low[0] + START_MARGIN) & (x <= grid.high[0] - START_MARGIN)
    inner_y = (y >= grid.low[1] + START_MARGIN) & (y <= grid.high[1] - START_MARGIN)
    inner_z = (z >= grid.low[2] + START_MARGIN) & (z <= grid.high[2] - START_MARGIN)
    seen_x = (x > cx - left) & (x < cx + right)
    seen_y = (y > cy - bottom) & (y < cy + top)
    bands = {
        "left": (inner_x & (x <= cx - left))[:, None] & inner_y[None, :],
        "right": (inner_x & (x >= cx + right))[:, None] & inner_y[None, :],
        "near": inner_x[:, None] & (inner_y & (y <= cy - bottom))[None, :],
        "far": inner_x[:, None] & (inner_y & (y >= cy + top))[None, :],
    }
    free = ~grid.blocked
    parts = []
    entry = np.zeros_like(free)
    starts = np.zeros_like(free)
    for name, area in bands.items():
        cells = area[:, :, None] & inner_z[None, None, :]
        count = int(cells.sum())
        if count == 0:
            continue
        fraction = float((cells & free).sum()) / count
        entry |= cells & free
        starts |= cells
        parts.append("%s %.2f" % (name, fraction))
    together = float(entry.sum()) / float(starts.sum()) if starts.any() else 1.0
    parts.append("together %.2f" % together)
    ok = together >= LEAST_FREE_BAND
    water = np.broadcast_to((seen_x[:, None] & seen_y[None, :])[:, :, None], free.shape)
    water_cells = int(water.sum())
    water_free = water & free
    free_fraction = float(water_free.sum()) / water_cells if water_cells else 0.0
    joined = 1.0
    if water_free.any() and grid.blocked.any():
        joined = float((reach(free, entry) & water_free).sum()) / float(water_free.sum())
    ok = ok and joined >= LEAST_JOINED_WATER
    line = "%s: bands %s; water under the picture %.2f free, %.2f joined to the bands" % (
        camera["name"], ", ".join(parts) if parts else "none", free_fraction, joined)
    return line, ok


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: startbands.py <FishRegions.json> <ControlFile.txt>\n")
        return 2
    with open(argv[1]) as export:
        regions = json.load(export)
    keys = read_keys(argv[2])
    print("Start bands of %d cameras and %d obstacle boxes" % (len(regions["cameras"]), len(regions["obstacles"])))
    failed = 0
    for label, aspect in ASPECTS:
        for camera in regions["cameras"]:
            line, ok = check_region(camera, regions["obstacles"], aspect, keys)
            print("%s %s%s" % (label, line, "" if ok else "  <- breaks the start-band rule"))
            failed += 0 if ok else 1
    if not regions["cameras"]:
        print("No pond cameras: nothing to check")
    if failed:
        print("%d regions break the start-band rule" % failed)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
