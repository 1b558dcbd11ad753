#!/usr/bin/env python3
"""Writes tests/data/model/ExactReference.txt: the field and the flux function of single coils at
points near and far, computed independently of the solver, for the exact solver's accuracy tests.

Each coil is two current sheets (+NI on Rmax, -NI on Rmin, from Zmin to Zmax). A sheet's field and
flux function psi (r times the azimuthal vector potential) are the integrals over its height of
those of circular loops, each loop by its complete elliptic integrals K and E, all at 60
significant digits (mpmath). On a sheet (r equal to its radius) the
integral is taken in pairs symmetric about the point's height, which gives the mean of the two
sides for Bz and the principal value for Br. Run once; the tests read the table:

    python3 tests/model/ExactReference.py > tests/data/model/ExactReference.txt
"""

import math
import sys

import mpmath as mp

mp.mp.dps = 60
MU0 = mp.mpf(4) * mp.pi / 10  # gauss cm / A


def loop(a, rho, zeta):
    """(Br, Bz, psi) / (mu0 I) of a loop of radius a at the point rho, zeta above its plane."""
    if rho == 0:
        return mp.mpf(0), a * a / (2 * (a * a + zeta * zeta) ** mp.mpf(1.5)), mp.mpf(0)
    d = (a - rho) ** 2 + zeta ** 2  # the squared distance to the wire, with no cancellation
    four = 4 * a * rho
    # Right next to the wire m = 4 a rho / s is 1 - d / s: carry the digits that resolve d / s.
    # Far from it psi's bracket (1 - m/2) K - E is of order m^2 from terms of order 1: carry
    # those digits too.
    s0 = d + four
    with mp.extradps(int(max(0, -mp.log10(d / s0)) + max(0, -2 * mp.log10(four / s0))) + 5):
        s = d + four
        m = four / s
        K, E = mp.ellipk(m), mp.ellipe(m)
        c = 1 / (2 * mp.pi * mp.sqrt(s))
        psi = rho * mp.sqrt(a / rho) / (mp.pi * mp.sqrt(m)) * ((1 - m / 2) * K - E)
        return (+(c * zeta / rho * (-K + (a * a + rho * rho + zeta * zeta) / d * E)),
                +(c * (K + (a * a - rho * rho - zeta * zeta) / d * E)), +psi)


def sheet(a, zmin, zmax, rho, z):
    """(Br, Bz, psi) / (mu0 K) of a sheet of radius a from zmin to zmax: the loops' over the
    height u = z - z' of the point above each loop."""
    lo, hi = z - zmax, z - zmin
    out, errors = [], []
    for comp in (0, 1, 2):
        f = lambda u: loop(a, rho, u)[comp]
        parts = []
        if lo < 0 < hi:
            # Split at the point's own height; the part symmetric about it in pairs.
            c = min(-lo, hi)
            parts.append((lambda t: f(t) + f(-t), 0, c))
            if -c > lo:
                parts.append((f, lo, -c))
            if c < hi:
                parts.append((f, c, hi))
        else:
            parts.append((f, lo, hi))
        value = error = mp.mpf(0)
        for g, a0, b0 in parts:
            v, e = mp.quad(g, [a0, b0], error=True)
            value += v
            error += e
        out.append(value)
        errors.append(error)
    if not all(mp.isfinite(v) for v in out + errors) or max(errors[:2]) > mp.mpf(10) ** -35 * max(abs(out[0]), abs(out[1])) \
            or errors[2] > mp.mpf(10) ** -35 * abs(out[2]):
        raise RuntimeError("integral not converged at rho %s, z %s: %s +- %s" % (rho, z, out, errors))
    return out


def coil_field(zmin, zmax, rmin, rmax, NI, r, z):
    zmin, zmax, rmin, rmax, NI, r, z = map(mp.mpf, (zmin, zmax, rmin, rmax, NI, r, z))
    br = bz = psi = mp.mpf(0)
    for radius, k in ((rmin, -NI), (rmax, NI)):
        if radius != 0:
            b = sheet(abs(radius), zmin, zmax, abs(r), z)
            br += MU0 * k * b[0]
            bz += MU0 * k * b[1]
            psi += MU0 * k * b[2]
    return (br if r >= 0 else -br), bz, psi


