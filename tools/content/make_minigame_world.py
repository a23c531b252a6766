#!/usr/bin/env python3
"""Writes the minigame world's demo content into a generated-content folder:
the stage files "object/minigame/stages/items_medium_ios1.xml" to "...6.xml"
and "items_medium_ios_g3.xml" (a chunk element, a block list, three groups of
scenery - grass fitted flat, rocks, trees - and the "objects" section that
loads their families), the scenery families (grass01-03, rock01-03,
tree01-03), the models every level start loads, the fly objects (planes
with a "prop", birds with "_wing1" and "_wing2"), the
backdrops "env1" to "env6" with their named layer meshes, and the road
textures "ut011" to "ut016" with their "low" variants, and the effect
atlases of the weapon modes (minigame_effect_atlases.py). Plain shapes in flat
colours, built with gen_models.py; standard library only and deterministic:
python3 tools/content/make_minigame_world.py <output folder>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_models as g  # noqa: E402
from minigame_effect_atlases import write_effect_atlases  # noqa: E402

ITEMS = "object/minigame/stages/items/"
MODES = "object/minigame/env/modes/"
ENV = "object/minigame/env/"
ROADS = ["forest_1forest", "forest_2forest2", "forest_3desert", "forest_4snow", "forest_5mount", "forest_6mount2"]


def standing(mesh, height):
    """Moves a centred mesh up so that it stands on y = 0."""
    return g.shifted(mesh, 0.0, height / 2.0, 0.0)


def model(out, base, meshes, colour):
    """Meshes on one flat-coloured material named after the model."""
    name = os.path.basename(base)
    for mesh in meshes:
        mesh.material = name
        if not mesh.uvs2:
            mesh.uvs2 = list(mesh.uvs)
    folder = os.path.dirname(base) + "/"
    g.write_model(out, base, 3, meshes, [(name, name + "_diffuse.tga")], {})
    g.write(out, folder + name + "_diffuse.tga", g.tga_bytes(16, 16, g.shaded(colour)))
    g.write(out, folder + name + "_normal.tga", g.tga_bytes(4, 4, g.flat_normal))


def scenery(out):
    for k in range(1, 4):
        blade = standing(g.box("grass", 0.6 + 0.1 * k, 0.3 + 0.1 * k, 0.05), 0.3 + 0.1 * k)
        model(out, ITEMS + "grass%02d" % k, [blade], (70 + 10 * k, 150, 60))
        stone = standing(g.box("rock", 0.8 * k, 0.5 * k, 0.7 * k), 0.5 * k)
        model(out, ITEMS + "rock%02d" % k, [stone], (120 + 10 * k, 115, 110))
        trunk = standing(g.cylinder("trunk", 0.15, 1.5 + k * 0.5, 8), 1.5 + k * 0.5)
        crown = g.sphere("crown", 0.8 + 0.2 * k, 6, 8)
        crown = g.shifted(crown, 0.0, 1.5 + k * 0.5 + 0.6, 0.0)
        model(out, ITEMS + "tree%02d" % k, [trunk, crown], (40, 110 - 10 * k, 40))


STAGE = """<stage>
  <chunk min="50" max="70" group="1"/>
  <blocklist>
    tree01
    fence
  </blocklist>
  <groups>
    <group min="8" max="16" size="1" distance="0.5" always="true" fit="4" minz="1" maxz="12" normaly="0.8">
      grass01
      grass02
      grass03
    </group>
    <group min="1" max="3" size="1" distance="3" collGroup="0" fit="6" minz="2" maxz="14">
      rock01
      rock02
      rock03
    </group>
    <group min="1" max="3" size="1" distance="4" collGroup="1" fit="2" minz="8" maxz="30">
      tree01
      tree02
      tree03
    </group>
  </groups>
  <objects>
    <family path="%(items)s" name="grass" num="3"/>
    <family path="%(items)s" name="rock" num="3"/>
    <family path="%(items)s" name="tree" num="3"/>
  </objects>
