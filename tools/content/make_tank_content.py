#!/usr/bin/env python3
"""Writes the tank game's content into the content folder:
- its dialog set "script/minigame/menuDummy.xml": the HUD with the four
  shoot buttons ("shoot1_button" ... drawn through "alphacut1" ...
  "alphacut4", each with its "shoot*_text1" label), the distance window
  "100meter_window", the level choice, the pause page and game over;
- the tank "object/minigame/car/tank01/": the model "tank01" (hull, cabin,
  gun ("Cabin", "MachineGun", placed at their pivots), four wheels and the
  turret's points "csavo", "loves1", "loves2", "MachineGunPivot"), its body outline "tank01_collusion.xml", the track
  links "tankchain" and "tankchain2" and the texture "Tank_Texture_Blue";
- the enemies' frame models in "object/minigame/car/soldier/": five
  zombie walks (eight frames each), two bursting zombies (one mesh a
  piece) and the rider's "general_idle"; the plane
  "object/minigame/car/plane/plane";
- the sounds "tank_gun", "tank_cannon", "tank_rocket", "zombie01" to
  "zombie14", "zombie_alarm" and "zombie_death01" to "zombie_death06" in
  "sound/minigame/";
- the menu's button picture "texture/menu/button_minigame_tank.png";
- the tank game's level data in "script/minigame/level/": the tank's two
  settings files "carsettings_min_1.xml" and "carsettings_max_1.xml" and the
  base terrain "terrain_base.txt".
Standard library only: python3 tools/content/make_tank_content.py [content folder]
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import gen_models as gm  # noqa: E402
import make_minigame_cars as cars  # noqa: E402
import make_sounds as snd  # noqa: E402
import make_splash as splash  # noqa: E402

# --- meshes ---------------------------------------------------------------


def transformed(mesh, matrix):
    """The mesh's vertices moved by a row-vector matrix (normals turned)."""
    def point(p, w):
        return tuple(p[0] * matrix[i] + p[1] * matrix[4 + i] + p[2] * matrix[8 + i] + w * matrix[12 + i]
                     for i in range(3))
    mesh.positions = [point(p, 1.0) for p in mesh.positions]
    mesh.normals = [gm.normalised(point(n, 0.0)) for n in mesh.normals]
    return mesh


def merged(name, parts, material):
    """One mesh of several, matrices reset: a frame or a piece."""
    out = gm.Mesh(name)
    for part in parts:
        base = len(out.positions)
        out.positions += part.positions
        out.normals += part.normals
        out.uvs += part.uvs
        out.indices += [base + i for i in part.indices]
    out.uvs2 = list(out.uvs)
    out.matrices = [list(gm.IDENTITY)]
    out.material = material
    return out


def block(sx, sy, sz, x, y, z, turn_z=0.0, pivot_y=0.0):
    """A box whose top (pivot_y above its centre) turns about z, then placed."""
    m = gm.box("part", sx, sy, sz)
    if turn_z:
        transformed(m, gm.translation(0.0, -pivot_y, 0.0))
        transformed(m, gm.rotation_z(turn_z))
        transformed(m, gm.translation(0.0, pivot_y, 0.0))
    return transformed(m, gm.translation(x, y, z))


def wheel(radius, width, x, y, z):
    m = gm.cylinder("part", radius, width, 12)
    transformed(m, gm.rotation_x(90.0))
    return transformed(m, gm.translation(x, y, z))


# --- the tank ---------------------------------------------------------------

TANK_FOLDER = "object/minigame/car/tank01/"
TANK_WHEELS = [(-95.0, -30.0), (-35.0, -35.0), (35.0, -35.0), (95.0, -30.0)]  # model units, x and y
CABIN_PIVOT = (-10.0, 22.0, 0.0)  # the cabin's floor; the cabin turns about it
GUN_PIVOT = (40.0, 48.0, 0.0)  # the barrel's rear
TANK_POINTS = [("csavo", (-10.0, 48.0, 0.0)), ("loves1", (160.0, 48.0, 0.0)), ("loves2", (-60.0, 30.0, 0.0)),
               ("MachineGunPivot", (40.0, 48.0, 0.0))]


