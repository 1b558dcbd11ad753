#include "model/exact/ExactFlux.h"

#include "model/exact/ExactSheet.h"
#include "model/exact/ExactSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using exactsheet::Hypot;
using exactsheet::kMu0OverPi;

// Everything below reduces to
//   T(k2, m) = integral over theta in [0, pi/2] of sin^2 cos^2 / ((1 - m sin^2) sqrt(1 - k2 sin^2)),
// 0 <= k2 <= m <= 1, an integral of positive terms. With p = 1 - m and kc^2 = 1 - k2,
//   m T = cel(kc, 1, 0, 1) - p cel(kc, p, 0, 1),
// which cancels as m goes to 0; there the power series in m and k2 is used instead:
//   T = sum over N of w_N e_N,  e_N = sum over j <= N of c_j k2^j m^(N-j),
//   c_j = (2j)! / (4^j j!^2),  w_N = integral of sin^(2N+2) cos^2 = W_(N+1) / (2N + 4),
//   W_q = (pi / 2) (2q - 1)!! / (2q)!!.
// Every term is positive; for m <= 1/2 the terms fall at least as fast as N 2^-N.
constexpr double kSeriesLimit = 0.5;
constexpr int kSeriesTerms = 72;

struct SeriesTable {
    std::array<double, kSeriesTerms> w{}, c{};
};

constexpr SeriesTable MakeSeriesTable()
{
    SeriesTable t;
    double W = std::numbers::pi / 4;  // W_1
    double c = 1;
    for (int N = 0; N < kSeriesTerms; ++N) {
        t.w[N] = W / (2 * N + 4);
        t.c[N] = c;
        W *= (2.0 * N + 3) / (2.0 * N + 4);  // W_(N+2) from W_(N+1)
        c *= (2.0 * N + 1) / (2.0 * N + 2);  // c_(N+1) from c_N
    }
    return t;
}

constexpr SeriesTable kSeries = MakeSeriesTable();

double SeriesT(double k2, double m)
{
    double e = 1, kp = 1;
    double sum = kSeries.w[0];
    for (int N = 1; N < kSeriesTerms; ++N) {
        kp *= k2;
        e = m * e + kSeries.c[N] * kp;
        const double term = kSeries.w[N] * e;
        sum += term;
        if (term <= 1e-17 * sum)
            break;
    }
    return sum;
}

// m T(k2, m), with kc^2 = 1 - k2 and p = 1 - m as the caller formed them; kc != 0.
double MT(double kc, double k2, double m, double p)
{
    if (m <= kSeriesLimit)
        return m * SeriesT(k2, m);
    const double full = cel(kc, 1, 0, 1);
    return p == 0 ? full : full - p * cel(kc, p, 0, 1);
}

// T(k2, k2): one loop's psi, as a positive integral.
double LoopT(double kc, double k2)
{
    if (k2 <= kSeriesLimit)
        return SeriesT(k2, k2);
    return (cel(kc, 1, 0, 1) - (kc * kc) * cel(kc, kc * kc, 0, 1)) / k2;
}

// Gauss-Legendre rules on [-1, 1], made once: nodes and weights of each size in kRuleSizes.
constexpr std::array<int, 6> kRuleSizes = {6, 8, 12, 16, 24, 32};

struct Rule {
    int n = 0;
    std::array<double, 32> x{}, w{};
};

std::array<Rule, kRuleSizes.size()> MakeRules()
{
    std::array<Rule, kRuleSizes.size()> rules;
    for (std::size_t s = 0; s < kRuleSizes.size(); ++s) {
        Rule& rule = rules[s];
        rule.n = kRuleSizes[s];
        const int n = rule.n;
        for (int i = 0; i < n; ++i) {
            // Newton's method on P_n from the usual first guess; it converges in a few rounds.
            double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
            double dp = 1;
            for (int round = 0; round < 100; ++round) {
                double p0 = 1, p1 = x;
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2.0 * k - 1) * x * p1 - (k - 1.0) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (x * p1 - p0) / (x * x - 1);
                const double dx = p1 / dp;
                x -= dx;
                if (std::abs(dx) <= 1e-16)
                    break;
            }
            rule.x[i] = x;
            rule.w[i] = 2 / ((1 - x * x) * dp * dp);
        }
    }
    return rules;
}

