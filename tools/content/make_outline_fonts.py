#!/usr/bin/env python3
"""Writes the game's two outline fonts as TrueType files, drawn from the
5 x 7 pixel glyphs of our bitmap font: "RivovidPixel.ttf" (proportional) and
"RivovidPixelMono.ttf" (every advance the same).

Each lit pixel row run becomes one square-cornered contour, so the faces
scale like the display's dots. Standard library only, byte for byte the
same on every run.

    make_outline_fonts.py OUTPUT_FOLDER
"""
import importlib.util
import os
import struct
import sys

UNITS = 1000   # units per em
PIXEL = 100    # one glyph pixel
ASCENT = 800
DESCENT = -200


def load_letters():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "make_draw2d_content.py")
    spec = importlib.util.spec_from_file_location("draw2d_content", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.LETTERS


def glyph_runs(shape):
    """(row, first column, last column) of every run of lit pixels."""
    runs = []
    for row, line in enumerate(shape):
        col = 0
        while col < len(line):
            if line[col] == "#":
                start = col
                while col < len(line) and line[col] == "#":
                    col += 1
                runs.append((row, start, col - 1))
            else:
                col += 1
    return runs


def make_glyph(shape, mono):
    """(contours, advance, lsb): contours as lists of on-curve points."""
    runs = glyph_runs(shape)
    columns = [c for _, first, last in runs for c in (first, last)]
    if mono:
        shift = 0
        advance = 6 * PIXEL
    elif columns:
        shift = -min(columns)
        advance = (max(columns) - min(columns) + 2) * PIXEL
    else:
        shift = 0
        advance = 3 * PIXEL  # the space
    left = PIXEL // 2
    contours = []
    for row, first, last in runs:
        x0 = left + (first + shift) * PIXEL
        x1 = left + (last + shift + 1) * PIXEL
        y1 = (len(shape) - row) * PIXEL
        y0 = y1 - PIXEL
        # Clockwise in a y-up frame: the filled side is on the right.
        contours.append([(x0, y0), (x0, y1), (x1, y1), (x1, y0)])
    lsb = min((p[0] for c in contours for p in c), default=0)
    return contours, advance, lsb


def glyf_entry(contours):
    if not contours:
        return b"", (0, 0, 0, 0)
    xs = [p[0] for c in contours for p in c]
    ys = [p[1] for c in contours for p in c]
    box = (min(xs), min(ys), max(xs), max(ys))
    data = struct.pack(">hhhhh", len(contours), *box)
    end = -1
    for c in contours:
        end += len(c)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    points = [p for c in contours for p in c]
    data += bytes([0x01] * len(points))  # on curve, 16-bit deltas
    px = py = 0
    xd = yd = b""
    for x, y in points:
        xd += struct.pack(">h", x - px)
        yd += struct.pack(">h", y - py)
        px, py = x, y
    data += xd + yd
    if len(data) % 4:
        data += b"\0" * (4 - len(data) % 4)
    return data, box


def cmap_table(codes_to_glyph):
    codes = sorted(codes_to_glyph)
    segments = [(c, c, (codes_to_glyph[c] - c) & 0xFFFF) for c in codes] + [(0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    search = 2 * (1 << (count.bit_length() - 1))
    selector = count.bit_length() - 1
    body = struct.pack(">HHHH", count * 2, search, selector, count * 2 - search)
    body += b"".join(struct.pack(">H", end) for _, end, _ in segments)
    body += struct.pack(">H", 0)
    body += b"".join(struct.pack(">H", start) for start, _, _ in segments)
    body += b"".join(struct.pack(">H", delta) for _, _, delta in segments)
    body += b"".join(struct.pack(">H", 0) for _ in segments)
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def name_table(family, postscript):
    names = {1: family, 2: "Regular", 3: family + " 1.0", 4: family, 5: "Version 1.0", 6: postscript}
    records = b""
    strings = b""
    for name_id, text in sorted(names.items()):
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def checksum(data):
    padded = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF


def build_font(letters, family, postscript, mono):
    # Glyph 0 is the empty .notdef; then every character in code order.
    codes = sorted(ord(c) for c in letters)
    glyphs = [([], 6 * PIXEL if mono else 3 * PIXEL, 0)]
    for code in codes:
        glyphs.append(make_glyph(letters[chr(code)], mono))

    glyf = b""
    loca = []
    boxes = []
    for contours, _, _ in glyphs:
        loca.append(len(glyf))
        data, box = glyf_entry(contours)
        glyf += data
        if contours:
            boxes.append(box)
    loca.append(len(glyf))
    bounds = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    max_points = max(4 * len(c) for c, _, _ in glyphs)
    max_contours = max(len(c) for c, _, _ in glyphs)
    advance_max = max(a for _, a, _ in glyphs)

    tables = {}
    tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS,
                                  0, 0, *bounds, 0, 8, 2, 1, 0)
    tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASCENT, DESCENT, 0, advance_max,
                                  min(l for _, _, l in glyphs), 0, bounds[2], 1, 0, 0, 0, 0, 0, 0, 0,
                                  len(glyphs))
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), max_points, max_contours,
                                  0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    tables[b"hmtx"] = b"".join(struct.pack(">Hh", a, l) for _, a, l in glyphs)
    tables[b"loca"] = b"".join(struct.pack(">I", o) for o in loca)
    tables[b"glyf"] = glyf
    tables[b"cmap"] = cmap_table({code: index + 1 for index, code in enumerate(codes)})
    tables[b"name"] = name_table(family, postscript)
    tables[b"post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 1 if mono else 0, 0, 0, 0, 0)

    tags = sorted(tables)
    count = len(tags)
    search = 16 * (1 << (count.bit_length() - 1))
    header = struct.pack(">IHHHH", 0x00010000, count, search, count.bit_length() - 1, count * 16 - search)
    offset = len(header) + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    # head.checkSumAdjustment makes the whole file sum to the magic number.
    head_offset = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    struct.pack_into(">I", font, head_offset + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    letters = load_letters()
    for file, family, postscript, mono in (("RivovidPixel.ttf", "Rivovid Pixel", "RivovidPixel", False),
                                           ("RivovidPixelMono.ttf", "Rivovid Pixel Mono", "RivovidPixelMono", True)):
        data = build_font(letters, family, postscript, mono)
        path = os.path.join(folder, file)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
