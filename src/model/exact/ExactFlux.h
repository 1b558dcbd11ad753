#pragma once
// The flux function of one coil:
//   psi(r, z) = integral from 0 to r of Bz(rho, z) rho drho,
// the flux of B through the disc of radius r at height z divided by 2 pi. Then
// Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz, psi is 0 on the axis and constant along every field
// line, and psi(-r, z) = psi(r, z). Unit: the field's unit times the length unit squared (G cm^2
// with lengths in cm and NI in A/cm). Same coil, sheets and signs as the field: +NI on Rmax, -NI on
// Rmin; a sheet of radius 0 adds nothing, nor does a coil with Zmax not above Zmin.
//
// psi is r times the azimuthal vector potential, so it stays finite on the sheets (where Bz
// jumps, psi only has a kink) and at their edge circles.

// The closed form of the finite sheets, with Bulirsch's cel (mu0 = 0.4 pi with the full pi, as
// the exact field). For a sheet of radius a, current K per unit length, at rho > 0, with for each
// end (zeta = z - Zmin for the lower one, z - Zmax for the upper one)
//   h = sqrt(zeta^2 + (a + rho)^2),  kc = sqrt(zeta^2 + (a - rho)^2) / h,  gamma = (a - rho) / (a + rho),
//   psi = (mu0 K / pi) a rho [ (zeta / h) (cel(kc, 1, 0, 1) - gamma^2 cel(kc, gamma^2, 0, 1)) ]_upper^lower.
// The bracket is evaluated so that it keeps its relative accuracy: by a power series of positive
// terms where the two cel terms would cancel (near the axis and far out in r), and, where the two
// ends' terms cancel (far above or below a sheet), as a Gauss-Legendre sum over the sheet's height
// of the loops' psi in a form with no cancellation. The result is within a few units of rounding
// of the largest |psi| of the coil everywhere, on and next to the sheets included, and within
// about 1e-13 of the local |psi| of each sheet far away.
double ExactCoilFlux(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, double NI);