def tank_model():
    mat = "tank01_body"
    meshes = [
        merged("tank01_hull", [block(250, 45, 120, 0, 0, 0), block(60, 25, 110, 120, 5, 0, -25.0)], mat),
        # The turret posing turns these by name about their pivots.
        merged("Cabin", [block(110, 40, 90, 0, 20, 0)], mat),
        merged("MachineGun", [block(120, 12, 12, 60, 0, 0)], mat),
    ]
    for i, (x, y) in enumerate(TANK_WHEELS):
        name = "tank01_kerek%s%d" % ("_hatso" if x < 0 else "", i + 1)
        meshes.append(merged(name, [wheel(22, 130, x, y, 0)], mat))
    # The points the turret posing publishes (the cannon's pivot, the gun's
    # muzzle, the rider's seat, the gun's pivot at the barrel's rear): specks
    # placed by their matrices, so that their posed translation is the point.
    for name, (x, y, z) in TANK_POINTS:
        speck = merged(name, [gm.box("part", 1, 1, 1)], mat)
        speck.matrices = [gm.translation(z, y, -x)]
        meshes.append(speck)
    # The vehicles' models face -z (the car matrix turns it forward); the
    # tank is built facing x, so it is turned.
    for mesh in meshes[:-len(TANK_POINTS)]:
        transformed(mesh, gm.rotation_y(90.0))
    for mesh, (x, y, z) in zip(meshes[1:3], (CABIN_PIVOT, GUN_PIVOT)):
        mesh.matrices = [gm.translation(z, y, -x)]
    return meshes, [(mat, "Tank_Texture_Blue.tga")]


def tank_link(name):
    return [merged(name, [block(18, 6, 125, 0, 0, 0)], "tankchain")], [("tankchain", "Tank_Texture_Blue.tga")]


def tank_texture(x, y):
    """Blue plates with darker seams."""
    seam = x % 16 == 0 or y % 16 == 0
    k = 0.55 if seam else 0.85 + 0.15 * (1.0 - y / 63.0)
    return tuple(int(c * k) for c in (70, 110, 200))


def tank_body():
    """The tank's physics outline (scaled to the car's units) and its four
    road wheels: one named body as the car loading reads it."""
    outline = [(-1.7, -0.2), (1.6, -0.25), (1.85, 0.15), (1.2, 0.35), (0.6, 0.75), (-0.8, 0.8), (-1.3, 0.35),
               (-1.8, 0.15)]
    lines = ["<collusion>", '  <body name="tank01_body" size="1.0" dX="0" dY="0">']
    lines += ['    <point x="%g" y="%g"/>' % p for p in outline]
    for x, y in TANK_WHEELS:
        lines.append('    <circle radius="0.32" x="%g" y="%g"/>' % (x / 70.0, y / 70.0 - 0.1))
    lines += ["  </body>", "</collusion>", ""]
    return "\n".join(lines)


# --- the enemies ------------------------------------------------------------

SOLDIER_FOLDER = "object/minigame/car/soldier/"
ZOMBIE_WALKS = ["1_zombie_agressive_walk", "7_zombie_agressive_walk", "10_zombie_agressive_walk",
                "15_zombie_agressive_walk", "18_zombie_agressive_walk"]
ZOMBIE_BURSTS = ["2_zombie_agressive_walk_explosion", "3_zombie_agressive_walk_explosion"]
WALK_FRAMES = 8


def zombie_parts(phase, lean, build):
    """A blocky figure about 90 units tall standing on y = 0, facing +x:
    legs swinging with the phase, arms held out ahead."""
    swing = math.sin(phase) * 28.0
    w = build
    return [
        block(10 * w, 40, 12, 0, 20, -8, swing, 20),  # legs
        block(10 * w, 40, 12, 0, 20, 8, -swing, 20),
        block(16 * w, 34, 30, 2, 57, 0, -lean, 0),  # torso
        block(16, 16, 16, 6, 82, 0),  # head
        block(34, 8, 8, 18, 68, -19, 6.0 + swing * 0.2),  # arms
        block(34, 8, 8, 18, 68, 19, 6.0 - swing * 0.2),
    ]


def zombie_walk(index, name):
    lean = 8.0 + 4.0 * index
    build = 1.0 + 0.1 * index
    frames = [merged("%s_%02d" % (name, f), zombie_parts(2 * math.pi * f / WALK_FRAMES, lean, build), "zombie")
              for f in range(WALK_FRAMES)]
    return frames, [("zombie", "zombie_skin.tga")]


