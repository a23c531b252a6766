#!/usr/bin/env python3
"""Writes the content of minigame modes 3 to 7 into the content folder, small
but complete, as the tank game's and the hill climb's are:
- per mode its dialog set "script/minigame/menu<N>Dummy.xml" (an empty
  page under the HUD, the launch screen, the HUD with the mode's card
  buttons, the press-start prompt and the count, the level choice, the
  pause page, the level completed box and game over with its reasons);
- per mode its level folder "script/minigame<N>/level<N>/": the car's two
  settings files "carsettings_min_1.xml" and "carsettings_max_1.xml" and the
  base terrain "terrain_base.txt"; mode 3 also the terrain extension
  "terrain_base_ext.xml" (the tiers' spawn points and fuel zones);
- the cars: "yeti" and "buggy" in "object/minigame3/car/", "tracktor" in
  "object/minigame7/car/" (model, textures, body file), the plane
  "repcsi6" in "object/minigame4/car/repcsi6/" (fuselage, "_szarny" wings,
  a "prop" at the nose, the gear wheels "kerek_bal" and "kerek_jobb"); mode
  5 drives the tank game's "tank01";
- the flying mode's enemies: "object/minigame4/car/soldier2/" with four
  soldiers' frame models ("Soldier_%02d_walk", "_shoot", "_death" and their
  "_Gun_" halves) and the textures "ToonSoldiers_texture_blue" and
  "TS_weapons_texture", and their sounds in "sound/minigame4/";
- the menu's button pictures "texture/menu/button_minigame_<mode>.png".
Standard library only and deterministic:
python3 tools/content/make_minigame_modes.py [content folder]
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
import make_minigame_textures as textures  # noqa: E402
import make_tank_content as parts  # noqa: E402

# --- the modes ----------------------------------------------------------------

# Per mode: the menu button's caption and picture name, and the
# card windows of the HUD (window, button, caption; the keys 1 to 4 are
# actions 1 to 4, whose labels the arcade controls write in modes 2, 5, 7).
MODES = {
    3: ("TUNING", "tuning",
        [("card01", "shoot1", "NITRO"), ("card04", "shoot4", "GRIP"), ("card02", "shoot2", "JUMP"),
         ("card06", "shoot6", "ROAD")]),
    4: ("FLY", "fly", [("card01", "shoot1", "BOMB")]),
    5: ("MOON", "moon", [("card01", "shoot1", "GUN"), ("card02", "shoot2", "JUMP")]),
    6: ("TRAILER", "trailer",
        [("card01", "shoot1", "NITRO"), ("card02", "shoot2", "JUMP"), ("card06", "shoot6", "ROAD")]),
    7: ("TRACTOR", "tractor",
        [("card01", "shoot1", "NITRO"), ("card04", "shoot4", "BOOST"), ("card02", "shoot2", "JUMP"),
         ("card06", "shoot6", "ROAD")]),
}

# The menu buttons of the five modes stand in two rows: lower pictures.
BUTTON_SIZE = (200, 64)

# The size of the bars' percent texts in the outline font.
PERCENT_SIZE = 55

PRESS_START = [(4, "PRESS START"), (3, "3"), (2, "2"), (1, "1"), (0, "GO")]
PAUSE_BUTTONS = [("resume_button", "RESUME"), ("restart_button", "RESTART"), ("menu_button", "QUIT")]
GAME_OVER_REASONS = [("outoftime", "OUT OF TIME"), ("outoffuel", "OUT OF FUEL"), ("carbroken", "CAR BROKEN"),
                     ("soldierdead", "YOU DIED")]


def label(name, text, where, size=None, extra="", font="dmd_big"):
    sized = ' size="%d"' % size if size else ""
    return ('    <label name="%s" font="%s"%s text="%s" dimension="%s" align="LEFT|TOP"%s/>'
            % (name, font, sized, text, where, extra))


def percent_label(name, where):
    """A bar's percent text: the game writes its per cent sign as '#', which
    only an outline font draws as '%'; Rivovid Pixel at this size stands as
    high as the display font's size 90."""
    return label(name, "", where, PERCENT_SIZE, font="ingame")


