/*
 * Tabulates Gauss-Legendre rules once, each with the smallest ellipse parameter it serves, and
 * hands IntegrateNodes the shortest that fits a piece.
 */
#include "model/sources/AnalyticQuadrature.h"

#include "model/sources/Quadrature.h"

#include <cmath>

namespace analyticquad {
namespace {

// Must ascend: RuleFor takes the first match, and the assertion checks only the last count against
// IntegrateNodes' node buffers.
constexpr int kCounts[] = {8, 12, 16, 20, 24, 32};
static_assert(kCounts[std::size(kCounts) - 1] <= kMaxNodes);

struct Rules {
    Rule rules[std::size(kCounts)];
    // rho^(-2n) <= 1e-17 holds from rho = 10^(17 / 2n) on.
    double from[std::size(kCounts)];
    Rules()
    {
        for (std::size_t k = 0; k < std::size(kCounts); ++k) {
            std::vector<double> x, w;
            GaussLegendre(kCounts[k], x, w);
            Rule& r = rules[k];
            r.n = kCounts[k];
            // x is decreasing: the positive half is its first (n + 1) / 2 entries, the middle last.
            for (int i = (r.n + 1) / 2 - 1; i >= 0; --i) {
                r.x.push_back(x[static_cast<std::size_t>(i)]);
                r.w.push_back(w[static_cast<std::size_t>(i)]);
            }
            from[k] = std::pow(10.0, 17.0 / (2 * r.n));
        }
    }
};

const Rules& AllRules()
{
    // Built on the first call; references into it stay valid until program exit.
    static const Rules rules;
    return rules;
}

}  // namespace

const Rule& RuleFor(double rho)
{
    const Rules& all = AllRules();
    // Thresholds fall as n grows, about 11.5 for 8 nodes, 5.1 for 12 and 3.4 for 16, so rho = 4
    // gets 16.
    for (std::size_t k = 0; k < std::size(kCounts); ++k)
        if (rho >= all.from[k])
            return all.rules[k];
    return all.rules[std::size(kCounts) - 1];
}

}  // namespace analyticquad
