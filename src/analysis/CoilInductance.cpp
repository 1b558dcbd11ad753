#include "analysis/CoilInductance.h"

#include "infra/Cores.h"

#include "model/data/InputError.h"
#include "model/exact/ExactSolver.h"
#include "model/data/Cancelled.h"
#include "model/parts/Parts.h"
#include "model/sources/AnalyticQuadrature.h"
#include "model/sources/LoopField.h"
#include "model/sources/Quadrature.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <numbers>
#include <thread>

namespace inductance {
namespace {

using std::numbers::pi;
using cplx = std::complex<double>;

// One height difference of the four with its summed sign (equal |dz| share an evaluation).
struct Term {
    double Dz = 0, Sign = 0;
};

std::vector<Term> HeightTerms(const WindingBox& p, const WindingBox& q)
{
    std::map<double, double> sum;
    const double dz[4] = {p.Z1 - q.Z0, p.Z0 - q.Z0, p.Z1 - q.Z1, p.Z0 - q.Z1};
    const double sign[4] = {1, -1, -1, 1};
    for (int m = 0; m < 4; ++m)
        sum[std::abs(dz[m])] += sign[m];
    std::vector<Term> terms;
    for (const auto& [d, s] : sum)
        if (s != 0)
            terms.push_back({d, s});
    return terms;
}

// The mean over [a0, a1] x [b0, b1] of min(a, b)^2: exact (the inner integral is a cubic in a
// between the breaks b0 and b1, three Gauss points a piece).
double MinSquareMean(double a0, double a1, double b0, double b1)
{
    auto inner = [&](double a) {
        if (b1 == b0)
            return std::min(a, b0) * std::min(a, b0);
        const double cut = std::clamp(a, b0, b1);
        return ((cut * cut * cut - b0 * b0 * b0) / 3 + a * a * (b1 - cut)) / (b1 - b0);
    };
    if (a1 == a0)
        return inner(a0);
    std::vector<double> cuts{a0, a1};
    for (const double x : {b0, b1})
        if (x > a0 && x < a1)
            cuts.push_back(x);
    std::sort(cuts.begin(), cuts.end());
    const double g = std::sqrt(0.6);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double c = 0.5 * (cuts[i] + cuts[i + 1]), h = 0.5 * (cuts[i + 1] - cuts[i]);
        sum += h * (5 * inner(c - g * h) + 8 * inner(c) + 5 * inner(c + g * h)) / 9;
    }
    return sum / (a1 - a0);
}

// The integral over [lo, hi] of f graded towards `singular`; where a singular point lies too near
// the interval for the graded rule, a fixed composite rule (the part of the sum there is small).
template <class F>
double Graded(F&& f, double lo, double hi, const std::vector<cplx>& singular)
{
    std::array<double, 1> sum{0.0};
    if (analyticquad::Integrate<1>([&](double x, double* y) { y[0] = f(x); }, lo, hi, singular.data(),
                                   static_cast<int>(singular.size()), sum, analyticquad::kNearestExact))
        return sum[0];
    static const double x[8] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double w[8] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    const int pieces = 64;
    double total = 0;
    for (int k = 0; k < pieces; ++k) {
        const double a = lo + (hi - lo) * k / pieces, b = lo + (hi - lo) * (k + 1) / pieces;
        const double c = 0.5 * (a + b), h = 0.5 * (b - a);
        for (int i = 0; i < 4; ++i)
            total += h * w[i] * (f(c - h * x[i]) + f(c + h * x[i]));
    }
    return total;
}

// <a^2 b^2 sum_m s_m / (sqrt(dz_m^2 + c^2) + |dz_m|)> over both radii at the angle phi.
double RadialMean(const WindingBox& p, const WindingBox& q, const std::vector<Term>& terms, double phi)
{
    const double s2 = std::sin(phi / 2) * std::sin(phi / 2), cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    auto f = [&](double a, double b) {
        const double t = a - b;
        const double c2 = t * t + 4 * a * b * s2;
        double sum = 0;
        for (const Term& m : terms)
            sum += m.Sign / (std::sqrt(m.Dz * m.Dz + c2) + m.Dz);
        return a * a * b * b * sum;
    };
    // Where sqrt(dz^2 + c^2) branches as b goes complex: b = a cos phi +- i sqrt(a^2 sin^2 phi + dz^2).
    auto points = [&](double a) {
        std::vector<cplx> s;
        for (const Term& m : terms)
            s.emplace_back(a * cosPhi, std::sqrt(a * a * sinPhi * sinPhi + m.Dz * m.Dz));
        return s;
    };
    auto overB = [&](double a) {
        if (q.R1 == q.R0)
            return f(a, q.R0);
        return Graded([&](double b) { return f(a, b); }, q.R0, q.R1, points(a)) / (q.R1 - q.R0);
    };
    if (p.R1 == p.R0)
        return overB(p.R0);
    std::vector<cplx> ends = points(q.R0);
    if (q.R1 != q.R0)
        for (const cplx& s : points(q.R1))
            ends.push_back(s);
    return Graded(overB, p.R0, p.R1, ends) / (p.R1 - p.R0);
}

// integral_0^pi sin^2 phi / c dphi, c^2 = a^2 + b^2 - 2ab cos phi: with phi = pi - 2 theta it is
// 8 / (a + b) integral_0^pi/2 sin^2 cos^2 / sqrt(1 - k^2 sin^2) dtheta, k^2 = 4ab / (a + b)^2, and the
// last integral is [(2 - k^2) E - 2 kc^2 K] / (3 k^4) = cel(kc, 1, 1, -kc^2) / (3 k^2). Near k = 0
// (one radius far below the other) cel's terms cancel, and the binomial series takes over.
double AngleOverC(double a, double b)
{
    const double s = a + b;
    if (!(s > 0))
        return 0;
    const double kc = std::abs(a - b) / s, k2 = 4 * a * b / (s * s);
    double inner = 0;
    if (kc == 0) {
        inner = 1.0 / 3;
    } else if (k2 > 0.1) {
        inner = cel(kc, 1, 1, -kc * kc) / (3 * k2);
    } else {
        // sum_n C(2n, n) 4^-n k^2n W_{n+1} / (2n + 4), W_m = integral_0^pi/2 sin^2m.
        double c = 1, w = pi / 4, power = 1;
        for (int n = 0; n < 40; ++n) {
            const double term = c * power * w / (2 * n + 4);
            inner += term;
            if (term < 1e-17 * inner)
                break;
            c *= (2.0 * n + 1) / (2.0 * n + 2);
            w *= (2.0 * n + 3) / (2.0 * n + 4);
            power *= k2;
        }
    }
    return 8 / s * inner;
}

// The mean over both cross-sections of a^2 b^2 integral_0^pi sin^2 phi / c dphi: the term of a
// height difference 0 (a winding with itself, windings level or stacked), whose angle integral is
// in closed form above. What is left is bounded, with a weak kc^2 log kc where a = b: tanh-sinh cut
// there and at the other winding's radii.
double LevelMean(const WindingBox& p, const WindingBox& q)
{
    auto f = [](double a, double b) { return a * a * b * b * AngleOverC(a, b); };
    QuadratureTolerance inner, outer;
    inner.Relative = 1e-14;
    outer.Relative = 1e-13;
    auto overB = [&](double a) {
        if (q.R1 == q.R0)
            return f(a, q.R0);
        return Integrate(
                   [&](const double* b, std::size_t n, double* y) {
                       for (std::size_t i = 0; i < n; ++i)
                           y[i] = f(a, b[i]);
                   },
                   q.R0, q.R1, {a}, inner)
                   .Value /
               (q.R1 - q.R0);
    };
    if (p.R1 == p.R0)
        return overB(p.R0);
    return Integrate(
               [&](const double* a, std::size_t n, double* y) {
                   for (std::size_t i = 0; i < n; ++i)
                       y[i] = overB(a[i]);
               },
               p.R0, p.R1, {q.R0, q.R1}, outer)
               .Value /
           (p.R1 - p.R0);
}

}  // namespace