const Rule* RuleFor(double bernstein)
{
    static const std::array<Rule, kRuleSizes.size()> rules = MakeRules();
    // The error of an n-point rule falls as bernstein^(-2n); 24 / ln(bernstein) points leave it
    // below 1e-20 of the integrand's scale.
    const double needed = 24 / std::log(bernstein);
    for (const Rule& r : rules)
        if (r.n >= needed)
            return &r;
    return nullptr;
}

// One sheet of radius a > 0 from Zmin to Zmax with current K per unit length, at rho > 0. Lengths
// are taken at a quarter of their size, as in the exact field, so that no sum or hypotenuse of
// finite inputs overflows; everything in the bracket is a ratio of lengths.
double SheetFlux(double rho, double z, double Zmin, double Zmax, double a, double K)
{
    const double qa = 0.25 * a, qr = 0.25 * rho;
    if (qa == 0 || qr == 0)
        return 0;
    const double sum = qa + qr, diff = qa - qr;
    const double m = 4 * (qa / sum) * (qr / sum);
    const double gamma = diff / sum;
    const double p = gamma * gamma;

    // [(zeta / h) m T]_upper^lower, one end at a time.
    auto endTerm = [&](double qzeta) {
        if (qzeta == 0)
            return 0.0;
        const double h = Hypot(qzeta, sum);
        const double kc = Hypot(qzeta, diff) / h;
        if (kc == 0)
            return 0.0;  // on the edge circle: zeta log(zeta) tends to 0 there
        const double k2 = 4 * (qa / h) * (qr / h);
        return (qzeta / h) * MT(kc, k2, m, p);
    };
    const double lower = endTerm(0.25 * z - 0.25 * Zmin);
    const double upper = endTerm(0.25 * z - 0.25 * Zmax);
    const double closed = lower - upper;
    const double scale = kMu0OverPi * K * a * rho;
    if (std::abs(lower) + std::abs(upper) <= 64 * std::abs(closed))
        return scale * closed;

    // Far above or below the sheet the two ends' terms nearly cancel. The sheet's psi is then
    // the integral over its height of its loops' psi, (mu0 K / 2 pi) 8 a^2 rho^2 T(k2, k2) / h^3
    // per unit height, a smooth integrand whose nearest singularity is at z' = z +- i |a - rho|:
    // Gauss-Legendre converges as the inverse square of the Bernstein ellipse through it.
    const double qhalf = 0.125 * Zmax - 0.125 * Zmin;
    const double qmid = 0.125 * Zmax + 0.125 * Zmin;
    const double u = (0.25 * z - qmid) / qhalf, v = std::abs(diff) / qhalf;
    const double semiAxis = (Hypot(u - 1, v) + Hypot(u + 1, v)) / 2;
    const Rule* rule =
        std::isfinite(semiAxis) ? RuleFor(semiAxis + std::sqrt((semiAxis - 1) * (semiAxis + 1))) : nullptr;
    if (rule == nullptr)
        return scale * closed;
    double sumNodes = 0;
    for (int i = 0; i < rule->n; ++i) {
        const double qzeta = 0.25 * z - (qmid + qhalf * rule->x[i]);
        const double h = Hypot(qzeta, sum);
        const double kc = Hypot(qzeta, diff) / h;
        const double A = qa / h, B = qr / h;
        sumNodes += rule->w[i] * (A * B) * LoopT(kc, 4 * A * B) * (qhalf / h);
    }
    // (mu0 / 2 pi) 8 = 4 (mu0 / pi).
    return 4 * scale * sumNodes;
}

}  // namespace

double ExactCoilFlux(double r, double z, double Zmin, double Zmax, double Rmin, double Rmax, double NI)
{
    if (!(Zmax > Zmin))
        return 0;
    const double rho = std::abs(r);
    if (rho == 0)
        return 0;
    double psi = 0;
    // Inner sheet first, then the outer one, as the field adds them.
    if (Rmin != 0)
        psi += SheetFlux(rho, z, Zmin, Zmax, std::abs(Rmin), -NI);
    if (Rmax != 0)
        psi += SheetFlux(rho, z, Zmin, Zmax, std::abs(Rmax), NI);
    return psi;
}
