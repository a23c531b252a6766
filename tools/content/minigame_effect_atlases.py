"""The minigame's effect atlases in "object/minigame/env/explosion/": one
atlas ("<name>.xml" and its texture "<name>.tga") per record the level start
loads in a weapon mode, its frames named after the record's frame pattern
("exp01_0000", "expSmoke_0003", ...). Each kind has its own look: fire balls,
bursts of earth thrown up, blasts blown to one side, muzzle flashes, smoke
and a red fire ball. Used by make_minigame_world.py; standard library only
and deterministic.
"""
import math

import gen_models as g

FOLDER = "object/minigame/env/explosion/"
CELL = 32

# (atlas name, frame prefix, kind) in the level start's list order. The
# kind picks the look and the frame count.
RECORDS = (
    [("exp%s_atlas" % n, "exp%s" % n, "fire") for n in ("01", "10", "2", "3", "4", "5", "6", "7", "8", "9")]
    + [("%s_atlas" % n, n, "earth") for n in ("Central2", "Central3", "Central4", "Central")]
    + [("%s_atlas" % n, n, "side") for n in ("SIdeWithwind2", "SIdeWithwind", "Side")]
    + [("torkolattuz%s_atlas" % n, "torkolattuz%s" % n, "muzzle")
       for n in ("10", "2", "3", "4", "5", "6", "7", "8", "9", "")]
    + [("smoke_atlas", "expSmoke", "smoke"), ("exp11_atlas", "expRed", "red")]
)

# Frames per kind: a muzzle flash lasts a few frames, the rest a full grid.
FRAMES = {"fire": 16, "earth": 16, "side": 16, "muzzle": 4, "smoke": 16, "red": 16}
# The size the drawing scales a frame by (the effect card is 300 units per
# frame unit): fire balls and smoke larger than the flashes.
REAL_SIZE = {"fire": 150, "earth": 120, "side": 120, "muzzle": 64, "smoke": 150, "red": 150}


def frame_pixel(kind, variant, frame, frames, cx, cy):
    """(r, g, b, a) at (cx, cy) from a cell's centre, in cell pixels."""
    t = frame / max(1, frames - 1)
    if kind == "muzzle":
        # A star of four rays that shrinks as it fades.
        turn = variant * 0.3
        angle = math.atan2(cy, cx) + turn
        rays = abs(math.cos(2.0 * angle)) ** 6
        radius = (14.0 - 8.0 * t) * (0.35 + 0.65 * rays)
        d = math.hypot(cx, cy) / max(0.5, radius)
        a = max(0.0, 1.0 - d) * (1.0 - 0.6 * t)
        return (255, 235, 120 + 10 * (variant % 4), int(255 * a))
    if kind == "side":
        # The blast drifts to +x with the wind and stretches along it.
        cx = (cx - t * 8.0 * (1 + variant % 2)) / 1.6
    if kind == "earth":
        # A column of earth thrown up from low in the cell, rising as it grows.
        cx = cx * 1.3
        cy = (cy - (8.0 - 12.0 * t)) / 1.5
    radius = 4.0 + frame * (0.8 if kind != "smoke" else 0.7)
    d = math.hypot(cx, cy) / radius
    if d >= 1.0:
        return (0, 0, 0, 0)
    fade = 1.0 - t
    a = (1.0 - d) * fade
    if kind == "smoke":
        grey = int(90 + 60 * t)
        return (grey, grey, grey, int(200 * a))
    if kind == "earth":
        return (170 - variant * 8, 130 - variant * 5, 80, int(255 * min(1.0, 1.5 * a)))
    if kind == "red":
        return (240, int(40 + 60 * (1 - d)), 30, int(255 * a))
    # Fire: white-yellow at the heart, orange at the rim, darker as it burns.
    green = min(255, int(90 + 6 * variant + 140 * (1.0 - d) * fade))
    blue = int(60 * (1.0 - d) * fade)
    return (255, green, blue, int(255 * a))


def atlas_xml(name, prefix, frames, real):
    cells = int(math.ceil(math.sqrt(frames)))
    items = []
    for frame in range(frames):
        x, y = (frame % cells) * CELL, (frame // cells) * CELL
        items.append('    <item name="%s_%04d" x="%d" y="%d" width="%d" height="%d" realWidth="%d" realHeight="%d"/>'
                     % (prefix, frame, x, y, CELL, CELL, real, real))
    size = cells * CELL
    return ('<?xml version="1.0" encoding="utf-8"?>\n<root version="4">\n'
            '  <texture id="%s" texWidth="%d" texHeight="%d"/>\n  <items>\n%s\n  </items>\n</root>\n'
            % (name, size, size, "\n".join(items)))


def write_effect_atlases(out):
    variants = {}
    for name, prefix, kind in RECORDS:
        variant = variants.get(kind, 0)
        variants[kind] = variant + 1
        frames = FRAMES[kind]
        cells = int(math.ceil(math.sqrt(frames)))
        size = cells * CELL

        def pixel(x, y, kind=kind, variant=variant, frames=frames, cells=cells):
            frame = (y // CELL) * cells + x // CELL
            if frame >= frames:
                return (0, 0, 0, 0)
            cx = x % CELL - CELL / 2.0 + 0.5
            cy = y % CELL - CELL / 2.0 + 0.5
            return frame_pixel(kind, variant, frame, frames, cx, cy)
        g.write(out, FOLDER + name + ".tga", g.tga_rgba_bytes(size, size, pixel))
        g.write(out, FOLDER + name + ".xml", atlas_xml(name, prefix, frames, REAL_SIZE[kind]).encode())
