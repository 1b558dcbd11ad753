#pragma once
// A winding's thin sheets at one point, many radii at once: the integrand of the winding's field
// over its radius. Each sheet's value is the exact solver's (ExactSheetAtOffset of a sheet from
// Z1 to Z2) bit for bit: the ends of the sheets that take the closed form or the end's series,
// near the winding nearly all, go through the batch kernels side by side in SIMD lanes; a sheet
// in its own far zone or with a special end is taken one by one.

namespace sources {

// Br and Bz at (rho >= 0, z) of the sheets of radii rho + t[i] (i < n <= kMaxSheets; none for a
// radius <= 0) from Z1 to Z2 with current K per unit length, written to y[2 i] and y[2 i + 1].
// The offsets t are held exactly (ExactSheetAtOffset): next to a thin winding's face a sheet's
// field turns on its distance from the point, far below the rounding of its radius.
inline constexpr int kMaxSheets = 32;
void SheetFields(double rho, double z, double Z1, double Z2, double K, const double* t, int n, double* y);

}  // namespace sources