# name, Zmin, Zmax, Rmin, Rmax, NI: sizes from 1e-3 to 1e3, thin and thick rings, a flat disc
# (height 1/200 of the diameter), a long rod (50 diameters), a coil far from the origin.
COILS = [
    ("thick-ring", -0.5, 0.5, 0.25, 1.0, 100.0),
    ("thin-ring", 0.0, 1.0, 0.99, 1.0, 100.0),
    ("flat-disc", 0.0, 0.01, 0.0, 1.0, 100.0),
    ("long-rod", -50.0, 50.0, 0.0, 1.0, 100.0),
    ("washer", 0.0, 0.1, 0.9, 1.0, -500.0),
    ("example-ring", -5.0, 5.0, 5.0, 10.0, 9550.0),
    ("tiny-cylinder", 0.0, 1e-3, 0.0, 5e-4, 9550.0),
    ("large-ring", 0.0, 1000.0, 200.0, 500.0, 9550.0),
    ("ring-far-from-origin", 1000.0, 1001.0, 0.5, 1.0, 100.0),
]


def points(zmin, zmax, rmin, rmax):
    """(r, z) points for one coil: the distances and directions, both sides of the solver's two
    switches, the sheets, their edges' neighbours, the faces and the axis."""
    size = max(zmax - zmin, 2 * rmax)
    centre = zmin + (zmax - zmin) / 2
    half = (zmax - zmin) / 2
    out = []

    def polar(d, degrees, z0=centre):
        t = math.radians(degrees)
        r = 0.0 if degrees in (0, 180) else d * math.sin(t)
        out.append((r, z0 + d * math.cos(t)))

    for f in (1, 2, 5, 10, 100, 1000, 1e6):
        for degrees in (0, 30, 60, 90, 135, 180):
            polar(f * size, degrees)
    # The far series takes over at twice the radius of the sphere about the centre that holds
    # the coil; the series of an end at twice the sheet's radius from the end's centre.
    sphere = max(math.hypot(half, rmax), math.hypot(half, rmin))
    for side in (1 - 1e-6, 1 + 1e-6):
        polar(2 * sphere * side, 45)
        polar(2 * sphere * side, 100)
        polar(2 * rmax * side, 50, zmax)
        polar(2 * rmax * side, 90, zmax)
        polar(2 * rmax * side, 120, zmin)
    # The sheets, their neighbours, the edges' neighbours, the faces and the axis.
    for radius in {rmin, rmax} - {0.0}:
        out += [(radius, centre + 0.3 * half), (radius * (1 - 1e-3), centre), (radius * (1 + 1e-3), centre),
                (radius * (1 + 1e-6), zmax + 1e-6 * size), (radius * (1 - 1e-9), zmin - 1e-9 * size),
                (radius, zmax + 1e-3 * size), (-radius * (1 + 1e-3), centre - 0.2 * half)]
    out += [((rmin + rmax) / 2, zmax), ((rmin + rmax) / 2, zmin), (1e-9 * size, centre + 0.2 * size),
            (0.0, centre), (0.0, zmax), (rmax / 2, centre + 0.1 * half)]
    if rmin > 0:
        out.append((rmin / 2, centre))
    return out


def main():
    w = sys.stdout.write
    w("# The field and the flux function of single coils (Br, Bz in gauss; psi in gauss cm^2;\n")
    w("# lengths in cm; NI in A/cm) from the loops' integrated over the sheets at 60 digits:\n")
    w("# tests/model/ExactReference.py wrote it.\n")
    w("# name Zmin Zmax Rmin Rmax NI r z Br Bz psi\n")
    for name, zmin, zmax, rmin, rmax, NI in COILS:
        for r, z in points(zmin, zmax, rmin, rmax):
            br, bz, psi = coil_field(zmin, zmax, rmin, rmax, NI, r, z)
            w("%s %r %r %r %r %r %r %r %s %s %s\n" % (name, zmin, zmax, rmin, rmax, NI, r, z,
                                                      *(mp.nstr(v, 20, min_fixed=1, max_fixed=0) for v in (br, bz, psi))))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
