#pragma once
// One finite cylindrical current sheet off the axis, end by end: the closed form by Bulirsch's
// generalised complete elliptic integral near an end, the end's own series farther from it, and
// how the two ends' terms make the sheet's field. Written over a lanes type (see ExactLanes.h) so
// that the scalar solver and the batch kernels share every operation; the scalar solver keeps
// the cases left out here (a point on the sheet's radius near an end, lengths at an extreme of
// the double range) to itself.
//
// For a sheet of radius a from Zmin to Zmax with current K per unit length, at rho > 0 and for
// each end (zeta = z - Zmin for the lower end, z - Zmax for the upper one):
//   h = sqrt(zeta^2 + (a + rho)^2),  kc = sqrt(zeta^2 + (a - rho)^2) / h,
//   gamma = (a - rho) / (a + rho),
// the field is the lower end's term minus the upper end's:
//   Br = (mu0 K / pi) [a / h cel(kc, 1, 1, -1)]_upper^lower
//   Bz = (mu0 K / pi) a / (a + rho) [zeta / h cel(kc, gamma^2, 1, gamma)]_upper^lower.
// Every quantity is a ratio of lengths, so the lengths are taken at a quarter of their size: no
// sum or hypotenuse of finite inputs can overflow.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace exactsheet {

// The iteration converges quadratically: once two successive means agree to this fraction the
// next round is exact to rounding. From kc = 1e-300 it takes about a dozen rounds; the cap is
// far above anything a finite kc needs and only stops inputs such as NaN or infinity.
inline constexpr double kCelTolerance = 1e-10;
inline constexpr int kCelMaxRounds = 64;

// The closed form carries mu0 / pi; mu0 = 0.4 pi gauss cm / A, so this is exact.
inline constexpr double kMu0OverPi = 0.4;

// Bulirsch's iteration splits into the means of kc, which depend on kc alone, and a series that
// depends on p, a and b (set up for p > 0 as a, b / sqrt(p), sqrt(p)). Several integrals with
// the same kc share the means.
template <class L>
struct CelSeries {
    typename L::T a, b, pp;
};

// One round, with `prod` the product of the current means; lanes outside `active` keep theirs.
template <class L>
inline void CelStep(CelSeries<L>& s, typename L::T prod, typename L::M active)
{
    using T = typename L::T;
    const T aOld = s.a;
    const T a = s.a + s.b / s.pp;
    const T t = prod / s.pp;
    const T b = L::Splat(2.0) * (s.b + aOld * t);
    const T pp = s.pp + t;
    s.a = L::Select(active, a, s.a);
    s.b = L::Select(active, b, s.b);
    s.pp = L::Select(active, pp, s.pp);
}

// Runs the means of kc != 0 to convergence, stepping both series along; returns the arithmetic
// mean. Each lane stops in the round its own means agree.
template <class L>
inline typename L::T CelMeans(typename L::T kc, CelSeries<L>& s0, CelSeries<L>& s1)
{
    using T = typename L::T;
    using M = typename L::M;
    T g = L::Abs(kc);     // geometric mean, scaled
    T m = L::Splat(1.0);  // arithmetic mean, scaled
    T prod = g;           // the product behind the next geometric mean
    M active = L::True();
    for (int round = 0; round < kCelMaxRounds && L::Any(active); ++round) {
        CelStep(s0, prod, active);
        CelStep(s1, prod, active);
        const T mOld = m;
        m = L::Select(active, m + g, m);
        active = L::AndNot(active, L::Abs(mOld - g) <= mOld * L::Splat(kCelTolerance));
        const T gNext = L::Splat(2.0) * L::Sqrt(prod);
        g = L::Select(active, gNext, g);
        prod = L::Select(active, gNext * m, prod);
    }
    return m;
}

// The integral, once the arithmetic mean `m` has converged.
template <class L>
inline typename L::T CelValue(const CelSeries<L>& s, typename L::T m)
{
    return L::Splat(std::numbers::pi / 2) * (s.b + s.a * m) / (m * (m + s.pp));
}

// One sheet as the solver holds it: a quarter of its radius (not 0), a quarter of each end's
// height, 0.4 K for the closed form and mu0 K / 2 for the ends' series.
struct Sheet {
    double qa = 0;
    double qz[2] = {0, 0};  // 0.25 Zmin, 0.25 Zmax
    double k04 = 0;
    double kEnd = 0;
};

inline Sheet MakeSheet(double Zmin, double Zmax, double a, double K)
{
    Sheet s;
    s.qa = 0.25 * a;
    s.qz[0] = 0.25 * Zmin;
    s.qz[1] = 0.25 * Zmax;
    s.k04 = kMu0OverPi * K;
    s.kEnd = (0.2 * std::numbers::pi) * K;
    return s;
}