def zombie_burst(name):
    """One mesh a piece: the burst flies them apart."""
    parts = zombie_parts(0.0, 10.0, 1.0)
    return [merged("%s_%02d" % (name, i), [p], "zombie") for i, p in enumerate(parts)], [("zombie", "zombie_skin.tga")]


def rider_idle():
    """The tank's rider, about 150 units, breathing over four frames."""
    frames = []
    for f in range(4):
        bob = 2.0 * math.sin(2 * math.pi * f / 4)
        frames.append(merged("general_idle_%02d" % f, [
            block(40, 60, 40, 0, 30, 0), block(34, 50, 36, 0, 85 + bob, 0), block(26, 26, 26, 0, 125 + bob, 0),
            block(30, 8, 30, 0, 141 + bob, 0)], "general"))
    return frames, [("general", "general_skin.tga")]


def plane_model():
    parts = [block(260, 40, 40, 0, 0, 0), block(60, 8, 300, 10, 5, 0), block(40, 6, 100, -115, 8, 0),
             block(30, 50, 6, -115, 30, 0)]
    return [merged("plane_body", parts, "plane")], [("plane", "plane_skin.tga")]


def skin(colour):
    def pixel(x, y):
        k = 0.75 + 0.25 * ((x * 7 + y * 13) % 17) / 16.0
        return tuple(int(c * k) for c in colour)
    return pixel


# --- the dialog set -----------------------------------------------------------

SHOOT_BUTTONS = [("1", "GUN", 0.02), ("2", "ROCKET", 0.14), ("3", "CANNON", 0.26), ("4", "MEGA", 0.38)]


