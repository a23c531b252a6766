#!/usr/bin/env python3
"""Draws the fire effect's particle, content/texture/fire_particle.png.

A soft round blob, 64 x 64: white in the middle going to yellow-white at the
rim, alpha falling from opaque at the centre to 0 at the edge (a smooth
curve, so many overlapping particles melt into one flame). The particles'
colours tint it. Python's standard library only:
python3 tools/content/make_fire_particle.py [output]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_png import write_png  # noqa: E402

SIZE = 64


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "texture", "fire_particle.png")
    pixels = bytearray()
    centre = (SIZE - 1) / 2.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - centre, y - centre) / (SIZE / 2.0)
            t = max(0.0, 1.0 - d)
            alpha = t * t * (3.0 - 2.0 * t)  # smoothstep: soft edge, full centre
            blue = 255 * min(1.0, t * 2.0)  # the rim turns yellow-white
            pixels.extend((255, 255, int(blue), int(round(alpha * 255))))
    write_png(out, SIZE, SIZE, pixels)


if __name__ == "__main__":
    main()