</stage>
"""


def stages(out):
    text = (STAGE % {"items": ITEMS}).encode()
    for name in ["items_medium_ios%d" % k for k in range(1, 7)] + ["items_medium_ios_g3"]:
        g.write(out, "object/minigame/stages/" + name + ".xml", text)


def level_models(out):
    """The models a level start loads, each a small coloured shape."""
    def cube(size, colour):
        return [standing(g.box("body", size, size, size), size)], colour

    def ball(radius, colour):
        return [g.sphere("body", radius, 6, 8)], colour

    shapes = {
        MODES + "akna": cube(0.6, (80, 80, 70)),
        MODES + "butts": cube(0.5, (200, 180, 40)),
        MODES + "lavako": ball(0.5, (200, 70, 20)),
        MODES + "bullet": ball(0.1, (230, 230, 200)),
        MODES + "rocket": ([g.cylinder("body", 0.1, 0.8, 8)], (200, 40, 40)),
        MODES + "rocket1": ([g.cylinder("body", 0.1, 0.8, 8)], (200, 90, 40)),
        MODES + "rocket2": ([g.cylinder("body", 0.1, 0.8, 8)], (200, 140, 40)),
        MODES + "utanfuto": cube(1.2, (90, 90, 150)),
        MODES + "dobozok": cube(0.5, (160, 120, 70)),
        MODES + "ballmini": ball(0.3, (240, 240, 240)),
        MODES + "golfcar": cube(1.0, (230, 230, 230)),
        ENV + "items/finish": ([standing(g.box("body", 0.3, 4.0, 0.3), 4.0)], (240, 240, 240)),
        ENV + "items/coin": ([g.cylinder("body", 0.4, 0.1, 12)], (250, 200, 40)),
        ENV + "items/star": ([g.extrusion("body", g.star_outline(5, 0.5, 0.2), 0.1)], (250, 230, 60)),
        ENV + "items/watch": ([g.cylinder("body", 0.3, 0.1, 12)], (220, 220, 240)),
        ENV + "chest/chest": cube(0.7, (150, 90, 40)),
        ENV + "award/award": cube(0.5, (240, 200, 60)),
        ENV + "golfball/golfball": ball(0.2, (250, 250, 250)),
        ENV + "faronk2/faronk2": cube(0.8, (120, 90, 60)),
        ENV + "station/fuel": cube(1.5, (200, 40, 40)),
        ENV + "rock/rock10": cube(1.0, (120, 110, 100)),
        ENV + "lufi/lufi": ball(0.5, (220, 60, 160)),
        ENV + "explosion/torkolat": ([g.quad("body", 1.0, 1.0)], (250, 220, 120)),
        ENV + "explosion/exp": ([g.quad("body", 1.0, 1.0)], (250, 160, 60)),
        ENV + "explosion/shield": ball(1.0, (120, 180, 250)),
    }
    for k in range(1, 4):
        shapes[ENV + "flag/flag%02d" % k] = ([standing(g.box("body", 0.8, 0.5, 0.05), 0.5)], (220, 40 * k, 40))
    for k in range(1, 9):
        shapes[ENV + "kiskovek/kisko%02d" % k] = cube(0.3 + 0.05 * k, (130, 120, 110))
    for name in ["repcsi5", "repcsi4", "repcsi1", "sas", "sas2", "siraly", "balloon"]:
        shapes[ENV + "plane/" + name] = fly_object(name)
    for base in sorted(shapes):
        meshes, colour = shapes[base]
        model(out, base, meshes, colour)


def fly_object(name):
    """A sky object, nose along +x. Planes spin a "prop" at the nose; birds
    beat "_wing1" and "_wing2", each hinged at the body (its pivot)."""
    if name == "balloon":
        return [g.sphere("body", 60.0, 6, 8)], (230, 80, 80)
    if name.startswith("repcsi"):
        return ([g.box("body", 60.0, 12.0, 12.0), g.box("wing", 15.0, 3.0, 80.0),
                 g.placed(g.box("prop", 2.0, 24.0, 4.0), 31.0, 0.0, 0.0)], (150, 150, 160))
    wings = [g.placed(g.shifted(g.box("_wing1", 10.0, 2.0, 30.0), 0.0, 0.0, 15.0), 0.0, 3.0, 4.0),
             g.placed(g.shifted(g.box("_wing2", 10.0, 2.0, 30.0), 0.0, 0.0, -15.0), 0.0, 3.0, -4.0)]
    return [g.box("body", 30.0, 8.0, 8.0)] + wings, (110, 90, 70)


# Per environment: its layer meshes from the farthest to the nearest, then
# the extra meshes; widths in model units (the loader scales by 0.04).
BACKDROPS = {
    "env1": (["env1_3", "env1_2", "alpha_forest", "env1_1"], ["alpha_godray"], (90, 150, 90)),
    "env2": (["canyon03", "canyon02", "canyon01"], ["alpha_water1", "alpha_waterfall"], (190, 120, 80)),
    "env3": (["desert3", "desert2", "desert1"], ["alpha_dust"], (220, 190, 120)),
    "env4": (["Plane003", "Plane002", "Plane001"], ["fust"], (220, 230, 240)),
    "env5": (["terep03", "terep02", "terep01"], ["alpha_cloud1"], (130, 130, 150)),
    "env6": (["terep3", "terep2", "terep1"], ["water"], (110, 140, 120)),
}


SKY_COLOUR = (110, 165, 225)


def backdrops(out):
    """The sky and the layers reach well below the horizon (the game hangs
    them at y = 15), so no gap opens under them; the sky stands behind the
    layers (the game puts the layers 180 units deep, the sky at depth 0),
    each layer's tiles (laid from the camera on, one tile width apart) are
    centred on the camera, and each layer has its own shade, the nearest
    the darkest."""
    for env, (layers, extras, colour) in BACKDROPS.items():
        meshes = [g.shifted(g.box("sky", 9000.0, 6000.0, 10.0), 0.0, 2000.0, 6000.0)]
        colours = [SKY_COLOUR]
        for k, name in enumerate(layers):
            width = 2500.0 - 300.0 * k
            height = 600.0 - 100.0 * k
            meshes.append(g.shifted(g.box(name, width, height + 800.0, 10.0), -width, (height - 800.0) / 2.0,
                                    300.0 - 100.0 * k))
            shade = 1.0 - 0.12 * k
            colours.append(tuple(int(c * shade) for c in colour))
        for name in extras:
            meshes.append(g.shifted(g.box(name, 400.0, 200.0, 10.0), 0.0, 100.0, 500.0))
            colours.append(colour)
        # A marker mesh: its name holds "pos", and it is never drawn.
        meshes.append(g.box("pos_marker", 10.0, 10.0, 10.0))
        colours.append(colour)
        base = "object/minigame/env2/%s/%s" % (env, env)
        folder = os.path.dirname(base) + "/"
        materials = []
        for mesh, shade in zip(meshes, colours):
            mesh.material = "%s_%s" % (env, mesh.name)
            mesh.uvs2 = mesh.uvs2 or list(mesh.uvs)
            materials.append((mesh.material, mesh.material + "_diffuse.tga"))
            g.write(out, folder + mesh.material + "_diffuse.tga", g.tga_bytes(16, 16, g.shaded(shade)))
        g.write_model(out, base, 3, meshes, materials, {})


def roads(out):
    colours = [(110, 90, 60), (100, 95, 70), (190, 160, 110), (220, 225, 235), (120, 110, 100), (90, 100, 90)]
    for k, folder in enumerate(ROADS):
        name = "ut01%d" % (k + 1)
        base = "object/minigame/stages/roads/%s/3/" % folder
        colour = colours[k]
        g.write(out, base + name + ".tga", g.tga_bytes(64, 64, g.checker(colour, tuple(c - 20 for c in colour))))
        g.write(out, base + name + "low.tga", g.tga_bytes(16, 16, g.shaded(colour)))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    scenery(out)
    stages(out)
    level_models(out)
    backdrops(out)
    roads(out)
    write_effect_atlases(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
