#include "model/sources/SourceFields.h"

#include "model/exact/ExactSolver.h"
#include "model/sources/AnalyticQuadrature.h"
#include "model/sources/DiscLoops.h"
#include "model/sources/LoopField.h"
#include "model/sources/Quadrature.h"
#include "model/sources/WindingSheets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace sources {
namespace {

using loopfield::Dual;
using loopfield::kMu0;
using loopfield::Loop;
using loopfield::LoopPsiOverR2;

// A piece's nodes go to the side-by-side integrands in one call.
static_assert(analyticquad::kMaxNodes <= kMaxSheets && analyticquad::kMaxNodes <= kMaxLoops);

// Settled at 1e-14 of the integral of |f| (tanh-sinh then has a few digits to spare); the budget
// only ends an integrand that rounding keeps from settling.
const QuadratureTolerance kTolerance{1e-14, 0, 20000};

// The integral of f over [lo, hi], cut at `cut` where it lies inside.
template <class F>
double Integral(F f, double lo, double hi, double cut)
{
    const BatchFunction batch = [&](const double* x, std::size_t n, double* y) {
        for (std::size_t i = 0; i < n; ++i)
            y[i] = f(x[i]);
    };
    return Integrate(batch, lo, hi, {cut}, kTolerance).Value;
}

// Next to the inside of a disc sheet the loops' Bz and gradient are not integrable across the
// point's radius: there Euler's relation stands in for them.
bool NearDisc(const DiscSheet& d, double rho, double zeta)
{
    return rho > d.A1 && rho < d.A2 && std::abs(zeta) < 0.05 * rho;
}

void Mirror(double r, SourceValue& v)
{
    if (r < 0)
        v.Br = -v.Br;
}

void Mirror(double r, SourceGradient& g)
{
    if (r < 0) {
        g.dBr_dz = -g.dBr_dz;
        g.dBz_dr = -g.dBz_dr;
    }
}

// The field of a loop of unit current at the point, as doubles.
loopfield::LoopValue<double> UnitLoop(double a, double rho, double zeta)
{
    if (a <= 0)
        return {0, 0, 0};
    return Loop<double>(a, rho, zeta, 1.0);
}

// The singular points of a loop's field at (rho, zeta) as a function of its radius: the loop
// passes through the point or its mirror image (the conjugates count the same).
struct LoopSingularities {
    std::complex<double> points[2];
    LoopSingularities(double rho, double zeta) : points{{rho, zeta}, {-rho, zeta}} {}
};

// The integrals over the disc's radius of the loops' Br, Bz and psi (unit current per radius) by
// the analytic rule, over the offset t = a - rho so that nodes next to the point's radius keep
// their distance from it exactly; false where the point lies within 1e-9 of the width of the
// disc's plane (or in it).
bool DiscSums(const DiscSheet& d, double rho, double zeta, std::array<double, 3>& s)
{
    const std::complex<double> sing[2] = {{0, zeta}, {-2 * rho, zeta}};
    // A piece's loops are evaluated together, side by side in SIMD lanes.
    return analyticquad::IntegrateNodes<3>([&](const double* t, int n, double* y) { LoopFields(rho, zeta, t, n, y); },
                                           d.A1 - rho, d.A2 - rho, sing, 2, s, analyticquad::kNearestExact);
}

// dBz/dz on the axis of a loop of unit current: -(3 mu0 / 2) a^2 zeta / (a^2 + zeta^2)^(5/2).
double AxisLoopDz(double a, double zeta)
{
    const double u = a * a + zeta * zeta;
    return -1.5 * kMu0 * a * a * zeta / (u * u * std::sqrt(u));
}

// Bz on the axis of a loop of unit current.
double AxisLoopBz(double a, double zeta)
{
    const double u = a * a + zeta * zeta;
    return 0.5 * kMu0 * a * a / (u * std::sqrt(u));
}

// The integral over [a1, a2] of a loop's axis value f(a) (smooth but for the loop passing
// through the axis point at a = +-i zeta): the analytic rule, whose nodes are summed without the
// cancellation a closed form's difference of end values would have on a thin annulus; the
// tanh-sinh rule where the singular point lies on or next to the interval.
template <class F>
double AxisIntegral(F f, double a1, double a2, double zeta)
{
    const std::complex<double> sing[1] = {{0, zeta}};
    std::array<double, 1> s{};
    if (analyticquad::Integrate<1>([&](double a, double* y) { y[0] = f(a); }, a1, a2, sing, 1, s))
        return s[0];
    return Integral(f, a1, a2, 0);
}

// Br / r and psi / r^2 of a disc sheet of unit current per radius, for the gradients.
double DiscPsiOverR2(double a1, double a2, double rho, double zeta)
{
    const LoopSingularities sing(rho, zeta);
    std::array<double, 1> s{};
    if (analyticquad::Integrate<1>([&](double a, double* y) { y[0] = LoopPsiOverR2(a, rho, zeta, 1.0); }, a1, a2,
                                   sing.points, 2, s))
        return s[0];
    return Integral([&](double a) { return LoopPsiOverR2(a, rho, zeta, 1.0); }, a1, a2, rho);
}

// psi of a cylindrical sheet of radius a from z1 to z2, unit current per length.
double SheetPsi(double a, double z1, double z2, double rho, double z)
{
    if (a <= 0 || rho == 0)
        return 0;
    // As a function of the loop's height z' the loop passes through the point at z' = z +- i (a - rho).
    const std::complex<double> sing[2] = {{z, a - rho}, {z, a + rho}};
    std::array<double, 1> s{};
    if (analyticquad::Integrate<1>([&](double zp, double* y) { y[0] = Loop<double>(a, rho, z - zp, 1.0).Psi; }, z1, z2,
                                   sing, 2, s))
        return s[0];
    return Integral([&](double zp) { return Loop<double>(a, rho, z - zp, 1.0).Psi; }, z1, z2, z);
}

SourceValue SheetValue(double a, double z1, double z2, double K, double r, double z, bool withPsi)
{
    const double rho = std::abs(r);
    const BrBz b = ExactCoilField(rho, z, z1, z2, 0, a, K);
    SourceValue v{b.Br, b.Bz, withPsi ? K * SheetPsi(a, z1, z2, rho, z) : 0.0};
    Mirror(r, v);
    return v;
}

// The integral over a disc's radius of one value of its unit loops (0 Br, 1 Bz, 2 psi) by the
// tanh-sinh rule over the offset t = a - rho, cut at the point's radius: next to a rim, where a
// loop's field turns on its distance from the point, the nodes keep that distance to the bit.
double DiscOffsetIntegral(const DiscSheet& d, double rho, double zeta, int c)
{
    const BatchFunction f = [&](const double* t, std::size_t n, double* y) {
        double values[3 * kMaxLoops];
        for (std::size_t i = 0; i < n; i += kMaxLoops) {
            const int m = static_cast<int>(std::min<std::size_t>(kMaxLoops, n - i));
            LoopFields(rho, zeta, t + i, m, values);
            for (int k = 0; k < m; ++k)
                y[i + static_cast<std::size_t>(k)] = values[3 * k + c];
        }
    };
    return Integrate(f, d.A1 - rho, d.A2 - rho, {0.0}, kTolerance).Value;
}

// The disc's field at the height zeta above its plane (its own Z not used). Where the analytic
// rule cannot go near enough, the tanh-sinh rule over the radius, or with `offsets` over the
// offset from the point's radius.
SourceValue DiscAt(const DiscSheet& d, double r, double zeta, bool withPsi, bool offsets = false)
{
    SourceValue v;
    if (!(d.A2 > d.A1) || d.K == 0)
        return v;
    const double rho = std::abs(r);
    if (rho == 0) {
        v.Bz = d.K * AxisIntegral([&](double a) { return AxisLoopBz(a, zeta); }, d.A1, d.A2, zeta);
        return v;
    }
    const bool near = NearDisc(d, rho, zeta);
    std::array<double, 3> sums{};
    if (DiscSums(d, rho, zeta, sums)) {
        v.Br = zeta == 0 ? 0.0 : d.K * sums[0];
        v.Psi = d.K * sums[2];
        if (near) {
            const double edge = d.A2 * UnitLoop(d.A2, rho, zeta).Psi - d.A1 * UnitLoop(d.A1, rho, zeta).Psi;
            v.Bz = (2 * v.Psi + zeta * rho * v.Br - d.K * edge) / (rho * rho);
        } else {
            v.Bz = d.K * sums[1];
        }
        if (!withPsi)
            v.Psi = 0;
        Mirror(r, v);
        return v;
    }
    const auto integral = [&](int c) {
        if (offsets)
            return DiscOffsetIntegral(d, rho, zeta, c);
        return Integral(
            [&](double a) {
                const auto l = UnitLoop(a, rho, zeta);
                return c == 0 ? l.Br : c == 1 ? l.Bz : l.Psi;
            },
            d.A1, d.A2, rho);
    };
    if (withPsi || near)
        v.Psi = d.K * integral(2);
    v.Br = zeta == 0 ? 0.0 : d.K * integral(0);
    if (near) {
        // Euler: r^2 Bz = 2 psi + zeta r Br - K [a psi_loop(a)] from A1 to A2.
        const double edge = d.A2 * UnitLoop(d.A2, rho, zeta).Psi - d.A1 * UnitLoop(d.A1, rho, zeta).Psi;
        v.Bz = (2 * v.Psi + zeta * rho * v.Br - d.K * edge) / (rho * rho);
    } else {
        v.Bz = d.K * integral(1);
    }
    if (!withPsi)
        v.Psi = 0;
    Mirror(r, v);
    return v;
}

// Br and Bz of a winding of current density J as the integral of its thin sheets over the
// radius, by the analytic rule over the offset t = a - rho (held exactly, so that next to a thin
// winding's face, where a sheet's field turns on its distance from the point, the nodes keep it
// to the last bit), cut at the point's radius when the point lies within the winding's height
// (where the sheets' Bz steps); false within 1e-3 of the wall of an end face, where the tanh-sinh
// rule takes fewer nodes than the graded pieces would.
bool WindingSums(const Winding& w, double J, double rho, double z, SourceValue& v)
{
    const std::complex<double> sing[4] = {{0, z - w.Z1}, {0, z - w.Z2}, {-2 * rho, z - w.Z1}, {-2 * rho, z - w.Z2}};
    // A piece's sheets are evaluated together, side by side in SIMD lanes.
    auto sheets = [&](const double* t, int n, double* y) { SheetFields(rho, z, w.Z1, w.Z2, J, t, n, y); };
    const double lo = w.R1 - rho, hi = w.R2 - rho;
    std::array<double, 2> s{};
    if (z > w.Z1 && z < w.Z2 && rho > w.R1 && rho < w.R2) {
        if (!analyticquad::IntegrateNodes<2>(sheets, lo, 0.0, sing, 4, s) ||
            !analyticquad::IntegrateNodes<2>(sheets, 0.0, hi, sing, 4, s))
            return false;
    } else if (!analyticquad::IntegrateNodes<2>(sheets, lo, hi, sing, 4, s)) {
        return false;
    }
    v.Br = s[0], v.Bz = s[1];
    return true;
}

// The same next to an end face: the tanh-sinh rule over the offset, cut at the point's radius,
// where the (near) logarithm of the face's edge then sits at an end of a piece.
void WindingNearFace(const Winding& w, double J, double rho, double z, SourceValue& v)
{
    for (int c = 0; c < 2; ++c) {
        const BatchFunction f = [&](const double* t, std::size_t n, double* y) {
            double values[2 * kMaxSheets];
            for (std::size_t i = 0; i < n; i += kMaxSheets) {
                const int m = static_cast<int>(std::min<std::size_t>(kMaxSheets, n - i));
                SheetFields(rho, z, w.Z1, w.Z2, J, t + i, m, values);
                for (int k = 0; k < m; ++k)
                    y[i + static_cast<std::size_t>(k)] = values[2 * k + c];
            }
        };
        (c == 0 ? v.Br : v.Bz) = Integrate(f, w.R1 - rho, w.R2 - rho, {0.0}, kTolerance).Value;
    }
}

// A flat winding (its height well below its width) as the integral over its height of disc
// sheets: as thin sheets over the radius each would be a small difference of its two ends'
// terms, losing digits as width / height. The analytic rule over the height s = z' - Z1 above
// the bottom face (the interval's length then is the winding's height to the bit, and a node's
// height below the point, (z - Z1) - s, exact next to it), with the singular points where a
// disc's edge circle passes through the point, cut at the point's height where it lies inside
// (a disc's Br steps there, and Bz has a kink); on or next to a side face, the tanh-sinh rule.
bool FlatWindingSums(const Winding& w, double J, double rho, double z, SourceValue& v)
{
    const double above = z - w.Z1, height = w.Z2 - w.Z1;
    const std::complex<double> sing[4] = {
        {above, rho - w.R1}, {above, rho - w.R2}, {above, rho + w.R1}, {above, rho + w.R2}};
    auto discs = [&](const double* s, int n, double* y) {
        for (int i = 0; i < n; ++i) {
            const SourceValue d = DiscAt({w.R1, w.R2, 0, J}, rho, above - s[i], false, true);
            y[2 * i] = d.Br, y[2 * i + 1] = d.Bz;
        }
    };
    std::array<double, 2> s{};
    bool ok = true;
    if (above > 0 && above < height && rho >= w.R1 && rho <= w.R2)
        ok = analyticquad::IntegrateNodes<2>(discs, 0.0, above, sing, 4, s, analyticquad::kNearestExact) &&
             analyticquad::IntegrateNodes<2>(discs, above, height, sing, 4, s, analyticquad::kNearestExact);
    else
        ok = analyticquad::IntegrateNodes<2>(discs, 0.0, height, sing, 4, s, analyticquad::kNearestExact);
    if (!ok) {
        // On or next to a side face: the tanh-sinh rule over the height, cut at the point's, where
        // the discs' rims then put their logarithm at an end of a piece.
        for (int c = 0; c < 2; ++c) {
            const BatchFunction f = [&](const double* x, std::size_t n, double* y) {
                for (std::size_t i = 0; i < n; ++i) {
                    const SourceValue d = DiscAt({w.R1, w.R2, 0, J}, rho, above - x[i], false, true);
                    y[i] = c == 0 ? d.Br : d.Bz;
                }
            };
            s[static_cast<std::size_t>(c)] = Integrate(f, 0.0, height, {above}, kTolerance).Value;
        }
    }
    v.Br = s[0], v.Bz = s[1];
    return true;
}


}  // namespace

