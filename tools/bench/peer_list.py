# SPDX-License-Identifier: MIT
"""The 546-line list the other menus are given: invented titles laid out in
the menu's own columns (title padded to 39, mark, region, image name) with the
same mix of 68- and 70-character lines, sorted as the menu first shows its own.
"""

import random

ENTRY_COUNT = 546

_FIRST = ["SUPER", "MEGA", "TURBO", "NINJA", "DRAGON", "STAR", "SPACE", "CYBER",
          "ROYAL", "IRON", "THUNDER", "MYSTIC", "BATTLE", "CRYSTAL", "SHADOW",
          "GALAXY", "ROCKET", "PIXEL", "MIDNIGHT", "RALLY", "HYPER", "JUNGLE"]
_SECOND = ["QUEST", "RACER", "WARRIOR", "SOCCER", "FIGHTER", "LEGEND", "KNIGHTS",
           "PINBALL", "GOLF", "TENNIS", "HOCKEY", "BASEBALL", "ADVENTURE",
           "COMMANDO", "PATROL", "PUZZLE", "SAGA", "DERBY", "WRESTLING", "TACTICS"]
_SUFFIX = ["", "", "", " II", " III", " 2", " DELUXE", " TURBO", " '94", " PRO",
           " OF THE NORTH SEAS", " AND THE LOST CROWN"]

# (first position, count, image name stem digits, name suffix, line length)
_GROUPS = [(1, 110, "4", 3, "", 70), (111, 21, "4", 3, "", 68), (132, 365, "8", 3, "", 68),
           (497, 10, "10", 2, "", 68), (507, 25, "12", 2, "", 68), (532, 15, "16", 2, ".1", 70)]


def _image_names():
    for first, count, size, digits, suffix, length in _GROUPS:
        for serial in range(1, count + 1):
            yield "SF%s%0*d%s" % (size, digits, serial, suffix), length


def entries():
    rng = random.Random(ENTRY_COUNT)
    lines = []
    for name, length in _image_names():
        title = "%s %s%s" % (rng.choice(_FIRST), rng.choice(_SECOND), rng.choice(_SUFFIX))
        mark = rng.choice("* ")
        region = rng.choice(["USA", "JAP"])
        line = title.ljust(39) + mark + "  " + region + " " * 15 + name
        lines.append(line.ljust(length))
    lines.sort()
    return lines


def write(path):
    lines = entries()
    with open(path, "w", encoding="ascii") as out:
        for line in lines:
            out.write(line + "\n")
    return lines
