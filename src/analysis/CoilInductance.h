#pragma once
// The inductances of coaxial windings without iron, in SI (lengths in metres, henries).
//
// Two loops of radii a and b at an axial distance d: Maxwell's closed form
//   M = mu0 sqrt(ab) [(2/k - k) K(k) - (2/k) E(k)],  k^2 = 4ab / ((a + b)^2 + d^2),
// taken as mu0 (2ab / h) cel(kc, 1, -1, 1), h^2 = (a + b)^2 + d^2 (the loop's flux function,
// LoopField.h, which keeps its digits for small k by a power series).
//
// Two windings of uniform current density (N1 turns over r in [a0, a1], z in [p, q]; N2 over
// [b0, b1] x [s, t]): the mean of the loops' mutual over both cross-sections. Its z integrals are
// in closed form: the loops' mutual integrated twice along z is, from Neumann's formula and one
// integration by parts in the angle,
//   F(a, b, dz) = mu0 a^2 b^2 integral_0^pi sin^2 phi sqrt(dz^2 + c^2) / c^2 dphi,
//   c^2 = a^2 + b^2 - 2ab cos phi,
// and the heights' double integral is F(q-s) - F(p-s) - F(q-t) + F(p-t). Splitting
// sqrt(dz^2 + c^2) / c^2 = |dz| / c^2 + 1 / (sqrt(dz^2 + c^2) + |dz|) takes the long-solenoid part
// in closed form (integral_0^pi sin^2 phi / c^2 dphi = pi / (2 max(a, b)^2), then the mean of
// min(a, b)^2 over the radii, a piecewise polynomial), leaving
//   M = mu0 N1 N2 / ((q-p)(t-s)) [ pi/2 sum_m s_m |dz_m| <min(a, b)^2>
//                                  + integral_0^pi sin^2 phi <a^2 b^2 sum_m s_m / (sqrt(dz_m^2 + c^2) + |dz_m|)> dphi ],
// <> the mean over a and b, which is bounded everywhere: the loops' logarithmic singularity has
// become a cone, 1/c, at a = b, phi = 0 (a winding with itself, or touching another).
//
// A height difference 0 (a winding with itself, windings level or stacked) holds the loops'
// singularity: its term is a^2 b^2 integral_0^pi sin^2 phi / c dphi, whose angle integral is in
// closed form, 8 / (a + b) cel(kc, 1, 1, -kc^2) / (3 k^2) with k the loops' modulus at d = 0; the
// mean of that over the radii is bounded (a weak kc^2 log kc where a = b) and taken by tanh-sinh
// cut at a = b and at the radii. The other terms are analytic: composite Gauss-Legendre rules
// graded towards the integrand's complex singular points (AnalyticQuadrature.h), over b at
// b = a cos phi +- i sqrt(a^2 sin^2 phi + dz^2), over a where those reach the ends of [b0, b1],
// and over phi towards +-i times the angle of the nearest of them (the radial gap and the least
// height difference). A winding's zero width (a thin solenoid) takes its radius instead of the
// mean; a zero height has no closed form here and is refused.

#include "infra/RunControl.h"
#include "model/data/Design.h"

#include <vector>

namespace inductance {

inline constexpr double kMu0 = 4e-7 * 3.14159265358979323846;  // H / m

// Two coaxial loops of radii a, b (m) at axial distance d (m): H.
double LoopMutual(double a, double b, double d);

// A winding in metres with its turns.
struct WindingBox {
    double R0 = 0, R1 = 0, Z0 = 0, Z1 = 0, Turns = 1;
};
WindingBox BoxOf(const CoilPart& coil, LengthUnit unit);

// The mutual inductance of two windings (the self-inductance when they are one), H. Throws
// InputError for a winding of zero height or a loop with itself.
double WindingMutual(const WindingBox& p, const WindingBox& q);

// The matrix of the design's coils (in part order), symmetric, H, the pairs spread over
// `threads` threads (1: one loop on this thread). The design's iron is not looked at. The
// control's flag is looked at between pairs (a few milliseconds each) and stops the matrix with
// Cancelled; its progress is the share of pairs done.
std::vector<std::vector<double>> InductanceMatrix(const Design& design, int threads = 0,
                                                  const RunControl& control = {});

// The indices (into design.Parts) of the coils, in order.
std::vector<int> CoilIndices(const Design& design);

}  // namespace inductance
