#!/usr/bin/env python3
"""Writes the table's shader set into content/shader/ from the hand-written
templates in tools/content/table_shaders/, and the worn-look texture
content/texture/used_texture.png.

A template is a shader description with two additions: lines "%if flag",
"%else" and "%endif" keep or drop the lines between them by the shader's
flags, and "%{key}" takes the shader's value for that key.

python3 tools/content/make_table_shaders.py [--check] [content folder]
--check writes nothing and fails when a written file would differ.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_png import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = os.path.join(HERE, "table_shaders")

LIT = {"ambient": "0.35, 0.35, 0.35", "shine": "0.0, 0.0, 0.0"}
SHINY = {"ambient": "0.35, 0.35, 0.35", "shine": "0.3, 0.3, 0.3"}


def lit(flags=(), **values):
    merged = dict(SHINY if "reflective" in flags else LIT)
    merged.update(values)
    return ("lit", set(flags), merged)


# name: (template, flags, values). Names ending in "_dynamics" find their
# lamp light by where they stand on the playfield.
SHADERS = {
    "lightmap": lit(["used"]),
    "lightmap_prism": lit(["used", "prism"]),
    "lightmap_barrel": lit(),
    "lightmap_skinning": lit(),
    "lightmap_skinning_barrel": lit(),
    "lightmap_dynamics": lit(["dynamic"]),
    "lightmap_basement_dynamics": lit(["dynamic"], ambient="0.25, 0.25, 0.3"),
    "lightmap_skinning_dynamics": lit(["dynamic"]),
    "lightmap_redlight_dynamics": lit(["dynamic"], ambient="0.45, 0.2, 0.2"),
    "lightmap_redlight_skinning_dynamics": lit(["dynamic"], ambient="0.45, 0.2, 0.2"),
    "rubber": lit(ambient="0.3, 0.3, 0.3"),
    "rubber_static": lit(ambient="0.3, 0.3, 0.3"),
    "rubber_dynamics": lit(["dynamic"], ambient="0.3, 0.3, 0.3"),
    "rubber_basement_dynamics": lit(["dynamic"], ambient="0.22, 0.22, 0.26"),
    "prism": lit(["prism"]),
    "prism_dynamics": lit(["prism", "dynamic"]),
    "prism_basement_dynamics": lit(["prism", "dynamic"], ambient="0.25, 0.25, 0.3"),
    "opacity": lit(),
    "opacity_blend": lit(),
    "reflection": lit(["reflective", "dynamic"]),
    "reflection_dynamics": lit(["reflective", "dynamic"]),
    "reflection_basement_dynamics": lit(["reflective", "dynamic"], ambient="0.25, 0.25, 0.3"),
    "reflection_plastic": lit(["reflective"], shine="0.2, 0.2, 0.2"),
    "reflection_plastic_dynamics": lit(["reflective", "dynamic"], shine="0.2, 0.2, 0.2"),
    "reflection_insidecolor": lit(["reflective"], shine="0.15, 0.15, 0.2"),
    "reflection_kar_dynamics": lit(["reflective", "dynamic"]),
    "reflection_barrel": lit(["reflective"]),
    "reflection_shine_barrel": lit(["reflective"], shine="0.45, 0.45, 0.45"),
    "reflection_shine_skinning": lit(["reflective"], shine="0.45, 0.45, 0.45"),
    "reflection_shine_skinning_barrel": lit(["reflective"], shine="0.45, 0.45, 0.45"),
    "lightmapplayfield": ("playfield", set(), {}),
    "lightmapplayfield_prism": ("playfield", {"prism"}, {}),
    "kar": ("flipper", set(), {"colour": "0.85, 0.82, 0.75"}),
    "kar_static": ("flipper", set(), {"colour": "0.85, 0.82, 0.75"}),
    "kar_dynamics": ("flipper", set(), {"colour": "0.9, 0.87, 0.8"}),
    "ball": ("ball", set(), {"alpha": "1.0"}),
    "ball_cubetex": ("ball", set(), {"alpha": "1.0"}),
    "ball_dynamics": ("ball", {"lit", "lightmap"}, {"alpha": "1.0"}),
    "ball_dynamics_realtime": ("ball", {"lit", "realtime"}, {"alpha": "1.0"}),
    "ball_glass_dynamics": ("ball", {"glow"}, {"alpha": "0.6", "glow": "0.2, 0.25, 0.3"}),
    "ball_glass_2_dynamics": ("ball", {"glow"}, {"alpha": "0.75", "glow": "0.25, 0.2, 0.3"}),
    "ball_glass_led_dynamics": ("ball", {"glow"}, {"alpha": "0.8", "glow": "0.5, 0.4, 0.2"}),
    "ball_glass_led_glow": ("ball", {"glow"}, {"alpha": "0.5", "glow": "0.8, 0.6, 0.3"}),
    "ball_disco_dynamics": ("ball", {"glow"}, {"alpha": "1.0", "glow": "0.4, 0.2, 0.5"}),
    "reflection_glass": ("glass", set(), {"what": "the cover glass, its own picture in stage 0"}),
    "reflection_glass_advanced": ("glass", {"advanced"},
                                  {"what": "the cover glass with the scene mirrored from stage 4 by \"intensity\""}),
    "reflection_lightmap_glass2": ("glass", {"lightmap"}, {"what": "the backglass art, lit by its lamps in stage 1"}),
    "reflection_lightmap_glass2_3d": ("glass", {"lightmap", "deep"},
                                      {"what": "the backglass art behind a raised front, lit in stage 1"}),
    "reflection_lightmap_glass2_advanced": ("glass", {"lightmap", "advanced"},
                                            {"what": "the backglass art, lit in stage 1, mirroring stage 4"}),
    "reflection_lightmap_glass2_3d_advanced": ("glass", {"lightmap", "deep", "advanced"},
                                               {"what": "the raised backglass art, lit in stage 1, mirroring stage 4"}),
    "reflection_light": ("lamp", set(), {"gain": "1.0"}),
    "reflection_light_new": ("lamp", set(), {"gain": "1.2"}),
    "reflection_light_dynamics": ("lamp", set(), {"gain": "1.0"}),
    "pointsprite_lamp": ("lamp", set(), {"gain": "0.8"}),
    "lightmap_sidewall": ("room", {"wall"}, {"what": "a cabinet side wall mirroring the scene (\"ReflectionType\")"}),
    "room_floor": ("room", {"mirror"}, {"what": "the room's floor, mirroring the scene from stage 2"}),
    "reflection_floor": ("room", set(), {"what": "the room's floor over a fixed picture in stage 2"}),
}


def expand(template, name, flags, values):
    """The template's lines kept by the flags, with the values put in."""
    out = []
    keep = [True]
    for number, line in enumerate(template.splitlines(), start=1):
        word = line.strip()
        if word.startswith("%if "):
            keep.append(keep[-1] and word[4:].strip() in flags)
            continue
        if word == "%else":
            if len(keep) < 2:
                raise ValueError("%s: line %d: %%else without %%if" % (name, number))
            keep[-1] = keep[-2] and not keep[-1]
            continue
        if word == "%endif":
            if len(keep) < 2:
                raise ValueError("%s: line %d: %%endif without %%if" % (name, number))
            keep.pop()
            continue
        if keep[-1]:
            out.append(line)
    if len(keep) != 1:
        raise ValueError("%s: %%if without %%endif" % name)
    text = "\n".join(out) + "\n"
    values = dict(values, name=name, note="")
    for key, value in values.items():
        text = text.replace("%{" + key + "}", value)
    if "%{" in text:
        raise ValueError("%s: a key without a value: %s" % (name, text[text.index("%{"):].split("}")[0] + "}"))
    return text


