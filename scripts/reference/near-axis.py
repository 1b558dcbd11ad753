#!/usr/bin/env python3
"""Reference values of the slices solver near the axis, to 20 digits, for tests/model.

Run once from the repository's top folder (needs python3-mpmath):

    python3 scripts/reference/near-axis.py

Each current loop's field comes from its closed form with complete elliptic integrals, evaluated
with enough digits that the cancellation near the axis (Br is a difference of order rho^2 of two
terms of order 1) costs nothing. The slices' own constants are kept: the magnetic constant is
0.4 x 3.141592654, and a coil's loops sit at the mid-heights the program forms by repeated
addition in double precision (Python's floats are the same doubles).

Writes:
  tests/data/model/loop-near-axis.txt    one loop of radius 1 at height 0 with k = 1:
                                          rho zeta Br Bz (Bz on the axis is PI (zeta^2 + 1)^-1.5)
  tests/data/model/magnet-near-axis.txt  the example magnet: r z Br Bz, and the sums of the
                                          loops' |Br| and |Bz| terms
"""

import os

import mpmath as mp

PI = 3.141592654  # the slices' ten-digit constant


def loop_terms(rho, zeta):
    """Br and Bz of a loop of radius 1 with k = 1 at (rho, zeta), rho != 0."""
    rho = mp.mpf(rho)
    zeta = mp.mpf(zeta)
    m0 = 4 * abs(rho) / ((1 + abs(rho)) ** 2 + zeta**2)
    digits = 40 + 2 * max(0, int(-mp.log10(m0)))
    with mp.workdps(digits):
        r, z = abs(rho), zeta
        m = 4 * r / ((1 + r) ** 2 + z * z)
        K, E = mp.ellipk(m), mp.ellipe(m)
        near = (1 - r) ** 2 + z * z
        far = mp.sqrt((1 + r) ** 2 + z * z)
        scale = mp.mpf(PI) / mp.pi
        bz = scale * (K + (1 - r * r - z * z) / near * E) / far
        br = scale * z / (r * far) * (-K + (1 + r * r + z * z) / near * E)
        if rho < 0:
            br = -br
        return +br, +bz


def read_magnet(path):
    with open(path) as f:
        tokens = f.read().split()
    n = int(tokens[0])
    coils = []
    for i in range(n):
        zmin, zmax, rmin, rmax = (float(t) for t in tokens[1 + 7 * i : 5 + 7 * i])
        nz, ni = int(tokens[5 + 7 * i]), float(tokens[7 + 7 * i])
        coils.append((zmin, zmax, rmin, rmax, nz, ni))
    return coils


def magnet_field(coils, r, z):
    """The slices' field of the whole magnet: every loop exact, at the program's mid-heights."""
    br = bz = abs_br = abs_bz = mp.mpf(0)
    for zmin, zmax, rmin, rmax, nz, ni in coils:
        dz = (zmax - zmin) / nz
        zp = zmin + dz / 2
        j = 0
        while j < nz and zp < zmax:
            for radius, sign in ((rmin, -1), (rmax, 1)):
                if radius == 0:
                    continue
                k = ((dz * ni) / radius) / 5  # as the program forms it
                if r == 0:
                    tz = mp.mpf(PI) * (((mp.mpf(z) - zp) / radius) ** 2 + 1) ** mp.mpf(-1.5)
                    tr = mp.mpf(0)
                else:
                    tr, tz = loop_terms(mp.mpf(r) / radius, (mp.mpf(z) - zp) / radius)
                br += sign * k * tr
                bz += sign * k * tz
                abs_br += abs(k * tr)
                abs_bz += abs(k * tz)
            j += 1
            zp += dz
    return br, bz, abs_br, abs_bz


def column_near_zero():
    """The column of fieldmap --rr1 -3 --rr2 3 --nrr 30 next to r = 0, by repeated addition."""
    r, dr = -3.0, (3.0 - -3.0) / 30
    while abs(r) > 0.1:
        r += dr
    return r


def main():
    mp.mp.dps = 30
    out = os.path.join("tests", "data", "model")

    rhos = [0.3, 0.1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-8, 1e-12, 1e-16, 1e-100, 1e-300, 1e-310, -1e-5]
    zetas = [0.0, 0.3, -1.0, 3.0, 30.0, 300.0, 3e4]
    rows = [(rho, zeta) for rho in rhos for zeta in zetas]
    # Far from the loop, off the axis: where the series cannot serve.
    rows += [(100.0, 1000.0), (2000.0, 1e4), (1.0, 0.5), (5.0, -2.0)]
    with open(os.path.join(out, "loop-near-axis.txt"), "w") as f:
        f.write("# rho zeta Br Bz: one current loop of radius 1 at height 0, k = 1 (scripts/reference/near-axis.py)\n")
        for rho, zeta in rows:
            br, bz = loop_terms(rho, zeta)
            f.write(f"{rho!r} {zeta!r} {mp.nstr(br, 20)} {mp.nstr(bz, 20)}\n")

    coils = read_magnet(os.path.join("examples", "MagData1.txt"))
    radii = [0.0, column_near_zero(), 1e-310, 1e-300, 1e-12, 1e-8, 1e-6, 1e-4, 1e-2]
    with open(os.path.join(out, "magnet-near-axis.txt"), "w") as f:
        f.write("# r z Br Bz sum|Br| sum|Bz|: examples/MagData1.txt by the slices (scripts/reference/near-axis.py)\n")
        for z in (0.1, 4.9, 20.0):
            for r in radii:
                br, bz, abr, abz = magnet_field(coils, r, z)
                f.write(f"{r!r} {z!r} {mp.nstr(br, 20)} {mp.nstr(bz, 20)} {mp.nstr(abr, 6)} {mp.nstr(abz, 6)}\n")


if __name__ == "__main__":
    main()
