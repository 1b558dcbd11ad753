#pragma once
// Integrals over [lo, hi] of functions analytic on and around the interval but for known
// singular points off it (a loop's field as a function of its radius is singular where the loop
// passes through the point, at a = rho +- i zeta): composite Gauss-Legendre rules, each piece's
// rule chosen from the Bernstein ellipse its nearest singular point leaves free. A piece whose
// ellipse is too thin is halved (cut at that point's real part where it lies inside), so the
// pieces grade geometrically towards a near singularity. The error of a piece of n nodes is of
// order rho^-2n, rho the ellipse's parameter; the rule takes rho^-2n <= 1e-17.
//
// Each evaluation yields N values (say Br, Bz and psi of one loop), summed together; a piece's
// nodes may be handed over at once, for an integrand that evaluates them side by side. A point whose
// singularity lies (nearly) on the interval would need pieces without end: the call then reports
// failure before evaluating anything, and the caller takes an integration that copes with it.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace analyticquad {

// The Gauss-Legendre rules used, on [-1, 1]: nodes and weights of the positive half (the middle
// node, for an odd count, first).
struct Rule {
    int n = 0;
    std::vector<double> x, w;
};
const Rule& RuleFor(double rho);  // the smallest rule good for ellipse parameter rho >= kMinRho

inline constexpr double kMinRho = 3.0;
// Singular points nearer to the interval than a fraction of its length are left to the caller:
// by default 1e-3, since a node next to a singularity rounds by 1e-16 of its size, which makes an
// error of order 1e-16 |x| / distance; a caller whose integrand takes the node's offset from the
// singularity's real part exactly (the variable then lies next to 0) can go much nearer.
inline constexpr double kNearest = 1e-3;
inline constexpr double kNearestExact = 1e-9;
inline constexpr int kMaxPieces = 256;

// The ellipse parameter of the singular point s for the piece with centre c and half-width h:
// the ellipse with foci at the piece's ends through s has semi-major axis A (in half-widths),
// half the sum of the distances from s to the ends, and rho = A + sqrt(A^2 - 1). Real arithmetic:
// the complex square roots of the Joukowski map cost several times as much.
inline double EllipseRho(std::complex<double> s, double c, double h)
{
    const double u = (s.real() - c) / h, v = s.imag() / h;
    const double A = 0.5 * (std::sqrt((u - 1) * (u - 1) + v * v) + std::sqrt((u + 1) * (u + 1) + v * v));
    // A point on the piece rounds to A just below 1: rho 1, which halves the piece.
    return A + std::sqrt(std::max(0.0, (A - 1) * (A + 1)));
}

// The most nodes one piece takes: its rule's, both halves.
inline constexpr int kMaxNodes = 32;

// Adds the integral over [lo, hi] to `sum`; false (and `sum` untouched) when a singular point
// lies too near the interval. f(x, n, y) writes the N values of each of the n <= kMaxNodes nodes
// x[i] to y[N i] .. y[N i + N - 1]: a piece's nodes come in one call, so that f may evaluate them
// side by side. The sum is taken node by node in the order the nodes are given.
template <std::size_t N, class F>
bool IntegrateNodes(F&& f, double lo, double hi, const std::complex<double>* singular, int count,
                    std::array<double, N>& sum, double nearest = kNearest)
{
    if (!(hi > lo))
        return true;
    const double length = hi - lo;
    for (int k = 0; k < count; ++k) {
        const std::complex<double> s = singular[k];
        const double re = s.real(), im = std::abs(s.imag());
        const double dx = re < lo ? lo - re : re > hi ? re - hi : 0.0;
        if (std::hypot(dx, im) < nearest * length)
            return false;
    }
    struct Piece {
        double lo, hi;
    };
    Piece stack[kMaxPieces];
    int top = 0;
    stack[top++] = {lo, hi};
    std::array<double, N> total{};
    int pieces = 0;
    double x[kMaxNodes], w[kMaxNodes], y[kMaxNodes * N];
    while (top > 0) {
        const Piece p = stack[--top];
        const double c = 0.5 * p.lo + 0.5 * p.hi, h = 0.5 * p.hi - 0.5 * p.lo;
        double rho = 1e300;
        int closest = -1;
        for (int k = 0; k < count; ++k) {
            const double r = EllipseRho(singular[k], c, h);
            if (r < rho)
                rho = r, closest = k;
        }
        if (rho >= kMinRho) {
            const Rule& rule = RuleFor(rho);
            int n = 0;
            for (std::size_t i = 0; i < rule.x.size(); ++i) {
                x[n] = c + h * rule.x[i], w[n++] = rule.w[i];
                if (rule.x[i] != 0)
                    x[n] = c - h * rule.x[i], w[n++] = rule.w[i];
            }
            f(static_cast<const double*>(x), n, static_cast<double*>(y));
            std::array<double, N> part{};
            for (int i = 0; i < n; ++i)
                for (std::size_t j = 0; j < N; ++j)
                    part[j] += w[i] * y[static_cast<std::size_t>(i) * N + j];
            for (std::size_t j = 0; j < N; ++j)
                total[j] += h * part[j];
            continue;
        }
        if (++pieces >= kMaxPieces / 2 || top + 2 > kMaxPieces)
            return false;
        double cut = c;
        const double re = singular[closest].real();
        if (re > p.lo + 0.1 * (p.hi - p.lo) && re < p.hi - 0.1 * (p.hi - p.lo))
            cut = re;
        stack[top++] = {p.lo, cut};
        stack[top++] = {cut, p.hi};
    }
    for (std::size_t j = 0; j < N; ++j)
        sum[j] += total[j];
    return true;
}

// As IntegrateNodes, with f(x, out) writing the N values of one node.
template <std::size_t N, class F>
bool Integrate(F&& f, double lo, double hi, const std::complex<double>* singular, int count,
               std::array<double, N>& sum, double nearest = kNearest)
{
    return IntegrateNodes<N>(
        [&](const double* x, int n, double* y) {
            for (int i = 0; i < n; ++i)
                f(x[i], y + static_cast<std::size_t>(i) * N);
        },
        lo, hi, singular, count, sum, nearest);
}

}  // namespace analyticquad
