#!/usr/bin/env python3
"""Writes tests/data/model/EdgeReference.txt: the field of windings whose wall or height is thin,
on and next to their faces and corners, and of thin radially magnetised rings on the axis,
computed independently of the model at 40 significant digits (mpmath), for the sources' tests.

A winding of unit current density is the integral over its radius of thin solenoids:
  - Br from the loops' flux function, r Br = -d psi / dz, so that over the height the sheet's
    Br is psi's difference between the ends, psi of each loop by its elliptic integrals K and E;
  - Bz from the solenoid's closed form in K and the complete integral of the third kind Pi,
    checked here against the loops' Bz integrated over the height at generic points.
The integral over the radius is cut at the point's radius and graded towards it by the distance
to the nearest face, so that mpmath's rule sees the (near) logarithm at an end of each piece.
A ring is two disc sheets of opposite current on its end faces: on the axis its Bz and dBz/dz
are the integrals of the loops' axis formulas over the radius, here in closed form.

Units: gauss and cm, current density 1 A/cm^2, sheet current 1 A/cm (mu0 = 0.4 pi). Run once:

    /usr/bin/python3 tests/model/EdgeReference.py > tests/data/model/EdgeReference.txt
"""

import mpmath as mp

mp.mp.dps = 40
MU0 = mp.mpf(4) * mp.pi / 10


def extra(kc2):
    """Digits to carry where m = 1 - kc^2 lies next to 1 (next to the wire or an edge circle)."""
    return int(max(0, -mp.log10(kc2))) + 10 if kc2 > 0 else 10


def loop_psi(a, rho, zeta):
    """psi of a loop of radius a, unit current, at rho > 0, zeta above its plane."""
    d = (a - rho) ** 2 + zeta ** 2
    s = d + 4 * a * rho
    if d == 0:
        return mp.mpf(0)  # a node that rounded onto the wire: of no weight
    with mp.extradps(extra(d / s) + 2 * int(max(0, -mp.log10(4 * a * rho / s)))):
        s = d + 4 * a * rho
        m = 4 * a * rho / s
        K, E = mp.ellipk(m), mp.ellipe(m)
        return +(MU0 * rho * mp.sqrt(a / rho) / (mp.pi * mp.sqrt(m)) * ((1 - m / 2) * K - E))


def loop_bz(a, rho, zeta):
    d = (a - rho) ** 2 + zeta ** 2
    s = d + 4 * a * rho
    with mp.extradps(extra(d / s)):
        d = (a - rho) ** 2 + zeta ** 2
        s = d + 4 * a * rho
        m = 4 * a * rho / s
        K, E = mp.ellipk(m), mp.ellipe(m)
        return +(MU0 / (2 * mp.pi * mp.sqrt(s)) * (K + (a * a - rho * rho - zeta * zeta) / d * E))


def end_bz(a, rho, zeta):
    """The solenoid's Bz term of one end (zeta = z - z_end) per unit sheet current:
    (mu0 / pi) a / (a + rho) zeta / h cel(kc, gamma^2, 1, gamma), cel in Legendre's forms."""
    if zeta == 0 or a == rho:
        return mp.mpf(0)  # the step's middle, or a node that rounded onto the sheet
    h2 = zeta ** 2 + (a + rho) ** 2
    kc2 = (zeta ** 2 + (a - rho) ** 2) / h2
    with mp.extradps(extra(kc2) + extra((a - rho) ** 2 / h2)):
        h2 = zeta ** 2 + (a + rho) ** 2
        kc2 = (zeta ** 2 + (a - rho) ** 2) / h2
        m = 1 - kc2
        g = (a - rho) / (a + rho)
        p = g * g
        n = 1 - p
        K = mp.ellipk(m)
        cel = K + (g - p) * (mp.ellippi(n, m) - K) / n
        return +(MU0 / mp.pi * a / (a + rho) * zeta / mp.sqrt(h2) * cel)


def sheet_bz(a, z1, z2, rho, z):
    return end_bz(a, rho, z - z1) - end_bz(a, rho, z - z2)


def check_sheet():
    """The closed form against the loops over the height, at points off the sheet."""
    for a, z1, z2, rho, z in [(1, -0.5, 0.5, 0.7, 0.2), (2, 0, 1, 3, 1.5), (0.5, -1, 1, 0.2, -2)]:
        a, z1, z2, rho, z = map(mp.mpf, (a, z1, z2, rho, z))
        q = mp.quad(lambda zp: loop_bz(a, rho, z - zp), [z1, z2])
        assert abs(q - sheet_bz(a, z1, z2, rho, z)) < mp.mpf(10) ** -30 * abs(q), (a, rho, z)


def radial_points(r1, r2, rho, near):
    """Cuts of the radius: the ends, the point's radius and a geometric grading towards it."""
    pts = {r1, r2}
    if r1 < rho < r2:
        pts.add(rho)
    step = max(near, mp.mpf(10) ** -30)
    while step < r2 - r1:
        for x in (rho - step, rho + step):
            if r1 < x < r2:
                pts.add(x)
        step *= 10
    return sorted(pts)


