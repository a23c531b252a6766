#!/usr/bin/env python3
"""Makes the 2D drawing's demo content under content/ (or a given folder):

- texture/dlc.png: the small white texture the selection highlight draws
  its full-screen quad with.
- texture/demo/demo_atlas.png and demo_atlas.xml: a texture atlas of a few
  playfield icons (ball, star, lamp, arrow, flipper), described in the
  atlas format the game reads (version 4, as the atlas generator writes it:
  one pixel of free border around each image). "star" is stored trimmed,
  with the offsets of its transparent border, and "arrow" turned by a
  quarter turn.
- font/qx_font_stroke.fnt and its page: the same letters, 3 x 3 blocks in
  a two-pixel stroke, for labels over the table.
- font/pixel.fnt and font/pixel_0.png: a bitmap font in the BMFont XML
  layout, drawn from the 5 x 7 pixel letters below (printable ASCII and the
  replacement character U+FFFD), each pixel a 2 x 2 block with a one-pixel
  dark outline.

Python's standard library only: python3 tools/make_draw2d_content.py [folder]
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw += rgba[y * width * 4:(y + 1) * width * 4]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


class Image:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * 4)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[(y * self.width + x) * 4:(y * self.width + x) * 4 + 4] = bytes(colour)

    def get(self, x, y):
        at = (y * self.width + x) * 4
        return tuple(self.pixels[at:at + 4])

    def blit(self, other, ox, oy, turned=False):
        for y in range(other.height):
            for x in range(other.width):
                # Turned: the image is stored a quarter turn clockwise.
                tx, ty = (other.height - 1 - y, x) if turned else (x, y)
                self.put(ox + tx, oy + ty, other.get(x, y))


# --- atlas -----------------------------------------------------------------

def icon(size, inside):
    image = Image(size, size)
    for y in range(size):
        for x in range(size):
            colour = inside(x + 0.5 - size / 2, y + 0.5 - size / 2, size / 2)
            if colour is not None:
                image.put(x, y, colour)
    return image


def ball(x, y, r):
    d = (x * x + y * y) ** 0.5
    if d > r - 1:
        return None
    shine = max(0.0, 1.0 - ((x + r / 3) ** 2 + (y + r / 3) ** 2) ** 0.5 / r)
    v = int(150 + 105 * shine)
    return (v, v, min(255, v + 20), 255)


def lamp(x, y, r):
    d = (x * x + y * y) ** 0.5
    if d > r - 1:
        return None
    glow = 1.0 - d / r
    return (255, int(120 + 135 * glow), int(40 * glow), 255)


def star(x, y, r):
    import math
    angle = math.atan2(y, x)
    d = (x * x + y * y) ** 0.5
    edge = r * (0.55 + 0.45 * abs(math.cos(2.5 * angle))) * 0.7  # a trimmed border stays
    return (255, 220, 40, 255) if d < edge else None


def arrow(x, y, r):
    # Points right; stored turned in the atlas.
    if abs(y) < r * 0.25 and -r * 0.8 < x < r * 0.2:
        return (60, 220, 90, 255)
    if x >= r * 0.2 - 1 and abs(y) < (r * 0.8 - x) * 0.9 and x < r * 0.8:
        return (60, 220, 90, 255)
    return None


def flipper(x, y, r):
    # A long rounded bar, wider than high.
    if abs(y) < r * 0.3 and abs(x) < r * 0.9:
        return (220, 40, 40, 255)
    return None


def trim_box(image):
    xs = [x for y in range(image.height) for x in range(image.width) if image.get(x, y)[3] != 0]
    ys = [y for y in range(image.height) for x in range(image.width) if image.get(x, y)[3] != 0]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def crop(image, box):
    x0, y0, x1, y1 = box
    out = Image(x1 - x0, y1 - y0)
    for y in range(y0, y1):
        for x in range(x0, x1):
            out.put(x - x0, y - y0, image.get(x, y))
    return out


def make_atlas(folder):
    items = [
        ("ball", icon(48, ball), False, False),
        ("lamp", icon(32, lamp), False, False),
        ("star", icon(64, star), True, False),
        ("arrow", icon(40, arrow), False, True),
        ("flipper", icon(64, flipper), True, False),
    ]
    size, height = 256, 64
    atlas = Image(size, height)
    border = 1
    x = y = row = 0
    lines = []
    for name, image, trim, turned in items:
        source_w, source_h = image.width, image.height
        box = (0, 0, source_w, source_h)
        if trim:
            box = trim_box(image)
            image = crop(image, box)
        w, h = (image.height, image.width) if turned else (image.width, image.height)
        if x + w + 2 * border > size:
            x, y, row = 0, y + row, 0
        atlas.blit(image, x + border, y + border, turned)
        # The size as stored in the texture (turned for a turned image).
        attributes = 'name="%s" x="%d" y="%d" width="%d" height="%d"' % (name, x + border, y + border, w, h)
        if turned:
            attributes += ' rotate="true"'
        if (w, h) != (source_w, source_h):
            attributes += ' deltaX="%.4f" deltaY="%.4f" realWidth="%d" realHeight="%d"' % (
                box[0], box[1], source_w, source_h)
        lines.append("    <item %s/>" % attributes)
        x += w + 2 * border
        row = max(row, h + 2 * border)
    os.makedirs(os.path.join(folder, "texture", "demo"), exist_ok=True)
    assert y + row <= height
    write_png(os.path.join(folder, "texture", "demo", "demo_atlas.png"), size, height, atlas.pixels)
    with open(os.path.join(folder, "texture", "demo", "demo_atlas.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<root version="4">\n')
        f.write('  <texture id="demo_atlas" texWidth="%d" texHeight="%d" width="1024.0000" height="768.0000"/>\n'
                % (size, height))
        f.write("  <items>\n")
        f.write("\n".join(lines) + "\n")
        f.write("  </items>\n</root>\n")


# --- bitmap font -------------------------------------------------------------

# 5 x 7 letters, '#' set; drawn for this game.
LETTERS = {
    " ": ["....."] * 7,
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    '"': [".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."],
    "#": [".#.#.", "#####", ".#.#.", ".#.#.", ".#.#.", "#####", ".#.#."],
    "$": ["..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."],
    "%": ["##..#", "##.#.", "...#.", "..#..", ".#...", ".#.##", "#..##"],
    "&": [".##..", "#..#.", ".##..", ".#...", "#.#.#", "#..#.", ".##.#"],
    "'": ["..#..", "..#..", ".....", ".....", ".....", ".....", "....."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    ",": [".....", ".....", ".....", ".....", "..#..", "..#..", ".#..."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    "/": ["....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    ";": [".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."],
    "<": ["...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "@": [".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "[": [".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."],
    "\\": ["#....", ".#...", ".#...", "..#..", "...#.", "...#.", "....#"],
    "]": [".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."],
    "^": ["..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."],
    "_": [".....", ".....", ".....", ".....", ".....", ".....", "#####"],
    "`": [".#...", "..#..", ".....", ".....", ".....", ".....", "....."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".####", "#....", "#....", "#....", ".####"],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "f": ["..##.", ".#...", ".#...", "###..", ".#...", ".#...", ".#..."],
    "g": [".....", ".####", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "j": ["...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#"],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "p": [".....", "####.", "#...#", "#...#", "####.", "#....", "#...."],
    "q": [".....", ".####", "#...#", "#...#", ".####", "....#", "....#"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####"],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
    "y": [".....", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "z": [".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"],
    "{": ["...##", "..#..", "..#..", ".#...", "..#..", "..#..", "...##"],
    "|": ["..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "}": ["##...", "..#..", "..#..", "...#.", "..#..", "..#..", "##..."],
    "~": [".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."],
    "\ufffd": ["#####", "#...#", "#.#.#", "#...#", "##.##", "#...#", "#####"],
}

def make_font(folder, name="pixel", SCALE=2, OUTLINE=1, page_w=256, page_h=128):
    # SCALE: font pixels per letter pixel; OUTLINE: width of the dark stroke.
    cell_w = 5 * SCALE + 2 * OUTLINE
    cell_h = 7 * SCALE + 2 * OUTLINE
    columns = 16
    codes = sorted(ord(c) for c in LETTERS)
    rows = (len(codes) + columns - 1) // columns
    assert columns * (cell_w + 1) <= page_w and rows * (cell_h + 1) <= page_h
    page = Image(page_w, page_h)
    chars = []
    for index, code in enumerate(codes):
        cx = (index % columns) * (cell_w + 1)
        cy = (index // columns) * (cell_h + 1)
        shape = LETTERS[chr(code)]
        lit = {(x, y) for y in range(7 * SCALE) for x in range(5 * SCALE) if shape[y // SCALE][x // SCALE] == "#"}
        for y in range(cell_h):
            for x in range(cell_w):
                px, py = x - OUTLINE, y - OUTLINE
                if (px, py) in lit:
                    page.put(cx + x, cy + y, (255, 255, 255, 255))
                elif any((px + dx, py + dy) in lit for dx in range(-OUTLINE, OUTLINE + 1)
                         for dy in range(-OUTLINE, OUTLINE + 1)):
                    page.put(cx + x, cy + y, (0, 0, 0, 255))
        chars.append('    <char id="%d" x="%d" y="%d" width="%d" height="%d" xoffset="0" yoffset="2" '
                     'xadvance="%d" page="0"/>' % (code, cx, cy, cell_w, cell_h, 6 * SCALE + OUTLINE - 1))
    os.makedirs(os.path.join(folder, "font"), exist_ok=True)
    write_png(os.path.join(folder, "font", name + "_0.png"), page_w, page_h, page.pixels)
    line_height = 7 * SCALE + 2 * OUTLINE + 4
    with open(os.path.join(folder, "font", name + ".fnt"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<font>\n')
        f.write('  <info face="%s" size="%d" outline="0" spacing="0,0"/>\n' % (name, 7 * SCALE))
        f.write('  <common lineHeight="%d" base="%d" scaleW="%d" scaleH="%d" pages="1"/>\n'
                % (line_height, 7 * SCALE + 2, page_w, page_h))
        f.write('  <pages>\n    <page id="0" file="%s_0.png"/>\n  </pages>\n' % name)
        f.write('  <chars count="%d">\n' % len(chars))
        f.write("\n".join(chars) + "\n")
        f.write("  </chars>\n</font>\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    os.makedirs(os.path.join(folder, "texture"), exist_ok=True)
    white = bytes((255, 255, 255, 255)) * 64
    write_png(os.path.join(folder, "texture", "dlc.png"), 8, 8, white)
    make_atlas(folder)
    make_font(folder)
    # The developer views' labels: bigger letters in a thicker stroke.
    make_font(folder, "qx_font_stroke", SCALE=3, OUTLINE=2, page_w=512, page_h=256)


if __name__ == "__main__":
    main()
