/*
 * Builds the H(B) curve of an iron, either a straight line or a table of knots, and evaluates it
 * for the solver. Table checks the points, puts the origin first and fixes a slope at each knot;
 * Material goes through it too, so library curves keep the same rules. The evaluators take b as a
 * magnitude in tesla, never negative, and rely on knots that rise in B.
 */
#include "model/iron/BHCurve.h"

#include "model/data/InputError.h"
#include "model/data/IronMaterials.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

std::string Num(double v)
{
    // Twelve significant digits without trailing zeros, so 0.5 is shown as "0.5".
    std::ostringstream s;
    s.precision(12);
    s << v;
    return s.str();
}

}  // namespace

std::vector<std::string> BuiltInIronMaterials()
{
    std::vector<std::string> names;
    for (const auto& m : IronMaterials())
        names.push_back(m.Name);
    return names;
}

BHCurve BHCurve::Linear(double muR)
{
    // NaN needs the isfinite test, as it would pass both comparisons.
    if (!std::isfinite(muR) || muR < 1 || muR > kMaxRelativePermeability)
        throw InputError("mu_r " + Num(muR) + " is not a number from 1 to 1e6");
    BHCurve c;
    c.m_nu = 1 / muR;
    return c;
}

BHCurve BHCurve::Table(const std::string& part, const std::vector<std::array<double, 2>>& bh)
{
    // A nonzero Point leads into the message with a space; a problem of the table as a whole gets
    // a colon.
    if (const auto problem = CheckBHTable(bh))
        throw InputError("iron \"" + part + "\": bh" + (problem->Point ? " " : ": ") + problem->Message);
    std::vector<std::array<double, 2>> pts;
    if (bh[0][0] != 0 || bh[0][1] != 0)
        pts.push_back({0, 0});
    pts.insert(pts.end(), bh.begin(), bh.end());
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
    // The harmonic mean stays below twice the smaller secant, which holds the curve back at a
    // sharp knee: secants 100 and 300 give 150, not 200.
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
    if (const IronMaterial* m = FindIronMaterial(name))
        return Table(part, m->Points);
    throw InputError("iron \"" + part + "\": unknown material \"" + name + "\" (known: " + IronMaterialList() + ")");
}

double BHCurve::H(double b) const
{
    if (m_linear)
        return m_nu * b / kMu0;
    // Must include the last knot itself, which has no interval after it for the lookup below. With
    // a last point of 50000 A/m at 2 T, b = 2.1 adds 0.1 / mu0, about 79577, and gives 129577 A/m.
    if (b >= m_b.back())
        return m_h.back() + (b - m_b.back()) / kMu0;
    // Finds the last knot at or below b: with knots 0, 0.5 and 1, b = 0.5 gives i = 1 and t = 0.
    // The four weights below are the cubic Hermite basis.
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
    // The derivatives in t of the weights in H. Dividing by w turns them into derivatives in b,
    // which cancels the w that goes with the slopes.
    const double d00 = 6 * t * t - 6 * t, d10 = 3 * t * t - 4 * t + 1, d01 = -6 * t * t + 6 * t, d11 = 3 * t * t - 2 * t;
    return (d00 * m_h[i] + d01 * m_h[i + 1]) / w + d10 * m_slope[i] + d11 * m_slope[i + 1];
}

double BHCurve::Nu(double b) const
{
    if (m_linear)
        return m_nu;
    // H / b is 0 / 0 at the origin; its limit there is the slope of the first knot. The threshold
    // scales with the first knot above zero.
    if (b < 1e-9 * m_b[1])
        return kMu0 * m_slope[0];
    return kMu0 * H(b) / b;
}

double BHCurve::SteepestRelativeSlope() const
{
    if (m_linear)
        return 1 / m_nu;
    double most = 0;
    // A chord from the origin to 100 A/m at 1 T counts as about 7958. The test on H keeps the
    // division away from zero.
    for (std::size_t i = 0; i + 1 < m_b.size(); ++i)
        if (m_h[i + 1] > m_h[i])
            most = std::max(most, (m_b[i + 1] - m_b[i]) / (kMu0 * (m_h[i + 1] - m_h[i])));
    return most;
}
