#pragma once
// The exact field of one coil: the closed form of its two finite cylindrical current sheets
// (+NI on Rmax, -NI on Rmin, both from Zmin to Zmax), written with Bulirsch's generalised
// complete elliptic integral. Same coil, units and signs as the slices (CoilBr, CoilBz), but no
// slicing and no angle rule: the result is exact up to rounding, also right next to a sheet.
// The magnetic constant is 0.4 pi with the full double value of pi (gauss, cm, A/cm); the slices
// keep their ten-digit PI.
//
// Accuracy: the absolute error is a few units of rounding times 0.4 pi NI, everywhere. Far from
// the coil (hundreds of radii) the field is a small difference of the two ends' terms, so its
// relative error grows there; near the axis the same holds for Br.
//
// Conventions where the field has no value:
// - on a sheet (r equal to its radius, z strictly between the ends) Bz jumps by 0.4 pi NI; the
//   result is the mean of the two sides;
// - on a sheet's edge circle (r equal to its radius, z at an end) Br is infinite: that sheet's
//   Br is written as 0, and its Bz is the finite value of the formula (the mean of the two sides
//   along the end face).
// Nothing that is not a finite number comes out for finite input (short of NI so large that the
// true field overflows).

// Bulirsch's generalised complete elliptic integral
//   cel(kc, p, a, b) = integral over phi in [0, pi/2] of
//       (a cos^2 + b sin^2) / ((cos^2 + p sin^2) sqrt(cos^2 + kc^2 sin^2)),
// by his iteration (arithmetic-geometric mean). For p < 0 it gives the Cauchy principal value.
// It needs kc != 0 (the integral diverges there): kc = 0 gives NaN. The iteration stops after a
// fixed number of rounds whatever the input, so no input makes it loop without end.
double cel(double kc, double p, double a, double b);

struct BrBz {
    double Br = 0;
    double Bz = 0;
};

// Both components of one coil at (r, z) in one go (they share most of the work). A sheet of
// radius 0 adds nothing (a solid cylinder has Rmin 0); a coil with Zmax not above Zmin adds
// nothing; Br is exactly 0 on the axis. A negative r is the point mirrored through the axis
// (Br changes sign, Bz does not); a negative radius is taken as its size.
BrBz ExactCoilField(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, double NI);

// The same split by component, with the arguments of CoilBr/CoilBz; Nz and Nr are not used.
double ExactCoilBr(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
double ExactCoilBz(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
