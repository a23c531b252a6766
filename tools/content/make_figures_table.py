#!/usr/bin/env python3
"""Writes the figures demo table "demofig": the demo table's files under that
id (its models are shared), with events that run the figures mode, the
mode's configuration, and the mode's models, textures and atlases.

Usage: make_figures_table.py <content folder> <output folder>

Figures rise on the playfield and walk to the lit lamps 7 and 8; the bumpers
give the towers bullets, the slings launch rockets, the left target calls
lightning, the right one the tornado and the rollovers the freeze. Standard
library only and deterministic.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_models as g  # noqa: E402

TABLE = "demofig"
MODE = "object/" + TABLE + "/"

# --- the table's script -------------------------------------------------

# What the table's game does to the figures, by event.
NEW_GAME_FIGURES = """
      <!-- The figures mode: lamps 7 and 8 are the figures' goals. -->
      <do type="lamp" id="7,8">
        <status type="LAMPS_ON"/>
      </do>
      <do type="variable">
        <set id="soldierLampValid" value="1"/>
        <set id="enable_explosion" value="1"/>
      </do>
      <do type="soldier">
        <init/>
        <resetLamps/>
        <target name="lamp07"/>
        <target name="lamp08"/>
        <rocketClear/>
        <rocketIdle name="sling_left"/>
        <rocketIdle name="sling_right"/>
        <needSoldier value="4"/>
        <generateAll/>
        <start/>
      </do>
"""

MODE_EVENTS = """
    <!-- The figures reached every goal: the lamps light again and a new
         wave rises. -->
    <event id="soldierEndMode">
      <do type="lamp" id="7,8">
        <status type="LAMPS_ON"/>
      </do>
      <do type="variable">
        <set id="soldierLampValid" value="1"/>
      </do>
      <do type="soldier">
        <needSoldier value="4"/>
        <generateAll/>
      </do>
    </event>
    <event id="soldierDiedAll">
      <add type="score" value="2000"/>
      <do type="soldier">
        <needSoldier value="4"/>
        <generateAll/>
      </do>
    </event>
    <event id="soldierDamagePoint">
      <add type="score" value="10"/>
    </event>
"""

POINT_FIGURES = {
    "bumper1": '<do type="soldier"><addBullet name="left" number="2"/></do>',
    "bumper2": '<do type="soldier"><addBullet name="right" number="2"/></do>',
    "bumper3": '<do type="soldier"><addBullet name="left" number="1"/><addBullet name="right" number="1"/></do>',
    "sling_left": '<do type="soldier"><rocket name="sling_left"/></do>',
    "sling_right": '<do type="soldier"><rocket name="sling_right"/></do>',
    "target1": '<do type="soldier"><lightningStrike/></do>',
    "target2": '<do type="soldier"><tornadoON/><infoTable name="info_icon" time="3" pos="lamp07" value="500"/></do>',
    "rollover1": '<do type="soldier"><zombieFreeze/></do>',
    "rollover2": '<do type="soldier"><zombieFreeze/></do>',
}

SOLDIER_CONFIG = """<?xml version="1.0" encoding="utf-8"?>
<!-- The figures of the figures demo table: one figure kind with a gun, the
     ice, two towers on the rubber posts, and the mode's effects. -->
<soldier>
  <figure_enemies normalScale="0.7" bossScale="0.9">
    <figure_enemy path="%(mode)ssoldier/" file="zombie" type="standard|boss|gun"/>
  </figure_enemies>
  <figure_towers>
    <figure_tower path="%(mode)stower/" file="tower" linkPosition="%(table)s|gumi1"/>
    <figure_tower path="%(mode)stower/" file="tower" linkPosition="%(table)s|gumi2"/>
  </figure_towers>
  <freeze path="%(mode)sice/" file="ice"/>
  <rocket path="%(mode)srocket/" file="rocket"/>
  <shadow path="%(mode)sshadow/" file="figure_shadow"/>
  <lightning path="%(mode)slightning/" file="lightning">
