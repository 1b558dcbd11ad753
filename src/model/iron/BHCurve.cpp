#include "model/iron/BHCurve.h"

#include "model/data/InputError.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

struct BuiltIn {
    const char* Name;
    std::vector<std::array<double, 2>> Points;  // H in A/m, B in T
};

// Typical DC normal magnetisation curves of annealed material, read at round values of H from
// the curves of the soft magnetic materials section of the ASM Metals Handbook, 10th edition,
// vol. 2 (1990), and of IEC 60404-8-4 / EN 10106 typical data for non-oriented electrical steel;
// above the tables' range the points follow B = mu0 H + Js with the saturation polarisation Js
// given there. Values are typical, not guaranteed for a given heat.
const std::vector<BuiltIn>& Library()
{
    static const std::vector<BuiltIn> library = {
        // Annealed commercially pure iron (99.8 % Fe), Js = 2.15 T.
        {"pure-iron",
         {{20, 0.3}, {40, 0.7}, {60, 1.0}, {80, 1.15}, {100, 1.25}, {150, 1.38}, {200, 1.45}, {300, 1.52},
          {500, 1.6}, {1000, 1.7}, {2000, 1.8}, {5000, 1.92}, {10000, 2.0}, {20000, 2.07}, {50000, 2.13},
          {100000, 2.27}, {200000, 2.40}}},
        // Low-carbon steel 1010, annealed, Js = 2.1 T.
        {"steel-1010",
         {{100, 0.25}, {200, 0.7}, {300, 0.95}, {400, 1.1}, {500, 1.2}, {700, 1.31}, {1000, 1.4}, {1500, 1.5},
          {2000, 1.56}, {3000, 1.64}, {5000, 1.74}, {10000, 1.86}, {20000, 1.96}, {50000, 2.07},
          {100000, 2.2}, {200000, 2.34}}},
        // Non-oriented silicon electrical steel (about 3 % Si), Js = 2.0 T.
        {"silicon-steel",
         {{25, 0.3}, {50, 0.75}, {75, 1.0}, {100, 1.1}, {150, 1.2}, {200, 1.26}, {300, 1.33}, {500, 1.4},
          {1000, 1.48}, {2000, 1.55}, {5000, 1.64}, {10000, 1.74}, {20000, 1.85}, {50000, 1.96},
          {100000, 2.07}, {200000, 2.2}}},
        // Cobalt-iron (49 % Co, 2 % V), annealed, Js = 2.35 T.
        {"cobalt-iron",
         {{20, 0.5}, {50, 1.3}, {100, 1.7}, {200, 1.95}, {500, 2.1}, {1000, 2.17}, {2000, 2.21}, {5000, 2.26},
          {10000, 2.3}, {20000, 2.34}, {50000, 2.4}, {100000, 2.47}, {200000, 2.6}}},
        // Soft magnetic ferritic stainless steel (17 % Cr, type 430F), annealed, Js = 1.5 T.
        {"stainless-430",
         {{100, 0.2}, {200, 0.6}, {300, 0.85}, {500, 1.05}, {1000, 1.2}, {2000, 1.3}, {5000, 1.4},
          {10000, 1.46}, {20000, 1.5}, {50000, 1.56}, {100000, 1.63}, {200000, 1.76}}},
    };
    return library;
}

std::string Num(double v)
{
    std::ostringstream s;
    s.precision(12);
    s << v;
    return s.str();
}

}  // namespace

std::vector<std::string> BuiltInIronMaterials()
{
    std::vector<std::string> names;
    for (const auto& m : Library())
        names.push_back(m.Name);
    return names;
}

BHCurve BHCurve::Linear(double muR)
{
    if (!std::isfinite(muR) || muR < 1)
        throw InputError("mu_r " + Num(muR) + " is not a number >= 1");
    BHCurve c;
    c.m_nu = 1 / muR;
    return c;
}