// sqrt(x^2 + y^2) in the plain form is exact to rounding where the larger of |x| and |y| lies
// in this range: no square overflows or loses its last bits to underflow.
inline bool PlainHypotSafe(double x, double y)
{
    const double big = std::max(std::abs(x), std::abs(y));
    return big < 1e150 && big > 1e-140;
}

// sqrt(x^2 + y^2): the plain form where it is exact to rounding, std::hypot elsewhere.
inline double Hypot(double x, double y)
{
    if (PlainHypotSafe(x, y))
        return std::sqrt(x * x + y * y);
    return std::hypot(x, y);
}

// How the term of one end is computed at (rho > 0, zeta = 0.25 z - 0.25 Zend):
//   Series   at least twice the radius from the end's centre: the end's own series (EndSeries);
//   Cel      nearer, the closed form (EndCel);
//   Special  on the sheet's radius near the end (gamma = 0 needs the principal value of cel), next
//            to the axis (kAxisFraction), or a length at an end of the double range: the solver's
//            own scalar course.
enum class EndKind { Series, Cel, Special };

// Nearer the axis than this fraction of the radius, the closed form's Br is the difference of
// two nearly equal terms and can lose even its sign; the solver's scalar course then takes the
// expansion about the axis, whose first neglected term is below (rho / a)^2 = 2^-56 of the kept one.
inline constexpr double kAxisFraction = 0x1p-28;

// `diff` is a quarter of a - rho: qa - rho / 4, or the exact quarter offset of a radius given by
// its distance from the point's (a winding's sheets next to the point, where qa - rho / 4 would
// carry the rounding of a = rho + t).
inline EndKind ClassifyEnd(const Sheet& s, double rho, double zeta, double diff)
{
    const double rq = 0.25 * rho;
    if (PlainHypotSafe(rq, zeta) && PlainHypotSafe(s.qa, 0) && rq * rq + zeta * zeta >= 4 * s.qa * s.qa)
        return EndKind::Series;
    if (rq < kAxisFraction * s.qa)
        return EndKind::Special;
    const double sum = s.qa + rq;
    const double gamma = diff / sum;
    if (gamma * gamma > 0 && PlainHypotSafe(zeta, sum) && PlainHypotSafe(zeta, diff))
        return EndKind::Cel;
    return EndKind::Special;
}

inline EndKind ClassifyEnd(const Sheet& s, double rho, double zeta)
{
    return ClassifyEnd(s, rho, zeta, s.qa - 0.25 * rho);
}

// The closed form's term of one end, before the sheet's factors: x = a / h cel(kc, 1, 1, -1)
// for Br and t = zeta / h cel(kc, gamma^2, 1, gamma) for Bz (lengths at a quarter).
// With `diff` a quarter of a - rho, as ClassifyEnd takes it.
template <class L>
inline void EndCelAt(typename L::T qa, typename L::T rho, typename L::T diff, typename L::T zeta, typename L::T& x,
                     typename L::T& t)
{
    using T = typename L::T;
    const T sum = qa + L::Splat(0.25) * rho;
    const T gamma = diff / sum;
    const T ppz = L::Sqrt(gamma * gamma);
    const T h = L::Sqrt(zeta * zeta + sum * sum);
    const T kc = L::Sqrt(zeta * zeta + diff * diff) / h;
    // cel(kc, 1, 1, -1) for Br and cel(kc, gamma^2, 1, gamma) for Bz, on the same means.
    CelSeries<L> sr{L::Splat(1.0), L::Splat(-1.0), L::Splat(1.0)};
    CelSeries<L> sz{L::Splat(1.0), gamma / ppz, ppz};
    const T m = CelMeans(kc, sr, sz);
    x = (qa / h) * CelValue(sr, m);
    t = (zeta / h) * CelValue(sz, m);
}

template <class L>
inline void EndCel(typename L::T qa, typename L::T rho, typename L::T zeta, typename L::T& x, typename L::T& t)
{
    EndCelAt<L>(qa, rho, qa - L::Splat(0.25) * rho, zeta, x, t);
}

// The end's series. Outside the sheet's cylinder the field of a half-infinite sheet is that of a
// uniformly charged disc over its end; inside it, that plus mu0 K. So an end's term is
//   +-mu0 K / 2 inside the cylinder (+ above the end, - below; half of it on the sheet itself)
//   plus the disc's field,
// and beyond the disc's radius the disc's field is the Legendre expansion of its on-axis form
// mu0 K / 2 sgn(zeta) ((1 + a^2 / zeta^2)^(-1/2) - 1) = mu0 K / 2 sum over k >= 1 of
// binom(-1/2, k) (a / zeta)^(2k). With r = sqrt(rho^2 + zeta^2), q = a / r, x = zeta / r:
//   Bz = mu0 K / 2 sum binom(-1/2, k) q^(2k) P_(2k-1)(x),
//   Br = mu0 K / 2 (rho / r) sum binom(-1/2, k) / (2k - 1) q^(2k) P'_(2k-1)(x).
// From r = 2a on the terms fall at least as 4^-k; the sum stops once the rest is below 2^-54 of
// the first term (each term is at most binom(-1/2, k) q^(2k) in size).
inline constexpr int kEndMaxTerms = 40;
inline constexpr double kEndStop = 0.75 * 0x1p-54;

