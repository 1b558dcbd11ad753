#include "model/sources/Quadrature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The rule maps t in [-tmax, tmax] onto the piece by x = c + h tanh(pi/2 sinh t). At t = 3.4 a
// node is 4e-21 of the half-width from the end and its weight 1e-19 of it: the tail beyond
// holds nothing a logarithm or an inverse root can lift to the tolerance.
constexpr double kTMax = 3.4;
// Levels halve the step in t, starting at 1. A piece is first summed up to kFirstLevel (55
// nodes) and is settled when one level changes its sum by no more than its tolerance; beyond
// kLastLevel (871 nodes) it is halved instead.
constexpr int kFirstLevel = 3;
constexpr int kLastLevel = 7;
// Halvings of one piece, at most: far more than any integrable singularity needs.
constexpr int kMaxDepth = 30;

// One node for t >= 0, as fractions of the half-width h: its distance from the upper end (and,
// mirrored for -t, from the lower one), and its weight for a unit step in t.
struct Node {
    double distance;
    double weight;
    bool centre;  // t = 0: one node, not two
};

const std::vector<std::vector<Node>>& NodeTable()
{
    static const std::vector<std::vector<Node>> table = [] {
        std::vector<std::vector<Node>> levels(kLastLevel + 1);
        for (int k = 0; k <= kLastLevel; ++k) {
            const double step = std::ldexp(1.0, -k);
            // Level 0 takes the whole multiples of the step, the others only the odd ones.
            for (int j = k == 0 ? 0 : 1;; j += k == 0 ? 1 : 2) {
                const double t = j * step;
                if (t > kTMax)
                    break;
                const double u = std::numbers::pi / 2 * std::sinh(t);
                const double e = std::exp(-2 * u);  // 1 - tanh u = 2e / (1 + e), without cancellation
                levels[static_cast<std::size_t>(k)].push_back(
                    {2 * e / (1 + e), std::numbers::pi / 2 * std::cosh(t) * 4 * e / ((1 + e) * (1 + e)), j == 0});
            }
        }
        return levels;
    }();
    return table;
}

struct Piece {
    double lo, hi;
    double tol;  // its share of the whole integral's tolerance
    int depth = 0;
    int level = -1;
    double raw = 0, rawAbs = 0;  // sums of weight times f and |f| over the nodes so far, unit step
    double value = 0, previous = 0, absValue = 0;

    // The change of the last level is (far more than) the error of the level before. A piece may
    // also settle to its own share of |f|: a narrow peak that the first levels missed in the
    // whole integral's scale is then not asked for more than the precision of a double.
    bool Settled(double relative) const
    {
        return level >= kFirstLevel && std::abs(value - previous) <= std::max(tol, relative * absValue);
    }
};

class Summer {
public:
    explicit Summer(const BatchFunction& f) : m_f(f) {}

    // Adds the nodes of the next level.
    void Refine(Piece& p)
    {
        const int k = p.level + 1;
        const double h = 0.5 * p.hi - 0.5 * p.lo;  // no overflow for ends of any size
        m_x.clear();
        m_w.clear();
        for (const Node& n : NodeTable()[static_cast<std::size_t>(k)]) {
            const double d = h * n.distance;
            const double w = h * n.weight;
            // A node that rounds onto an end is left out: its weight is far below anything the
            // sum can show, and f may have no value there.
            const double right = p.hi - d;
            if (right > p.lo && right < p.hi) {
                m_x.push_back(right);
                m_w.push_back(w);
            }
            if (n.centre)
                continue;
            const double left = p.lo + d;
            if (left > p.lo && left < p.hi) {
                m_x.push_back(left);
                m_w.push_back(w);
            }
        }
        m_y.resize(m_x.size());
        if (!m_x.empty())
            m_f(m_x.data(), m_x.size(), m_y.data());
        m_evaluations += static_cast<long>(m_x.size());
        for (std::size_t i = 0; i < m_x.size(); ++i) {
            p.raw += m_w[i] * m_y[i];
            p.rawAbs += m_w[i] * std::abs(m_y[i]);
        }
        const double step = std::ldexp(1.0, -k);
        p.level = k;
        p.previous = p.value;
        p.value = step * p.raw;
        p.absValue = step * p.rawAbs;
    }

    long Evaluations() const { return m_evaluations; }

private:
    const BatchFunction& m_f;
    std::vector<double> m_x, m_w, m_y;
    long m_evaluations = 0;
};

}  // namespace

QuadratureResult Integrate(const BatchFunction& f, double lo, double hi, std::vector<double> breaks,
                           const QuadratureTolerance& tol)
{
    QuadratureResult result;
    if (!(hi > lo))
        return result;

    std::sort(breaks.begin(), breaks.end());
    std::vector<Piece> pieces;
    double start = lo;
    for (double b : breaks) {
        if (b > start && b < hi) {
            pieces.push_back({start, b, 0});
            start = b;
        }
    }
    pieces.push_back({start, hi, 0});

    Summer summer(f);
    for (Piece& p : pieces)
        while (p.level < kFirstLevel)
            summer.Refine(p);

    // The tolerance of the whole integral, shared out over the pieces: the relative part evenly,
    // the noise floor by length.
    double absSum = 0;
    for (const Piece& p : pieces)
        absSum += p.absValue;
    const double shared = tol.Relative * absSum / static_cast<double>(pieces.size());
    const double length = 0.5 * hi - 0.5 * lo;
    for (Piece& p : pieces)
        p.tol = std::max(shared, tol.Absolute * ((0.5 * p.hi - 0.5 * p.lo) / length));

    std::vector<Piece> work(pieces.rbegin(), pieces.rend());
    while (!work.empty()) {
        Piece p = work.back();
        work.pop_back();
        // A piece once begun is always summed to its last level, so that none is left out.
        while (!p.Settled(tol.Relative) && p.level < kLastLevel)
            summer.Refine(p);
        const double mid = 0.5 * p.lo + 0.5 * p.hi;
        const bool settled = p.Settled(tol.Relative);
        if (!settled && summer.Evaluations() < tol.Budget && p.depth < kMaxDepth && mid > p.lo && mid < p.hi) {
            // Something inside the piece that the rule does not resolve: sum the halves afresh.
            Piece upper{mid, p.hi, p.tol / 2, p.depth + 1};
            Piece lower{p.lo, mid, p.tol / 2, p.depth + 1};
            work.push_back(upper);
            work.push_back(lower);
            continue;
        }
        if (!settled)
            result.Converged = false;
        result.Value += p.value;
        result.AbsValue += p.absValue;
    }
    result.Evaluations = summer.Evaluations();
    return result;
}

void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(static_cast<std::size_t>(n), 0);
    w.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        // Newton's method on P_n from the asymptotic root; the rule is symmetric.
        double t = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
        double dp = 1;
        for (int round = 0; round < 100; ++round) {
            double p0 = 1, p1 = t;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1) * t * p1 - (k - 1.0) * p0) / k;
                p0 = p1, p1 = p2;
            }
            dp = n == 1 ? 1.0 : n * (t * p1 - p0) / (t * t - 1);
            const double step = (n == 1 ? t : p1) / dp;
            t -= step;
            if (std::abs(step) <= 1e-16)
                break;
        }
        const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(n - 1 - i);
        x[a] = t, x[b] = -t;
        w[a] = w[b] = 2 / ((1 - t * t) * dp * dp);
    }
    if (n % 2 == 1)
        x[static_cast<std::size_t>(n / 2)] = 0;
}
