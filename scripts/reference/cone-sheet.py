#!/usr/bin/env python3
"""Reference values of the conical sheet's field and flux function, to 30 digits, for tests/model.

Run once from the repository's top folder (needs python3-mpmath):

    /usr/bin/python3 scripts/reference/cone-sheet.py

A conical sheet is a straight edge from (r1, z1) to (r2, z2) in the r-z plane carrying the
azimuthal current K = 1 A/cm per unit length along it: the integral along the edge of circular
loops, each from its closed form with complete elliptic integrals (mu0 = 0.4 pi gauss cm / A):
  Bz  = (mu0 I / 2 pi) / h (K(m) + (a^2 - rho^2 - zeta^2) / d^2 E(m)),
  Br  = (mu0 I / 2 pi) zeta / (rho h) (-K(m) + (a^2 + rho^2 + zeta^2) / d^2 E(m)),
  psi = (mu0 I / pi) sqrt(a rho) / k ((1 - m / 2) K(m) - E(m)),
h^2 = (a + rho)^2 + zeta^2, d^2 = (a - rho)^2 + zeta^2, m = k^2 = 4 a rho / h^2. The integral is
tanh-sinh in the offset u from the point's foot on the edge, cut there; where the foot lies on
the edge the two sides are folded, f(t0 + u) + f(t0 - u), so that the field across the point
(1/distance, a principal value on the edge itself) cancels.

Writes tests/data/model/cone-sheet.txt: one line per point, "r1 z1 r2 z2 r z Br Bz psi".
"""

import os

import mpmath as mp

mp.mp.dps = 40
MU0 = mp.mpf("0.4") * mp.pi


def loop(rho, zeta, off):
    """Br, Bz, psi of a unit loop of radius a = rho + off at (rho >= 0, zeta); the offset is given
    apart so that next to the wire the distance keeps all its digits."""
    a = rho + off
    if a <= 0:
        return mp.mpf(0), mp.mpf(0), mp.mpf(0)
    d2 = off**2 + zeta**2
    h2 = (a + rho) ** 2 + zeta**2
    h = mp.sqrt(h2)
    if rho == 0:
        return mp.mpf(0), MU0 * a * a / (2 * h2 * h), mp.mpf(0)
    # Next to the wire m = 1 - d^2 / h^2 is near 1: digits enough that it keeps d^2 / h^2 whole.
    # Near the axis (m small) Br is a difference of order m of two terms of order 1: digits for it too.
    extra = max(0, int(-mp.log10(d2 / h2))) + max(0, int(-mp.log10(4 * a * rho / h2))) + 10
    with mp.workdps(mp.mp.dps + extra):
        m = 1 - d2 / h2
        K, E = mp.ellipk(m), mp.ellipe(m)
        c = MU0 / (2 * mp.pi)
        bz = c / h * (K + (off * (a + rho) - zeta * zeta) / d2 * E)
        br = c * zeta / (rho * h) * (-K + (a * a + rho * rho + zeta * zeta) / d2 * E)
        psi = 2 * c * mp.sqrt(a * rho) / mp.sqrt(m) * ((1 - m / 2) * K - E)
    return +br, +bz, +psi


def cone(edge, r, z):
    r1, z1, r2, z2 = [mp.mpf(x) for x in edge]
    rho, z = mp.mpf(r), mp.mpf(z)
    dr, dz = r2 - r1, z2 - z1
    L = mp.sqrt(dr * dr + dz * dz)
    t0 = ((rho - r1) * dr + (z - z1) * dz) / (dr * dr + dz * dz)
    if abs((rho - r1) * dz - (z - z1) * dr) / L < mp.mpf("1e-14"):
        # On the edge to the rounding of its double: the point taken on the edge (the sheet's
        # mean of its two sides; its normal field is continuous across it).
        rho, z = r1 + t0 * dr, z1 + t0 * dz

    # The foot's offset from the point: the loop at t0 + u is off by it plus u times the step.
    pr, pz = r1 + t0 * dr - rho, z1 + t0 * dz - z

    def f(u, j):
        if u == 0:
            return mp.mpf(0)
        return loop(rho, -(pz + u * dz), pr + u * dr)[j] * L

    out = []
    for j in range(3):
        lo, hi = -t0, 1 - t0
        if lo < 0 < hi:
            m = min(-lo, hi)
            total = mp.quad(lambda u: f(u, j) + f(-u, j), [0, m])
            if hi > m:
                total += mp.quad(lambda u: f(u, j), [m, hi])
            elif -lo > m:
                total += mp.quad(lambda u: f(u, j), [lo, -m])
        else:
            total = mp.quad(lambda u: f(u, j), [lo, hi])
        out.append(total)
    return out


def points(edge):
    """Far, near and on the edge, on the axis, beyond its ends."""
    r1, z1, r2, z2 = edge
    dr, dz = r2 - r1, z2 - z1
    L = (dr * dr + dz * dz) ** 0.5
    nr, nz = dz / L, -dr / L
    pts = []
    for t in (0.3, 0.5, 0.77):
        fr, fz = r1 + t * dr, z1 + t * dz
        for h in (0.0, 1e-9, -1e-6, 1e-4, -1e-3, 0.02, -0.2, 0.6):
            pts.append((fr + h * nr, fz + h * nz))
    for (r, z) in ((0.0, z1 - 1), (0.0, 0.5 * (z1 + z2)), (0.0, z2 + 2), (r1 + 1e-5, z1 + 1e-5), (r2 - 2e-4, z2),
                   (r2 + 3 * nr * 0 + 0.1 * dr, z2 + 0.1 * dz), (4.0, 3.0), (0.05, 0.5 * (z1 + z2)), (12.0, -7.0)):
        if r >= 0:
            pts.append((r, z))
    return pts


EDGES = [
    (1.0, 0.0, 2.0, 1.0),   # outward and up at 45 degrees
    (0.0, 0.0, 1.5, -1.0),  # from the axis (a cone's tip) down and out
    (2.0, 0.5, 1.8, 2.5),   # steep, leaning in
    (3.0, 2.0, 0.5, 2.3),   # nearly flat, inward
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "tests", "data", "model", "cone-sheet.txt")
    with open(path, "w") as out:
        out.write("# r1 z1 r2 z2 r z Br Bz psi: the conical sheet of K = 1 A/cm (scripts/reference/cone-sheet.py)\n")
        for edge in EDGES:
            for (r, z) in points(edge):
                br, bz, psi = cone(edge, r, z)
                values = [repr(float(x)) for x in edge] + [repr(float(r)), repr(float(z))]
                values += [mp.nstr(v, 30) for v in (br, bz, psi)]
                out.write(" ".join(values) + "\n")


if __name__ == "__main__":
    main()