SourceValue DiscField(const DiscSheet& d, double r, double z, bool withPsi) { return DiscAt(d, r, z - d.Z, withPsi); }

SourceGradient DiscGradient(const DiscSheet& d, double r, double z)
{
    SourceGradient g;
    if (!(d.A2 > d.A1) || d.K == 0)
        return g;
    const double rho = std::abs(r);
    const double zeta = z - d.Z;
    if (rho == 0) {
        g.dBz_dz = d.K * AxisIntegral([&](double a) { return AxisLoopDz(a, zeta); }, d.A1, d.A2, zeta);
        g.dBr_dr = -0.5 * g.dBz_dz;
        return g;
    }
    if (NearDisc(d, rho, zeta)) {
        // The disc's field is homogeneous of degree -1 but for its edges:
        //   r dB/dr + zeta dB/dz = -K [a B_loop(a)] from A1 to A2 = S,
        // which with div B = 0 and curl B = 0 gives the four derivatives.
        const auto lo = UnitLoop(d.A1, rho, zeta);
        const auto hi = UnitLoop(d.A2, rho, zeta);
        const double sr = -d.K * (d.A2 * hi.Br - d.A1 * lo.Br);
        const double sz = -d.K * (d.A2 * hi.Bz - d.A1 * lo.Bz);
        const double brr = zeta == 0 ? 0.0 : DiscField(d, rho, z, false).Br / rho;
        const double n = rho * rho + zeta * zeta;
        const double x = (rho * sr - zeta * (sz + zeta * brr)) / n;
        const double y = (zeta * sr + rho * (sz + zeta * brr)) / n;
        g.dBr_dr = x;
        g.dBr_dz = y;
        g.dBz_dr = y;
        g.dBz_dz = -brr - x;
    } else if (std::array<double, 4> s{}; analyticquad::Integrate<4>(
                   [&](double a, double* y) {
                       const auto v = Loop<Dual>(a, Dual(rho, 1, 0), Dual(zeta, 0, 1), 1.0);
                       y[0] = v.Br.dr, y[1] = v.Br.dz, y[2] = v.Bz.dr, y[3] = v.Bz.dz;
                   },
                   d.A1, d.A2, LoopSingularities(rho, zeta).points, 2, s)) {
        g = {d.K * s[0], d.K * s[1], d.K * s[2], d.K * s[3]};
    } else {
        auto part = [&](int which) {
            return d.K * Integral(
                             [&](double a) {
                                 const auto v = Loop<Dual>(a, Dual(rho, 1, 0), Dual(zeta, 0, 1), 1.0);
                                 switch (which) {
                                 case 0: return v.Br.dr;
                                 case 1: return v.Br.dz;
                                 case 2: return v.Bz.dr;
                                 default: return v.Bz.dz;
                                 }
                             },
                             d.A1, d.A2, rho);
        };
        g.dBr_dr = part(0);
        g.dBr_dz = part(1);
        g.dBz_dr = part(2);
        g.dBz_dz = part(3);
    }
    Mirror(r, g);
    return g;
}

