#include "model/ExactSolver.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The iteration converges quadratically: once two successive means agree to this fraction the
// next round is exact to rounding. From kc = 1e-300 it takes about a dozen rounds; the cap is
// far above anything a finite kc needs and only stops inputs such as NaN or infinity.
constexpr double kCelTolerance = 1e-10;
constexpr int kCelMaxRounds = 64;

// The closed form carries mu0 / pi; mu0 = 0.4 pi gauss cm / A, so this is exact.
constexpr double kMu0OverPi = 0.4;

// One sheet of radius a > 0 from Zmin to Zmax with current K per unit length, at rho >= 0.
//
// With, for each end (zeta = z - Zmin for the lower end, z - Zmax for the upper one),
//   h = sqrt(zeta^2 + (a + rho)^2),  kc = sqrt(zeta^2 + (a - rho)^2) / h,
//   alpha = a / h,  beta = zeta / h,  gamma = (a - rho) / (a + rho),
// the field is the lower end's term minus the upper end's:
//   Br = (mu0 K / pi) [alpha cel(kc, 1, 1, -1)]_upper^lower
//   Bz = (mu0 K / pi) a / (a + rho) [beta cel(kc, gamma^2, 1, gamma)]_upper^lower.
// Every quantity is a ratio of lengths, so the lengths are taken at a quarter of their size:
// then no sum, difference or hypotenuse of finite inputs can overflow.
BrBz SheetField(double rho, double z, double Zmin, double Zmax, double a, double K)
{
    const double qa = 0.25 * a;
    if (qa == 0)
        return {};  // a radius at the bottom of the denormals: nothing left to enclose
    const double sum = qa + 0.25 * rho;
    const double diff = qa - 0.25 * rho;
    const double gamma = diff / sum;
    const double ends[2] = {0.25 * z - 0.25 * Zmin, 0.25 * z - 0.25 * Zmax};

    double br = 0, bz = 0;
    bool onEdge = false;
    for (int e = 0; e < 2; ++e) {
        const double zeta = ends[e];
        const double h = std::hypot(zeta, sum);
        const double kc = std::hypot(zeta, diff) / h;
        if (kc == 0) {
            // On the edge circle (or nearer to it than a double can tell): Br is infinite and
            // the term of Bz is beta (zero) times a logarithmic infinity, which tends to zero.
            onEdge = true;
            continue;
        }
        const double sign = e == 0 ? 1.0 : -1.0;
        br += sign * (qa / h) * cel(kc, 1, 1, -1);
        bz += sign * (zeta / h) * cel(kc, gamma * gamma, 1, gamma);
    }
    BrBz f;
    f.Br = onEdge ? 0.0 : kMu0OverPi * K * br;
    f.Bz = kMu0OverPi * K * (qa / sum) * bz;
    return f;
}

}  // namespace

double cel(double kc, double p, double a, double b)
{
    if (kc == 0)
        return std::numeric_limits<double>::quiet_NaN();
    double g = std::abs(kc);  // geometric mean, scaled
    double m = 1;             // arithmetic mean, scaled
    double prod = g;          // running product behind the next geometric mean
    double pp = 0;
    if (p > 0) {
        pp = std::sqrt(p);
        b /= pp;
    } else {
        // Bring a non-positive p to a positive one; for p < 0 the result is the principal value.
        const double kc2 = kc * kc;
        const double q = (1 - kc2) * (b - a * p);
        const double oneMinusP = 1 - p;
        pp = std::sqrt((kc2 - p) / oneMinusP);
        a = (a - b) / oneMinusP;
        b = -q / (oneMinusP * oneMinusP * pp) + a * pp;
    }
    for (int round = 0; round < kCelMaxRounds; ++round) {
        const double aOld = a;
        a += b / pp;
        const double t = prod / pp;
        b = 2 * (b + aOld * t);
        pp += t;
        const double mOld = m;
        m += g;
        if (std::abs(mOld - g) <= mOld * kCelTolerance)
            break;
        g = 2 * std::sqrt(prod);
        prod = g * m;
    }
    return (std::numbers::pi / 2) * (b + a * m) / (m * (m + pp));
}

BrBz ExactCoilField(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, double NI)
{
    if (!(Zmax > Zmin))
        return {};
    const double rho = std::abs(r);
    BrBz f;
    // Inner sheet first, then the outer one, as the slices add them.
    if (Rmin != 0) {
        const BrBz s = SheetField(rho, z, Zmin, Zmax, std::abs(Rmin), -NI);
        f.Br += s.Br;
        f.Bz += s.Bz;
    }
    if (Rmax != 0) {
        const BrBz s = SheetField(rho, z, Zmin, Zmax, std::abs(Rmax), NI);
        f.Br += s.Br;
        f.Bz += s.Bz;
    }
    if (r == 0)
        f.Br = 0;
    else if (r < 0)
        f.Br = -f.Br;
    return f;
}

double ExactCoilBr(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int /*Nz*/, int /*Nr*/,
                   double NI)
{
    return ExactCoilField(r, z, Zmin, Zmax, Rmin, Rmax, NI).Br;
}

double ExactCoilBz(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, int /*Nz*/, int /*Nr*/,
                   double NI)
{
    return ExactCoilField(r, z, Zmin, Zmax, Rmin, Rmax, NI).Bz;
}
