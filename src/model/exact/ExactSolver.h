#pragma once
// The exact field of one coil: the closed form of its two finite cylindrical current sheets
// (+NI on Rmax, -NI on Rmin, both from Zmin to Zmax), written with Bulirsch's generalised
// complete elliptic integral. Same coil, units and signs as the slices (CoilBr, CoilBz), but no
// slicing and no angle rule. The magnetic constant is 0.4 pi with the full double value of pi
// (gauss, cm, A/cm); the slices keep their ten-digit PI.
//
// Accuracy: Br and Bz within 1e-12 of the local |B| at any distance, near and far, on and off the
// axis (checked against an independent 60-digit integration for coils from 1e-3 to 1e3 in size,
// thin and thick rings, flat discs and long rods; typically a few units of rounding). Where the
// closed form would be a small difference of large terms it takes a form that is not:
// - on the axis, each sheet's two end terms in the form without cancellation;
// - twice the sheet's radius or more from an end, that end's term by its own series (the field of
//   a charged disc, plus the step inside the sheet's cylinder), which keeps its digits where the
//   closed form's integral for Bz nearly vanishes (beside a long rod);
// - twice the radius of the sphere about the coil's centre that holds it or more, the whole
//   coil's Legendre series (ExactFarField.h).
// Only a thin ring loses digits of its own: its field is the difference of its two sheets'.
//
// Conventions where the field has no value:
// - on a sheet (r equal to its radius, z strictly between the ends) Bz jumps by 0.4 pi NI; the
//   result is the mean of the two sides;
// - on a sheet's edge circle (r equal to its radius, z at an end) Br is infinite: that sheet's
//   Br is written as 0, and its Bz is the finite value of the formula (the mean of the two sides
//   along the end face).
// Nothing that is not a finite number comes out for finite input (short of NI so large that the
// true field overflows).
//
// The batch path (ExactBatch.h) gives the same results bit for bit, many points at a time.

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

// One sheet (Rmin 0, Rmax rho + t) at (rho > 0, z), its radius given by its distance t from the
// point's, held exactly: next to the sheet its field turns on that distance, which rho + t
// would round. Where a - rho is exact anyway (rho + t representable) it equals ExactCoilField
// bit for bit.
BrBz ExactSheetAtOffset(double rho, double z, double Zmin, double Zmax, double t, double K);

// The same split by component, with the arguments of CoilBr/CoilBz; Nz and Nr are not used.
double ExactCoilBr(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
double ExactCoilBz(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
