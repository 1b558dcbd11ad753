#include "model/ExactSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Bulirsch's iteration splits into the means of kc, which depend on kc alone, and a series that
// depends on p, a and b. Several integrals with the same kc can share the means.
class CelSeries {
public:
    CelSeries(double kc, double p, double a, double b) : m_a(a), m_b(b)
    {
        if (p > 0) {
            m_pp = std::sqrt(p);
            m_b /= m_pp;
        } else {
            // Bring a non-positive p to a positive one; for p < 0 the result is the principal
            // value.
            const double kc2 = kc * kc;
            const double q = (1 - kc2) * (b - a * p);
            const double oneMinusP = 1 - p;
            // At p = 0 (a point on the sheet's cylinder) this is |kc|, taken as it is: next to the
            // edge circle kc^2 underflows, and 0 here would make a 0 / 0 below.
            m_pp = p == 0 ? std::abs(kc) : std::sqrt((kc2 - p) / oneMinusP);
            m_a = (a - b) / oneMinusP;
            m_b = -q / (oneMinusP * oneMinusP * m_pp) + m_a * m_pp;
        }
    }

    // One round, with `prod` the product of the current means.
    void Step(double prod)
    {
        const double aOld = m_a;
        m_a += m_b / m_pp;
        const double t = prod / m_pp;
        m_b = 2 * (m_b + aOld * t);
        m_pp += t;
    }

    // The integral, once the arithmetic mean `m` has converged.
    double Value(double m) const { return (std::numbers::pi / 2) * (m_b + m_a * m) / (m * (m + m_pp)); }

private:
    double m_a, m_b, m_pp;
};

// Runs the means of kc != 0 to convergence, stepping every series along.
template <std::size_t N>
double RunMeans(double kc, CelSeries (&series)[N])
{
    double g = std::abs(kc);  // geometric mean, scaled
    double m = 1;             // arithmetic mean, scaled
    double prod = g;          // the product behind the next geometric mean
    for (int round = 0; round < kCelMaxRounds; ++round) {
        for (CelSeries& s : series)
            s.Step(prod);
        const double mOld = m;
        m += g;
        if (std::abs(mOld - g) <= mOld * kCelTolerance)
            break;
        g = 2 * std::sqrt(prod);
        prod = g * m;
    }
    return m;
}

// sqrt(x^2 + y^2): the plain form where the squares can neither overflow nor lose their last
// bits to underflow, std::hypot (slower, but safe) elsewhere.
double Hypot(double x, double y)
{
    const double big = std::max(std::abs(x), std::abs(y));
    if (big < 1e150 && big > 1e-140)
        return std::sqrt(x * x + y * y);
    return std::hypot(x, y);
}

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
        const double h = Hypot(zeta, sum);
        const double kc = Hypot(zeta, diff) / h;
        if (kc == 0) {
            // On the edge circle (or nearer to it than a double can tell): Br is infinite and
            // the term of Bz is beta (zero) times a logarithmic infinity, which tends to zero.
            onEdge = true;
            continue;
        }
        // cel(kc, 1, 1, -1) for Br and cel(kc, gamma^2, 1, gamma) for Bz, on the same means.
        CelSeries series[2] = {CelSeries(kc, 1, 1, -1), CelSeries(kc, gamma * gamma, 1, gamma)};
        const double m = RunMeans(kc, series);
        const double sign = e == 0 ? 1.0 : -1.0;
        br += sign * (qa / h) * series[0].Value(m);
        bz += sign * (zeta / h) * series[1].Value(m);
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
    CelSeries series[1] = {CelSeries(kc, p, a, b)};
    const double m = RunMeans(kc, series);
    return series[0].Value(m);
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
