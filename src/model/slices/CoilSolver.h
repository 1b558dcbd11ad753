#pragma once
// The field of one coil: two coaxial cylindrical current sheets (+NI on Rmax, -NI on Rmin, both
// from Zmin to Zmax), each cut into Nz loops whose Biot-Savart field is integrated over the loop
// angle with a 20-point midpoint rule. Lengths in the data file's unit; with centimetres and
// NI in A/cm the result is in gauss.
//
// These are the reference implementations: the fast paths elsewhere must reproduce them.

// Ten significant digits, as the program has always used (not the full double value of pi).
inline constexpr double PI = 3.141592654;
inline constexpr double DEG = PI / 180;

// Integral over phi in [0, PI] of cos(phi) / D^1.5, D = zeta^2 + 1 + rho^2 - 2 rho cos(phi).
double PhiIntegralCos(double zeta, double rho);
// The same with cos^2(phi) in the numerator.
double PhiIntegralCos2(double zeta, double rho);

// Br and Bz of one coil at (r, z). Nr is carried with the record and not used. Where the angle
// rule loses accuracy near the axis, a loop's terms come from its expansion about the axis
// (LoopAxisSeries.h).
// A sheet of radius 0 encloses no area and adds nothing (a solid cylinder has Rmin 0).
// A coil with Zmax not above Zmin, or with Nz below 1, adds nothing.
double CoilBr(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
double CoilBz(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int Nz, int Nr, double NI);
