#include "model/exact/ExactSolver.h"

#include "model/exact/ExactFarField.h"
#include "model/exact/ExactLanes.h"
#include "model/exact/ExactSheet.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Series = exactsheet::CelSeries<ScalarLanes>;

// Bulirsch's set-up of the series for any p; for p < 0 the result is the principal value.
Series MakeSeries(double kc, double p, double a, double b)
{
    if (p > 0) {
        const double pp = std::sqrt(p);
        return {a, b / pp, pp};
    }
    const double kc2 = kc * kc;
    const double q = (1 - kc2) * (b - a * p);
    const double oneMinusP = 1 - p;
    // For p = 0 the root is |kc| itself, whose square may underflow next to an edge circle.
    const double pp = p == 0 ? std::abs(kc) : std::sqrt((kc2 - p) / oneMinusP);
    const double a1 = (a - b) / oneMinusP;
    return {a1, -q / (oneMinusP * oneMinusP * pp) + a1 * pp, pp};
}

using exactsheet::Hypot;

// One sheet of radius a > 0 at rho > 0 by the old single course: both ends by the closed form,
// with the cases the shared code leaves out: a point on the sheet's radius (gamma = 0: the
// principal value), the edge circle, and lengths at the ends of the double range.
double AxisSheetTerm(double t, double b, double qa, double height);

// One sheet of radius a at rho < kAxisFraction a: the expansion about the axis to first order,
//   Bz = Bz(0, z),  Br = -(rho / 2) dBz/dz(0, z) = -(rho / 2) (mu0 K / 2) a^2 (1 / st^3 - 1 / sb^3)
// with st, sb the distances from the point on the axis to the two end circles.
BrBz SheetFieldNearAxis(const exactsheet::Sheet& s, double rho, double z)
{
    const double t = 0.25 * z - s.qz[0];
    const double b = 0.25 * z - s.qz[1];
    const double st = Hypot(t, s.qa), sb = Hypot(b, s.qa);
    // With lengths at a quarter, a^2 / s^3 is 1/4 of (qa / qs)^2 / qs; the quarter of rho cancels it.
    const double slope = (s.qa / st) * (s.qa / st) / st - (s.qa / sb) * (s.qa / sb) / sb;
    BrBz f;
    f.Br = -0.5 * s.kEnd * (0.25 * rho) * slope;
    f.Bz = s.kEnd * AxisSheetTerm(t, b, s.qa, s.qz[1] - s.qz[0]);
    return f;
}

// `diff` a quarter of a - rho, as ClassifyEnd takes it.
BrBz SheetFieldSpecial(const exactsheet::Sheet& s, double rho, double z, double diff)
{
    if (0.25 * rho < exactsheet::kAxisFraction * s.qa)
        return SheetFieldNearAxis(s, rho, z);
    const double sum = s.qa + 0.25 * rho;
    const double gamma = diff / sum;
    double br = 0, bz = 0;
    bool onEdge = false;
    for (int e = 0; e < 2; ++e) {
        const double zeta = 0.25 * z - s.qz[e];
        const double h = Hypot(zeta, sum);
        const double kc = Hypot(zeta, diff) / h;
        if (kc == 0) {
            // On the edge circle (or nearer to it than a double can tell): Br is infinite and
            // the term of Bz is beta (zero) times a logarithmic infinity, which tends to zero.
            onEdge = true;
            continue;
        }
        Series sr = MakeSeries(kc, 1, 1, -1);
        Series sz = MakeSeries(kc, gamma * gamma, 1, gamma);
        const double m = exactsheet::CelMeans(kc, sr, sz);
        const double sign = e == 0 ? 1.0 : -1.0;
        br += sign * (s.qa / h) * exactsheet::CelValue(sr, m);
        bz += sign * (zeta / h) * exactsheet::CelValue(sz, m);
    }
    BrBz f;
    f.Br = onEdge ? 0.0 : s.k04 * br;
    f.Bz = s.k04 * (s.qa / sum) * bz;
    return f;
}