double LoopMutual(double a, double b, double d)
{
    // M = 2 pi psi / I in SI; the loop's psi is in gauss length^2 per A with mu0 = 0.4 pi.
    return 2 * pi * kMu0 / loopfield::kMu0 * loopfield::Loop<double>(a, b, d, 1.0).Psi;
}

WindingBox BoxOf(const CoilPart& c, LengthUnit unit)
{
    const double m = MetresPer(unit);
    return {c.RInner * m, c.ROuter * m, c.ZBottom * m, c.ZTop * m, c.Turns};
}

double WindingMutual(const WindingBox& p, const WindingBox& q)
{
    if (!(p.Z1 > p.Z0) || !(q.Z1 > q.Z0))
        throw InputError("the inductance needs windings of some height (a flat winding has none here)");
    const std::vector<Term> all = HeightTerms(p, q);
    double longPart = 0;
    for (const Term& m : all)
        longPart += m.Sign * m.Dz;
    longPart *= pi / 2 * MinSquareMean(p.R0, p.R1, q.R0, q.R1);
    // A height difference 0 in closed form in the angle; the others are analytic near phi = 0.
    double level = 0;
    std::vector<Term> terms;
    for (const Term& m : all)
        if (m.Dz == 0)
            level += m.Sign * LevelMean(p, q);
        else
            terms.push_back(m);
    double nearest = std::numeric_limits<double>::infinity();
    for (const Term& m : terms)
        nearest = std::min(nearest, m.Dz);

    auto h = [&](double phi) { return std::sin(phi) * std::sin(phi) * RadialMean(p, q, terms, phi); };
    // The angle of the nearest singular point: the integrand in phi is analytic within it. The
    // heights' differences left are all above 0, so it is never 0.
    const double gapR = std::max({0.0, q.R0 - p.R1, p.R0 - q.R1});
    const double rMax = std::sqrt(std::max(p.R1, 1e-300) * std::max(q.R1, 1e-300));
    const double angle = 2 * std::asinh(std::hypot(gapR, nearest) / (2 * rMax));
    double ends = level;
    if (terms.empty()) {
    } else if (angle > 0.3) {
        ends += Graded(h, 0, pi, {cplx(0, angle)});
    } else {
        // Geometric pieces towards 0 (ratio 4), each graded towards the singular point.
        const std::vector<cplx> at{cplx(0, angle)};
        double hi = pi;
        while (hi > angle) {
            const double lo = std::max(hi / 4, angle);
            ends += Graded(h, lo, hi, at);
            hi = lo;
        }
        ends += Graded(h, 0, angle, at);
    }
    return kMu0 * p.Turns * q.Turns / ((p.Z1 - p.Z0) * (q.Z1 - q.Z0)) * (longPart + ends);
}

