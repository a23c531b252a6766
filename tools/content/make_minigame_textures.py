#!/usr/bin/env python3
"""Draws the minigame's textures into content/texture/minigame/: the five the
game object loads ("loading", "launch", "background_map", "timer_gradient",
"background"), the cabinet's artwork of the hill-climb minigame
("hm_gamelogo", "cabinetDiffuse_hillmaster") and the tank game's logo
("gamelogo"), the logos and cabinets of modes 4 to 7 ("fr_", "mp_", "ct_",
"uht_gamelogo" and their "cabinetDiffuse_" pictures), lettered plates for the plate under the TV; the atlas "minigame_hud" the
hill climb's dialog set loads, whose item "background" the game object
insets, and the line batches' soft dots ("dust2", "dust2b": white, clear
towards the rim), the dust particles' "particle_dust" and the set-up's cube maps
("minigame_cubes", "refmap2", "refmap3", six faces each). Plain gradients and bands,
Python's standard library only:
python3 tools/content/make_minigame_textures.py [content folder]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import make_splash as splash  # noqa: E402
from content_png import write_png  # noqa: E402

# The letters the logos need beyond the splash's set.
MORE_GLYPHS = {
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def gradient(width, height, top, bottom, alpha=255):
    pixels = bytearray()
    for y in range(height):
        t = y / max(1, height - 1)
        colour = [int(round(a + (b - a) * t)) for a, b in zip(top, bottom)]
        for _ in range(width):
            pixels.extend((*colour, alpha))
    return pixels


def bands(width, height, colours):
    pixels = bytearray()
    for y in range(height):
        colour = colours[(y * len(colours)) // height]
        for _ in range(width):
            pixels.extend((*colour, 255))
    return pixels


def logo(text, width=256, height=64, top=(250, 215, 60), bottom=(225, 120, 30)):
    """A cabinet's logo plate (the 4:1 of the plate under the TV): the
    game's name in dark block letters on a gradient with a dark rim."""
    for letter, rows in MORE_GLYPHS.items():
        splash.GLYPHS.setdefault(letter, rows)
    image = [[splash.mix(top, bottom, y / (height - 1))] * width for y in range(height)]

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            image[y][x] = colour
    rim = 4
    for y in range(height):
        for x in range(width):
            if min(x, y, width - 1 - x, height - 1 - y) < rim:
                image[y][x] = (90, 30, 10)
    scale = min(6, (width - 4 * rim) // (len(text) * 6), (height - 4 * rim) // 7)
    span = len(text) * 6 * scale - scale
    splash.letters(put, text, scale, (width - span) // 2, (height - 7 * scale) // 2, (60, 20, 10), (20, 10, 5))
    pixels = bytearray()
    for row in image:
        for colour in row:
            pixels.extend((*colour, 255))
    return pixels


HUD_ATLAS = """<?xml version="1.0" encoding="utf-8"?>
<root version="4">
  <texture id="minigame_hud" texWidth="64" texHeight="64"/>
  <items>
    <item name="background" x="0" y="0" width="64" height="64"/>
  </items>
</root>
"""


def soft_dot(size, colour):
    """A round dot, opaque in the middle and clear at the rim."""
    pixels = bytearray()
    half = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            r = ((x - half) ** 2 + (y - half) ** 2) ** 0.5 / half
            alpha = int(round(255 * max(0.0, 1.0 - r) ** 0.5))
            pixels.extend((*colour, alpha))
    return pixels


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    folder = os.path.join(content, "texture", "minigame")
    os.makedirs(folder, exist_ok=True)
    textures = {
        "loading": (64, 64, gradient(64, 64, (40, 60, 20), (10, 20, 5))),
        "launch": (64, 64, gradient(64, 64, (120, 150, 40), (60, 80, 20))),
        "background_map": (128, 64, bands(128, 64, [(150, 190, 230), (120, 170, 60), (90, 120, 30)])),
        "timer_gradient": (64, 8, gradient(64, 8, (250, 220, 60), (220, 80, 30))),
        "background": (64, 64, gradient(64, 64, (81, 106, 16), (56, 67, 22))),
        # The logos on the plate under the cabinet's TV: the hill climb's and
        # the tank game's ("gamelogo").
        "hm_gamelogo": (256, 64, logo("HILL CLIMB")),
        "gamelogo": (256, 64, logo("ZOMBIE TANK", top=(170, 220, 120), bottom=(70, 130, 60))),
        "cabinetDiffuse_hillmaster": (64, 64, gradient(64, 64, (60, 70, 90), (20, 25, 35))),
        # The flying mode's, the moon game's, the trailer's and the
        # tractor's logos and cabinets.
        "fr_gamelogo": (256, 64, logo("FLY RACER", top=(150, 200, 250), bottom=(60, 110, 190))),
        "cabinetDiffuse_flyracer": (64, 64, gradient(64, 64, (70, 90, 130), (20, 30, 50))),
        "mp_gamelogo": (256, 64, logo("MOON PATROL", top=(220, 220, 230), bottom=(120, 120, 140))),
        "cabinetDiffuse_tankpat": (64, 64, gradient(64, 64, (60, 60, 70), (15, 15, 20))),
        "ct_gamelogo": (256, 64, logo("CAR TRAILER", top=(120, 200, 240), bottom=(40, 120, 180))),
        "cabinetDiffuse_cartrailer": (64, 64, gradient(64, 64, (80, 70, 60), (25, 20, 15))),
        "uht_gamelogo": (256, 64, logo("TRACTOR", top=(150, 220, 110), bottom=(60, 140, 50))),
        "cabinetDiffuse_tractor": (64, 64, gradient(64, 64, (70, 90, 60), (20, 30, 15))),
        "dust2": (32, 32, soft_dot(32, (255, 255, 255))),
        "dust2b": (32, 32, soft_dot(32, (230, 210, 170))),
        # The dust particles' dot.
        "particle_dust": (32, 32, soft_dot(32, (200, 180, 140))),
    }
    for name, (width, height, pixels) in textures.items():
        write_png(os.path.join(folder, name + ".png"), width, height, pixels)
    # The set-up's cube maps, six faces "<name>_c00" to "_c05" each: the
    # reflections' sky above, ground below.
    cubes = {
        "minigame_cubes": ((200, 215, 235), (90, 80, 60)),
        "refmap2": ((200, 220, 240), (90, 100, 120)),
        "refmap3": ((240, 230, 210), (70, 60, 50)),
    }
    for name, (sky, ground) in cubes.items():
        for face in range(6):
            top, bottom = (sky, sky) if face == 2 else (ground, ground) if face == 3 else (sky, ground)
            write_png(os.path.join(folder, "%s_c%02d.png" % (name, face)), 32, 32, gradient(32, 32, top, bottom))
    # The HUD's atlas: "background" is the bars' picture, the same gradient
    # as the texture of that name.
    write_png(os.path.join(folder, "minigame_hud.png"), 64, 64, textures["background"][2])
    with open(os.path.join(folder, "minigame_hud.xml"), "w", encoding="utf-8") as out:
        out.write(HUD_ATLAS)


if __name__ == "__main__":
    main()
