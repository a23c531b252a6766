#!/usr/bin/env python3
"""Draws the dot-matrix display's pictures into a content folder:

- texture/dotmatrix2.png: one round dot of the 128 x 32 display, white with
  a soft edge on transparent black.
- texture/dotmatrixLCD.png: one pixel cell of the 512 x 256 colour screen,
  bright inside with a darker grid line on its right and bottom edges.
- anim/demo/dmd_spin.png and dmd_spin.xml: the demo's eight-frame display
  animation "dmd_spin" ("dmd_spin_001" to "dmd_spin_008", each 128 x 32),
  a turning four-armed star between two rows of chevrons running outwards,
  in the atlas format the game reads. The frames touch each other, so the
  atlas turns the linear-filter inset off: the display samples them one
  texel per dot.
- font/dmd_small.fnt and font/dmd_big.fnt with their pages: the display's
  bitmap fonts in the BMFont XML layout, the 5 x 7 letters of the 2D
  content's pixel font, one dot a pixel (small: 7 dots high, 6 across a
  letter) and two by two (big: 14 high, 12 across), white on transparent.

Uses the picture helpers of make_draw2d_content.py; standard library only,
byte for byte the same on every run.

    make_dmd_content.py OUTPUT_FOLDER
"""
import importlib.util
import math
import os
import sys

FRAME_W, FRAME_H, FRAMES = 128, 32, 8


def load_pictures():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "make_draw2d_content.py")
    spec = importlib.util.spec_from_file_location("draw2d_content", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def dot_texture(pictures, size=32):
    image = pictures.Image(size, size)
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            a = max(0.0, min(1.0, (0.92 - d) / 0.18))
            if a > 0:
                image.put(x, y, (255, 255, 255, int(round(255 * a))))
    return image


def lcd_cell(pictures, size=16):
    image = pictures.Image(size, size)
    for y in range(size):
        for x in range(size):
            edge = x == size - 1 or y == size - 1
            v = 96 if edge else 255
            image.put(x, y, (v, v, v, 255))
    return image


def spin_frame(pictures, atlas, index):
    """Frame index 0..7 drawn at rows index * FRAME_H of the atlas."""
    top = index * FRAME_H
    cx, cy = FRAME_W / 2, FRAME_H / 2
    angle = index * (math.pi / 2) / FRAMES  # a quarter turn over the eight frames
    for y in range(FRAME_H):
        for x in range(FRAME_W):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            level = 0
            # The star: four arms within a ring.
            d = math.hypot(px, py)
            if d <= 13.5:
                a = math.atan2(py, px) - angle
                arm = abs(math.sin(2 * a))
                if arm < 0.28 or d < 3:
                    level = 255
                elif d > 12:
                    level = 110
            # Chevrons running outwards on both sides.
            side = x - cx
            if abs(side) > 18:
                run = (abs(side) - 18 - index * 2) % 16
                tip = abs(py) * 0.9
                if abs(run + tip - 11) < 1.6:
                    level = max(level, 200 if abs(py) < 8 else 0)
            # A frame line top and bottom.
            if y in (0, FRAME_H - 1):
                level = max(level, 80)
            if level:
                atlas.put(x, top + y, (level, int(level * 0.55), int(level * 0.1), 255))


def display_font(pictures, folder, name, dot):
    """A bitmap font of the pixel letters, each letter pixel dot x dot."""
    letters = pictures.LETTERS
    cell_w, cell_h = 5 * dot, 7 * dot
    columns = 16
    codes = sorted(ord(c) for c in letters)
    rows = (len(codes) + columns - 1) // columns
    page_w = 1
    while page_w < columns * (cell_w + 1):
        page_w *= 2
    page_h = 1
    while page_h < rows * (cell_h + 1):
        page_h *= 2
    page = pictures.Image(page_w, page_h)
    chars = []
    for index, code in enumerate(codes):
        cx = (index % columns) * (cell_w + 1)
        cy = (index // columns) * (cell_h + 1)
        shape = letters[chr(code)]
        for y in range(cell_h):
            for x in range(cell_w):
                if shape[y // dot][x // dot] == "#":
                    page.put(cx + x, cy + y, (255, 255, 255, 255))
        chars.append('    <char id="%d" x="%d" y="%d" width="%d" height="%d" xoffset="0" yoffset="0" '
                     'xadvance="%d" page="0"/>' % (code, cx, cy, cell_w, cell_h, 6 * dot))
    os.makedirs(os.path.join(folder, "font"), exist_ok=True)
    pictures.write_png(os.path.join(folder, "font", name + "_0.png"), page_w, page_h, page.pixels)
    with open(os.path.join(folder, "font", name + ".fnt"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<font>\n')
        f.write('  <info face="%s" size="%d" outline="0" spacing="0,0"/>\n' % (name, cell_h))
        f.write('  <common lineHeight="%d" base="%d" scaleW="%d" scaleH="%d" pages="1"/>\n'
                % (cell_h + dot, cell_h, page_w, page_h))
        f.write('  <pages>\n    <page id="0" file="%s_0.png"/>\n  </pages>\n' % name)
        f.write('  <chars count="%d">\n' % len(chars))
        f.write("\n".join(chars) + "\n")
        f.write("  </chars>\n</font>\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_dmd_content.py OUTPUT_FOLDER")
    out = sys.argv[1]
    pictures = load_pictures()

    os.makedirs(os.path.join(out, "texture"), exist_ok=True)
    dot = dot_texture(pictures)
    pictures.write_png(os.path.join(out, "texture", "dotmatrix2.png"), dot.width, dot.height, dot.pixels)
    cell = lcd_cell(pictures)
    pictures.write_png(os.path.join(out, "texture", "dotmatrixLCD.png"), cell.width, cell.height, cell.pixels)

    folder = os.path.join(out, "anim", "demo")
    os.makedirs(folder, exist_ok=True)
    atlas = pictures.Image(FRAME_W, FRAME_H * FRAMES)
    for index in range(FRAMES):
        spin_frame(pictures, atlas, index)
    pictures.write_png(os.path.join(folder, "dmd_spin.png"), atlas.width, atlas.height, atlas.pixels)
    with open(os.path.join(folder, "dmd_spin.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<root version="4" linearFilterFix="false">\n')
        f.write('  <texture id="dmd_spin" texWidth="%d" texHeight="%d" width="1024.0000" height="768.0000"/>\n'
                % (atlas.width, atlas.height))
        f.write("  <items>\n")
        for index in range(FRAMES):
            f.write('    <item name="dmd_spin_%03d" x="0" y="%d" width="%d" height="%d"/>\n'
                    % (index + 1, index * FRAME_H, FRAME_W, FRAME_H))
        f.write("  </items>\n</root>\n")

    display_font(pictures, out, "dmd_small", 1)
    display_font(pictures, out, "dmd_big", 2)


if __name__ == "__main__":
    main()
