#pragma once
// The exact fields of the azimuthal current distributions that axisymmetric parts reduce to,
// besides the finite cylindrical sheet of the exact solver:
//   - the annular disc sheet: current K per unit radius flowing azimuthally between radii A1 and
//     A2 at the height Z (the end faces of a radially magnetised ring, a flat spiral coil);
//   - the winding: current density J over R1..R2 x Z1..Z2, with the thin solenoid (R1 == R2),
//     the flat spiral (Z1 == Z2) and the single loop (both) as its limits;
// and the gradient of the cylindrical sheet.
//
// Units as the exact solver: gauss, lengths in any one unit, currents per length in A per cm of
// that length (a sheet current K, the density J times a length). Each source is the integral of
// circular loops (LoopField.h). The integral over the height is in closed form where the
// cylindrical sheet is (the exact solver); the integral over the radius is a quadrature:
//   - mostly composite Gauss-Legendre rules (AnalyticQuadrature.h), graded towards the complex
//     radii where a loop (or a sheet's end) passes through the point, a = rho +- i zeta, every
//     component from one evaluation; a winding's is cut at the point's radius within its height,
//     where its sheets' Bz steps. A piece's nodes are evaluated together, side by side in SIMD
//     lanes (WindingSheets.h, DiscLoops.h), each to the bit as alone;
//   - nearer than 1e-3 of the width to a disc or a winding's end face, a tanh-sinh rule of
//     integrands cut at the point's radius, the singularity then at an end of a piece.
// Both take a winding's sheets by their offset t = a - rho from the point's radius, held exactly:
// beside a thin wall a sheet's field turns on that distance, which a rounded radius would carry
// only to ulp(rho). A winding far flatter than wide is instead the integral over its height of
// disc sheets (each sheet over the radius would be a small difference of its two ends' terms),
// by the analytic rule over the height above its bottom face and, on its side faces, tanh-sinh.
// On and next to a disc sheet, where the loops' Bz and gradient are not integrable across the
// point's radius, they are taken from Euler's relation of the loop (its field is homogeneous of
// degree -1 in the lengths), which leaves only integrable (logarithmic) integrands. On a sheet the
// values are the mean of the two sides. A part's far zone takes the series of AxialSeries.h.

namespace sources {

struct SourceValue {
    double Br = 0, Bz = 0, Psi = 0;
};

struct SourceGradient {
    double dBr_dr = 0, dBr_dz = 0, dBz_dr = 0, dBz_dz = 0;
};

struct DiscSheet {
    double A1 = 0, A2 = 0, Z = 0, K = 0;
};

struct Winding {
    double R1 = 0, R2 = 0, Z1 = 0, Z2 = 0;
    double NI = 0;  // the whole winding's ampere-turns, in A times (cm per length unit)
};

// The field and flux function at (r, z); r < 0 is the point mirrored through the axis. Without
// `withPsi` the flux function is left at 0 (it costs as much again as the field).
SourceValue DiscField(const DiscSheet& d, double r, double z, bool withPsi = true);
SourceGradient DiscGradient(const DiscSheet& d, double r, double z);

SourceValue WindingField(const Winding& w, double r, double z, bool withPsi = true);
SourceGradient WindingGradient(const Winding& w, double r, double z);

// The gradient of the cylindrical sheet of radius A from Z1 to Z2 with current K per unit length
// (the exact solver's sheet): d/dz of the field is K times the difference of the end loops'
// fields, dBz/dr = dBr/dz (no current off the sheet) and dBr/dr = -Br/r - dBz/dz, with Br/r from
// the end loops' psi / r^2, which keeps its digits on the axis.
SourceGradient SheetGradient(double A, double Z1, double Z2, double K, double r, double z);

}  // namespace sources
