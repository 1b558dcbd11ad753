#!/usr/bin/env python3
# Writes sheet_flux.txt: the flux function psi(r, z) of single current sheets, to 25 digits,
# for the model tests. Run once; the table is kept in the repository.
#
# psi is computed from its definition as r times the vector potential, here the sum over the
# sheet's height of its loops' psi (mpmath quadrature at high precision). A loop of radius a with
# unit current has, with m = 4 a r / ((a + r)^2 + zeta^2),
#   psi = r A = (mu0 / pi) r sqrt(a / r) ((1 - m/2) K(m) - E(m)) / sqrt(m)      (mu0 = 0.4 pi),
# and (1 - m/2) K(m) - E(m) = (pi / 32) m^2 2F1(3/2, 3/2; 3; m), used for small m, where the
# difference of K and E would cancel.
#
# Columns: a Zmin Zmax K r z psi (the sheet of radius a from Zmin to Zmax carrying K per unit
# length; cm, A/cm, G cm^2).
import mpmath as mp

mp.mp.dps = 40


def loop_psi(a, r, zeta):
    m = 4 * a * r / ((a + r) ** 2 + zeta ** 2)
    if m >= 1:
        return mp.mpf(0)  # the loop through the point: a single point of a log singularity
    if m < mp.mpf("0.5"):
        bracket = mp.pi / 32 * m ** 2 * mp.hyp2f1(1.5, 1.5, 3, m)
    else:
        bracket = (1 - m / 2) * mp.ellipk(m) - mp.ellipe(m)
    return mp.mpf("0.4") * r * mp.sqrt(a / r) * bracket / mp.sqrt(m)


def sheet_psi(a, zmin, zmax, K, r, z):
    a, zmin, zmax, K, r, z = (mp.mpf(x) for x in (a, zmin, zmax, K, r, z))
    if r == 0:
        return mp.mpf(0)
    points = [zmin, z, zmax] if zmin < z < zmax else [zmin, zmax]
    return K * mp.quad(lambda zp: loop_psi(a, r, z - zp), points)


# Sheets: a short fat one, the example's outer sheet, a long thin one, a thin disc-like ring.
sheets = [(1.0, -1.0, 1.0, 1.0), (10.0, -5.0, 5.0, 9550.0), (1.0, 0.0, 100.0, -3.0), (5.0, -0.05, 0.05, 1.0)]
radii = [1e-6, 1e-3, 0.1, 0.5, 0.999, 1 - 1e-9, 1.0, 1 + 1e-9, 1.001, 2.0, 10.0, 1e3, 1e4]
heights = [-1000.0, -10.0, -1e-9, 0.0, 1e-3, 0.5, 1.0, 1.2, 4.0, 1e4]  # in sheet lengths from Zmin

with open("sheet_flux.txt", "w") as out:
    for a, zmin, zmax, K in sheets:
        L = zmax - zmin
        for fr in radii:
            for fz in heights:
                r = fr * a
                z = zmin + fz * L
                psi = sheet_psi(a, zmin, zmax, K, r, z)
                out.write(f"{a!r} {zmin!r} {zmax!r} {K!r} {r!r} {z!r} {mp.nstr(psi, 25)}\n")
