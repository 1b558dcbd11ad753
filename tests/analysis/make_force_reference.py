#!/usr/bin/env python3
# Writes ../data/analysis/ForceReference.txt: the axial force between two coaxial coils, each a
# pair of current sheets (+NI on Rmax, -NI on Rmin), from the mutual inductance of two coaxial
# loops with the complete elliptic integrals K and E, in 30-digit arithmetic. Independent of the
# program: no Br, no sheet field, no quadrature of its own.
#
# Loops of radii a, b at axial distance s: M(s) = mu0 sqrt(ab) ((2/k - k) K(k) - (2/k) E(k)),
# k^2 = 4ab / ((a + b)^2 + s^2). The force on loop 2 along +z is I1 I2 dM/ds (s = z2 - z1). Over
# sheet 1 (K1 per metre, z from u1 to u2) and sheet 2 (K2, from w1 to w2) it integrates to
#   F = K1 K2 [P(w2 - u1) - P(w1 - u1) - P(w2 - u2) + P(w1 - u2)],  P(x) = integral_0^x M(s) ds,
# where M has only a logarithmic singularity (a = b, s = 0), which the tanh-sinh rule of mpmath
# integrates at its end point.
#
# Lengths in the file are centimetres, NI in A/cm; the force on the moving coil is in newtons.
# Run once: python3 make_force_reference.py > ../data/analysis/ForceReference.txt

import mpmath as mp

mp.mp.dps = 30
MU0 = 4 * mp.pi * mp.mpf('1e-7')


def ellipke(k, kc):
    """K(k) and E(k) by the arithmetic-geometric mean, from k and k' = sqrt(1 - k^2) given
    apart, so that k close to 1 loses nothing to 1 - k^2."""
    a, b, c = mp.mpf(1), kc, k
    total = c * c / 2
    weight = mp.mpf(1) / 2
    while abs(c) > mp.eps * a:
        a, b, c = (a + b) / 2, mp.sqrt(a * b), (a - b) / 2
        weight *= 2
        total += weight * c * c
    kk = mp.pi / (2 * a)
    return kk, kk * (1 - total)


def mutual(a, b, s):
    d = (a + b) ** 2 + s ** 2
    k = mp.sqrt(4 * a * b / d)
    kc = mp.sqrt(((a - b) ** 2 + s ** 2) / d)
    kk, ee = ellipke(k, kc)
    return MU0 * mp.sqrt(a * b) * ((2 / k - k) * kk - (2 / k) * ee)


def p(a, b, x):
    if x == 0:
        return mp.mpf(0)
    sign = 1 if x > 0 else -1
    return sign * mp.quad(lambda s: mutual(a, b, s), [0, abs(x)])


def sheet_force(a, k1, u1, u2, b, k2, w1, w2):
    """Force on sheet 2 (radius b) from sheet 1 (radius a); SI units."""
    return k1 * k2 * (p(a, b, w2 - u1) - p(a, b, w1 - u1) - p(a, b, w2 - u2) + p(a, b, w1 - u2))


def sheets(coil):
    zmin, zmax, rmin, rmax, ni = [mp.mpf(v) for v in coil]
    cm = mp.mpf('0.01')
    out = []
    if rmin != 0:
        out.append((rmin * cm, -100 * ni, zmin * cm, zmax * cm))
    if rmax != 0:
        out.append((rmax * cm, 100 * ni, zmin * cm, zmax * cm))
    return out


def coil_force(fixed, moving):
    total = mp.mpf(0)
    for a, k1, u1, u2 in sheets(fixed):
        for b, k2, w1, w2 in sheets(moving):
            total += sheet_force(a, k1, u1, u2, b, k2, w1, w2)
    return total


# fixed coil, moving coil: Zmin Zmax Rmin Rmax NI (as decimal text, read exactly by both sides)
CASES = [
    # two cylinders of one radius, stacked and touching: ends aligned on one edge circle
    (('-1', '0', '0', '1', '9550'), ('0', '1', '0', '1', '9550')),
    # the same with a gap
    (('-1', '0', '0', '1', '9550'), ('0.3', '1.3', '0', '1', '9550')),
    # two rings of the same radii, touching, different heights
    (('-2', '0', '1', '2', '9550'), ('0', '1.5', '1', '2', '9550')),
    # a ring around a cylinder, radially touching: the ring's inner sheet lies on the cylinder's
    # outer sheet, whose upper end is inside the ring's height
    (('-1', '1', '0', '1', '9550'), ('0', '1.5', '1', '2', '-9550')),
    # a ring inside a ring, radially touching, lower ends aligned
    (('0', '1', '2', '3', '8000'), ('0', '2', '1', '2', '8000')),
    # different radii, opposite magnetisation, a gap
    (('0', '1', '0.5', '1.5', '8000'), ('1.2', '2', '0.8', '2.5', '-5000')),
    # radii a millionth apart, touching
    (('-1', '0', '0', '1', '9550'), ('0', '1', '0', '1.000001', '9550')),
    # a thin ring over a wide cylinder, overlapping in z but not in r
    (('-3', '3', '0', '4', '7000'), ('-1', '0.5', '4', '4.2', '7000')),
]


def main():
    print('# Force on the moving coil from the fixed coil, in newtons (lengths cm, NI A/cm).')
    print('# fixed: Zmin Zmax Rmin Rmax NI | moving: Zmin Zmax Rmin Rmax NI | Fz')
    for fixed, moving in CASES:
        f = coil_force(fixed, moving)
        print(' '.join(fixed), ' '.join(moving), mp.nstr(f, 20))


if __name__ == '__main__':
    main()
