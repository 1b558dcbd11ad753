#include "model/data/IronOutline.h"

#include "model/data/InputError.h"

#include <algorithm>
#include <cstdint>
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

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a,
// zero when the three are in line. For (0, 0), (2, 0), (0, 3) it is 2 * 3 - 0 * 0 = 6.
double Cross(const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Tests only the bounding box, so it is meaningful only after Cross has given 0: (1, 0) is in the
// box of the diagonal (0, 0) to (1, 1) but not on it.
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
    // A zero means an end lies on the other segment's line; it counts only within that segment's
    // span. This catches T-shaped contact and edges running along each other.
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
           (d4 == 0 && OnSegment(a, b, d));
}

// Open segments cross properly (each one's ends strictly on both sides of the other).
bool SegmentsCross(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c,
                   const std::array<double, 2>& d)
{
    // A zero on either side makes the result false, which lets OutlinesOverlap accept parts that
    // share a corner or run along a common edge.
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

using Point = std::array<double, 2>;

// The edges of one or two polygons in buckets of a grid, to find the pairs of edges that may
// meet without testing every pair: the cell's side is the mean edge extent, so an edge lies in a
// few cells and a cell holds a few edges. Each edge is in every cell it passes within a margin of
// rounding, so two closed edges that meet share a cell.
class EdgeBuckets {
public:
    struct Edge {
        Point a, b;
        int polygon;
        std::size_t index;  // the edge from point `index` to the next
    };

    void Add(const Outline& o, int polygon)
    {
        for (std::size_t i = 0; i < o.size(); ++i)
            m_edges.push_back({o[i], o[(i + 1) % o.size()], polygon, i});
    }

    // `test(e, f)` for each pair of edges sharing a cell (e before f in the order added; a pair may
    // come more than once); it returns true to stop.
    template <class Test>
    void ForEachNearPair(Test&& test)
    {
        if (m_edges.empty())
            return;
        double r0 = m_edges[0].a[0], r1 = r0, z0 = m_edges[0].a[1], z1 = z0, length = 0;
        for (const Edge& e : m_edges) {
            r0 = std::min(r0, e.a[0]), r1 = std::max(r1, e.a[0]);
            z0 = std::min(z0, e.a[1]), z1 = std::max(z1, e.a[1]);
            length += std::abs(e.b[0] - e.a[0]) + std::abs(e.b[1] - e.a[1]);
        }
        const double extent = std::max(r1 - r0, z1 - z0);
        if (!std::isfinite(extent) || !std::isfinite(length)) {
            // Points beyond any grid (not finite, or so far apart their distance is not): every pair.
            for (std::size_t x = 0; x < m_edges.size(); ++x)
                for (std::size_t y = x + 1; y < m_edges.size(); ++y)
                    if (test(m_edges[x], m_edges[y]))
                        return;
            return;
        }
        double side = length / static_cast<double>(m_edges.size());
        // No more cells across than edges, whatever a few long edges do to the mean.
        side = std::max(side, extent / static_cast<double>(m_edges.size()));
        if (!(side > 0) || !std::isfinite(side))
            side = 1;
        const double margin = std::max(1e-6 * side, 1e-12 * (extent + std::max({std::abs(r0), std::abs(r1), std::abs(z0), std::abs(z1)})));
        const auto cell = [&](double v, double origin) {
            return static_cast<std::int64_t>(std::floor((v - origin) / side)) + 1;
        };
        std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
        entries.reserve(m_edges.size() * 4);
        for (std::uint32_t k = 0; k < m_edges.size(); ++k) {
            Point p = m_edges[k].a, q = m_edges[k].b;
            if (q[0] < p[0])
                std::swap(p, q);
            const double dr = q[0] - p[0];
            const std::int64_t c0 = cell(p[0] - margin, r0), c1 = cell(q[0] + margin, r0);
            for (std::int64_t c = c0; c <= c1; ++c) {
                // The part of the edge over this column, widened by the margin.
                const double lo = std::max(p[0], r0 + static_cast<double>(c - 1) * side - margin);
                const double hi = std::min(q[0], r0 + static_cast<double>(c) * side + margin);
                double za = std::min(p[1], q[1]), zb = std::max(p[1], q[1]);
                if (dr > 0 && lo <= hi) {
                    const double zl = p[1] + (q[1] - p[1]) * ((lo - p[0]) / dr);
                    const double zh = p[1] + (q[1] - p[1]) * ((hi - p[0]) / dr);
                    za = std::max(za, std::min(zl, zh));
                    zb = std::min(zb, std::max(zl, zh));
                }
                const std::int64_t w0 = cell(za - margin, z0), w1 = cell(zb + margin, z0);
                for (std::int64_t w = w0; w <= w1; ++w)
                    entries.push_back({(static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint64_t>(w), k});
            }
        }
        std::sort(entries.begin(), entries.end());
        for (std::size_t first = 0; first < entries.size();) {
            std::size_t last = first;
            while (last < entries.size() && entries[last].first == entries[first].first)
                ++last;
            for (std::size_t x = first; x < last; ++x)
                for (std::size_t y = x + 1; y < last; ++y)
                    if (test(m_edges[entries[x].second], m_edges[entries[y].second]))
                        return;
            first = last;
        }
    }

private:
    std::vector<Edge> m_edges;
};

// The edges of a polygon by bands of z, for many inside tests of one polygon: a point's test
// looks only at the edges of its band, with the same arithmetic as InsideOutline.
class InsideIndex {
public:
    explicit InsideIndex(const Outline& o) : m_o(o)
    {
        const std::size_t n = o.size();
        m_z0 = m_z1 = o[0][1];
        for (const auto& p : o)
            m_z0 = std::min(m_z0, p[1]), m_z1 = std::max(m_z1, p[1]);
        // As many bands as edges, unless the outline runs up and down so often (a comb) that its
        // edges would fill them many times over: each edge is in every band it spans.
        double rise = 0;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++)
            rise += std::abs(o[i][1] - o[j][1]);
        const double height = m_z1 - m_z0;
        const double bands = rise > 0 && std::isfinite(rise) ? std::floor(static_cast<double>(n) * height / rise) : 1;
        m_bands = bands >= static_cast<double>(n) ? n : bands >= 1 ? static_cast<std::size_t>(bands) : 1;
        m_height = height / static_cast<double>(m_bands);
        m_start.assign(m_bands + 1, 0);
        std::vector<std::pair<std::size_t, std::size_t>> entries;  // (band, edge)
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const std::size_t b0 = Band(std::min(o[i][1], o[j][1])), b1 = Band(std::max(o[i][1], o[j][1]));
            for (std::size_t b = b0; b <= b1; ++b)
                entries.push_back({b, i});
        }
        std::sort(entries.begin(), entries.end());
        m_edges.reserve(entries.size());
        for (const auto& [band, edge] : entries) {
            ++m_start[band + 1];
            m_edges.push_back(edge);
        }
        for (std::size_t b = 0; b < m_bands; ++b)
            m_start[b + 1] += m_start[b];
    }

    bool Inside(double r, double z) const
    {
        if (!(z >= m_z0 && z <= m_z1))
            return false;
        const std::size_t band = Band(z);
        bool in = false;
        for (std::size_t k = m_start[band]; k < m_start[band + 1]; ++k) {
            const std::size_t i = m_edges[k], j = i == 0 ? m_o.size() - 1 : i - 1;
            const auto &a = m_o[i], &b = m_o[j];
            if ((a[1] > z) != (b[1] > z) && r < (b[0] - a[0]) * (z - a[1]) / (b[1] - a[1]) + a[0])
                in = !in;
        }
        return in;
    }

private:
    // Monotonic in z, so an edge whose z range holds z is in z's band.
    std::size_t Band(double z) const
    {
        if (!(m_height > 0))
            return 0;
        const double b = std::floor((z - m_z0) / m_height);
        return b <= 0 ? 0 : std::min(m_bands - 1, static_cast<std::size_t>(b));
    }

    const Outline& m_o;
    double m_z0 = 0, m_z1 = 0, m_height = 0;
    std::size_t m_bands = 1;
    std::vector<std::size_t> m_start;  // band b's edges are m_edges[m_start[b], m_start[b + 1])
    std::vector<std::size_t> m_edges;
};

