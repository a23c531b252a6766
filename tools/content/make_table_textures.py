#!/usr/bin/env python3
"""Draws the textures every table load asks for into a content folder.

- texture/ball/: the 24 ball skins, 64 x 32 (longitude by latitude),
  "b_vas01".."06" ("b_vas01", the skin a table starts with, light steel),
  "b_gum01".."06", "b_wood01".."06", "b_logo01".."06".
- object/common/shared/: "color" (white), "rubber_white2", "metal_chrome_bar"
  and the atlas "qx_shared" (its sheet "qx_shared_sheet").
- the room's placeholders: plain tiles in the folders the load reads
  (the folder "backgroud" is spelled so), "box_metal_ss" and "fem2".
- what the play screen and the ball ask for: the reflection cube maps
  "texture/cube/cubes" and "cubes3" (a dim sky over a dark floor), the dust
  mote "texture/dust" (a soft white dot) and the ball's flat normal map
  "object/common/ball/ball_normal".
- object/demo/: "volcano" and "lightmap_base_combine", the lightmap
  benchmark's base picture and lightmap.

Deterministic, Python's standard library only:
python3 tools/content/make_table_textures.py <content folder>
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_png import write_png  # noqa: E402


def image(width, height, colour):
    """RGBA bytes of width x height pixels; colour(x, y) gives (r, g, b, a)."""
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels.extend(colour(x, y))
    return pixels


def save(folder, relative, width, height, colour):
    path = os.path.join(folder, relative + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_png(path, width, height, image(width, height, colour))


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


# Base colours of the six skins of each group.
PALETTE = [(200, 40, 40), (40, 90, 200), (40, 160, 70), (220, 180, 40), (150, 60, 170), (230, 230, 230)]


def ball_skin(group, number):
    base = PALETTE[number]
    dark = tuple(c // 3 for c in base)

    def vase(x, y):  # bands around the ball; the first skin is plain steel
        if number == 0:
            return mix((228, 230, 236), (150, 154, 164), 0.5 - 0.5 * math.cos(y / 31.0 * math.pi))
        return mix(base, dark, 0.5 + 0.5 * math.sin(y / 32.0 * math.pi * (3 + number)))

    def gum(x, y):  # speckles
        h = (x * 73856093 ^ y * 19349663 ^ number * 83492791) & 0xFF
        return mix(base, (255, 255, 255), 0.6 if h < 40 else 0.0)

    def wood(x, y):  # grain rings
        r = math.hypot(x - 32 - number, (y - 16) * 2.0)
        return mix((150, 100, 50), (90, 55, 25), 0.5 + 0.5 * math.sin(r * (0.8 + 0.1 * number)))

    def logo(x, y):  # a stripe across the front
        return mix(base, (255, 255, 255), 1.0 if 12 <= y < 20 and 16 <= x < 48 else 0.0)

    return {"b_vas": vase, "b_gum": gum, "b_wood": wood, "b_logo": logo}[group]


ROOM = [
    ("object/common/backgroud/couches/couch01", (120, 70, 50)),
    ("object/common/backgroud/fabric/fabric01", (90, 90, 120)),
    ("object/common/backgroud/floors/floor01", (140, 110, 80)),
    ("object/common/backgroud/pictures/picture01", (70, 110, 150)),
    ("object/common/backgroud/rug/rug01", (150, 50, 50)),
    ("object/common/backgroud/walls/wall01", (200, 190, 170)),
    ("object/common/backgroud/comode/comode01", (100, 70, 40)),
    ("object/common/backgroud/pillows/pillow01", (180, 160, 120)),
    ("object/common/backgroud/env/sky_island", (120, 170, 220)),
    ("object/common/box/box_metal_ss", (150, 150, 155)),
    ("object/common/fem2", (170, 170, 175)),
]


def checker(colour):
    light = mix(colour, (255, 255, 255), 0.15)
    return lambda x, y: light if ((x // 8) + (y // 8)) % 2 == 0 else colour + (255,)


def make_atlas(folder):
    shared = os.path.join("object", "common", "shared")
    # Two 16 x 16 items: a white square and a soft round glow.
    def sheet(x, y):
        if x < 16:
            return (255, 255, 255, 255)
        t = max(0.0, 1.0 - math.hypot(x - 23.5, y - 7.5) / 8.0)
        return (255, 255, 255, clamp(t * t * 255))

    save(folder, os.path.join(shared, "qx_shared_sheet"), 32, 16, sheet)
    with open(os.path.join(folder, shared, "qx_shared.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<root version="4">\n')
        f.write('  <texture id="qx_shared_sheet" texWidth="32" texHeight="16" width="1024.0000" height="768.0000"/>\n')
        f.write("  <items>\n")
        f.write('    <item name="white" x="0" y="0" width="16" height="16"/>\n')
        f.write('    <item name="glow" x="16" y="0" width="16" height="16"/>\n')
        f.write("  </items>\n</root>\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    for group in ("b_vas", "b_gum", "b_wood", "b_logo"):
        for number in range(6):
            save(folder, "texture/ball/%s%02d" % (group, number + 1), 64, 32, ball_skin(group, number))

    shared = "object/common/shared/"
    save(folder, shared + "color", 4, 4, lambda x, y: (255, 255, 255, 255))
    save(folder, shared + "rubber_white2", 16, 16, lambda x, y: mix((235, 235, 230), (205, 205, 200), (y % 4) / 3.0))
    save(folder, shared + "metal_chrome_bar", 16, 64,
         lambda x, y: mix((90, 95, 100), (245, 245, 250), 0.5 + 0.5 * math.cos(x / 15.0 * math.pi * 2)))
    make_atlas(folder)

    for relative, colour in ROOM:
        save(folder, relative, 32, 32, checker(colour))
    # Flat tangent-space normals.
    save(folder, "object/common/backgroud/floors/floor01_normal", 32, 32, lambda x, y: (128, 128, 255, 255))
    save(folder, "object/common/ball/ball_normal", 16, 16, lambda x, y: (128, 128, 255, 255))

    # Cube maps: six faces "_c00".."_c05"; the sides darken downwards, the
    # top face (2) is sky and the bottom face (3) floor.
    for name, sky in (("cubes", (70, 80, 110)), ("cubes3", (90, 70, 100))):
        for face in range(6):
            if face == 2:
                colour = lambda x, y, sky=sky: mix(sky, sky, 0.0)
            elif face == 3:
                colour = lambda x, y: (20, 20, 24, 255)
            else:
                colour = lambda x, y, sky=sky: mix(sky, (20, 20, 24), y / 31.0)
            save(folder, "texture/cube/%s_c%02d" % (name, face), 32, 32, colour)

    def mote(x, y):
        d = math.hypot(x - 7.5, y - 7.5) / 7.5
        return (255, 255, 255, int(255 * max(0.0, 1.0 - d) ** 2))
    save(folder, "texture/dust", 16, 16, mote)

    # The lightmap benchmark's pair on the demo table: a warm marbled base
    # and a lightmap of soft round pools of light.
    def volcano(x, y):
        swirl = 0.5 + 0.5 * math.sin(x * 0.19 + 3.0 * math.sin(y * 0.07))
        return mix((120, 40, 20), (230, 150, 60), swirl)
    save(folder, "object/demo/volcano", 128, 128, volcano)

    def pools(x, y):
        light = 0.25
        for cx, cy in ((32, 40), (96, 40), (64, 96)):
            light += 0.6 * max(0.0, 1.0 - math.hypot(x - cx, y - cy) / 30.0)
        v = int(255 * min(1.0, light))
        return (v, v, v, 255)
    save(folder, "object/demo/lightmap_base_combine", 128, 128, pools)


if __name__ == "__main__":
    main()