std::vector<int> CoilIndices(const Design& design)
{
    std::vector<int> coils;
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) == PartKind::Coil)
            coils.push_back(static_cast<int>(i));
    return coils;
}

std::vector<std::vector<double>> InductanceMatrix(const Design& design, int threads, const RunControl& control)
{
    std::vector<WindingBox> boxes;
    for (const int i : CoilIndices(design))
        boxes.push_back(BoxOf(std::get<CoilPart>(design.Parts[static_cast<std::size_t>(i)]), design.Unit));
    const std::size_t n = boxes.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!(boxes[i].Z1 > boxes[i].Z0))
            throw InputError("coil " + std::to_string(CoilIndices(design)[i] + 1) +
                             ": the inductance needs a winding of some height (its z runs from one value to itself)");
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j)
            pairs.emplace_back(i, j);
    // The self-terms (the slow ones) first, so that the threads end together.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        return (x.first == x.second) > (y.first == y.second);
    });
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> stopped{false};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < pairs.size();) {
            if (control.Cancelled()) {
                stopped = true;
                return;
            }
            const auto [i, j] = pairs[k];
            m[i][j] = m[j][i] = WindingMutual(boxes[i], boxes[j]);
            const std::size_t count = done.fetch_add(1) + 1;
            if (threads <= 1)
                control.Report(static_cast<double>(count) / static_cast<double>(pairs.size()));
        }
    };
    if (threads <= 0)
        threads = AllowedCores();
    threads = std::min<int>(threads, static_cast<int>(pairs.size()));
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(work);
        for (std::thread& t : pool)
            t.join();
    }
    if (stopped)
        throw Cancelled();
    return m;
}

}  // namespace inductance
