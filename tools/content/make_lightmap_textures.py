#!/usr/bin/env python3
"""Draws the lamp lightmap's textures into content/texture/.

- golyokossz.png: a ball mark, a dark grey round spot whose alpha falls to 0
  at the rim; stamped with alpha blending into the white dirt target.
- fire_light.png: the glow of a burning ball or a point light, white with
  a soft round alpha; the sprite's colour tints it.
- fire_light_pos.png: the same disc, white, for the spots' height code in
  the ball light map's alpha.

All 32 x 32. Python's standard library only:
python3 tools/content/make_lightmap_textures.py [folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_png import write_png  # noqa: E402

SIZE = 32


def disc(rgb, falloff):
    """RGBA bytes of a centred disc: colour rgb, alpha falloff(t), t = 1 at the centre and 0 at the rim."""
    pixels = bytearray()
    centre = (SIZE - 1) / 2.0
    for y in range(SIZE):
        for x in range(SIZE):
            t = max(0.0, 1.0 - math.hypot(x - centre, y - centre) / (SIZE / 2.0))
            pixels.extend((*rgb, int(round(falloff(t) * 255))))
    return pixels


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "texture")
    png = write_png
    smooth = lambda t: t * t * (3.0 - 2.0 * t)
    png(os.path.join(folder, "golyokossz.png"), SIZE, SIZE, disc((48, 44, 40), lambda t: min(1.0, smooth(t) * 1.5)))
    png(os.path.join(folder, "fire_light.png"), SIZE, SIZE, disc((255, 255, 255), smooth))
    png(os.path.join(folder, "fire_light_pos.png"), SIZE, SIZE, disc((255, 255, 255), smooth))


if __name__ == "__main__":
    main()
