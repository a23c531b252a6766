#!/usr/bin/env python3
"""Writes the hill-climb minigame's car content into the content folder: the
buggy's model "object/minigame2/car/car04/car04" (a red chassis raised from
the body outline, its four wheels "kerek_*01", centred on their own
origin, which the game places on the wheel bodies, and the exhaust pipe
"kipuf01" at the back, where the exhaust puffs start), its body file
("object/minigame2/car/car04/car04_collusion.xml": one
named body, a concave chassis outline and two wheel circles), its two
settings files ("script/minigame2/level2/carsettings_min_1.xml" and
"..._max_1.xml", every key) and the start line's outline
("object/minigame/env/start/start_coll.xml"). Standard library only:
python3 tools/content/make_minigame_cars.py [content folder]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import gen_models as gm  # noqa: E402
import make_tank_content as parts  # noqa: E402

# The chassis outline, counter-clockwise, no three points on one line (the
# triangulation keeps no straight corner).
OUTLINE = [(-1.6, -0.25), (1.55, -0.3), (1.7, 0.05), (1.1, 0.2), (0.6, 0.3),
           (0.3, 0.75), (-0.7, 0.8), (-1.0, 0.35), (-1.45, 0.3), (-1.75, 0.1)]
WHEELS = [(0.45, 1.1, -0.35), (0.45, -1.1, -0.35)]  # radius, x, y

SETTINGS_KEYS = ["chassisMass", "wheelMass", "topSpeed", "torque", "torqueRatio", "frequencyHz",
                 "dampingRatio", "friction", "fuelCapacity", "nitroCapacity", "mechanics", "tank",
                 "fat", "rocketPower", "chip", "nitroCharger", "extraSpeed"]
MIN = [300, 15, 14, 700, 0.45, 4.0, 0.7, 0.9, 10, 10, 5, 1, 0, 0, 0, 1, 0]
MAX = [300, 15, 24, 1400, 0.45, 6.0, 0.8, 1.0, 20, 20, 10, 2, 0, 0, 1, 3, 4]

START = [(-0.2, 0.0), (0.2, 0.0), (0.2, 3.0), (-0.2, 3.0)]


# Model units per world unit: the game scales car models by 0.0254 x 0.55.
MODEL_UNITS = 1.0 / (0.0254 * 0.55)
# The model sits 0.4 units above the body (the game lowers it by 0.9, then
# lifts it by 0.5 after the body's turn).
MODEL_LIFT = 0.4
BODY_WIDTH = 1.5
WHEEL_WIDTH = 1.8  # wider than the chassis: the wheels show on both sides
BODY_COLOUR = (205, 40, 30)
WHEEL_COLOUR = (40, 40, 44)
WHEEL_NAMES = ["kerek_balelso01", "kerek_balhatso01", "kerek_jobbelso01", "kerek_jobbhatso01"]


def car_model(name="car04", outline=OUTLINE, wheels=WHEELS, width=BODY_WIDTH):
    """The chassis: the outline's side profile raised across the width. The
    game turns car models by -90 degrees about y and the model file's z runs
    the other way, so the model's z is the body's x and the model's x its
    depth. Wheels spin about the model's x. A wheel mesh takes the radius of
    its circle: the front one (larger x) for "elso", the rear for "hatso".
    Without arguments, the hill climb's buggy."""
    k = MODEL_UNITS
    profile = [(x * k, (y + MODEL_LIFT) * k) for x, y in outline]
    body = gm.extrusion(name + "_body", profile, width * k)
    # (a, h, b) of the extrusion to (h - width / 2, b, a): a turn that keeps
    # the winding.
    across = [0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -width * k / 2.0, 0.0, 0.0, 1.0]
    meshes = [parts.merged(name + "_body", [parts.transformed(body, across)], name + "_body")]
    front = max(wheels, key=lambda w: w[1])[0] * k
    rear = min(wheels, key=lambda w: w[1])[0] * k
    for wheel_name in WHEEL_NAMES:
        radius = rear if "hatso" in wheel_name else front
        wheel = gm.cylinder("part", radius, (WHEEL_WIDTH + width - BODY_WIDTH) * k, 16)
        meshes.append(parts.merged(wheel_name, [parts.transformed(wheel, gm.rotation_z(90.0))], name + "_wheel"))
    # The pipe along the length, out of the rear low on the near side.
    back = min(x for x, _ in outline)
    pipe = gm.cylinder("part", 0.06 * k, 0.5 * k, 8)
    place = gm.mat_mul(gm.rotation_x(90.0), gm.translation(0.4 * k, (0.1 + MODEL_LIFT) * k, (back + 0.2) * k))
    meshes.append(parts.merged("kipuf01", [parts.transformed(pipe, place)], name + "_wheel"))
    return meshes, [(name + "_body", name + "_body.tga"), (name + "_wheel", name + "_wheel.tga")]


def write_car(content, folder, name, outline, wheels, colours, width=BODY_WIDTH):
    """A car's model, its two textures and its body file in
    "object/<folder>/car/<name>/"."""
    base = "object/%s/car/%s/" % (folder, name)
    gm.write_model(content, base + name, 3, *car_model(name, outline, wheels, width), {})
    gm.write(content, base + name + "_body.tga", gm.tga_bytes(32, 32, parts.skin(colours[0])))
    gm.write(content, base + name + "_wheel.tga", gm.tga_bytes(32, 32, parts.skin(colours[1])))
    write(os.path.join(content, base, name + "_collusion.xml"), body_file(name, outline, wheels))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def body_file(name="car04", outline=OUTLINE, wheels=WHEELS):
    lines = ["<collusion>", '  <body name="%s_body" size="1.0" dX="0" dY="0">' % name]
    lines += ['    <point x="%g" y="%g"/>' % p for p in outline]
    lines += ['    <circle radius="%g" x="%g" y="%g"/>' % w for w in wheels]
    lines += ["  </body>", "</collusion>", ""]
    return "\n".join(lines)


def settings_file(values):
    lines = ["<carsettings>"]
    lines += ["  <%s>%g</%s>" % (key, value, key) for key, value in zip(SETTINGS_KEYS, values)]
    lines += ["</carsettings>", ""]
    return "\n".join(lines)


def start_file():
    lines = ["<start>", '  <body size="1.0" dX="0" dY="0">']
    lines += ['    <point x="%g" y="%g"/>' % p for p in START]
    lines += ["  </body>", "</start>", ""]
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    write_car(content, "minigame2", "car04", OUTLINE, WHEELS, (BODY_COLOUR, WHEEL_COLOUR))
    level = os.path.join(content, "script", "minigame2", "level2")
    write(os.path.join(level, "carsettings_min_1.xml"), settings_file(MIN))
    write(os.path.join(level, "carsettings_max_1.xml"), settings_file(MAX))
    write(os.path.join(content, "object", "minigame", "env", "start", "start_coll.xml"), start_file())


if __name__ == "__main__":
    main()
