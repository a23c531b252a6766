#!/usr/bin/env python3
"""Draws the in-game dialogs' pictures into content/texture/.

ui/qx_ui.png and ui/qx_ui.xml, the in-game atlas (the atlas format the
game reads, version 4, one pixel of free border around each image):
"panel" (the display's frame and the HUD's backing, dark blue with a light
rim), "button" and "button_down" (the menu buttons, up and pressed),
"button_select" (the cyan key-focus frame of a button), their larger
"big_" twins on the in-game pages, the taller
"key_button", "key_button_down" and "key_button_select" of the key page,
"check_off" and "check_on" (the option, mode and player boxes) with
"check_select", their focus frame, "page" (the backing of a menu page) and
"stripe" (a result row's coloured mark, tinted by the row's colour).
info_icon.png, the round "i" the HUD shows beside the mission and bonus
texts.
Python's standard library only: python3 tools/make_ingame_ui.py [content folder]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "content"))
from content_png import write_png  # noqa: E402


class Image:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * 4)

    def set(self, x, y, colour):
        i = (y * self.width + x) * 4
        self.pixels[i:i + 4] = bytes(colour)

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.set(left + x, top + y, other.get(x, y))


def plate(width, height, fill, rim, rim_width=3, radius=8):
    """A rounded plate: the fill inside a rim; the corners outside the
    radius are clear."""
    image = Image(width, height)
    for y in range(height):
        for x in range(width):
            cx = min(x, width - 1 - x)
            cy = min(y, height - 1 - y)
            if cx < radius and cy < radius:
                dx, dy = radius - cx - 0.5, radius - cy - 0.5
                if dx * dx + dy * dy > radius * radius:
                    continue
                edge = radius - (dx * dx + dy * dy) ** 0.5
            else:
                edge = min(cx, cy)
            image.set(x, y, rim if edge < rim_width else fill)
    return image


def frame(width, height, colour, thickness):
    image = Image(width, height)
    for y in range(height):
        for x in range(width):
            if min(x, y, width - 1 - x, height - 1 - y) < thickness:
                image.set(x, y, colour)
    return image


def check(size, ticked):
    image = plate(size, size, (20, 30, 60, 255), (200, 210, 230, 255), 3, 4)
    if ticked:
        for y in range(8, size - 8):
            for x in range(8, size - 8):
                image.set(x, y, (130, 200, 30, 255))
    return image


def info_icon(size):
    image = Image(size, size)
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - r, y + 0.5 - r
            if dx * dx + dy * dy <= r * r:
                image.set(x, y, (4, 171, 255, 255))
    # The "i": a dot and a bar.
    for y in range(size // 5, size // 5 + 4):
        for x in range(size // 2 - 2, size // 2 + 2):
            image.set(x, y, (255, 255, 255, 255))
    for y in range(size * 2 // 5, size * 4 // 5):
        for x in range(size // 2 - 2, size // 2 + 2):
            image.set(x, y, (255, 255, 255, 255))
    return image


def make_atlas(folder):
    # Sizes for the default 512 x 908 window, where an atlas pixel shows as
    # two thirds of a screen pixel: the in-game pages' buttons 180 x 44
    # ("big_button"; the smaller "button" serves the front end's pages), key
    # buttons 180 x 75
    # (four lines of key names), check boxes 27 with their focus frame
    # around the box only, so it never covers the label beside it. The page
    # is opaque: bright table parts behind it must not show through.
    items = [
        ("panel", plate(512, 128, (16, 22, 48, 230), (120, 140, 200, 255), 4, 10)),
        ("page", plate(256, 384, (16, 22, 48, 255), (57, 66, 100, 255), 3, 10)),
        ("button", plate(200, 44, (57, 66, 100, 255), (131, 200, 27, 255))),
        ("button_down", plate(200, 44, (30, 70, 20, 255), (255, 255, 255, 255))),
        ("button_select", frame(208, 52, (0, 255, 255, 255), 3)),
        ("big_button", plate(270, 66, (57, 66, 100, 255), (131, 200, 27, 255))),
        ("big_button_down", plate(270, 66, (30, 70, 20, 255), (255, 255, 255, 255))),
        ("big_button_select", frame(282, 78, (0, 255, 255, 255), 4)),
        ("key_button", plate(270, 112, (57, 66, 100, 255), (131, 200, 27, 255))),
        ("key_button_down", plate(270, 112, (30, 70, 20, 255), (255, 255, 255, 255))),
        ("key_button_select", frame(282, 124, (0, 255, 255, 255), 4)),
        ("check_off", check(40, False)),
        ("check_on", check(40, True)),
        ("check_select", frame(54, 54, (0, 255, 255, 255), 4)),
        ("stripe", plate(12, 40, (255, 255, 255, 255), (255, 255, 255, 255), 1, 2)),
    ]
    size, height = 1024, 1024
    atlas = Image(size, height)
    border = 1
    x = y = row = 0
    lines = []
    for name, image in items:
        w, h = image.width, image.height
        if x + w + 2 * border > size:
            x, y, row = 0, y + row, 0
        atlas.blit(image, x + border, y + border)
        lines.append('    <item name="%s" x="%d" y="%d" width="%d" height="%d"/>' % (name, x + border, y + border, w, h))
        x += w + 2 * border
        row = max(row, h + 2 * border)
    assert y + row <= height
    os.makedirs(os.path.join(folder, "texture", "ui"), exist_ok=True)
    write_png(os.path.join(folder, "texture", "ui", "qx_ui.png"), size, height, atlas.pixels)
    with open(os.path.join(folder, "texture", "ui", "qx_ui.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<root version="4">\n')
        f.write('  <texture id="qx_ui" texWidth="%d" texHeight="%d" width="1024.0000" height="768.0000"/>\n'
                % (size, height))
        f.write("  <items>\n")
        f.write("\n".join(lines) + "\n")
        f.write("  </items>\n</root>\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                 "content")
    make_atlas(folder)
    icon = info_icon(32)
    write_png(os.path.join(folder, "texture", "info_icon.png"), icon.width, icon.height, icon.pixels)


if __name__ == "__main__":
    main()
