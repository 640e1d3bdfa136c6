#!/usr/bin/python3
"""Writes a generated lot of ROWS packages wound on 4 machines of 12 spindles
each to FILE, the same every time: one spindle (M2, spindle 7) winds 8 % too
hard yet inside a 350-450 g/dm3 band, the density drifts by +18 g/dm3 from the
first row to the last, and one package of another spindle (M3, spindle 4) has
a typing error, a package diameter of 1805 for 180.5. The test of the
command's groups and the grouping benchmark share it.

    bench/generate_spindle_lot.py ROWS FILE
"""
import math
import random
import sys

MACHINES = 4
SPINDLES = 12
HARD = ("M2", 7)
TYPO = ("M3", 4)
TUBE = 60.0
TRAVERSE = 150.0


def volume(package_diameter):
    """The package's yarn volume in dm3, from millimetres."""
    return math.pi / 4 * (package_diameter ** 2 - TUBE ** 2) * TRAVERSE / 1e6


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    draw = random.Random(20261213)
    typo_row = None
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("lot,package,machine,spindle,package_diameter,tube_diameter,traverse,"
                  "yarn_weight\n")
        for i in range(rows):
            machine = f"M{i % MACHINES + 1}"
            spindle = i // MACHINES % SPINDLES + 1
            density = 390.0 + 18.0 * i / max(rows - 1, 1) + draw.gauss(0.0, 3.0)
            if (machine, spindle) == HARD:
                density *= 1.08
            diameter = 180.0 if i % 2 else 180.5
            weight = density * volume(diameter)
            shown = f"{diameter:.1f}"
            if (machine, spindle) == TYPO and diameter == 180.5 and typo_row is None \
                    and i > rows // 3:
                shown = "1805"
                typo_row = i
            out.write(f"L1,{i + 1},{machine},{spindle},{shown},{TUBE:.0f},{TRAVERSE:.0f},"
                      f"{weight:.1f}\n")


if __name__ == "__main__":
    main()