%(bolts)s  </lightning>
  <tornado path="%(mode)stornado/" file="tornado"/>
  <HUDs>
    <hud path="texture/%(table)s/" file="health_filled"/>
    <hud path="texture/%(table)s/" file="health_transparent"/>
    <hud path="texture/%(table)s/" file="ammo_icon"/>
    <hud path="texture/%(table)s/" file="info_icon"/>
  </HUDs>
  <particle>
    <texture path="texture/%(table)s/" file="spark"/>
    <color value="#FFB040"/>
    <color value="#FF6020"/>
    <color value="#FFE080"/>
    <size value="1.0"/>
  </particle>
</soldier>
"""

# The mode's objects draw with the figure shaders, which sample their own
# picture only.
FIGURE_OBJECT = """<?xml version="1.0" encoding="utf-8"?>
<!-- A figures-mode model: drawn with the figure shader%(note)s. -->
<object>
  <mesh name="*">
    <physics property="no_physics"/>
    <properties>
      <shader property="shader/figure_dynamics"/>%(alpha)s
    </properties>
  </mesh>%(extra)s
</object>
"""

# The figure's muzzle is never seen; drawn with the skinned variant it
# loads the shader the mode switches the skinned body to.
SKINNED_VARIANT = """
  <mesh name="fire_*">
    <properties>
      <shader property="shader/figure_skinning_dynamics"/>
    </properties>
  </mesh>"""


# The explosion's card and the fire: blended over the scene, writing no
# depth.
EFFECT_OBJECT = """<?xml version="1.0" encoding="utf-8"?>
<object>
  <mesh name="*">
    <properties>
      <shader property="shader/%s"/>
      <alpha property="true"/>
      <zwrite property="false"/>
    </properties>
  </mesh>