def centred(name, text, where, size=None, hidden=True):
    sized = ' size="%d"' % size if size else ""
    shown = ' visible="false"' if hidden else ""
    return ('    <label name="%s" font="dmd_big"%s text="%s" dimension="%s" align="HCENTER|VCENTER"%s/>'
            % (name, sized, text, where, shown))


def button(name, text, where):
    return ['    <button name="%s" texture="button" text="%s" labelSize="80" labelSpriteLayer="2"' % (name, text),
            '            dimension="%s" align="LEFT|TOP" stretch="true"/>' % where]


def hud(cards, second_bar):
    """The run's HUD: the energy or fuel bar with its texts, the counters,
    the stage line, the card windows on the bottom edge, the pause button,
    the enemies' score labels and the prompt with the count. Sizes as the
    hill climb's: size 99 stands about 14 pixels high on the framed TV."""
    lines = [
        '  <menu name="minigame_ingame" defaultFontName="dmd_big">',
        '    <progressbar name="ingame_energy_level" texture="background" dimension="0.7,0.14,0.28,0.04"'
        ' align="LEFT|TOP"',
        '                 stretch="true" maxValue="1"/>',
        percent_label("ingame_energy_level_text", "0.62,0.19"),
        label("ingame_energy_level_text2", "", "0.88,0.19", 90),
        # The second bar: the driver's energy beside the fuel (mode 6).
        '    <progressbar name="ingame_energy_level2" texture="background" dimension="0.7,0.25,0.28,0.04"'
        ' align="LEFT|TOP"',
        '                 stretch="true" maxValue="1"%s/>' % ("" if second_bar else ' visible="false"'),
        percent_label("ingame_energy_level2_text", "0.62,0.3"),
        label("ingame_energy_level2_text2", "", "0.88,0.3", 90),
        label("ingame_time_level_text", "", "0.02,0.02", 99),
        label("ingame_score_level_text", "", "0.25,0.02", 99),
        # The stars (mode 3) keep a letter's width and more from the score:
        # closer, the two read as one text.
        label("ingame_coin_level_text", "", "0.55,0.02", 99),
        label("ingame_pbox_level_text", "", "0.02,0.14", 90),
        label("chkpnt_txt", "", "0.02,0.76", 99),
        '    <progressbar name="ingame_powerapp_bar" texture="background" dimension="0.66,0.12,0.26,0.03"'
        ' align="LEFT|TOP"',
        '                 stretch="true" maxValue="1" visible="false"/>',
        '    <menu name="100meter_window" visible="false">',
        '      <label name="100meter_text" font="dmd_big" size="90" text="100 M" dimension="0.5,0.3"'
        ' align="HCENTER|VCENTER"/>',
        '    </menu>',
    ]
    # A card that cannot be played slides down by 0.76 of its window's
    # height: the window reaches well above its cost, so the cost goes out
    # of view with the button.
    for i, (window, shoot, text) in enumerate(cards):
        lines += [
            '    <window name="%s_button_window" textureDimension="[200,130]" dimension="%.2f,1.0" align="LEFT|BOTTOM">'
            % (window, 0.04 + 0.17 * i),
            '      <button name="%s_button" texture="button" text="%s" labelSize="80" labelSpriteLayer="2"'
            ' dimension="0,1" align="LEFT|BOTTOM"' % (shoot, text),
            '              stretch="true"/>',
            # Empty until the run writes it: mode 6 writes no cost.
            '      <label name="%s_text1" font="dmd_big" size="80" text="" dimension="0.3,0.47"'
            ' align="HCENTER|VCENTER"/>' % shoot,
            '      <label name="%s_text1b" font="dmd_big" size="80" text="" dimension="0.7,0.47"'
            ' align="HCENTER|VCENTER"/>' % shoot,
            '    </window>',
        ]
    lines += button("pause_button", "II", "0.78,0.84,0.08,0.08")
    lines += [centred("soldierScore%d" % i, "", "0.5,0.5") for i in range(31)]
    lines += [centred("pressstart_%d" % i, text, "0.5,0.45", None if i == 4 else 99) for i, text in PRESS_START]
    lines.append('  </menu>')
    return lines