def winding(r1, r2, z1, z2, rho, z):
    """(Br, Bz) of a winding of unit current density."""
    r1, r2, z1, z2, rho, z = map(mp.mpf, (r1, r2, z1, z2, rho, z))
    near = min(abs(z - z1), abs(z - z2))
    if near == 0:
        near = min(r2 - r1, z2 - z1) * mp.mpf(10) ** -20
    pts = radial_points(r1, r2, rho, near)
    br = -mp.quad(lambda a: loop_psi(a, rho, z - z1) - loop_psi(a, rho, z - z2), pts) / rho
    bz = mp.quad(lambda a: sheet_bz(a, z1, z2, rho, z), pts)
    return br, bz


def ring_axis(a1, a2, z1, z2, z):
    """Bz and dBz/dz on the axis of a ring's two face discs, current +1 per radius on the
    bottom face and -1 on the top: a loop's axis field is (mu0 / 2) a^2 / (a^2 + u^2)^(3/2)."""
    a1, a2, z1, z2, z = map(mp.mpf, (a1, a2, z1, z2, z))

    def disc(u):
        f = lambda a: mp.log(a + mp.sqrt(a * a + u * u)) - a / mp.sqrt(a * a + u * u)
        return MU0 / 2 * (f(a2) - f(a1))

    def disc_dz(u):
        # d/du of a^2 / (a^2 + u^2)^(3/2) integrated over a: -3 u a^2 / (a^2 + u^2)^(5/2).
        return -3 * MU0 / 2 * u * mp.quad(lambda a: a * a / (a * a + u * u) ** mp.mpf(2.5), [a1, a2])

    return disc(z - z1) - disc(z - z2), disc_dz(z - z1) - disc_dz(z - z2)


def loop_br(a, rho, zeta):
    d = (a - rho) ** 2 + zeta ** 2
    s = d + 4 * a * rho
    with mp.extradps(extra(d / s)):
        d = (a - rho) ** 2 + zeta ** 2
        s = d + 4 * a * rho
        m = 4 * a * rho / s
        K, E = mp.ellipk(m), mp.ellipe(m)
        return +(MU0 / (2 * mp.pi * mp.sqrt(s)) * zeta / rho * (-K + (a * a + rho * rho + zeta * zeta) / d * E))


def disc_br(a1, a2, z0, rho, z):
    """Br of a disc sheet of unit current per radius, graded towards the point's radius."""
    a1, a2, z0, rho, z = map(mp.mpf, (a1, a2, z0, rho, z))
    return mp.quad(lambda a: loop_br(a, rho, z - z0), radial_points(a1, a2, rho, abs(z - z0)))


def contact_stiffness():
    """kz (N/cm) at contact of a disc magnet (r 0..2, z -0.5..0.3 cm, 1.2 T along +z) moving under
    a fixed radial ring (r 1..2, z 0.3..1.3, 1.1 T, -r: -M on its bottom face, +M on its top): the
    moving outer sheet's slope integral a K (Br(top) - Br(bottom)) in the ring's field, Br at the
    top taken 1e-30 below the ring's face, the limit from the side the disc can go."""
    m_disc = mp.mpf(12000) / (MU0)
    m_ring = mp.mpf(11000) / (MU0)
    gap = mp.mpf(10) ** -30

    def br(z):
        return -m_ring * disc_br(1, 2, 0.3, 2, z) + m_ring * disc_br(1, 2, 1.3, 2, z)

    c = 2 * mp.pi * mp.mpf(10) ** -6  # 2 pi 1e-2 u^2 with u = 0.01 m per cm
    return c * m_disc * 2 * (br(mp.mpf(0.3) - gap) - br(mp.mpf(-0.5)))


def nstr(x, digits=25):
    return mp.nstr(mp.mpf(x), digits)


def main():
    check_sheet()
    print("# winding r1 r2 z1 z2 r z Br Bz (unit current density); ringaxis a1 a2 z1 z2 z Bz dBz_dz")
    windings = [
        ((5, 5.0005, -2, 2), [(5, 2), (5.00025, 2), (5.00025, 2.0000001), (5.0002, 1.99999), (5.001, 2),
                              (5.0005, 1.9), (5.00025, -2)]),
        ((5, 5.00005, -2, 2), [(5, 2), (5.000025, 2.00001), (5.00001, 2)]),
        ((5, 5.000005, -2, 2), [(5, 2), (5.0000025, 2), (4.999, 2.0000001)]),
        ((2, 6, 0, 4e-6), [(4.1, 4e-6), (4.1, 2e-6), (4.1, 1e-5), (4.1, 0.5), (6, 4e-6), (6.00001, 2e-6),
                           (2, 0), (6, 2e-6), (2, 1e-6), (6.000000001, 2e-6)]),
    ]
    for (r1, r2, z1, z2), pts in windings:
        for rho, z in pts:
            br, bz = winding(r1, r2, z1, z2, rho, z)
            print("winding", " ".join(nstr(x, 20) for x in (r1, r2, z1, z2, rho, z)), nstr(br), nstr(bz))
    rings = [((5, 5.0001, -1, 1), [0.5, 0, 1, 3, -7]), ((0.05, 0.050001, -0.01, 0.01), [0.005]),
             ((500, 500.01, -100, 100), [50])]
    for (a1, a2, z1, z2), zs in rings:
        for z in zs:
            bz, dz = ring_axis(a1, a2, z1, z2, z)
            print("ringaxis", " ".join(nstr(x, 20) for x in (a1, a2, z1, z2, z)), nstr(bz), nstr(dz))
    print("# contact: kz (N/cm) of a disc magnet under a radial ring, touching (contact_stiffness)")
    print("contact", nstr(contact_stiffness()))


if __name__ == "__main__":
    main()