// One sheet of radius a > 0 at rho > 0: each end's term by the course ClassifyEnd picks; `diff`
// a quarter of a - rho (by default qa - rho / 4).
BrBz SheetField(double rho, double z, double Zmin, double Zmax, double a, double K, const double* offset = nullptr)
{
    const exactsheet::Sheet s = exactsheet::MakeSheet(Zmin, Zmax, a, K);
    if (s.qa == 0)
        return {};  // a radius at the bottom of the denormals: nothing left to enclose
    const double diff = offset ? 0.25 * *offset : s.qa - 0.25 * rho;
    exactsheet::EndValue end[2];
    for (int e = 0; e < 2; ++e) {
        const double zeta = 0.25 * z - s.qz[e];
        end[e].kind = exactsheet::ClassifyEnd(s, rho, zeta, diff);
        if (end[e].kind == exactsheet::EndKind::Special)
            return SheetFieldSpecial(s, rho, z, diff);
        if (end[e].kind == exactsheet::EndKind::Cel)
            exactsheet::EndCelAt<ScalarLanes>(s.qa, rho, diff, zeta, end[e].first, end[e].second);
        else
            exactsheet::EndSeries<ScalarLanes>(s.qa, s.kEnd, rho, zeta, end[e].first, end[e].second);
    }
    BrBz f;
    exactsheet::CombineEnds(s, rho, end[0], end[1], f.Br, f.Bz);
    return f;
}

// Bz of one sheet of radius a > 0 on the axis: mu0 K / 2 (t / sqrt(t^2 + a^2) - b / sqrt(b^2 + a^2))
// with t = z - Zmin and b = z - Zmax. Where t and b have the same sign the two terms nearly
// cancel far away; there it takes the form
//   a^2 (t - b) (t + b) / (sqrt(t^2 + a^2) sqrt(b^2 + a^2) (t sqrt(b^2 + a^2) + b sqrt(t^2 + a^2)))
// with t - b the sheet's height, which has no cancellation. Lengths at a quarter, as off the axis.
double AxisSheetTerm(double t, double b, double qa, double height)
{
    const double st = Hypot(t, qa);
    const double sb = Hypot(b, qa);
    if (((t > 0 && b > 0) || (t < 0 && b < 0)) && exactsheet::PlainHypotSafe(t, qa) &&
        exactsheet::PlainHypotSafe(b, qa))
        return (qa / st) * (qa / sb) * (height * ((t + b) / (t * sb + b * st)));
    return t / st - b / sb;
}

double AxisSheetBz(double z, double Zmin, double Zmax, double a, double K)
{
    const double qa = 0.25 * a;
    if (qa == 0)
        return 0;
    const double t = 0.25 * z - 0.25 * Zmin;
    const double b = 0.25 * z - 0.25 * Zmax;
    return (0.2 * std::numbers::pi) * K * AxisSheetTerm(t, b, qa, 0.25 * Zmax - 0.25 * Zmin);
}

}  // namespace

double cel(double kc, double p, double a, double b)
{
    if (kc == 0)
        return std::numeric_limits<double>::quiet_NaN();
    Series s = MakeSeries(kc, p, a, b);
    Series unused = s;
    const double m = exactsheet::CelMeans(kc, s, unused);
    return exactsheet::CelValue(s, m);
}

BrBz ExactCoilField(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, double NI)
{
    if (!(Zmax > Zmin))
        return {};
    const double rho = std::abs(r);
    BrBz f;
    if (rho == 0) {
        // Br is exactly 0 on the axis; Bz takes the closed form of each sheet there.
        if (Rmin != 0)
            f.Bz += AxisSheetBz(z, Zmin, Zmax, std::abs(Rmin), -NI);
        if (Rmax != 0)
            f.Bz += AxisSheetBz(z, Zmin, Zmax, std::abs(Rmax), NI);
        return f;
    }
    const ExactFarCoil probe = MakeExactFarCoil(Zmin, Zmax, Rmin, Rmax, NI, 1);
    if (InExactFarZone(probe, rho, z)) {
        const ExactFarCoil far = MakeExactFarCoil(Zmin, Zmax, Rmin, Rmax, NI, ExactFarOrder(probe, rho, z));
        exactfar::FarField<ScalarLanes>(far, rho, z, f.Br, f.Bz);
    } else {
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
    }
    if (r < 0)
        f.Br = -f.Br;
    return f;
}

BrBz ExactSheetAtOffset(double rho, double z, double Zmin, double Zmax, double t, double K)
{
    const double a = rho + t;
    if (!(Zmax > Zmin) || !(rho > 0) || !(a > 0))
        return ExactCoilField(rho, z, Zmin, Zmax, 0, a > 0 ? a : 0.0, K);
    // Far from the sheet its distance does not matter: the solver's own course there.
    const ExactFarCoil probe = MakeExactFarCoil(Zmin, Zmax, 0, a, K, 1);
    if (InExactFarZone(probe, rho, z))
        return ExactCoilField(rho, z, Zmin, Zmax, 0, a, K);
    return SheetField(rho, z, Zmin, Zmax, a, K, &t);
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