def dialog_set(mode):
    _, _, cards = MODES[mode]
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        '<!-- The dialogs of minigame mode %d, drawn onto the cabinet\'s screen by the' % mode,
        '     minigame alone (written by tools/content/make_minigame_modes.py). -->',
        '<dialogs name="minigame" ratioKeep="true" newStyle="true" separatedDialog="true">',
        '  <load>',
        '    <atlas path="texture/minigame/" file="minigame_hud"/>',
        '  </load>',
        # Shown under the HUD for the whole run: nothing on it.
        '  <menu name="minigame_main"/>',
        '  <menu name="minigame_loadingscreen"/>',
        '  <menu name="minigame_launchscreen">',
        '    <image name="launchscreen_image" texture="launch" stretch="true" dimension="0.25,0.35,0.5,0.3"'
        ' align="LEFT|TOP"/>',
        centred("launchscreen_text", "GET READY", "0.5,0.5", 90, hidden=False),
        '  </menu>',
        '  <menu name="minigame_soldiers"/>',
    ]
    lines += hud(cards, mode == 6)
    lines += ['  <menu name="__level_select0" defaultFontName="dmd_big" visible="false">',
              centred("ingame_status2_text", "", "0.5,0.25", hidden=False)]
    lines += button("button1", "LEVEL 1", "0.4,0.4,0.2,0.1")
    lines += ['  </menu>', '  <menu name="ingame_pause_dialog" defaultFontName="dmd_big" visible="false">']
    for i, (name, text) in enumerate(PAUSE_BUTTONS):
        lines += button("ingame_pause_" + name, text, "0.35,%.2f,0.3,0.1" % (0.25 + 0.15 * i))
    lines += [
        '  </menu>',
        '  <menu name="minigame_effectscreen" visible="false">',
        centred("effectscreen_text", "NEXT STAGE", "0.5,0.3", 90, hidden=False),
        '  </menu>',
        '  <menu name="levelcompleted_box_window" defaultFontName="dmd_big" visible="false">',
        centred("levelcompleted_time_text", "", "0.5,0.4", 90, hidden=False),
        '  </menu>',
        '  <menu name="gameover_window" defaultFontName="dmd_big" visible="false">',
        centred("gameover_text", "GAME OVER", "0.5,0.4", 90, hidden=False),
    ]
    lines += [centred("game_over_window_%s_text" % name, text, "0.5,0.55", 90) for name, text in GAME_OVER_REASONS]
    lines += ['  </menu>', '</dialogs>', '']
    return "\n".join(lines)


# --- level data ---------------------------------------------------------------

# The car settings (keys of make_minigame_cars.SETTINGS_KEYS), least and most.
SETTINGS = {
    3: ([320, 18, 13, 900, 0.45, 4.0, 0.7, 0.9, 14, 10, 5, 1, 1, 0, 0, 1, 0],
        [320, 18, 20, 1500, 0.45, 5.0, 0.8, 1.0, 24, 20, 10, 2, 1, 0, 1, 3, 4]),
    # The plane's mass: light enough that the engine's lift carries it at
    # about 12 units/s even at half the frame rate (the engine's forces act
    # for one physics step a frame), heavy enough, with the long gear
    # below (PLANE_WHEELS), for a turning inertia the engine's turn damping
    # holds steady.
    4: ([220, 5, 20, 500, 0.5, 5.0, 0.7, 0.9, 20, 10, 5, 1, 0, 0, 0, 1, 0],
        [220, 5, 30, 800, 0.5, 6.0, 0.8, 1.0, 30, 20, 10, 2, 0, 0, 1, 3, 4]),
    5: (parts.TANK_MIN, parts.TANK_MAX),
    6: ([260, 14, 12, 800, 0.45, 4.0, 0.7, 0.9, 14, 10, 5, 1, 0, 0, 0, 1, 0],
        [260, 14, 20, 1300, 0.45, 5.0, 0.8, 1.0, 24, 20, 10, 2, 0, 0, 1, 3, 4]),
    # The tractor's small tank lasts about a minute on a climb it cannot
    # take; the cans every 102 units fill it up while it drives on.
    7: ([400, 25, 9, 2400, 0.6, 4.0, 0.8, 1.0, 0.8, 10, 5, 1, 1, 0, 0, 1, 0],
        [400, 25, 14, 3200, 0.6, 5.0, 0.9, 1.0, 1.2, 20, 10, 2, 1, 0, 1, 3, 4]),
}