</object>
"""


def table_script(content, out):
    """The demo table's script under the new id, with the mode's events."""
    source = os.path.join(content, "script", "demo")
    target = os.path.join(out, "script", TABLE)
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        with open(os.path.join(source, name), encoding="utf-8") as f:
            text = f.read()
        new_name = TABLE + name[len("demo"):] if name.startswith("demo_") else name
        text = text.replace('object="demo"', 'object="%s"' % TABLE)
        if new_name == TABLE + "_events.xml":
            text = text.replace("""      <!-- The attract sweep stops. -->""",
                                NEW_GAME_FIGURES + """      <!-- The attract sweep stops. -->""", 1)
            text = text.replace("""  </common>""", MODE_EVENTS + """  </common>""", 1)
            assert "generateAll" in text and "soldierEndMode" in text
        if new_name == TABLE + "_point.xml":
            for point, commands in POINT_FIGURES.items():
                pattern = '<point id="%s">' % point
                assert pattern in text, point
                text = text.replace(pattern, pattern + "\n      " + commands, 1)
        with open(os.path.join(target, new_name), "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(content, "script", "demo_startup.xml"), encoding="utf-8") as f:
        startup = f.read()
    startup = startup.replace('<loadobject id="demo"', '<loadobject id="%s"' % TABLE)
    startup = re.sub(r'id="demo"', 'id="%s"' % TABLE, startup)
    startup = startup.replace('obj="demo"', 'obj="%s"' % TABLE)
    with open(os.path.join(out, "script", TABLE + "_startup.xml"), "w", encoding="utf-8") as f:
        f.write(startup)
    bolts = "".join('    <texture path="texture/%s/" file="bolt%d"/>\n' % (TABLE, i) for i in range(1, 4))
    with open(os.path.join(target, TABLE + "_soldier.xml"), "w", encoding="utf-8") as f:
        f.write(SOLDIER_CONFIG % {"mode": MODE, "table": TABLE, "bolts": bolts})


# --- models -------------------------------------------------------------

def model(out, folder, name, meshes, colour, animation=None, alpha=False, extra=""):
    """A model of one material with a flat texture, its object settings and
    its animations."""
    for mesh in meshes:
        mesh.material = name
    texture = name + "_diffuse.tga"
    base = MODE + folder + "/" + name
    g.write_model(out, base, 3, meshes, [(name, texture)], {})
    pixel = g.shaded(colour[:3])
    if alpha:
        g.write(out, MODE + folder + "/" + texture, g.tga_rgba_bytes(16, 16, lambda x, y: colour))
    else:
        g.write(out, MODE + folder + "/" + texture, g.tga_bytes(16, 16, pixel))
    g.write(out, MODE + folder + "/" + name + "_normal.tga", g.tga_bytes(4, 4, g.flat_normal))
    if animation is not None:
        g.write(out, base + ".ani", animation)
    settings = FIGURE_OBJECT % {"note": ", blended" if alpha else "",
                                "alpha": '\n      <alpha property="true"/>' if alpha else "", "extra": extra}
    g.write(out, "script/" + TABLE + "/" + folder + "/" + name + "_object.xml", settings.encode())


def frames(count, key):
    return [key(f / (count - 1)) for f in range(count)]


def figure(out):
    """The figure: a body on two bones, "hips" and "chest", 18 units tall
    (the mode draws figures at a third of their size), with a gun mesh
    whose "fire_1" muzzle sits in front of the chest."""
    body = g.Mesh("body")
    corners = [(-2.7, -1.8), (2.7, -1.8), (2.7, 1.8), (-2.7, 1.8)]
    rings = 6
    for ring in range(rings + 1):
        y = 18.0 * ring / rings
        width = 1.0 if ring < rings else 0.6
        for k, (x, z) in enumerate(corners):
            body.vertex((x * width, y, z * width), g.normalised((x, 0.0, z)), (k / 4.0, y / 18.0))
    for ring in range(rings):
        for k in range(4):
            a, b = ring * 4 + k, ring * 4 + (k + 1) % 4
            body.triangle(a, a + 4, b)
            body.triangle(b, a + 4, b + 4)
    body.planar_uv2()
    skin = g.Skin("body")
    for i, (x, y, z) in enumerate(body.positions):
        upper = min(1.0, max(0.0, (y - 7.5) / 3.0))
        if upper < 1.0:
            skin.weight("hips", i, 1.0 - upper)
        if upper > 0.0:
            skin.weight("chest", i, upper)
    skin.offset("hips", list(g.IDENTITY))
    skin.offset("chest", g.translation(0.0, -9.0, 0.0))
    gun = g.placed(g.box("gun", 1.2, 1.2, 6.0), 2.7, 12.0, 3.6)
    muzzle = g.placed(g.box("fire_1", 0.6, 0.6, 0.6), 2.7, 12.0, 7.2)
    bones = [g.Bone("hips", 0, -1), g.Bone("chest", 1, 0, g.translation(0.0, 9.0, 0.0))]
    chest = g.translation(0.0, 9.0, 0.0)

    def track(hips, lean):
        return {"hips": frames(11, hips), "chest": frames(11, lambda t: g.mat_mul(g.rotation_x(lean(t)), chest))}

    animations = [
        ("idle", track(lambda t: list(g.IDENTITY), lambda t: 4.0 * math.sin(2 * math.pi * t))),
        ("walk", track(lambda t: g.translation(0.0, 0.9 * abs(math.sin(2 * math.pi * t)), 0.0),
                       lambda t: 10.0 + 5.0 * math.sin(4 * math.pi * t))),
        ("attack", track(lambda t: list(g.IDENTITY), lambda t: 35.0 * math.sin(math.pi * t))),
        ("damage", track(lambda t: list(g.IDENTITY), lambda t: -25.0 * math.sin(math.pi * t))),
        ("death", track(lambda t: g.rotation_x(-85.0 * t), lambda t: 20.0 * t)),
    ]
    model(out, "soldier", "zombie", [body, gun, muzzle], (90, 160, 70), g.ani_bytes(2, [skin], bones, animations),
          extra=SKINNED_VARIANT)


def ice(out):
    """The ice block that grows round a frozen figure ("ice_in") and melts
    ("ice_out"), and its still twin."""
    block = g.shifted(g.box("ice_block", 9.0, 21.0, 9.0), 0.0, 10.5, 0.0)
    bones = [g.Bone("ice_block", 0, -1)]
    grow = {"ice_block": frames(11, lambda t: g.scaling(0.2 + 0.8 * t, 0.2 + 0.8 * t, 0.2 + 0.8 * t))}
    melt = {"ice_block": frames(11, lambda t: g.scaling(1.0 - 0.8 * t, 1.0 - 0.8 * t, 1.0 - 0.8 * t))}
    colour = (150, 210, 255, 150)
    model(out, "ice", "ice", [block], colour, g.ani_bytes(2, [], bones, [("ice_in", grow), ("ice_out", melt)]),
          alpha=True)
    model(out, "ice", "ice_static", [g.shifted(g.box("ice_block", 9.0, 21.0, 9.0), 0.0, 10.5, 0.0)], colour,
          alpha=True)


def tower(out):
    """A gun tower: a "tower_base" post, a turret with its "weapon1" pivot
    and two "fire_" muzzles; "idle", "shoot" and a look animation turn it."""
    base = g.placed(g.cylinder("tower_base", 1.2, 2.0, 12), 0.0, 1.0, 0.0)
    weapon = g.placed(g.box("weapon1", 1.6, 1.0, 1.6), 0.0, 2.5, 0.0)
    barrel_l = g.placed(g.box("fire_l", 0.3, 0.3, 2.0), -0.4, 2.5, 1.6)
    barrel_r = g.placed(g.box("fire_r", 0.3, 0.3, 2.0), 0.4, 2.5, 1.6)
    bones = [g.Bone("turret", 0, -1)]
    still = {"turret": frames(11, lambda t: list(g.IDENTITY))}
    recoil = {"turret": frames(5, lambda t: g.translation(0.0, 0.0, -0.3 * math.sin(math.pi * t)))}
    look = {"turret": frames(11, lambda t: g.rotation_y(30.0 * math.sin(2 * math.pi * t)))}
    model(out, "tower", "tower", [base, weapon, barrel_l, barrel_r], (120, 120, 135),
          g.ani_bytes(2, [], bones, [("idle", still), ("shoot", recoil), ("look_around", look)]))


def effects(out):
    rocket = g.box("rocket_body", 0.5, 0.5, 2.2)
    model(out, "rocket", "rocket", [rocket], (220, 220, 220))
    cones = [g.shifted(g.cylinder("cones%d" % i, 1.0 + 1.2 * i, 3.0, 10), 0.0, 1.5 + 3.0 * i, 0.0) for i in range(4)]
    model(out, "tornado", "tornado", cones, (170, 170, 160, 140), alpha=True)
    bolt = g.shifted(g.box("bolt", 0.5, 1.0, 0.5), 0.0, 0.5, 0.0)
    model(out, "lightning", "lightning", [bolt], (230, 230, 255))
    shadow = g.placed(g.quad("shadow", 9.0, 9.0), 0.0, 0.15, 0.0)
    model(out, "shadow", "figure_shadow", [shadow], (0, 0, 0, 110), alpha=True)


def explosion_models(out):
    """The explosion's flat card "exp" and the figures' "fire"."""
    folder = "object/common/explosion/"
    # Explosions scale the card by their size / 20 and the frame's width.
    card = g.quad("exp", 300.0, 300.0)
    card.material = "exp"
    g.write_model(out, folder + "exp", 3, [card], [("exp", "exp01_atlas.tga")], {})
    flame = g.box("flame", 0.6, 0.6, 2.0)
    flame.material = "fire"
    g.write_model(out, folder + "fire", 3, [flame], [("fire", "fire_diffuse.tga")], {})
    g.write(out, folder + "fire_diffuse.tga", g.tga_rgba_bytes(16, 16, lambda x, y: (255, 150, 40, 200)))
    g.write(out, folder + "fire_normal.tga", g.tga_bytes(4, 4, g.flat_normal))
    for name, shader in (("exp", "explosion"), ("fire", "figure_dynamics")):
        g.write(out, folder + name + "_object.xml", (EFFECT_OBJECT % shader).encode())


def explosion_atlases(out):
    """Ten atlases of 16 frames each: a fire ball that grows and fades."""
    folder = "object/common/explosion/"
    size, cells = 32, 4
    for n, name in enumerate(["exp01", "exp10", "exp2", "exp3", "exp4", "exp5", "exp6", "exp7", "exp8", "exp9"]):
        def pixel(x, y, n=n):
            frame = (y // size) * cells + x // size
            cx, cy = x % size - size / 2 + 0.5, y % size - size / 2 + 0.5
            radius = 4 + frame * 0.8
            d = math.hypot(cx, cy) / radius
            a = max(0.0, 1.0 - d) * (1.0 - frame / 16.0)
            green = 100 + 8 * n + (int(100 * (1 - d)) if d < 1 else 0)
            return (255, min(255, green), 30, int(255 * a))
        g.write(out, folder + name + "_atlas.tga", g.tga_rgba_bytes(size * cells, size * cells, pixel))
        items = []
        for frame in range(16):
            x, y = (frame % cells) * size, (frame // cells) * size
            items.append('    <item name="%s_%04d" x="%d" y="%d" width="%d" height="%d" realWidth="64" '
                         'realHeight="64"/>' % (name, frame, x, y, size, size))
        text = ('<?xml version="1.0" encoding="utf-8"?>\n<root version="4">\n'
                '  <texture id="%s_atlas" texWidth="%d" texHeight="%d"/>\n  <items>\n%s\n  </items>\n</root>\n'
                % (name, size * cells, size * cells, "\n".join(items)))
        g.write(out, folder + name + "_atlas.xml", text.encode())


def textures(out):
    folder = "texture/" + TABLE + "/"
    g.write(out, folder + "health_filled.tga",
            g.tga_rgba_bytes(128, 20, lambda x, y: (60 + x, 220 - x // 2, 60, 255) if 2 <= y <= 17 else (0, 0, 0, 0)))
    g.write(out, folder + "health_transparent.tga",
            g.tga_rgba_bytes(128, 20, lambda x, y: (20, 20, 20, 255) if y in (0, 1, 18, 19) or x in (0, 1, 126, 127)
                             else (0, 0, 0, 90)))
    g.write(out, folder + "ammo_icon.tga",
            g.tga_rgba_bytes(48, 48, lambda x, y: (240, 200, 60, 255) if 6 <= x <= 14 and 8 <= y <= 40 else
                             (30, 30, 40, 160)))
    g.write(out, folder + "info_icon.tga",
            g.tga_rgba_bytes(32, 32, lambda x, y: (255, 220, 80, 255) if math.hypot(x - 15.5, y - 15.5) < 14
                             else (0, 0, 0, 0)))
    g.write(out, folder + "spark.tga",
            g.tga_rgba_bytes(16, 16, lambda x, y: (255, 255, 255, int(255 * max(0.0, 1 - math.hypot(x - 7.5,
                                                                                                        y - 7.5) / 8)))))
    for i in range(1, 4):
        g.write(out, folder + "bolt%d.tga" % i,
                g.tga_rgba_bytes(8, 32, lambda x, y, i=i: (220, 230, 255, 255) if abs(x - 3.5 - math.sin(y / (2 + i)) * 2)
                                 < 1.5 else (0, 0, 0, 0)))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    content, out = argv[1], argv[2]
    table_script(content, out)
    figure(out)
    ice(out)
    tower(out)
    effects(out)
    explosion_models(out)
    explosion_atlases(out)
    textures(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
