#include "model/exact/ExactFarField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;

// Sizes the expansion serves (InExactFarZone holds points to the same); beyond them the closed
// form, which takes any finite input, does.
constexpr double kLargest = 1e100;
constexpr double kSmallest = 1e-100;

bool Moderate(double v) { return std::abs(v) <= kLargest; }

// The sum of |c_l| q^(l+2) over the orders after l is below M (l + 5) q^(l+2) / 2 (16 / 9) for
// q <= 1/2, with M = mu0 |NI| ((Rmax / Rs)^2 + (Rmin / Rs)^2) (since |P'_n| <= n (n + 1) / 2);
// the dipole term alone is at least |c_1| q^3 / 2. Stop when the first is below this fraction
// of the second.
constexpr double kTailFraction = 0x1p-54;

}  // namespace

ExactFarCoil MakeExactFarCoil(double Zmin, double Zmax, double Rmin, double Rmax, double NI, int maxOrder)
{
    ExactFarCoil f;
    if (!(Zmax > Zmin) || !Moderate(Zmin) || !Moderate(Zmax) || !Moderate(Rmin) || !Moderate(Rmax) ||
        !(std::abs(NI) <= std::numeric_limits<double>::max()))
        return f;
    f.Zmin = Zmin;
    f.half = 0.5 * (Zmax - Zmin);
    const double radius[2] = {std::abs(Rmin), std::abs(Rmax)};  // inner sheet first
    const double strength[2] = {-kMu0 * NI, kMu0 * NI};
    double R[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
        if (radius[s] != 0)
            R[s] = std::sqrt(f.half * f.half + radius[s] * radius[s]);
    f.Rs = std::max(R[0], R[1]);
    if (!(f.Rs >= kSmallest))
        return f;
    f.usable = true;
    f.switchR2 = 4 * f.Rs * f.Rs;
    f.maxOrder = std::clamp(maxOrder | 1, 1, kFarMaxOrder);

    double bound = 0;
    for (int s = 0; s < 2; ++s) {
        if (radius[s] == 0)
            continue;
        const double x = f.half / R[s];
        const double w = (radius[s] / f.Rs) * (radius[s] / f.Rs);
        const double u = R[s] / f.Rs;
        const double g = strength[s] * w;
        bound += w;
        // P_(n-1), P_n and their derivatives at x, from n = 1; up = u^l for the next odd l.
        double p0 = 1, p1 = x, d0 = 0, d1 = 1;
        double up = u;
        for (int n = 1; n <= f.maxOrder; ++n) {
            const double p2 = exactfar::kRecurrence.A[n] * (x * p1) - exactfar::kRecurrence.B[n] * p0;
            const double d2 = d0 + (2.0 * n + 1) * p1;
            if (n % 2 == 1) {
                f.c[n] += g * up * d2 / (n + 2.0);
                up *= u * u;
            }
            p0 = p1, p1 = p2, d0 = d1, d1 = d2;
        }
    }
    for (int l = 1; l <= f.maxOrder; l += 2)
        f.d[l] = f.c[l] / (l + 1.0);
    const double tail = kMu0 * std::abs(NI) * bound * (16.0 / 9.0);
    f.stop = tail > 0 ? kTailFraction * std::abs(f.c[1]) / tail : std::numeric_limits<double>::infinity();
    return f;
}

int ExactFarOrder(const ExactFarCoil& f, double rho, double z)
{
    // The same quantities, in the same order, as FarField forms them.
    const double Z = (z - f.Zmin) - f.half;
    const double r = std::sqrt(rho * rho + Z * Z);
    const double q = f.Rs / r;
    const double q2 = q * q;
    double t = q2;
    int l = 1;
    for (; l < kFarMaxOrder; l += 2, t = t * q2)
        if (t * (l + 5.0) <= f.stop)
            break;
    return l;
}