# Per mode the base terrain: (waves (scale, height) over x, climb a sample,
# samples); flat at the start, 20 samples a line.
TERRAINS = {
    3: ([(0.7, 1.4), (1.9, 0.5)], 0.003, 3000),
    4: ([(0.4, 2.0), (1.3, 0.6)], 0.0, 2000),
    5: ([(1.1, 0.5), (3.1, 0.25)], 0.0, 2000),
    6: ([(0.8, 1.0), (2.1, 0.4)], 0.002, 2000),
    7: ([(0.5, 1.2), (1.7, 0.4)], 0.005, 2000),
}


def terrain_base(mode):
    waves, climb, samples = TERRAINS[mode]
    heights = []
    for i in range(samples):
        x = i / 40.0
        rise = min(1.0, i / 200.0)
        heights.append(rise * (sum(h * math.sin(x * s + k) for k, (s, h) in enumerate(waves)) + climb * i))
    rows = [" ".join("%.2f" % h for h in heights[k:k + 20]) for k in range(0, len(heights), 20)]
    return "\n".join(rows) + "\n"


# Mode 3's tiers: their spawn points and a fuel zone each (x, y, width,
# height, maxValue).
TIERS = [(60.0, (140.0, 0.0, 8.0, 10.0, 1.0)), (300.0, (380.0, 0.0, 8.0, 10.0, 1.0)),
         (600.0, (680.0, 0.0, 8.0, 10.0, 1.0))]


def terrain_ext():
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<terrain>", "  <Collectable/>"]
    for spawn, (x, y, width, height, most) in TIERS:
        lines += ["  <tier>", '    <SpawnPoint x="%g"/>' % spawn,
                  '    <Fuel x="%g" y="%g" width="%g" height="%g" maxValue="%g"/>' % (x, y, width, height, most),
                  "  </tier>"]
    lines += ["</terrain>", ""]
    return "\n".join(lines)


# --- the cars -----------------------------------------------------------------

# name, folder, outline, wheels (radius, x, y), colours (body, wheels), width
CARS = [
    ("yeti", "minigame3",
     [(-1.7, -0.2), (1.6, -0.25), (1.75, 0.2), (1.0, 0.35), (0.5, 0.9), (-0.8, 0.95), (-1.2, 0.4), (-1.8, 0.2)],
     [(0.6, 1.15, -0.45), (0.6, -1.15, -0.45)], ((235, 235, 245), (40, 40, 44)), 1.7),
    ("buggy", "minigame3",
     [(-1.5, -0.2), (1.45, -0.25), (1.6, 0.05), (1.0, 0.15), (0.4, 0.65), (-0.6, 0.7), (-0.9, 0.3), (-1.6, 0.1)],
     [(0.42, 1.0, -0.3), (0.42, -1.0, -0.3)], ((40, 150, 210), (40, 40, 44)), 1.4),
    ("tracktor", "minigame7",
     [(-1.4, -0.1), (1.6, -0.2), (1.7, 0.3), (0.2, 0.4), (0.0, 1.3), (-1.1, 1.35), (-1.3, 0.5)],
     [(0.45, 1.2, -0.45), (0.75, -0.8, -0.15)], ((60, 160, 60), (35, 35, 35)), 1.6),
]

# The plane: model units per world unit at the flying mode's half scale.
PLANE_UNITS = cars.MODEL_UNITS * 2.0
# The game weighs each wheel's mount with 250 before it scales the body to
# the settings' mass, so the gear's spread sets the turning inertia: the
# main gear under the nose and the tail wheel 7 behind it give about
# fourteen times the mass: enough that an enemy bullet's knock (20 at
# 120 units/s) leaves the plane's turn within what the damping holds. The engine damps turns by 400000 w |w| over one
# physics step a frame, which holds only while the inertia stays well above
# 500 |w|; the up and down keys turn the plane at about 0.9 rad/s.
PLANE_OUTLINE = [(-4.4, 0.1), (3.0, -0.1), (3.8, 0.2), (3.4, 0.6), (-1.8, 0.5), (-4.0, 1.3), (-4.6, 1.2)]
PLANE_WHEELS = [(0.3, 2.9, -0.45), (0.25, -4.1, -0.1)]
PLANE_NOSE = 3.85
PLANE_WING = 0.0
PLANE_TAIL = -4.2


