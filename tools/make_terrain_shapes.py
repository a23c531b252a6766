#!/usr/bin/env python3
"""Writes the minigame's terrain shapes into content/level/shape/.

Set 01 holds a few shapes the level generation stamps into the ground of
the hill-climb mode: hills, a hollow, a double hump and a step, each a
line of heights (one per sample, half a unit apart), written with two
decimals. The reader fades both ends to 0 itself.
Python's standard library only: python3 tools/make_terrain_shapes.py [content folder]
"""
import math
import os
import sys


def hill(n, height):
    return [height * math.sin(math.pi * i / (n - 1)) for i in range(n)]


def shapes():
    yield hill(40, 1.5)
    yield [-v for v in hill(50, 1.0)]
    yield [a + b for a, b in zip(hill(60, 1.0), [0.8 * math.sin(3 * math.pi * i / 59) ** 2 for i in range(60)])]
    yield [min(1.2, 0.05 * i) if i < 45 else 1.2 - 0.1 * (i - 45) for i in range(57)]


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    folder = os.path.join(content, "level", "shape", "01")
    os.makedirs(folder, exist_ok=True)
    for index, samples in enumerate(shapes(), start=1):
        with open(os.path.join(folder, "terrain_%d.txt" % index), "w") as out:
            out.write(" ".join("%.2f" % v for v in samples) + "\n")


if __name__ == "__main__":
    main()
