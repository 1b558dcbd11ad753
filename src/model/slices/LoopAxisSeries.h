#pragma once
// Where the slices' angle rule for one current loop loses accuracy, and what replaces it there.
//
// A loop of radius R at mid-height zp is seen from (r, z) as rho = r / R, zeta = (z - zp) / R.
// The angle rule forms the loop's Bz from q I1 - I2 with q = (zeta^2 + 1) / rho: near the axis
// I1 is a small difference of large samples, and the ten-digit PI leaves the cosines of the rule
// a sum S0 = 2.614e-9 instead of 0, so I1 carries a bias h S0 / D^1.5 that q then magnifies.
// The relative error of the loop's terms is, closely (tested against the exact loop),
//     E(rho, zeta) = (zeta^2 + 1 + rho^2) |S0| / (20 |rho|)
// (the rounding of the 20 samples adds about 1e-5 of that). It grows without bound toward the
// axis (r = 1e-8 from the example magnet: 4 %) and far along it.
//
// Where E is above kAngleRuleTolerance, the loop's field comes from its expansion about the axis
// instead, built from the closed form on the axis that the rule's r = 0 case uses,
//     f(zeta) = (zeta^2 + 1)^-1.5,
//     Bz = PI k sum_n (-1)^n (rho/2)^2n / (n!)^2 f^(2n)(zeta),
//     Br = PI k sum_n (-1)^(n+1) (rho/2)^(2n+1) / (n! (n+1)!) f^(2n+1)(zeta),
// summed until the terms are below rounding, accurate to a few units of rounding. The series
// converges for rho < sqrt(zeta^2 + 1); it is used only for x = rho / sqrt(zeta^2 + 1) up to
// kMaxSeriesX. Everywhere else the rule keeps its value bit for bit.
//
// Both paths (the plain solver and the SIMD one) decide per loop with ChooseLoopMethod on the same
// rho and zeta and take the series from AxisSeriesTerms, so they agree exactly where it is used.

// The rule is kept where its estimated relative error is at most this, well below the five
// significant digits of the output files: every value it gave to that accuracy stays, bit for bit.
inline constexpr double kAngleRuleTolerance = 1e-5;
// |S0|, the sum of the rule's 20 cosines cos(h/2 + i h), h = PI / 20.
inline constexpr double kAngleRuleCosSum = 2.6141441233917817e-9;
// The series is used up to this x = rho / sqrt(zeta^2 + 1); its terms shrink by x^2 a step.
inline constexpr double kMaxSeriesX = 0.5;

// E(rho, zeta) above, for rho != 0. A negative rho is the point mirrored through the axis,
// here and below: the same error, and the series gives Br its sign.
double AngleRuleError(double rho, double zeta);

enum class LoopMethod {
    AngleRule,   // the rule as written
    AxisSeries,  // the expansion about the axis
    Negligible,  // so far away that zeta^2 + 1 + rho^2 overflows: the term is below any double
};

// For rho != 0. Never AngleRule where the rule would give a value that is not finite.
LoopMethod ChooseLoopMethod(double rho, double zeta);

// True when ChooseLoopMethod gives AngleRule for every zeta with |zeta| <= zetaMax (rho != 0): a
// cheap test for all the loops of one sheet at once.
bool AngleRuleForAll(double rho, double zetaMax);

// The same for the loop's flux function. The rule's bias weighs twice as much against psi as
// against Bz (h S0 / sqrt(D) against (PI / 2) rho / D^1.5): psi takes the series where
// 2 E(rho, zeta) is above the tolerance. Differentiated, each loop's psi is still its field to
// within that tolerance.
LoopMethod ChooseLoopFluxMethod(double rho, double zeta);
bool AngleRuleForAllFlux(double rho, double zetaMax);

// The loop's Br and Bz by the series, per unit of PI k: multiply both by the signed PI k. Psi is
// the loop's flux function per unit of PI k R^2, from the same terms integrated over r:
//     psi = PI k R^2 (rho^2 / 2) f sum_n (-1)^n C(2n, n) / 4^n x^2n P'_(2n+1)(t) / (n + 1),
// so that Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz hold between the three as they do exactly.
struct LoopTerms {
    double Br = 0;
    double Bz = 0;
    double Psi = 0;
};
LoopTerms AxisSeriesTerms(double rho, double zeta);
