#!/usr/bin/python3
"""Makes the image fixtures of the texture tests with tools that are not ours.

PNG files come from python3-png, TGA files from ImageMagick (8-bit ones,
which ImageMagick does not write as true-colour, from the bytes below), DDS
files from nvcompress (libnvtt-bin) and HDR files from the RGBE bytes below.
Next to each image, the pixels the tests expect:
  NAME.rgba    ImageMagick's raw dump, top row first (8 bits, or 16 bits little-endian for 16-bit PNGs)
  NAME.rgbe    the HDR file's RGBE bytes, one quadruple per pixel, rows in file order
Run from this folder: /usr/bin/python3 make_images.py
Needs: imagemagick, python3-png, libnvtt-bin.
"""
import os
import struct
import subprocess
import tempfile

import png

CONVERT = "/usr/bin/convert"
W, H = 13, 9  # odd sizes, so packed rows end mid-byte and interlace passes are uneven


def colour(x, y):
    r = (x * 19 + y * 7) % 256
    g = (x * 5 + y * 29 + 40) % 256
    b = (255 - x * 11 - y * 13) % 256
    a = (x * 37 + y * 53) % 256
    if (x + y) % 5 == 0:
        a = 0  # transparent pixels keep a colour in the file
    return r, g, b, a


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def dump(name, depth=8, frame=""):
    # -auto-orient: rows as the file's origin says, top row first
    run(CONVERT, name + frame, "-auto-orient", "-depth", str(depth), "-endian", "LSB",
        "rgba:" + os.path.splitext(name)[0] + ".rgba")


def write_png(name, rows, **kw):
    with open(name, "wb") as f:
        png.Writer(W, H, **kw).write(f, rows)
    dump(name, 16 if kw.get("bitdepth", 8) == 16 else 8)


def pngs():
    for bits in (1, 2, 4, 8, 16):
        top = (1 << bits) - 1
        rows = [[(x * 3 + y * 5) % (top + 1) for x in range(W)] for y in range(H)]
        write_png("png_grey%d.png" % bits, rows, greyscale=True, bitdepth=bits)
    rows = [[(x * 17 + y * 3) % 256 for x in range(W)] for y in range(H)]
    write_png("png_grey8_trns.png", rows, greyscale=True, bitdepth=8, transparent=rows[0][0])
    for bits, scale in ((8, 1), (16, 257)):
        ga = [sum(([((x * 9 + y) % 256) * scale + (y if bits == 16 else 0), colour(x, y)[3] * scale]
                   for x in range(W)), []) for y in range(H)]
        write_png("png_greyalpha%d.png" % bits, ga, greyscale=True, alpha=True, bitdepth=bits)
        # 16-bit samples get a low byte that rounding to 8 bits would notice
        rgb = [sum(([c * scale + (x * 7 % 256 if bits == 16 else 0) for c in colour(x, y)[:3]]
                    for x in range(W)), []) for y in range(H)]
        write_png("png_rgb%d.png" % bits, rgb, greyscale=False, bitdepth=bits)
        rgba = [sum(([c * scale + (y * 11 % 256 if bits == 16 else 0) for c in colour(x, y)]
                     for x in range(W)), []) for y in range(H)]
        write_png("png_rgba%d.png" % bits, rgba, greyscale=False, alpha=True, bitdepth=bits)
        if bits == 8:
            write_png("png_rgba8_interlaced.png", rgba, greyscale=False, alpha=True, bitdepth=8, interlace=True)
    for bits in (1, 2, 4, 8):
        n = 1 << bits
        palette = [((i * 70 + 10) % 256, (i * 150 + 30) % 256, (255 - i * 40) % 256) for i in range(n)]
        rows = [[(x + y * 2) % n for x in range(W)] for y in range(H)]
        write_png("png_palette%d.png" % bits, rows, palette=palette, bitdepth=bits)
        if bits in (4, 8):
            # the first entries carry alpha (tRNS), entry 0 fully transparent
            alpha = [(i * 90) % 256 for i in range(n)]
            rgba_palette = [p + (alpha[i],) if i < 6 else p for i, p in enumerate(palette)]
            write_png("png_palette%d_trns.png" % bits, rows, palette=rgba_palette, bitdepth=bits)
            if bits == 8:
                write_png("png_palette8_trns_interlaced.png", rows, palette=rgba_palette, bitdepth=8, interlace=True)


def tga_bytes(kind, bits, descriptor, pixels, rle):
    """A TGA file of 8-bit grey pixels (one byte each), uncompressed or run-length."""
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, W, H, bits, descriptor)
    if not rle:
        return head + bytes(pixels)
    out = bytearray()
    i = 0
    while i < len(pixels):
        run_len = 1
        while i + run_len < len(pixels) and run_len < 128 and pixels[i + run_len] == pixels[i]:
            run_len += 1
        if run_len > 1:
            out += bytes([0x80 | (run_len - 1), pixels[i]])
            i += run_len
        else:
            start = i
            while i < len(pixels) and i - start < 128 and (i + 1 >= len(pixels) or pixels[i + 1] != pixels[i]):
                i += 1
            out += bytes([i - start - 1]) + bytes(pixels[start:i])
    return head + bytes(out)