BHCurve BHCurve::Table(const std::string& part, const std::vector<std::array<double, 2>>& bh)
{
    const std::string where = "iron \"" + part + "\": bh";
    if (bh.size() < 2)
        throw InputError(where + ": the table has " + std::to_string(bh.size()) + " points; it needs at least two");
    std::vector<std::array<double, 2>> pts;
    if (bh[0][0] != 0 || bh[0][1] != 0)
        pts.push_back({0, 0});
    for (std::size_t i = 0; i < bh.size(); ++i) {
        const auto& p = bh[i];
        const std::string at = where + " point " + std::to_string(i + 1) + " (" + Num(p[0]) + ", " + Num(p[1]) + ")";
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || p[0] < 0 || p[1] < 0)
            throw InputError(at + ": H and B must be finite and not negative");
        if (!pts.empty() && !(p[0] > pts.back()[0] && p[1] > pts.back()[1]))
            throw InputError(at + ": H and B must both increase from the point before");
        if (p[1] > 1e5 || p[0] > 1e12)
            throw InputError(at + ": out of range (B in T, H in A/m)");
        pts.push_back(p);
    }
    BHCurve c;
    c.m_linear = false;
    const std::size_t n = pts.size();
    for (const auto& p : pts) {
        c.m_h.push_back(p[0]);
        c.m_b.push_back(p[1]);
    }
    // Fritsch-Carlson slopes of H(B): monotone between the knots, one-sided at the ends (a
    // straight table stays straight).
    std::vector<double> secant(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        secant[i] = (c.m_h[i + 1] - c.m_h[i]) / (c.m_b[i + 1] - c.m_b[i]);
    c.m_slope.assign(n, 0);
    c.m_slope[0] = secant[0];
    c.m_slope[n - 1] = secant[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i)
        c.m_slope[i] = (secant[i - 1] * secant[i] > 0) ? 2 / (1 / secant[i - 1] + 1 / secant[i]) : 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double a = c.m_slope[i] / secant[i], b = c.m_slope[i + 1] / secant[i];
        if (a * a + b * b > 9) {
            const double t = 3 / std::sqrt(a * a + b * b);
            c.m_slope[i] = t * a * secant[i];
            c.m_slope[i + 1] = t * b * secant[i];
        }
    }
    return c;
}

BHCurve BHCurve::Material(const std::string& part, const std::string& name)
{
    for (const auto& m : Library())
        if (name == m.Name)
            return Table(part, m.Points);
    std::string list;
    for (const auto& m : Library())
        list += std::string(list.empty() ? "" : ", ") + m.Name;
    throw InputError("iron \"" + part + "\": unknown material \"" + name + "\" (known: " + list + ")");
}

double BHCurve::H(double b) const
{
    if (m_linear)
        return m_nu * b / kMu0;
    if (b >= m_b.back())
        return m_h.back() + (b - m_b.back()) / kMu0;
    const std::size_t i = std::upper_bound(m_b.begin(), m_b.end(), b) - m_b.begin() - 1;
    const double w = m_b[i + 1] - m_b[i], t = (b - m_b[i]) / w;
    const double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t), h01 = t * t * (3 - 2 * t),
                 h11 = t * t * (t - 1);
    return h00 * m_h[i] + h10 * w * m_slope[i] + h01 * m_h[i + 1] + h11 * w * m_slope[i + 1];
}

double BHCurve::DHdB(double b) const
{
    if (m_linear)
        return m_nu / kMu0;
    if (b >= m_b.back())
        return 1 / kMu0;
    const std::size_t i = std::upper_bound(m_b.begin(), m_b.end(), b) - m_b.begin() - 1;
    const double w = m_b[i + 1] - m_b[i], t = (b - m_b[i]) / w;
    const double d00 = 6 * t * t - 6 * t, d10 = 3 * t * t - 4 * t + 1, d01 = -6 * t * t + 6 * t, d11 = 3 * t * t - 2 * t;
    return (d00 * m_h[i] + d01 * m_h[i + 1]) / w + d10 * m_slope[i] + d11 * m_slope[i + 1];
}

double BHCurve::Nu(double b) const
{
    if (m_linear)
        return m_nu;
    if (b < 1e-9 * m_b[1])
        return kMu0 * m_slope[0];
    return kMu0 * H(b) / b;
}

double BHCurve::SteepestRelativeSlope() const
{
    if (m_linear)
        return 1 / m_nu;
    double most = 0;
    for (std::size_t i = 0; i + 1 < m_b.size(); ++i)
        if (m_h[i + 1] > m_h[i])
            most = std::max(most, (m_b[i + 1] - m_b[i]) / (kMu0 * (m_h[i + 1] - m_h[i])));
    return most;
}