def dialog_set():
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        '<!-- The tank game\'s dialogs, drawn onto the cabinet\'s screen by the minigame',
        '     alone (written by tools/content/make_tank_content.py). The four shoot',
        '     buttons darken while their slot reloads: each draws through its own',
        '     alpha-cut shader, whose threshold the tank gun sets. -->',
        '<dialogs name="minigame" ratioKeep="true" newStyle="true" separatedDialog="true">',
        '  <!-- The HUD atlas: the "background" inset of the energy bar is in it. -->',
        '  <load>',
        '    <atlas path="texture/minigame/" file="minigame_hud"/>',
        '  </load>',
        # Shown under the HUD for the whole run: nothing on it.
        '  <menu name="minigame_main"/>',
        '  <menu name="minigame_loadingscreen"/>',
        '  <menu name="minigame_launchscreen"/>',
        '  <menu name="minigame_soldiers"/>',
        '  <!-- The run\'s HUD: the tank\'s energy, the distance window, the shoot',
        '       buttons (keys 1 to 4) and the pause button. Its texts are sized for',
        '       the TV as the table\'s minigame view frames it across the 512-pixel',
        '       width of the window: size 99 stands about 14 pixels high there, as',
        '       the pulsing prompt does, size 90 about 12. -->',
        '  <menu name="minigame_ingame" defaultFontName="dmd_big">',
        '    <progressbar name="ingame_energy_level" texture="background" dimension="0.7,0.14,0.28,0.04"'
        ' align="LEFT|TOP"',
        '                 stretch="true" maxValue="1"/>',
        # The energy's per cent sign is written '#': the outline font draws it.
        '    <label name="ingame_energy_level_text" font="ingame" size="55" text="" dimension="0.7,0.19"'
        ' align="LEFT|TOP"/>',
        '    <label name="ingame_energy_level_text2" font="dmd_big" size="90" text="" dimension="0.88,0.19"'
        ' align="LEFT|TOP"/>',
        '    <label name="ingame_time_level_text" font="dmd_big" size="99" text="" dimension="0.02,0.02"'
        ' align="LEFT|TOP"/>',
        '    <label name="ingame_score_level_text" font="dmd_big" size="99" text="" dimension="0.25,0.02"'
        ' align="LEFT|TOP"/>',
        '    <label name="chkpnt_txt" font="dmd_big" size="99" text="" dimension="0.02,0.74" align="LEFT|TOP"/>',
        '    <window name="100meter_window" dimension="0.02,0.02,0.3,0.06" align="LEFT|TOP" visible="false">',
        '      <label name="100meter_text" font="dmd_big" size="90" text="100 M" dimension="0,0" align="LEFT|TOP"/>',
        '    </window>',
    ]
    for number, text, x in SHOOT_BUTTONS:
        lines += [
            '    <button name="shoot%s_button" texture="button" shader="alphacut%s" dimension="%.2f,0.84,0.11,0.12"'
            % (number, number, x),
            '            align="LEFT|TOP" stretch="true"/>',
            '    <label name="shoot%s_text1" font="dmd_big" size="80" text="%s" dimension="%.2f,0.92" align="LEFT|TOP"/>'
            % (number, text, x),
        ]
    lines.append('    <!-- The enemies\' damage and reward numbers, placed over them each frame. -->')
    lines += ['    <label name="soldierScore%d" font="dmd_big" text="" dimension="0.5,0.5" align="HCENTER|VCENTER"'
              ' visible="false"/>' % i for i in range(31)]
    lines += [
        '    <!-- The press-start prompt and the count before the run: "pressstart_4"',
        '         waits for a key (the front end pulses it at three times its size),',
        '         then 3, 2, 1 and GO at that size. -->',
    ]
    for i, text in ((4, "PRESS START"), (3, "3"), (2, "2"), (1, "1"), (0, "GO")):
        size = '' if i == 4 else ' size="99"'
        lines.append('    <label name="pressstart_%d" font="dmd_big"%s text="%s" dimension="0.5,0.45"'
                     ' align="HCENTER|VCENTER" visible="false"/>' % (i, size, text))
    lines += [
        '    <button name="pause_button" texture="button" text="II" labelSize="80" labelSpriteLayer="2" dimension="0.86,0.84,0.08,0.08"',
        '            align="LEFT|TOP" stretch="true"/>',
        '  </menu>',
        '  <!-- The level choice; its button starts the group\'s first level. -->',
        '  <menu name="__level_select0" defaultFontName="dmd_big" visible="false">',
        '    <button name="button1" texture="button" text="LEVEL 1" labelSize="80" labelSpriteLayer="2" dimension="0.4,0.4,0.2,0.1"',
        '            align="LEFT|TOP" stretch="true"/>',
        '  </menu>',
        '  <!-- The pause page: resume, restart, garage and back to the menu. -->',
        '  <menu name="ingame_pause_dialog" defaultFontName="dmd_big" visible="false">',
    ]
    for i, (name, text) in enumerate((("resume_button", "RESUME"), ("restart_button", "RESTART"),
                                      ("dialog_garage", "GARAGE"), ("menu_button", "QUIT"))):
        lines += [
            '    <button name="ingame_pause_%s" texture="button" text="%s" labelSize="80" labelSpriteLayer="2"' % (name, text),
            '            dimension="0.35,%.2f,0.3,0.1" align="LEFT|TOP" stretch="true"/>' % (0.25 + 0.15 * i),
        ]
    lines += [
        '  </menu>',
        '  <menu name="minigame_effectscreen" visible="false"/>',
        '  <menu name="gameover_window" defaultFontName="dmd_big" visible="false">',
        '    <label name="gameover_text" font="dmd_big" size="99" text="GAME OVER" dimension="0.5,0.5"'
        ' align="HCENTER|VCENTER"/>',
        '  </menu>',
        '</dialogs>',
        '',
    ]
    return "\n".join(lines)


# --- sounds -----------------------------------------------------------------


def tank_sounds():
    out = {
        # One short burst of the machine gun; the gun loops it while it fires.
        "tank_gun": snd.normalise(snd.mix(snd.noise_burst(0.09, 0.015, 301, 0.2),
                                          snd.tone(0.09, [(140, 1.0), (280, 0.4)], 0.02)), 0.7),
        "tank_cannon": snd.normalise(snd.mix(snd.noise_burst(0.6, 0.12, 302, 0.7),
                                             snd.tone(0.6, [(60, 1.0), (90, 0.5)], 0.2)), 0.9),
        "tank_rocket": snd.normalise(snd.mix(snd.sweep(0.5, 300.0, 900.0, 0.3),
                                             snd.noise_burst(0.5, 0.2, 303, 0.5)), 0.7),
        "zombie_alarm": snd.normalise(snd.sweep(0.4, 500.0, 900.0) + snd.sweep(0.4, 500.0, 900.0), 0.6),
    }
    for i in range(1, 15):
        # Groans: a low buzz gliding down, each a little different.
        start = 110.0 + 9.0 * i
        groan = snd.sweep(0.5 + 0.03 * i, start, start * 0.7, 0.4)
        rasp = snd.noise_burst(len(groan) / snd.RATE, 0.3, 310 + i, 0.6)
        out["zombie%02d" % i] = snd.normalise(snd.mix(groan, [v * 0.4 for v in rasp]), 0.6)
    for i in range(1, 7):
        out["zombie_death%02d" % i] = snd.normalise(snd.mix(snd.noise_burst(0.35, 0.08, 330 + i, 0.5),
                                                            snd.sweep(0.35, 240.0 - 15 * i, 60.0, 0.15)), 0.8)
    return out


