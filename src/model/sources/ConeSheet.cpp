#include "model/sources/ConeSheet.h"

#include "model/sources/AnalyticQuadrature.h"
#include "model/sources/LoopField.h"
#include "model/sources/Quadrature.h"

#include <array>
#include <cmath>
#include <complex>

namespace sources {
namespace {

using loopfield::Dual;

// The point (rho >= 0, z) seen from the edge: the foot of its perpendicular on the edge's line
// at t0, and its offset from there, p = foot - point (0 when it lies on the line to rounding).
struct Seen {
    double L = 0, dr = 0, dz = 0;  // the edge's length and its step per unit t
    double t0 = 0;
    double pr = 0, pz = 0;  // foot minus point, r and z
    double h = 0;           // |p|
};

Seen Look(const ConeSheet& c, double rho, double z)
{
    Seen s;
    s.dr = c.R2 - c.R1, s.dz = c.Z2 - c.Z1;
    s.L = std::hypot(s.dr, s.dz);
    const double vr = rho - c.R1, vz = z - c.Z1;
    s.t0 = (vr * s.dr + vz * s.dz) / (s.L * s.L);
    // The distance from the line by the cross product, which keeps its digits near the line.
    const double cross = (vr * s.dz - vz * s.dr) / s.L;
    s.h = std::abs(cross);
    // foot - point = -cross times the unit normal (dz, -dr) / L.
    s.pr = -cross * s.dz / s.L, s.pz = cross * s.dr / s.L;
    const double scale = std::abs(c.R1) + std::abs(c.R2) + std::abs(c.Z1) + std::abs(c.Z2) + rho + std::abs(z);
    if (s.h <= 4e-16 * scale)
        s.pr = s.pz = s.h = 0;
    return s;
}

// The loop at position t0 + u on the edge, seen from the point, with its offsets exact.
template <class T>
loopfield::LoopValue<T> LoopAt(const ConeSheet& c, const Seen& s, double rho, double u, double I, bool dual)
{
    const double t = s.t0 + u;
    const double a = c.R1 + t * s.dr;
    if (!(a > 0))
        return {T(0.0), T(0.0), T(0.0)};
    // a - rho and zeta = z - z_loop, each from the foot's offset and the step along the edge.
    const double off = s.pr + u * s.dr;
    const double zeta = -(s.pz + u * s.dz);
    if constexpr (std::is_same_v<T, Dual>) {
        (void)dual;
        const Dual offset(off, -1.0, 0.0);
        return loopfield::Loop<Dual>(a, Dual(rho, 1.0, 0.0), Dual(zeta, 0.0, 1.0), I, &offset);
    } else {
        const double offset = off;
        return loopfield::Loop<double>(a, rho, zeta, I, &offset);
    }
}

// The N components of the loops' sum by the graded Gauss-Legendre rules; false when the point is
// too near the edge for them.
template <std::size_t N, class Eval>
bool Analytic(const Seen& s, double rho, double z, const ConeSheet& c, Eval&& eval, std::array<double, N>& sum)
{
    // The mirrored point's foot and distance.
    const double vr = -rho - c.R1, vz = z - c.Z1;
    const double tm = (vr * s.dr + vz * s.dz) / (s.L * s.L);
    const double hm = std::abs(vr * s.dz - vz * s.dr) / s.L;
    const std::complex<double> singular[2] = {{s.t0, s.h / s.L}, {tm, hm / s.L}};
    return analyticquad::Integrate<N>([&](double t, double* y) { eval(t - s.t0, y); }, 0.0, 1.0, singular, 2, sum);
}

// The same near the edge: tanh-sinh in u, the two sides folded where the foot is on the edge.
template <std::size_t N, class Eval>
void Near(const Seen& s, Eval&& eval, std::array<double, N>& sum)
{
    const double lo = -s.t0, hi = 1 - s.t0;  // u over the edge
    // The peak of width h next to the foot is a small part of the integral of |f|: a tolerance
    // below the rule's default keeps it to 1e-13 of the field.
    QuadratureTolerance tolerance;
    tolerance.Relative = 1e-15;
    for (std::size_t j = 0; j < N; ++j) {
        const auto one = [&](double u) {
            double y[N];
            eval(u, y);
            return y[j];
        };
        const auto piece = [&](double a, double b, bool fold) {
            return Integrate(
                       [&](const double* x, std::size_t n, double* y) {
                           for (std::size_t i = 0; i < n; ++i)
                               y[i] = fold ? one(x[i]) + one(-x[i]) : one(x[i]);
                       },
                       a, b, {}, tolerance)
                .Value;
        };
        double total = 0;
        if (lo < 0 && hi > 0) {
            const double m = std::min(-lo, hi);
            total += piece(0, m, true);
            if (hi > m)
                total += piece(m, hi, false);
            else if (-lo > m)
                total += piece(lo, -m, false);
        } else {
            total += piece(lo, hi, false);
        }
        sum[j] += total;
    }
}

}  // namespace

SourceValue ConeField(const ConeSheet& c, double r, double z, bool withPsi)
{
    SourceValue v;
    const double rho = std::abs(r);
    const Seen s = Look(c, rho, z);
    if (!(s.L > 0) || c.K == 0)
        return v;
    const double I = c.K * s.L;  // current per unit t
    std::array<double, 3> sum{};
    const auto eval = [&](double u, double* y) {
        const auto l = LoopAt<double>(c, s, rho, u, I, false);
        y[0] = l.Br, y[1] = l.Bz, y[2] = withPsi ? l.Psi : 0.0;
    };
    if (!Analytic<3>(s, rho, z, c, eval, sum))
        Near<3>(s, eval, sum);
    v.Br = r < 0 ? -sum[0] : sum[0];
    v.Bz = sum[1];
    v.Psi = withPsi ? sum[2] : 0.0;
    return v;
}

SourceGradient ConeGradient(const ConeSheet& c, double r, double z)
{
    SourceGradient g;
    const double rho = std::abs(r);
    const Seen s = Look(c, rho, z);
    if (!(s.L > 0) || c.K == 0)
        return g;
    const double I = c.K * s.L;
    std::array<double, 4> sum{};
    const auto eval = [&](double u, double* y) {
        const auto l = LoopAt<Dual>(c, s, rho, u, I, true);
        y[0] = l.Br.dr, y[1] = l.Br.dz, y[2] = l.Bz.dr, y[3] = l.Bz.dz;
    };
    if (!Analytic<4>(s, rho, z, c, eval, sum))
        Near<4>(s, eval, sum);
    g.dBr_dr = sum[0], g.dBr_dz = sum[1], g.dBz_dr = sum[2], g.dBz_dz = sum[3];
    if (r < 0) {
        // Br is odd in r and Bz even: the mixed derivatives change sign.
        g.dBr_dz = -g.dBr_dz;
        g.dBz_dr = -g.dBz_dr;
    }
    return g;
}

}  // namespace sources
