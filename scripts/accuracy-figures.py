#!/usr/bin/env python3
"""Measures the accuracy figures the README quotes: the field of the example magnet from
morvantm-cli (both solvers, the slices at several Nz) against an independent reference, the
Biot-Savart field of each current sheet integrated with mpmath at 30 digits (the field of a
circular loop in complete elliptic integrals, integrated over the sheet's height).

Usage: scripts/accuracy-figures.py [path/to/morvantm-cli]   (default build/normal/src/cli/morvantm-cli)
"""

import os
import subprocess
import sys
import tempfile

import mpmath as mp

mp.mp.dps = 30
MU0 = mp.mpf("0.4") * mp.pi  # gauss cm / A, so that NI in A/cm gives B in gauss

# The example magnet (examples/MagData1.txt): (Zmin, Zmax, Rmin, Rmax, NI).
COILS = [(-5, 5, 0, 3, -9550), (-5, 5, 5, 10, 9550)]

# (where, r, z)
POINTS = [
    ("centre of the cylinder", 0, 0),
    ("in the ring", 7.5, 0),
    ("1 above the ring's face", 7.5, 6),
    ("0.05 outside the ring", 10.05, 0),
    ("0.05 inside the ring", 9.95, 0),
    ("gap, 0.05 from the pole face", 4, 5.05),
    ("outside, 10 from the axis", 20, 0),
    ("on the axis, 50 away", 0, 50),
]
SLICES = [10, 40, 160]


def loop_field(a, r, dz):
    """Br, Bz per unit current of a loop of radius a, at radius r and height dz above it."""
    s = (a + r) ** 2 + dz**2
    d = (a - r) ** 2 + dz**2
    m = 4 * a * r / s
    k, e = mp.ellipk(m), mp.ellipe(m)
    bz = MU0 / (2 * mp.pi * mp.sqrt(s)) * (k + (a * a - r * r - dz * dz) / d * e)
    if r == 0:
        return mp.mpf(0), bz
    br = MU0 * dz / (2 * mp.pi * r * mp.sqrt(s)) * (-k + (a * a + r * r + dz * dz) / d * e)
    return br, bz


def sheet_field(a, z1, z2, ni, r, z):
    """Br, Bz of a current sheet of radius a from z1 to z2 carrying ni per unit length."""
    if a == 0:
        return mp.mpf(0), mp.mpf(0)
    # Split where the integrand peaks (the height of the point) so quad resolves it.
    cuts = [mp.mpf(z1)] + ([mp.mpf(z)] if z1 < z < z2 else []) + [mp.mpf(z2)]
    br = mp.quad(lambda zp: loop_field(a, r, z - zp)[0], cuts)
    bz = mp.quad(lambda zp: loop_field(a, r, z - zp)[1], cuts)
    return ni * br, ni * bz


def reference(r, z):
    br = bz = mp.mpf(0)
    for z1, z2, rmin, rmax, ni in COILS:
        for a, sign in ((rmax, 1), (rmin, -1)):
            dbr, dbz = sheet_field(mp.mpf(a), z1, z2, sign * ni, mp.mpf(r), mp.mpf(z))
            br += dbr
            bz += dbz
    return float(br), float(bz)


def cli_field(cli, mag, r, z, solver):
    out = subprocess.run([cli, "field", "--mag", mag, "--r", repr(r), "--z", repr(z), "--solver", solver],
                         check=True, capture_output=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


def write_magnet(folder, nz):
    path = os.path.join(folder, f"Nz{nz}.txt")
    with open(path, "w", encoding="ascii") as f:
        f.write(f"{len(COILS)}\n")
        for z1, z2, rmin, rmax, ni in COILS:
            f.write(f"{z1} {z2} {rmin} {rmax} {nz} 1 {ni}\n")
    return path


def relative_error(got, ref):
    return ((got[0] - ref[0]) ** 2 + (got[1] - ref[1]) ** 2) ** 0.5 / (ref[0] ** 2 + ref[1] ** 2) ** 0.5


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else "build/normal/src/cli/morvantm-cli"
    with tempfile.TemporaryDirectory() as folder:
        mags = {nz: write_magnet(folder, nz) for nz in SLICES}
        head = f"{'point (r, z)':<42}{'|B| ref':>10}{'exact':>10}" + "".join(f"{'Nz ' + str(n):>10}" for n in SLICES)
        print("relative error of B against the mpmath reference (|B error| / |B|)")
        print(head)
        for where, r, z in POINTS:
            ref = reference(r, z)
            exact = relative_error(cli_field(cli, mags[SLICES[0]], r, z, "exact"), ref)
            row = f"{where + f' ({r}, {z})':<42}{(ref[0] ** 2 + ref[1] ** 2) ** 0.5:>10.4g}{exact:>10.1e}"
            for nz in SLICES:
                row += f"{relative_error(cli_field(cli, mags[nz], r, z, 'slices'), ref):>10.1e}"
            print(row)


if __name__ == "__main__":
    main()