# --- level data ---------------------------------------------------------------

LEVEL_FOLDER = "script/minigame/level/"
# A heavy, slow vehicle on a strong engine; the keys as the car loading reads them.
TANK_MIN = [500, 25, 9, 1600, 0.5, 4.0, 0.8, 1.0, 20, 10, 10, 3, 1, 1, 0, 1, 0]
TANK_MAX = [500, 25, 14, 2600, 0.5, 5.0, 0.9, 1.0, 30, 20, 20, 4, 1, 2, 1, 2, 2]
TERRAIN_SAMPLES = 2000


def terrain_base():
    """Long, low rolls the tank climbs without a run-up: heights in world
    units a sample, 20 to a line, flat at the start."""
    heights = []
    for i in range(TERRAIN_SAMPLES):
        x = i / 40.0
        rise = min(1.0, i / 200.0)
        heights.append(rise * (1.6 * math.sin(x * 0.9) + 0.7 * math.sin(x * 2.3 + 1.0) + 0.004 * i))
    rows = [" ".join("%.2f" % h for h in heights[k:k + 20]) for k in range(0, len(heights), 20)]
    return "\n".join(rows) + "\n"


# --- writing ------------------------------------------------------------------


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main():
    root = os.path.dirname(os.path.dirname(HERE))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    write_text(os.path.join(content, "script", "minigame", "menuDummy.xml"), dialog_set())

    gm.write_model(content, TANK_FOLDER + "tank01", 3, *tank_model(), {})
    for name in ("tankchain", "tankchain2"):
        gm.write_model(content, TANK_FOLDER + name, 3, *tank_link(name), {})
    gm.write(content, TANK_FOLDER + "Tank_Texture_Blue.tga", gm.tga_bytes(64, 64, tank_texture))
    write_text(os.path.join(content, TANK_FOLDER, "tank01_collusion.xml"), tank_body())

    for index, name in enumerate(ZOMBIE_WALKS):
        gm.write_model(content, SOLDIER_FOLDER + name, 3, *zombie_walk(index, name), {})
    for name in ZOMBIE_BURSTS:
        gm.write_model(content, SOLDIER_FOLDER + name, 3, *zombie_burst(name), {})
    gm.write_model(content, SOLDIER_FOLDER + "general_idle", 3, *rider_idle(), {})
    gm.write(content, SOLDIER_FOLDER + "zombie_skin.tga", gm.tga_bytes(32, 32, skin((90, 140, 80))))
    gm.write(content, SOLDIER_FOLDER + "general_skin.tga", gm.tga_bytes(32, 32, skin((120, 110, 70))))
    gm.write_model(content, "object/minigame/car/plane/plane", 3, *plane_model(), {})
    gm.write(content, "object/minigame/car/plane/plane_skin.tga", gm.tga_bytes(32, 32, skin((150, 150, 160))))

    level = os.path.join(content, LEVEL_FOLDER)
    write_text(os.path.join(level, "carsettings_min_1.xml"), cars.settings_file(TANK_MIN))
    write_text(os.path.join(level, "carsettings_max_1.xml"), cars.settings_file(TANK_MAX))
    write_text(os.path.join(level, "terrain_base.txt"), terrain_base())

    for name, samples in tank_sounds().items():
        snd.write(content, "minigame/" + name, samples)

    os.makedirs(os.path.join(content, "texture", "menu"), exist_ok=True)
    splash.GLYPHS.setdefault("K", ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"])
    splash.write_png(os.path.join(content, "texture", "menu", "button_minigame_tank.png"), splash.draw_button("TANK"))


if __name__ == "__main__":
    main()