struct EndTables {
    double binom[kEndMaxTerms + 1] = {};      // binom(-1/2, k)
    double binomOver[kEndMaxTerms + 1] = {};  // binom(-1/2, k) / (2k - 1)
    double A[2 * kEndMaxTerms + 2] = {};      // the Legendre recurrence, as in ExactFarField.h
    double B[2 * kEndMaxTerms + 2] = {};
    constexpr EndTables()
    {
        double b = 1;
        for (int k = 1; k <= kEndMaxTerms; ++k) {
            b *= -(2.0 * k - 1) / (2.0 * k);
            binom[k] = b;
            binomOver[k] = b / (2.0 * k - 1);
        }
        for (int n = 0; n < 2 * kEndMaxTerms + 2; ++n) {
            A[n] = (2.0 * n + 1) / (n + 1.0);
            B[n] = n / (n + 1.0);
        }
    }
};
inline constexpr EndTables kEndTables{};

// The term of one end in gauss (kEnd = mu0 K / 2), where ClassifyEnd says Series.
template <class L>
inline void EndSeries(typename L::T qa, typename L::T kEnd, typename L::T rho, typename L::T zeta, typename L::T& br,
                      typename L::T& bz)
{
    using T = typename L::T;
    using M = typename L::M;
    const T rq = L::Splat(0.25) * rho;
    const T r = L::Sqrt(rq * rq + zeta * zeta);
    const T q = qa / r;
    const T x = zeta / r;
    const T q2 = q * q;
    // P_(n-1), P_n and their derivatives, from n = 1; n = 2k - 1 runs over the odd degrees.
    T p0 = L::Splat(1.0), p1 = x, d0 = L::Splat(0.0), d1 = L::Splat(1.0);
    T qk = q2;  // q^(2k)
    T sz = L::Splat(0.0), sr = L::Splat(0.0);
    M active = L::True();
    for (int k = 1; k <= kEndMaxTerms && L::Any(active); ++k) {
        const int n = 2 * k - 1;
        sz = L::Select(active, sz + L::Splat(kEndTables.binom[k]) * qk * p1, sz);
        sr = L::Select(active, sr + L::Splat(kEndTables.binomOver[k]) * qk * d1, sr);
        active = L::AndNot(active, qk <= L::Splat(kEndStop));
        const T p2 = L::Splat(kEndTables.A[n]) * (x * p1) - L::Splat(kEndTables.B[n]) * p0;
        const T d2 = d0 + L::Splat(2.0 * n + 1) * p1;
        const T p3 = L::Splat(kEndTables.A[n + 1]) * (x * p2) - L::Splat(kEndTables.B[n + 1]) * p1;
        const T d3 = d1 + L::Splat(2.0 * n + 3) * p2;
        p0 = p2, p1 = p3, d0 = d2, d1 = d3;
        qk = qk * q2;
    }
    const T inside = L::Select(rq < qa, L::Splat(1.0), L::Select(rq == qa, L::Splat(0.5), L::Splat(0.0)));
    const T step = L::Select(zeta > L::Splat(0.0), inside, -inside);
    bz = kEnd * (step + sz);
    br = kEnd * ((rq / r) * sr);
}

// One end's result as the batch and the scalar course hand it on: x and t of EndCel, or Br and
// Bz of EndSeries.
struct EndValue {
    EndKind kind = EndKind::Cel;
    double first = 0, second = 0;
};

// The sheet's field from its two ends' values. Where both ends take the closed form, the terms
// are combined before the sheet's factors are applied.
inline void CombineEnds(const Sheet& s, double rho, const EndValue& lower, const EndValue& upper, double& br,
                        double& bz)
{
    const double sum = s.qa + 0.25 * rho;
    if (lower.kind == EndKind::Cel && upper.kind == EndKind::Cel) {
        double x = 0, t = 0;
        x += lower.first;
        t += lower.second;
        x += -upper.first;
        t += -upper.second;
        br = s.k04 * x;
        bz = s.k04 * (s.qa / sum) * t;
        return;
    }
    double b[2][2];
    const EndValue* end[2] = {&lower, &upper};
    for (int e = 0; e < 2; ++e) {
        if (end[e]->kind == EndKind::Cel) {
            b[e][0] = s.k04 * end[e]->first;
            b[e][1] = s.k04 * (s.qa / sum) * end[e]->second;
        } else {
            b[e][0] = end[e]->first;
            b[e][1] = end[e]->second;
        }
    }
    br = b[0][0] - b[1][0];
    bz = b[0][1] - b[1][1];
}

}  // namespace exactsheet
