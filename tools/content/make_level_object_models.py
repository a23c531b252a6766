#!/usr/bin/env python3
"""Writes the minigame's level object models the world renderer draws by
name: the star and the coin ("object/minigame/env/items/"), the chest
("object/minigame/env/chest/"), the mine "akna", the loose boxes "dobozok"
(meshes "Box002", "Box004", "Box005") and the cargo trailer "utanfuto" (a
frame and the rear wheels "kerek_jobbhatso" and "kerek_balhatso") in
"object/minigame/env/modes/".

Usage: make_level_object_models.py <output folder>

Sizes are in model units; the renderer scales them (a star by 0.9 x 0.0127,
a box by 0.0084, the trailer by 0.012). Standard library only and
deterministic.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_models as g  # noqa: E402

ITEMS = "object/minigame/env/items/"
MODES = "object/minigame/env/modes/"

COLOURS = {
    "star": (250, 210, 40),
    "coin": (235, 170, 40),
    "akna": (70, 75, 70),
    "chest": (150, 95, 45),
    "box_light": (205, 160, 95),
    "box_mid": (180, 135, 75),
    "box_dark": (150, 110, 60),
    "trailer": (60, 110, 170),
    "tyre": (35, 35, 35),
}


def textured(meshes):
    """The meshes with the materials and flat textures they name."""
    names = sorted({m.material for m in meshes})
    materials = [(name, name + ".tga") for name in names]
    textures = {name + ".tga": (16, 16, g.shaded(COLOURS[name])) for name in names}
    return meshes, materials, textures


def facing_camera(mesh):
    """A shape modelled lying in the XZ plane, stood up to face along z (a
    quarter turn about x, baked into the vertices)."""
    mesh.positions = [(p[0], -p[2], p[1]) for p in mesh.positions]
    mesh.normals = [(n[0], -n[2], n[1]) for n in mesh.normals]
    return mesh


def star_model():
    mesh = g.shifted(g.extrusion("star", g.star_outline(5, 50.0, 22.0), 12.0), 0.0, -6.0, 0.0)
    mesh.material = "star"
    return textured([facing_camera(mesh)])


def coin_model():
    mesh = g.cylinder("coin", 38.0, 8.0, 24)
    mesh.material = "coin"
    return textured([facing_camera(mesh)])


def mine_model():
    mesh = g.cylinder("akna", 20.0, 8.0, 16)
    mesh.material = "akna"
    return textured([mesh])


def chest_model():
    mesh = g.box("chest", 80.0, 60.0, 60.0)
    mesh.material = "chest"
    return textured([mesh])


def boxes_model():
    meshes = []
    for name, colour in (("Box002", "box_light"), ("Box004", "box_mid"), ("Box005", "box_dark")):
        mesh = g.box(name, 100.0, 100.0, 100.0)
        mesh.material = colour
        meshes.append(mesh)
    return textured(meshes)


def trailer_model():
    frame = g.shifted(g.box("frame", 300.0, 60.0, 160.0), 40.0, 70.0, 0.0)
    frame.material = "trailer"
    meshes = [frame]
    # The rear wheels keep their place in the model: the renderer turns them
    # about their own centre.
    for name, z in (("kerek_jobbhatso", -90.0), ("kerek_balhatso", 90.0)):
        wheel = g.cylinder(name, 35.0, 20.0, 16)
        wheel.positions = [(p[0], p[2], p[1]) for p in wheel.positions]
        wheel.normals = [(n[0], n[2], n[1]) for n in wheel.normals]
        # Swapping y and z mirrors the solid; turn the triangles back.
        wheel.indices = [i for a, b, c in zip(*[iter(wheel.indices)] * 3) for i in (a, c, b)]
        wheel = g.shifted(wheel, -80.0, 0.0, z)
        wheel.material = "tyre"
        meshes.append(wheel)
    return textured(meshes)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    for base, model in ((ITEMS + "star", star_model), (ITEMS + "coin", coin_model),
                        ("object/minigame/env/chest/chest", chest_model), (MODES + "akna", mine_model),
                        (MODES + "dobozok", boxes_model), (MODES + "utanfuto", trailer_model)):
        g.write_model(folder, base, 3, *model())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