def used_texture():
    """64 x 64 grey-white wear: scratches and a darker band where balls roll."""
    size = 64
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            scratch = 40 if (x * 7 + y * 3) % 23 == 0 or (x * 5 - y * 11) % 31 == 0 else 0
            band = 30 if 24 <= x < 40 else 0
            v = max(0, 255 - scratch - band)
            pixels.extend((v, v, v, 255))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "used_texture.png")
        write_png(path, size, size, pixels)
        with open(path, "rb") as image:
            return image.read()


def outputs():
    """(relative path, bytes) of every file the tool writes."""
    files = []
    for name in sorted(SHADERS):
        template, flags, values = SHADERS[name]
        with open(os.path.join(TEMPLATES, template + ".cxsh.in"), encoding="utf-8") as source:
            text = expand(source.read(), name, flags, values)
        files.append((os.path.join("shader", name + ".cxsh"), text.encode("utf-8")))
    files.append((os.path.join("texture", "used_texture.png"), used_texture()))
    return files


def main(arguments):
    check = "--check" in arguments
    rest = [a for a in arguments if a != "--check"]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.dirname(HERE)), "content")
    stale = []
    for relative, data in outputs():
        path = os.path.join(root, relative)
        if check:
            try:
                with open(path, "rb") as current:
                    if current.read() != data:
                        stale.append(relative)
            except OSError:
                stale.append(relative)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as target:
            target.write(data)
    if stale:
        print("out of date (run tools/content/make_table_shaders.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
