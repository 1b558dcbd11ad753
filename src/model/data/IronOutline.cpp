#include "model/data/IronOutline.h"

#include "model/data/InputError.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// `part` is the part as messages name it: its kind and its name, iron "cup".
std::string PointText(const std::string& part, std::size_t i, const std::array<double, 2>& p)
{
    std::ostringstream s;
    s.precision(12);
    s << part << ": point " << (i + 1) << " (" << p[0] << ", " << p[1] << ")";
    return s.str();
}

double Cross(const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

bool OnSegment(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& p)
{
    return std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
           p[1] <= std::max(a[1], b[1]);
}

// Closed segments ab and cd meet (crossing, touching or overlapping).
bool SegmentsMeet(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c,
                  const std::array<double, 2>& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
           (d4 == 0 && OnSegment(a, b, d));
}

// Open segments cross properly (each one's ends strictly on both sides of the other).
bool SegmentsCross(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c,
                   const std::array<double, 2>& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

}  // namespace

double OutlineArea(const Outline& o)
{
    double a = 0;
    for (std::size_t i = 0, n = o.size(); i < n; ++i) {
        const auto& p = o[i];
        const auto& q = o[(i + 1) % n];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

void CheckOutline(const std::string& name, const Outline& o, const char* kind)
{
    const std::string part = name.empty() ? std::string(kind) : std::string(kind) + " \"" + name + "\"";
    if (o.size() < 3)
        throw InputError(part + ": the outline has " + std::to_string(o.size()) +
                         " points; it needs at least three");
    for (std::size_t i = 0; i < o.size(); ++i) {
        if (!std::isfinite(o[i][0]) || !std::isfinite(o[i][1]))
            throw InputError(PointText(part, i, o[i]) + " is not a finite number");
        if (o[i][0] < 0)
            throw InputError(PointText(part, i, o[i]) + " lies at r < 0");
        if (o[i] == o[(i + 1) % o.size()])
            throw InputError(PointText(part, i, o[i]) + " repeats the next point");
    }
    double size = 0, bend = 0;
    for (const auto& p : o) {
        size = std::max({size, std::abs(p[0] - o[0][0]), std::abs(p[1] - o[0][1])});
        bend = std::max(bend, std::abs(Cross(o[0], o[1], p)));
    }
    const auto noArea = [&] {
        return InputError(PointText(part, 0, o[0]) + ": the outline from it encloses no area");
    };
    if (!(bend > 1e-12 * size * size))
        throw noArea();
    const std::size_t n = o.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            const auto &a = o[i], &b = o[(i + 1) % n], &c = o[j], &d = o[(j + 1) % n];
            if (adjacent) {
                // Neighbours share one corner; they must not fold back along each other.
                const auto& shared = (j == i + 1) ? b : a;
                const auto& p = (j == i + 1) ? a : b;
                const auto& q = (j == i + 1) ? d : c;
                if (Cross(shared, p, q) == 0 && (p[0] - shared[0]) * (q[0] - shared[0]) + (p[1] - shared[1]) * (q[1] - shared[1]) > 0)
                    throw InputError(PointText(part, j == i + 1 ? j : i, shared) +
                                     ": the outline folds back on itself there");
            } else if (SegmentsMeet(a, b, c, d)) {
                throw InputError(PointText(part, j, c) + ": the edge from it crosses the edge from point " +
                                 std::to_string(i + 1) + "; the outline must not cross itself");
            }
        }
    if (!(std::abs(OutlineArea(o)) > 1e-12 * size * size))
        throw noArea();
}

bool InsideOutline(const Outline& o, double r, double z)
{
    bool in = false;
    for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const auto &a = o[i], &b = o[j];
        if ((a[1] > z) != (b[1] > z) && r < (b[0] - a[0]) * (z - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

bool OutlinesOverlap(const Outline& a, const Outline& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (SegmentsCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
                return true;
    // No proper crossing: one holds the other, or they only touch. Test points just inside each
    // edge of one against the other.
    auto probe = [](const Outline& p, const Outline& q) {
        const double sign = OutlineArea(p) > 0 ? 1 : -1;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &s = p[i], &e = p[(i + 1) % p.size()];
            const double dr = e[0] - s[0], dz = e[1] - s[1];
            const double len = std::hypot(dr, dz);
            const double eps = 1e-7 * len;
            // Inward normal of a counter-clockwise polygon is (-dz, dr).
            const double mr = (s[0] + e[0]) / 2 - sign * dz / len * eps, mz = (s[1] + e[1]) / 2 + sign * dr / len * eps;
            if (InsideOutline(q, mr, mz))
                return true;
        }
        return false;
    };
    return probe(a, b) || probe(b, a);
}

bool OutlineOverlapsBox(const Outline& o, double r0, double r1, double z0, double z1)
{
    if (!(r1 > r0) || !(z1 > z0))
        return false;
    return OutlinesOverlap(o, Outline{{r0, z0}, {r1, z0}, {r1, z1}, {r0, z1}});
}