def plane_model():
    """The flying mode's plane along the model's z (the body's x), as the
    car models stand: the fuselage from the outline, two wings "_szarny"
    across, the propeller "prop" at the nose and the gear wheels."""
    k = PLANE_UNITS
    width = 0.6
    body = gm.extrusion("repcsi6_body", [(x * k, (y + cars.MODEL_LIFT) * k) for x, y in PLANE_OUTLINE], width * k)
    across = [0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -width * k / 2.0, 0.0, 0.0, 1.0]
    meshes = [parts.merged("repcsi6_body", [parts.transformed(body, across)], "repcsi6_body")]
    for side, name in ((1.0, "repcsi6_szarny_bal"), (-1.0, "repcsi6_szarny_jobb")):
        wing = gm.box("part", 3.0 * k, 0.08 * k, 1.3 * k)
        place = gm.translation(side * 1.7 * k, (0.35 + cars.MODEL_LIFT) * k, PLANE_WING * k)
        meshes.append(parts.merged(name, [parts.transformed(wing, place)], "repcsi6_body"))
    tail = gm.box("part", 1.8 * k, 0.06 * k, 0.6 * k)
    place = gm.translation(0.0, (1.2 + cars.MODEL_LIFT) * k, PLANE_TAIL * k)
    meshes.append(parts.merged("repcsi6_tail", [parts.transformed(tail, place)], "repcsi6_body"))
    # The propeller turns about the model's z, so it stands centred on it.
    prop = parts.merged("prop", [gm.box("part", 0.08 * k, 1.3 * k, 0.05 * k)], "repcsi6_wheel")
    prop.matrices = [gm.translation(0.0, (0.25 + cars.MODEL_LIFT) * k, PLANE_NOSE * k)]
    meshes.append(prop)
    radius = PLANE_WHEELS[0][0] * k
    for name in ("kerek_bal", "kerek_jobb"):
        wheel = gm.cylinder("part", radius, 0.15 * k, 12)
        meshes.append(parts.merged(name, [parts.transformed(wheel, gm.rotation_z(90.0))], "repcsi6_wheel"))
    return meshes, [("repcsi6_body", "repcsi6_body.tga"), ("repcsi6_wheel", "repcsi6_wheel.tga")]


def write_plane(content):
    base = "object/minigame4/car/repcsi6/"
    gm.write_model(content, base + "repcsi6", 3, *plane_model(), {})
    gm.write(content, base + "repcsi6_body.tga", gm.tga_bytes(32, 32, parts.skin((230, 190, 40))))
    gm.write(content, base + "repcsi6_wheel.tga", gm.tga_bytes(32, 32, parts.skin((50, 50, 55))))
    cars.write(os.path.join(content, base, "repcsi6_collusion.xml"),
               cars.body_file("repcsi6", PLANE_OUTLINE, PLANE_WHEELS))


# --- the flying mode's soldiers -------------------------------------------------

SOLDIER2 = "object/minigame4/car/soldier2/"


def soldier_frames(soldier, part):
    """Blocky figures as the zombies are built, upright: walking (eight
    frames), aiming (four) or falling over (six); the "_Gun_" halves are the
    rifle held at the chest."""
    gun = part.startswith("Gun_")
    kind = part[4:].lower() if gun else part
    count = {"walk": 8, "shoot": 4, "death": 6}[kind]
    frames = []
    for f in range(count):
        phase = 2 * math.pi * f / count if kind == "walk" else 0.0
        fall = 90.0 * f / (count - 1) if kind == "death" else 0.0
        if gun:
            pieces = [parts.block(40, 6, 6, 22, 62, 0)]
        else:
            pieces = parts.zombie_parts(phase, -4.0, 0.9 + 0.05 * soldier)
        if fall:
            pieces = [parts.transformed(p, gm.rotation_z(-fall)) for p in pieces]
        material = "weapons" if gun else "soldier"
        frames.append(parts.merged("Soldier_%02d_%s_%02d" % (soldier, part, f), pieces, material))
    texture = "TS_weapons_texture.tga" if gun else "ToonSoldiers_texture_blue.tga"
    return frames, [("weapons" if gun else "soldier", texture)]