SourceGradient SheetGradient(double A, double Z1, double Z2, double K, double r, double z)
{
    SourceGradient g;
    if (!(Z2 > Z1) || A <= 0 || K == 0)
        return g;
    const double rho = std::abs(r);
    if (rho == 0) {
        g.dBz_dz = K * (AxisLoopBz(A, z - Z1) - AxisLoopBz(A, z - Z2));
        g.dBr_dr = -0.5 * g.dBz_dz;
        return g;
    }
    const auto lo = Loop<double>(A, rho, z - Z1, 1.0);
    const auto hi = Loop<double>(A, rho, z - Z2, 1.0);
    g.dBr_dz = K * (lo.Br - hi.Br);
    g.dBz_dz = K * (lo.Bz - hi.Bz);
    g.dBz_dr = g.dBr_dz;
    const double brr = -K * (LoopPsiOverR2(A, rho, z - Z1, 1.0) - LoopPsiOverR2(A, rho, z - Z2, 1.0));
    g.dBr_dr = -brr - g.dBz_dz;
    Mirror(r, g);
    return g;
}

SourceValue WindingField(const Winding& w, double r, double z, bool withPsi)
{
    const bool thin = w.R1 == w.R2;
    const bool flat = w.Z1 == w.Z2;
    if (w.R2 < w.R1 || w.Z2 < w.Z1 || w.NI == 0)
        return {};
    if (thin && flat) {
        if (w.R1 <= 0)
            return {};
        const auto l = Loop<double>(w.R1, std::abs(r), z - w.Z1, w.NI);
        SourceValue v{l.Br, l.Bz, l.Psi};
        Mirror(r, v);
        return v;
    }
    if (thin)
        return SheetValue(w.R1, w.Z1, w.Z2, w.NI / (w.Z2 - w.Z1), r, z, withPsi);
    if (flat)
        return DiscField({w.R1, w.R2, w.Z1, w.NI / (w.R2 - w.R1)}, r, z, withPsi);

    const double J = w.NI / ((w.R2 - w.R1) * (w.Z2 - w.Z1));
    const double rho = std::abs(r);
    SourceValue v;
    // A winding far flatter than wide is summed over its height; the others over their radius.
    const bool flatter = 8 * (w.Z2 - w.Z1) < w.R2 - w.R1;
    if (!(flatter && FlatWindingSums(w, J, rho, z, v)) && !WindingSums(w, J, rho, z, v))
        WindingNearFace(w, J, rho, z, v);
    if (rho > 0 && withPsi) {
        const double zc = 0.5 * (w.Z1 + w.Z2);
        const double bound = std::hypot(w.R2, 0.5 * (w.Z2 - w.Z1));
        if (std::hypot(rho, z - zc) >= 2 * bound) {
            // Far away Euler's form below cancels: the plain double integral, of smooth loops.
            v.Psi = J * Integral([&](double a) { return SheetPsi(a, w.Z1, w.Z2, rho, z); }, w.R1, w.R2, rho);
        } else {
            // Euler: r^2 Bz = 3 psi + J [ (z - z') disc psi ] over z' - J [ a sheet psi ] over a.
            auto discPsi = [&](double zk) {
                std::array<double, 3> sums{};
                if (DiscSums({w.R1, w.R2, zk, 1}, rho, z - zk, sums))
                    return sums[2];
                return Integral([&](double a) { return Loop<double>(a, rho, z - zk, 1.0).Psi; }, w.R1, w.R2, rho);
            };
            const double discs = (z - w.Z2) * discPsi(w.Z2) - (z - w.Z1) * discPsi(w.Z1);
            const double sheets = w.R2 * SheetPsi(w.R2, w.Z1, w.Z2, rho, z) - w.R1 * SheetPsi(w.R1, w.Z1, w.Z2, rho, z);
            v.Psi = (rho * rho * v.Bz - J * discs + J * sheets) / 3;
        }
    }
    Mirror(r, v);
    return v;
}

