#!/usr/bin/env python3
"""Writes the hill-climb minigame's car content into the content folder: the
buggy's body file ("object/minigame2/car/car04/car04_collusion.xml": one
named body, a concave chassis outline and two wheel circles), its two
settings files ("script/minigame2/level2/carsettings_min_1.xml" and
"..._max_1.xml", every key) and the start line's outline
("object/minigame/env/start/start_coll.xml"). Standard library only:
python3 tools/content/make_minigame_cars.py [content folder]
"""
import os
import sys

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


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def body_file():
    lines = ["<collusion>", '  <body name="car04_body" size="1.0" dX="0" dY="0">']
    lines += ['    <point x="%g" y="%g"/>' % p for p in OUTLINE]
    lines += ['    <circle radius="%g" x="%g" y="%g"/>' % w for w in WHEELS]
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
    write(os.path.join(content, "object", "minigame2", "car", "car04", "car04_collusion.xml"), body_file())
    level = os.path.join(content, "script", "minigame2", "level2")
    write(os.path.join(level, "carsettings_min_1.xml"), settings_file(MIN))
    write(os.path.join(level, "carsettings_max_1.xml"), settings_file(MAX))
    write(os.path.join(content, "object", "minigame", "env", "start", "start_coll.xml"), start_file())


if __name__ == "__main__":
    main()