struct Box {
    double r0, r1, z0, z1;
};

Box BoxOfOutline(const Outline& o)
{
    Box b{o[0][0], o[0][0], o[0][1], o[0][1]};
    for (const auto& p : o)
        b = {std::min(b.r0, p[0]), std::max(b.r1, p[0]), std::min(b.z0, p[1]), std::max(b.z1, p[1])};
    return b;
}

}  // namespace

double OutlineArea(const Outline& o)
{
    // Each edge adds twice the signed area of its triangle with the origin. The unit square taken
    // counter-clockwise adds 0 + 1 + 1 + 0 = 2, so the area is 1.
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
    if (o.size() > kMaxOutlinePoints)
        throw InputError(part + ": the outline has " + std::to_string(o.size()) +
                         " points; it may have at most " + std::to_string(kMaxOutlinePoints));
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
    // The fault reported is the first pair of edges (i, j), i < j, in row order: neighbours that
    // fold back along each other, or others that meet.
    const std::size_t n = o.size();
    std::pair<std::size_t, std::size_t> first{n, n};
    bool fold = false;
    const auto folds = [&](std::size_t i, std::size_t j) {
        const auto &a = o[i], &b = o[(i + 1) % n], &c = o[j], &d = o[(j + 1) % n];
        // Neighbours share one corner; they must not fold back along each other.
        const auto& shared = (j == i + 1) ? b : a;
        const auto& p = (j == i + 1) ? a : b;
        const auto& q = (j == i + 1) ? d : c;
        return Cross(shared, p, q) == 0 &&
               (p[0] - shared[0]) * (q[0] - shared[0]) + (p[1] - shared[1]) * (q[1] - shared[1]) > 0;
    };
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (folds(i, i + 1)) {
            first = {i, i + 1}, fold = true;
            break;
        }
    if (std::pair<std::size_t, std::size_t>{0, n - 1} < first && folds(0, n - 1))
        first = {0, n - 1}, fold = true;
    EdgeBuckets buckets;
    buckets.Add(o, 0);
    buckets.ForEachNearPair([&](const EdgeBuckets::Edge& e, const EdgeBuckets::Edge& f) {
        const std::size_t i = std::min(e.index, f.index), j = std::max(e.index, f.index);
        const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
        if (!adjacent && std::pair{i, j} < first && SegmentsMeet(o[i], o[(i + 1) % n], o[j], o[(j + 1) % n]))
            first = {i, j}, fold = false;
        return false;
    });
    if (first.first < n) {
        const auto [i, j] = first;
        if (fold)
            throw InputError(PointText(part, j == i + 1 ? j : i, j == i + 1 ? o[j] : o[i]) +
                             ": the outline folds back on itself there");
        throw InputError(PointText(part, j, o[j]) + ": the edge from it crosses the edge from point " +
                         std::to_string(i + 1) + "; the outline must not cross itself");
    }
    if (!(std::abs(OutlineArea(o)) > 1e-12 * size * size))
        throw noArea();
}

