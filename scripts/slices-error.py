#!/usr/bin/python3
"""The sliced model's error against the distance from a sheet, measured on the example magnet.

Walks outward from the ring's outer sheet (R = 10) at its mid-height (z = 0), at distances d
from the sheet in units of R, and prints the relative error of the vector B of the slices
against the exact solver, |B_slices - B_exact| / |B_exact|, for the file's Nz (40) and four times
that. Run from the checkout after a build:  scripts/slices-error.py [path/to/morvantm-cli]
"""

import math
import os
import subprocess
import sys
import tempfile

CLI = sys.argv[1] if len(sys.argv) > 1 else "build/normal/src/cli/morvantm-cli"
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "MagData1.txt")
R = 10.0
DISTANCES = [0.005, 0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5, 1.0]


def field(mag, solver, r, z):
    out = subprocess.run([CLI, "field", "--mag", mag, "--r", repr(r), "--z", repr(z), "--solver", solver],
                         check=True, capture_output=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


def error(mag, r, z):
    sr, sz = field(mag, "slices", r, z)
    er, ez = field(mag, "exact", r, z)
    return math.hypot(sr - er, sz - ez) / math.hypot(er, ez)


def main():
    with open(EXAMPLE) as f:
        lines = f.read().splitlines()
    # The same magnet with four times the slices.
    fine = list(lines)
    for k in (1, 2):
        parts = fine[k].split()
        parts[4] = str(4 * int(parts[4]))
        fine[k] = " ".join(parts)
    with tempfile.TemporaryDirectory() as tmp:
        fine_path = os.path.join(tmp, "Fine.txt")
        with open(fine_path, "w") as f:
            f.write("\n".join(fine) + "\n")
        print("| distance from the sheet (R) | r | slices, Nz 40 | Nz 160 |")
        print("|---:|---:|---:|---:|")
        for d in DISTANCES:
            r = R * (1 + d)
            print(f"| {d:g} | {r:g} | {error(EXAMPLE, r, 0.0):.2g} | {error(fine_path, r, 0.0):.2g} |")


if __name__ == "__main__":
    main()
