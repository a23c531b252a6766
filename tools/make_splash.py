#!/usr/bin/env python3
"""Draws the main menu's pictures into content/texture/.

menu/splash.png, the menu's background: a playfield seen from above, a
night-blue cabinet, lamps in an arc, a ball, two flippers and the game's
name in block letters.
menu/button_play_demo.png, menu/button_figures.png,
menu/button_artwork.png, menu/button_exit.png and
menu/button_minigame_demo.png, the menu's buttons: "PLAY", "FIGURES",
"ARTWORK" (the catalogue's three tables), "EXIT" and "GAME" on orange
plates; menu/select_frame.png, the cyan frame
that marks the button with the key focus; menu/loading_sign.png, "LOADING"
on a magenta plate, the loading screen's page.
menuDebug.png, the white square every dialog set loads for the pointer
debug view.
Python's standard library only: python3 tools/make_splash.py [content folder]
"""
import math
import os
import struct
import sys
import zlib

W, H = 512, 1024

# 5 x 7 block letters, '#' set.
GLYPHS = {
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
}
# The key-focus highlight: a frame a little larger than a button.
FRAME_W, FRAME_H, FRAME_RIM = 288, 128, 10
FRAME_COLOUR = (40, 255, 255)
BUTTON_W, BUTTON_H = 256, 96


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw():
    img = [[(0, 0, 0)] * W for _ in range(H)]
    top, bottom = (18, 22, 60), (70, 20, 90)
    for y in range(H):
        row_colour = mix(top, bottom, y / (H - 1))
        img[y] = [row_colour] * W

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c

    def disc(cx, cy, r, shade):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    put(x, y, shade(x, y, d))

    # playfield border: an arch over two straight sides
    for y in range(376, 980):
        for x in (40, 41, 42, W - 43, W - 42, W - 41):
            put(x, y, (120, 140, 220))
    for a in range(0, 1800):
        t = math.pi * a / 1800
        for r in (214, 215, 216):
            put(int(W / 2 + r * math.cos(t)), int(376 - r * math.sin(t)), (120, 140, 220))

    # lamps in an arc
    for i in range(9):
        t = math.pi * (0.15 + 0.7 * i / 8)
        cx, cy = W / 2 + 160 * math.cos(t), 420 - 160 * math.sin(t)
        hue = [(255, 90, 60), (255, 200, 40), (80, 230, 120), (60, 180, 255), (220, 90, 255)][i % 5]
        disc(cx, cy, 14, lambda x, y, d, hue=hue: mix(hue, (255, 255, 255), max(0.0, 0.6 - d / 14)))

    # the ball: a shaded steel sphere in the left lane, clear of the
    # menu's column of buttons
    ball_x, ball_y = 84, 540

    def steel(x, y, d):
        light = max(0.0, 1.0 - math.hypot(x - (ball_x - 20), y - (ball_y - 14)) / 40)
        return mix((90, 95, 110), (250, 250, 255), 0.25 + 0.75 * light * light)
    disc(ball_x, ball_y, 34, steel)

    # flippers: thick bars angled towards the drain
    for side in (-1, 1):
        px, py = W / 2 + side * 150, 860
        for s in range(0, 120):
            cx = px - side * s * math.cos(0.45)
            cy = py + s * math.sin(0.45)
            disc(cx, cy, 14 - s * 0.06, lambda x, y, d: (240, 240, 240) if d < 9 else (200, 40, 40))

    # the name in block letters
    letters(put, "RIVOVID", 9, (W - (7 * 6 * 9 - 9)) // 2, 96, (255, 230, 120), (255, 140, 40))
    return img


def letters(put, text, scale, x0, y0, top, bottom):
    for n, ch in enumerate(text):
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(line):
                if cell != "#":
                    continue
                for y in range(scale):
                    for x in range(scale):
                        put(x0 + (n * 6 + gx) * scale + x, y0 + gy * scale + y, mix(top, bottom, y / scale))


def draw_button(text, top=(255, 170, 40), bottom=(230, 110, 20), width=None, height=None):
    """A plate (orange by default) with a dark rim and the text in dark
    letters; the menu's size unless another is given."""
    bw, bh = width or BUTTON_W, height or BUTTON_H
    img = [[mix(top, bottom, y / (bh - 1))] * bw for y in range(bh)]

    def put(x, y, c):
        if 0 <= x < bw and 0 <= y < bh:
            img[y][x] = c

    rim = 6 if bh >= 80 else 4
    for y in range(bh):
        for x in range(bw):
            if x < rim or y < rim or x >= bw - rim or y >= bh - rim:
                img[y][x] = (90, 30, 10)
    scale = min(8, (bw - 24) // (len(text) * 6), (bh - 2 * rim - 8) // 7)
    text_width = len(text) * 6 * scale - scale
    letters(put, text, scale, (bw - text_width) // 2, (bh - 7 * scale) // 2, (60, 20, 10), (20, 10, 5))
    return img


def draw_frame():
    """A cyan rim with a transparent middle; RGBA."""
    img = []
    for y in range(FRAME_H):
        row = []
        for x in range(FRAME_W):
            rim = min(x, y, FRAME_W - 1 - x, FRAME_H - 1 - y) < FRAME_RIM
            row.append(FRAME_COLOUR + (255,) if rim else (0, 0, 0, 0))
        img.append(row)
    return img


def write_png(path, img):
    """RGB rows, or RGBA rows when the pixels have four values."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)
    colour_type = 6 if len(img[0][0]) == 4 else 2

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", len(img[0]), len(img), 8, colour_type, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    textures = os.path.join(content, "texture")
    os.makedirs(os.path.join(textures, "menu"), exist_ok=True)
    write_png(os.path.join(textures, "menu", "splash.png"), draw())
    write_png(os.path.join(textures, "menu", "button_play_demo.png"), draw_button("PLAY"))
    write_png(os.path.join(textures, "menu", "button_figures.png"), draw_button("FIGURES"))
    write_png(os.path.join(textures, "menu", "button_artwork.png"), draw_button("ARTWORK"))
    write_png(os.path.join(textures, "menu", "button_exit.png"), draw_button("EXIT"))
    write_png(os.path.join(textures, "menu", "button_minigame_demo.png"), draw_button("GAME"))
    write_png(os.path.join(textures, "menu", "select_frame.png"), draw_frame())
    write_png(os.path.join(textures, "menu", "loading_sign.png"), draw_button("LOADING", (255, 0, 255), (255, 0, 255)))
    write_png(os.path.join(textures, "menuDebug.png"), [[(255, 255, 255)] * 8 for _ in range(8)])