def tgas():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.png")
        with open(src, "wb") as f:
            png.Writer(W, H, greyscale=False, alpha=True).write(
                f, [sum((list(colour(x, y)) for x in range(W)), []) for y in range(H)])
        for name, args in (
            ("tga_rgb24.tga", ["-alpha", "off", "-type", "TrueColor", "-compress", "None"]),
            ("tga_rgb24_rle.tga", ["-alpha", "off", "-type", "TrueColor", "-compress", "RLE"]),
            ("tga_rgba32.tga", ["-type", "TrueColorAlpha", "-compress", "None"]),
            ("tga_rgba32_rle.tga", ["-type", "TrueColorAlpha", "-compress", "RLE"]),
            ("tga_rgba32_topleft.tga", ["-type", "TrueColorAlpha", "-compress", "None", "-orient", "TopLeft"]),
        ):
            run(CONVERT, src, *args, name)
            dump(name)
    # 8-bit true-colour files (type 2 and 10): grey rows with runs in them
    grey = [((x // 3) * 40 + y * 9) % 256 for y in range(H) for x in range(W)]
    for name, descriptor, rle in (("tga_grey8.tga", 0x00, False), ("tga_grey8_topleft.tga", 0x20, False),
                                  ("tga_grey8_rle.tga", 0x00, True)):
        # without the top-left bit the file's first row is the bottom one
        rows = grey if descriptor & 0x20 else [p for y in reversed(range(H)) for p in grey[y * W:(y + 1) * W]]
        with open(name, "wb") as f:
            f.write(tga_bytes(10 if rle else 2, 8, descriptor, rows, rle))
    # the bytes of the grey image, top row first
    with open("tga_grey8.gray", "wb") as f:
        f.write(bytes(grey))


def ddss():
    with tempfile.TemporaryDirectory() as tmp:
        for size in (256, 64):
            src = os.path.join(tmp, "src%d.png" % size)
            with open(src, "wb") as f:
                rows = [sum(([(x * 255 // size), (y * 255 // size), ((x ^ y) * 4) % 256,
                              ((x // 8 + y // 8) % 2) * 200 + 40] for x in range(size)), [])
                        for y in range(size)]
                png.Writer(size, size, greyscale=False, alpha=True).write(f, rows)
        run("nvcompress", "-nocuda", "-bc1", os.path.join(tmp, "src256.png"), "dds_dxt1_256.dds")
        run("nvcompress", "-nocuda", "-bc1", "-nomips", os.path.join(tmp, "src64.png"), "dds_dxt1_64.dds")
        run("nvcompress", "-nocuda", "-alpha", "-bc2", os.path.join(tmp, "src64.png"), "dds_dxt3_64_mips.dds")
        run("nvcompress", "-nocuda", "-alpha", "-bc3", os.path.join(tmp, "src64.png"), "dds_dxt5_64_mips.dds")
        run("nvcompress", "-nocuda", "-alpha", "-bc3", "-nomips", os.path.join(tmp, "src64.png"),
            "dds_dxt5_64.dds")
    dump("dds_dxt1_64.dds", frame="[0]")


def rgbe_of(r, g, b):
    v = max(r, g, b)
    if v < 1e-32:
        return (0, 0, 0, 0)
    e = 0
    m = v
    while m >= 1.0:
        m /= 2.0
        e += 1
    while m < 0.5:
        m *= 2.0
        e -= 1
    f = 256.0 / (2.0 ** e)
    return (int(r * f), int(g * f), int(b * f), e + 128)


def rle_component(values):
    """Adaptive run-length codes of one component of a scanline."""
    out = bytearray()
    i = 0
    n = len(values)
    while i < n:
        j = i
        while j < n and j - i < 127 and values[j] == values[i]:
            j += 1
        if j - i >= 3:
            out += bytes([128 + (j - i), values[i]])
            i = j
            continue
        start = i
        while i < n and i - start < 128:
            if i + 2 < n and values[i] == values[i + 1] == values[i + 2]:
                break
            i += 1
        out += bytes([i - start]) + bytes(values[start:i])
    return bytes(out)


def hdrs():
    header = b"#?RADIANCE\n# made for the texture tests\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n"
    # 4 wide: flat scanlines (below the adaptive minimum of 8); the second row
    # holds a repeat record (1, 1, 1, 2) that repeats its first pixel twice
    flat = [
        [(128, 64, 32, 129), (255, 0, 17, 128), (1, 2, 3, 100), (200, 100, 50, 140)],
        [(40, 80, 120, 130), (40, 80, 120, 130), (40, 80, 120, 130), (9, 8, 7, 131)],
        [(0, 0, 0, 0), (128, 128, 128, 128), (64, 200, 10, 127), (33, 66, 99, 135)],
    ]
    body = bytearray()
    for y, row in enumerate(flat):
        if y == 1:
            body += bytes(row[0]) + bytes((1, 1, 1, 2)) + bytes(row[3])
        else:
            for p in row:
                body += bytes(p)
    with open("hdr_flat4.hdr", "wb") as f:
        f.write(header + b"-Y 3 +X 4\n" + bytes(body))
    with open("hdr_flat4.rgbe", "wb") as f:
        f.write(bytes(c for row in flat for p in row for c in p))
    # 16 wide: adaptive run-length scanlines with runs and literals
    w, h = 16, 4
    pixels = []
    for y in range(h):
        row = []
        for x in range(w):
            if x < 6:
                row.append(rgbe_of(0.25 * (y + 1), 0.5, 2.0))  # a run in every component
            else:
                row.append(rgbe_of(x * 0.37 + y, (x * x) * 0.01, 100.0 / (x + y + 1)))
        pixels.append(row)
    body = bytearray()
    for row in pixels:
        body += bytes((2, 2, w >> 8, w & 0xFF))
        for c in range(4):
            body += rle_component([p[c] for p in row])
    with open("hdr_rle16.hdr", "wb") as f:
        f.write(header + b"-Y 4 +X 16\n" + bytes(body))
    with open("hdr_rle16.rgbe", "wb") as f:
        f.write(bytes(c for row in pixels for p in row for c in p))


if __name__ == "__main__":
    pngs()
    tgas()
    ddss()
    hdrs()
