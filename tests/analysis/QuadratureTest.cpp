#include "model/sources/Quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string name;
    double (*f)(double);
    double lo, hi;
    std::vector<double> breaks;
    double value;
};

BatchFunction Batch(double (*f)(double), double lo, double hi, const std::vector<double>& breaks, bool& touched)
{
    return [=, &touched](const double* x, std::size_t n, double* y) {
        for (std::size_t i = 0; i < n; ++i) {
            touched = touched || x[i] <= lo || x[i] >= hi;
            for (double b : breaks)
                touched = touched || x[i] == b;
            y[i] = f(x[i]);
        }
    };
}

// Logarithmic ends (what Br has on an edge circle), the same inside at a break, a pole just
// outside, a narrow peak inside that no break announces, and a smooth integrand: each to 1e-13
// of the integral of |f|, and f is never asked for its value at an end or a break.
TEST(Quadrature, IntegratesSingularAndPeakedFunctions)
{
    const double a = 0.3, eps = 1e-8, w = 1e-3;
    const Case cases[] = {
        {"log at the lower end", [](double x) { return std::log(x); }, 0, 1, {}, -1},
        {"log at the upper end", [](double x) { return std::log(1 - x); }, 0, 1, {}, -1},
        {"log squared", [](double x) { return std::log(x) * std::log(x); }, 0, 1, {}, 2},
        {"log inside, at a break",
         [](double x) { return std::log(std::abs(x - 0.3)); },
         0,
         1,
         {0.3, 7.0},
         (1 - a) * std::log(1 - a) + a * std::log(a) - 1},
        {"pole 1e-8 below the lower end", [](double x) { return 1 / (x + 1e-8); }, 0, 1, {}, std::log((1 + eps) / eps)},
        {"narrow peak inside",
         [](double x) { return 1 / ((x - 0.37) * (x - 0.37) + 1e-6); },
         0,
         1,
         {},
         (std::atan(0.63 / w) + std::atan(0.37 / w)) / w},
        {"smooth", [](double x) { return std::exp(x); }, -1, 2, {}, std::exp(2.0) - std::exp(-1.0)},
    };
    for (const Case& c : cases) {
        bool touched = false;
        const QuadratureResult r = Integrate(Batch(c.f, c.lo, c.hi, c.breaks, touched), c.lo, c.hi, c.breaks);
        EXPECT_TRUE(r.Converged) << c.name;
        EXPECT_FALSE(touched) << c.name;
        EXPECT_NEAR(r.Value, c.value, 1e-13 * r.AbsValue) << c.name;
        EXPECT_LT(r.Evaluations, 20000) << c.name;
    }
}

TEST(Quadrature, EndsWithinItsBudgetWhenTheIntegralDiverges)
{
    bool touched = false;
    QuadratureTolerance tol;
    tol.Budget = 5000;
    const QuadratureResult r = Integrate(Batch([](double x) { return 1 / x; }, 0, 1, {}, touched), 0, 1, {}, tol);
    EXPECT_FALSE(r.Converged);
    EXPECT_LT(r.Evaluations, 6000);

    const QuadratureResult empty = Integrate(Batch([](double) { return 1.0; }, 1, 1, {}, touched), 1, 1, {});
    EXPECT_EQ(empty.Value, 0);
    EXPECT_EQ(empty.Evaluations, 0);
}

}  // namespace