SourceGradient WindingGradient(const Winding& w, double r, double z)
{
    const bool thin = w.R1 == w.R2;
    const bool flat = w.Z1 == w.Z2;
    if (w.R2 < w.R1 || w.Z2 < w.Z1 || w.NI == 0)
        return {};
    const double rho = std::abs(r);
    SourceGradient g;
    if (thin && flat) {
        if (w.R1 <= 0)
            return {};
        if (rho == 0) {
            g.dBz_dz = w.NI * AxisLoopDz(w.R1, z - w.Z1);
            g.dBr_dr = -0.5 * g.dBz_dz;
            return g;
        }
        const auto l = Loop<Dual>(w.R1, Dual(rho, 1, 0), Dual(z - w.Z1, 0, 1), w.NI);
        g = {l.Br.dr, l.Br.dz, l.Bz.dr, l.Bz.dz};
        Mirror(r, g);
        return g;
    }
    if (thin)
        return SheetGradient(w.R1, w.Z1, w.Z2, w.NI / (w.Z2 - w.Z1), r, z);
    if (flat)
        return DiscGradient({w.R1, w.R2, w.Z1, w.NI / (w.R2 - w.R1)}, r, z);

    // d/dz of the winding is the difference of its end faces taken as disc sheets of current J
    // per radius; dBz/dr = dBr/dz - mu0 J inside the winding (half of it on its boundary).
    const double J = w.NI / ((w.R2 - w.R1) * (w.Z2 - w.Z1));
    const SourceValue lo = DiscField({w.R1, w.R2, w.Z1, J}, rho, z, false);
    const SourceValue hi = DiscField({w.R1, w.R2, w.Z2, J}, rho, z, false);
    g.dBr_dz = lo.Br - hi.Br;
    g.dBz_dz = lo.Bz - hi.Bz;
    const auto inside = [](double x, double a, double b) { return x > a && x < b ? 1.0 : (x == a || x == b) ? 0.5 : 0.0; };
    g.dBz_dr = g.dBr_dz - kMu0 * J * inside(rho, w.R1, w.R2) * inside(z, w.Z1, w.Z2);
    if (rho == 0) {
        g.dBr_dz = 0;
        g.dBz_dr = 0;
        g.dBr_dr = -0.5 * g.dBz_dz;
        return g;
    }
    const double brr = -J * (DiscPsiOverR2(w.R1, w.R2, rho, z - w.Z1) - DiscPsiOverR2(w.R1, w.R2, rho, z - w.Z2));
    g.dBr_dr = -brr - g.dBz_dz;
    Mirror(r, g);
    return g;
}

}  // namespace sources