bool InsideOutline(const Outline& o, double r, double z)
{
    // Even-odd rule: each edge that a ray towards larger r crosses flips the answer.
    bool in = false;
    for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const auto &a = o[i], &b = o[j];
        // Comparing both ends with the same > counts a corner at height z consistently, and skips
        // horizontal edges before the division by their zero height.
        if ((a[1] > z) != (b[1] > z) && r < (b[0] - a[0]) * (z - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

bool OutlinesOverlap(const Outline& a, const Outline& b)
{
    if (a.empty() || b.empty())
        return false;
    // Apart or touching along a side of their boxes: no area in common.
    const Box ba = BoxOfOutline(a), bb = BoxOfOutline(b);
    if (!(ba.r0 < bb.r1 && bb.r0 < ba.r1 && ba.z0 < bb.z1 && bb.z0 < ba.z1))
        return false;
    bool crossing = false;
    EdgeBuckets buckets;
    buckets.Add(a, 0);
    buckets.Add(b, 1);
    buckets.ForEachNearPair([&](const EdgeBuckets::Edge& e, const EdgeBuckets::Edge& f) {
        crossing = e.polygon != f.polygon && SegmentsCross(e.a, e.b, f.a, f.b);
        return crossing;
    });
    if (crossing)
        return true;
    // No proper crossing: one holds the other, or they only touch. Test points just inside each
    // edge of one against the other.
    auto probe = [](const Outline& p, const Outline& q) {
        const InsideIndex inside(q);
        const double sign = OutlineArea(p) > 0 ? 1 : -1;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &s = p[i], &e = p[(i + 1) % p.size()];
            const double dr = e[0] - s[0], dz = e[1] - s[1];
            const double len = std::hypot(dr, dz);
            const double eps = 1e-7 * len;
            // Inward normal of a counter-clockwise polygon is (-dz, dr).
            const double mr = (s[0] + e[0]) / 2 - sign * dz / len * eps, mz = (s[1] + e[1]) / 2 + sign * dr / len * eps;
            if (inside.Inside(mr, mz))
                return true;
        }
        return false;
    };
    return probe(a, b) || probe(b, a);
}

bool OutlineOverlapsBox(const Outline& o, double r0, double r1, double z0, double z1)
{
    // An empty, reversed or NaN box covers nothing, and a zero-length side would make the probe
    // divide by zero.
    if (!(r1 > r0) || !(z1 > z0))
        return false;
    return OutlinesOverlap(o, Outline{{r0, z0}, {r1, z0}, {r1, z1}, {r0, z1}});
}
