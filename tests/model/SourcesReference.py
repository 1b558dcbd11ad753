#!/usr/bin/env python3
"""Writes tests/data/model/SourcesReference.txt: the field, flux function and gradient of single
loops, annular disc sheets and windings of uniform current density, computed independently of
the model at 40 significant digits (mpmath), for the sources' accuracy tests.

A loop is taken by its complete elliptic integrals K and E; its gradient by mpmath's numerical
derivative of those closed forms. A disc sheet is the integral of loops over its radius, a
winding the double integral over its cross-section, both cut at the point's own radius and
height (on a sheet the two halves give the mean of the two sides). Units: gauss and cm with the
current in A (mu0 = 0.4 pi). Run once; the tests read the table:

    /usr/bin/python3 tests/model/SourcesReference.py > tests/data/model/SourcesReference.txt
"""

import mpmath as mp

mp.mp.dps = 40
MU0 = mp.mpf(4) * mp.pi / 10


def loop(a, rho, zeta):
    """(Br, Bz, psi) of a loop of radius a, unit current, at rho >= 0, zeta above its plane."""
    a, rho, zeta = mp.mpf(a), mp.mpf(rho), mp.mpf(zeta)
    if rho == 0:
        return mp.mpf(0), MU0 * a * a / (2 * (a * a + zeta * zeta) ** mp.mpf(1.5)), mp.mpf(0)
    with mp.extradps(30):
        d = (a - rho) ** 2 + zeta ** 2
        s = d + 4 * a * rho
        if d < s * mp.mpf(10) ** (-mp.mp.dps + 5):
            # On the wire, or nearer than the digits tell: a node of no weight.
            return mp.mpf(0), mp.mpf(0), mp.mpf(0)
        m = 4 * a * rho / s
        K, E = mp.ellipk(m), mp.ellipe(m)
        c = MU0 / (2 * mp.pi * mp.sqrt(s))
        br = c * zeta / rho * (-K + (a * a + rho * rho + zeta * zeta) / d * E)
        bz = c * (K + (a * a - rho * rho - zeta * zeta) / d * E)
        psi = MU0 * rho * mp.sqrt(a / rho) / (mp.pi * mp.sqrt(m)) * ((1 - m / 2) * K - E)
        return +br, +bz, +psi


def split(lo, hi, cut):
    pts = [lo]
    if lo < cut < hi:
        pts.append(cut)
    pts.append(hi)
    return pts


def disc(a1, a2, z0, rho, z):
    """(Br, Bz, psi) of a disc sheet of unit current per radius."""
    pts = split(mp.mpf(a1), mp.mpf(a2), mp.mpf(rho))
    if z == z0 and len(pts) == 3:
        # In its plane the loops' Bz has a principal value at the point's radius: take the
        # pieces symmetric about it in pairs, the rest as it is.
        c = min(rho - a1, a2 - rho)
        f = lambda t: loop(rho + t, rho, 0)[1] + loop(rho - t, rho, 0)[1]
        bz = mp.quad(f, [0, c])
        if rho - c > a1:
            bz += mp.quad(lambda a: loop(a, rho, 0)[1], [a1, rho - c])
        if rho + c < a2:
            bz += mp.quad(lambda a: loop(a, rho, 0)[1], [rho + c, a2])
        psi = mp.quad(lambda a: loop(a, rho, 0)[2], pts)
        return mp.mpf(0), bz, psi
    return tuple(mp.quad(lambda a, i=i: loop(a, rho, z - z0)[i], pts) for i in range(3))


def disc_gradient(a1, a2, z0, rho, z):
    """(dBr/dr, dBr/dz, dBz/dr, dBz/dz) of a disc sheet off its plane, by differentiating the
    loops under the integral."""
    def d(i, wrt):
        def g(a):
            if wrt == 0:
                return mp.diff(lambda x: loop(a, x, z - z0)[i], rho)
            return mp.diff(lambda x: loop(a, rho, x - z0)[i], z)
        return mp.quad(g, split(mp.mpf(a1), mp.mpf(a2), mp.mpf(rho)))
    return d(0, 0), d(0, 1), d(1, 0), d(1, 1)


def loop_gradient(a, rho, z):
    return tuple(mp.diff(lambda x: loop(a, x if w == 0 else rho, (z if w == 0 else x))[i], rho if w == 0 else z)
                 for i in (0, 1) for w in (0, 1))


def winding(r1, r2, z1, z2, rho, z):
    """(Br, Bz) of a winding of unit current density."""
    mp.mp.dps = 20
    out = tuple(mp.quad(lambda a, zp, i=i: loop(a, rho, z - zp)[i], split(mp.mpf(r1), mp.mpf(r2), mp.mpf(rho)),
                        split(mp.mpf(z1), mp.mpf(z2), mp.mpf(z))) for i in range(2))
    mp.mp.dps = 40
    return out


def emit(kind, geom, rho, z, values):
    print(kind, " ".join(mp.nstr(mp.mpf(x), 20) for x in geom), mp.nstr(mp.mpf(rho), 20), mp.nstr(mp.mpf(z), 20),
          " ".join(mp.nstr(v, 25) for v in values))


def main():
    print("# kind geometry... r z then Br Bz psi (field) or the four derivatives (gradient); unit current")
    loops = [(1, 0.5, 0.3), (1, 1e-6, 0.4), (1, 0.999, 0.001), (1, 3, 2), (1, 40, -30), (2.5, 2.4, 0), (1, 0.2, 5)]
    for a, rho, z in loops:
        emit("loop", [a], rho, z, loop(a, rho, z))
        if rho > 0:
            emit("loopgrad", [a], rho, z, loop_gradient(a, rho, z))
    # Each kind's series takes over from 1.25 radii of the sphere about its centre on (1.875 for
    # the first disc, 2.5769 for the winding): points just inside and just outside. Next to a
    # disc the graded rule keeps its digits (points 1e-3 of the width off its plane); the
    # winding's leaves the points nearer than 1e-3 of its width to an end face to the tanh-sinh
    # rule: points just outside and just inside that.
    discs = [((0.5, 1.5, 0), [(1.0, 0), (1.0, 0.01), (0.3, 0.2), (2, -1), (1e-5, 0.3), (20, 15), (1.49, 0.001),
                               (0.7, 0), (1.3, 1.34), (1.3, 1.36), (1.0, 0.0011), (1.0, -0.0009)]),
             ((0, 1, 0.5), [(0.5, 1.0), (0.5, 0.5), (3, 0.5)])]
    for (a1, a2, z0), pts in discs:
        for rho, z in pts:
            emit("disc", [a1, a2, z0], rho, z, disc(a1, a2, z0, rho, z))
            if z != z0:
                emit("discgrad", [a1, a2, z0], rho, z, disc_gradient(a1, a2, z0, rho, z))
    windings = [((1, 2, -0.5, 0.5), [(1.5, 0.2), (0.5, 0.7), (3, 1), (1.0, 0.5), (2.5, -0.4), (2.0, 1.61),
                                     (2.0, 1.63), (1.5, 0.5011), (1.5, -0.5009)])]
    for (r1, r2, z1, z2), pts in windings:
        for rho, z in pts:
            emit("winding", [r1, r2, z1, z2], rho, z, winding(r1, r2, z1, z2, rho, z))


if __name__ == "__main__":
    main()
