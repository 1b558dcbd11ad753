#pragma once
// A disc sheet's loops at one point, many radii at once: the integrand of its field over the
// radius. Each loop's value is Loop's (LoopField.h, the radius given by its offset t from the
// point's, unit current) bit for bit: the loops it takes by its closed form, near the disc
// nearly all, go through the loop kernel side by side in SIMD lanes, the others one by one.

namespace sources {

inline constexpr int kMaxLoops = 32;

// Br, Bz and psi at (rho >= 0, zeta) of the loops of radii rho + t[i] (i < n <= kMaxLoops; none
// for a radius <= 0), written to y[3 i] .. y[3 i + 2].
void LoopFields(double rho, double zeta, const double* t, int n, double* y);

}  // namespace sources
