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

// Integral over phi in [0, PI] of cos(phi) / sqrt(D), D = zeta^2 + 1 + rho^2 - 2 rho cos(phi), by
// the slices' 20-point midpoint rule: the vector potential of one loop of radius 1.
double PhiIntegralFlux(double zeta, double rho);

// The slices: each sheet cut into Nz loops as CoilBr/CoilBz cut it, each loop's psi = r A(r, z)
// with the same 20-point rule over the loop angle. Differentiated, this sum is exactly the
// slices' Bz and Br: (1/r) dpsi/dr of each loop term is the CoilBz term and -(1/r) dpsi/dz the
// CoilBr term, node by node of the rule, so its contours follow the slices field. Nr is not used;
// Nz below 1 adds nothing.
double CoilFlux(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
