#include "model/slices/LoopAxisSeries.h"

#include <cfloat>
#include <cmath>

namespace {

// E > kAngleRuleTolerance  <=>  zeta^2 + 1 + rho^2 > kSwitch |rho|; written so, the test needs no
// division and cannot overflow into a NaN.
constexpr double kSwitch = 20 * kAngleRuleTolerance / kAngleRuleCosSum;

// Beyond this |zeta| the square of zeta overflows or swamps the 1.
constexpr double kHugeZeta = 1e150;

// The series' terms shrink by about x^2 a step; the cap is far above what x <= kMaxSeriesX needs
// (about 35 steps at 0.5) and keeps the loop finite whatever the input.
constexpr int kMaxSeriesSteps = 60;

// 1 / sqrt(zeta^2 + 1) without overflow.
double InverseDistance(double zeta)
{
    const double a = std::fabs(zeta);
    return a < kHugeZeta ? 1 / std::sqrt(zeta * zeta + 1) : 1 / a;
}

}  // namespace

double AngleRuleError(double rho, double zeta)
{
    return (zeta * zeta + 1 + rho * rho) * kAngleRuleCosSum / (20 * std::fabs(rho));
}

namespace {

LoopMethod Choose(double rho, double zeta, double aSwitch)
{
    // A negative rho is the point mirrored through the axis: the same error, the same series.
    // The sum the rule's D starts from, formed as the rule forms it.
    const double a = zeta * zeta + 1 + rho * rho;
    const double size = std::fabs(rho);
    if (a > aSwitch * size && size * InverseDistance(zeta) <= kMaxSeriesX)
        return LoopMethod::AxisSeries;
    // Else q = (zeta^2 + 1) / rho stays finite; only a can still overflow, and then the rule's
    // I1 = 0 meets q = inf. The loop is then more than 1e154 radii away.
    if (!(a <= DBL_MAX))
        return LoopMethod::Negligible;
    return LoopMethod::AngleRule;
}

bool RuleForAll(double rho, double zetaMax, double aSwitch)
{
    // Both tests of Choose grow with |zeta|, and so does their rounding.
    const double a = zetaMax * zetaMax + 1 + rho * rho;
    return !(a > aSwitch * std::fabs(rho)) && a <= DBL_MAX;
}

}  // namespace

LoopMethod ChooseLoopMethod(double rho, double zeta) { return Choose(rho, zeta, kSwitch); }

bool AngleRuleForAll(double rho, double zetaMax) { return RuleForAll(rho, zetaMax, kSwitch); }

LoopMethod ChooseLoopFluxMethod(double rho, double zeta) { return Choose(rho, zeta, kSwitch / 2); }

bool AngleRuleForAllFlux(double rho, double zetaMax) { return RuleForAll(rho, zetaMax, kSwitch / 2); }

LoopTerms AxisSeriesTerms(double rho, double zeta)
{
    // With u = zeta^2 + 1, s = u^-1/2, t = zeta s and x = rho s, the derivatives of the axis field
    // are f^(m) = (-1)^m m! s^(m+3) P'_(m+1)(t) (P_n the Legendre polynomials), so that
    //     Bz = f sum_n (-1)^n C(2n, n) / 4^n x^2n P'_(2n+1)(t),
    //     Br = f sum_n (-1)^n C(2n+1, n) / 2^(2n+1) x^(2n+1) P'_(2n+2)(t),
    // with f = s^3 formed as the rule's r = 0 case forms it, so that r -> 0 meets that value.
    const double s = InverseDistance(zeta);
    const double f = std::fabs(zeta) < kHugeZeta ? std::pow(zeta * zeta + 1, -1.5) : s * s * s;
    const double t = zeta * s;
    const double x = rho * s;

    // P_n and P'_n by their recurrences, two degrees a step.
    double p0 = 1, p1 = t;  // P_(m-1), P_m
    double d0 = 0, d1 = 1;  // P'_(m-1), P'_m
    int m = 1;
    auto advance = [&] {
        const double p2 = ((2 * m + 1) * t * p1 - m * p0) / (m + 1);
        const double d2 = d0 + (2 * m + 1) * p1;
        p0 = p1, p1 = p2, d0 = d1, d1 = d2;
        ++m;
    };

    advance();                // to m = 2
    double cz = 1, cr = 0.5;  // C(2n, n) / 4^n and C(2n+1, n) / 2^(2n+1)
    double xEven = 1, xOdd = x;
    double sumZ = 0;  // the corrections to the leading 1 of Bz
    double sumP = 0;  // and of psi
    double sumR = cr * xOdd * d1;
    for (int n = 1; n <= kMaxSeriesSteps; ++n) {
        cz *= (2.0 * n - 1) / (2.0 * n);
        cr *= (2.0 * n + 1) / (2.0 * n + 2);
        xEven = xOdd * x;
        xOdd = xEven * x;
        advance();  // m = 2n + 1
        const double termZ = cz * xEven * d1;
        advance();  // m = 2n + 2
        const double termR = cr * xOdd * d1;
        sumZ += n % 2 != 0 ? -termZ : termZ;
        sumP += (n % 2 != 0 ? -termZ : termZ) / (n + 1);
        sumR += n % 2 != 0 ? -termR : termR;
        // |P'_m| <= m (m + 1) / 2: what is left is below rounding.
        if (xEven * (2 * n + 2) * (2 * n + 3) < 1e-17)
            break;
    }
    LoopTerms terms;
    terms.Br = f * sumR;
    terms.Bz = f * (1 + sumZ);
    terms.Psi = 0.5 * rho * rho * f * (1 + sumP);
    return terms;
}