def soldier_sounds():
    out = {}
    for i in range(1, 7):
        out["soldier_attack%02d" % i] = snd.normalise(snd.sweep(0.25, 300.0 + 20 * i, 200.0, 0.2), 0.6)
        out["soldier_death%02d" % i] = snd.normalise(snd.mix(snd.sweep(0.4, 260.0 - 10 * i, 90.0, 0.25),
                                                             snd.noise_burst(0.4, 0.1, 400 + i, 0.5)), 0.7)
    out["metal_hit"] = snd.normalise(snd.tone(0.3, [(900, 1.0), (1370, 0.5)], 0.08), 0.6)
    out["knife"] = snd.normalise(snd.noise_burst(0.12, 0.03, 410, 0.1), 0.5)
    out["handgun"] = snd.normalise(snd.mix(snd.noise_burst(0.15, 0.03, 411, 0.3), snd.tone(0.15, [(180, 1.0)], 0.03)),
                                   0.7)
    out["machine_gun"] = snd.normalise(snd.noise_burst(0.09, 0.015, 412, 0.2), 0.7)
    out["grenade_launcher_shoot"] = snd.normalise(snd.mix(snd.noise_burst(0.3, 0.05, 413, 0.6),
                                                          snd.tone(0.3, [(110, 1.0)], 0.06)), 0.7)
    out["grenade_launcher_hit"] = snd.normalise(snd.mix(snd.noise_burst(0.6, 0.15, 414, 0.7),
                                                        snd.tone(0.6, [(60, 1.0)], 0.2)), 0.9)
    return out


def write_soldiers(content):
    for soldier in range(1, 5):
        for part in ("death", "shoot", "walk", "Gun_Death", "Gun_Shoot", "Gun_Walk"):
            gm.write_model(content, SOLDIER2 + "Soldier_%02d_%s" % (soldier, part), 3, *soldier_frames(soldier, part),
                           {})
    gm.write(content, SOLDIER2 + "ToonSoldiers_texture_blue.tga", gm.tga_bytes(32, 32, parts.skin((70, 90, 160))))
    gm.write(content, SOLDIER2 + "TS_weapons_texture.tga", gm.tga_bytes(32, 32, parts.skin((60, 60, 60))))
    for name, samples in soldier_sounds().items():
        snd.write(content, "minigame4/" + name, samples)


# --- writing ------------------------------------------------------------------


def main():
    root = os.path.dirname(os.path.dirname(HERE))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    for letter, rows in textures.MORE_GLYPHS.items():
        splash.GLYPHS.setdefault(letter, rows)
    for mode, (caption, picture, _) in MODES.items():
        parts.write_text(os.path.join(content, "script", "minigame", "menu%dDummy.xml" % mode), dialog_set(mode))
        level = os.path.join(content, "script", "minigame%d" % mode, "level%d" % mode)
        least, most = SETTINGS[mode]
        parts.write_text(os.path.join(level, "carsettings_min_1.xml"), cars.settings_file(least))
        parts.write_text(os.path.join(level, "carsettings_max_1.xml"), cars.settings_file(most))
        parts.write_text(os.path.join(level, "terrain_base.txt"), terrain_base(mode))
        os.makedirs(os.path.join(content, "texture", "menu"), exist_ok=True)
        splash.write_png(os.path.join(content, "texture", "menu", "button_minigame_%s.png" % picture),
                         splash.draw_button(caption, width=BUTTON_SIZE[0], height=BUTTON_SIZE[1]))
    parts.write_text(os.path.join(content, "script", "minigame3", "level3", "terrain_base_ext.xml"), terrain_ext())
    for name, folder, outline, wheels, colours, width in CARS:
        cars.write_car(content, folder, name, outline, wheels, colours, width)
    write_plane(content)
    write_soldiers(content)


if __name__ == "__main__":
    main()
