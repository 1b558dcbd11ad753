/*
 * Finds overlapping parts with a sweep along z. Each part becomes a Shape with a bounding box, and
 * the shapes are visited by rising bottom, so that only pairs whose z ranges meet are compared.
 * Overlap rejects on the boxes first and then picks the cheapest test that is exact for the two
 * kinds of shape. Indices into the shapes stay equal to indices into the design's parts, which is
 * what the result reports.
 */
#include "model/data/PartOverlaps.h"

#include "model/data/IronOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// A cross-section: a polygon, or a circle centred on the axis; its box for a quick test.
struct Shape {
    Outline Polygon;
    bool Circle = false, Box = false;
    double Zc = 0, Radius = 0;
    double R0 = 0, R1 = 0, Z0 = 0, Z1 = 0;
    // True until a builder finds an area, so an outline of fewer than three points never overlaps
    // anything.
    bool Empty = true;
};

Shape Rectangle(double r0, double r1, double z0, double z1)
{
    Shape s;
    s.R0 = std::min(r0, r1), s.R1 = std::max(r0, r1), s.Z0 = std::min(z0, z1), s.Z1 = std::max(z0, z1);
    // Written as a negated test so that a NaN bound also counts as empty.
    s.Empty = !(s.R1 > s.R0 && s.Z1 > s.Z0);
    s.Box = true;
    s.Polygon = {{s.R0, s.Z0}, {s.R1, s.Z0}, {s.R1, s.Z1}, {s.R0, s.Z1}};
    return s;
}

Shape Polygon(const Outline& outline)
{
    Shape s;
    if (outline.size() < 3)
        return s;
    s.Polygon = outline;
    s.R0 = s.R1 = outline[0][0];
    s.Z0 = s.Z1 = outline[0][1];
    for (const auto& p : outline) {
        s.R0 = std::min(s.R0, p[0]), s.R1 = std::max(s.R1, p[0]);
        s.Z0 = std::min(s.Z0, p[1]), s.Z1 = std::max(s.Z1, p[1]);
    }
    s.Empty = !(OutlineArea(outline) != 0);
    return s;
}

Shape ShapeOf(const MagnetPart& m)
{
    return m.Outline.empty() ? Rectangle(m.RInner, m.ROuter, m.ZBottom, m.ZTop) : Polygon(m.Outline);
}
Shape ShapeOf(const CoilPart& c) { return Rectangle(c.RInner, c.ROuter, c.ZBottom, c.ZTop); }
Shape ShapeOf(const IronPart& iron) { return Polygon(iron.Outline); }
Shape ShapeOf(const SpherePart& s)
{
    Shape out;
    out.Circle = true;
    out.Zc = s.Z, out.Radius = s.Radius;
    // The box covers only the half of the circle at r >= 0, the half-plane the other shapes lie
    // in.
    out.R0 = 0, out.R1 = s.Radius, out.Z0 = s.Z - s.Radius, out.Z1 = s.Z + s.Radius;
    out.Empty = !(s.Radius > 0);
    return out;
}

double DistanceToSegment(double r, double z, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double length2 = dr * dr + dz * dz;
    // Position of the foot of the perpendicular along the edge, clamped to its ends; an edge of no
    // length uses its first point. From (0, 0) to the edge (3, -1)-(3, 5), t = 6/36 and the
    // distance is 3, so a disc of radius 3 only touches it.
    double t = length2 > 0 ? ((r - a[0]) * dr + (z - a[1]) * dz) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(r - (a[0] + t * dr), z - (a[1] + t * dz));
}

// A disc about (0, zc) shares an area with a polygon at r >= 0 when its centre is inside or on
// it, or an edge comes nearer than the radius.
bool CircleMeetsPolygon(double zc, double radius, const Outline& polygon)
{
    // Needed for a disc wholly inside the polygon, which no edge comes near. A centre on an edge
    // may be missed here, but its distance of 0 is caught below.
    if (InsideOutline(polygon, 0, zc))
        return true;
    for (std::size_t k = 0; k < polygon.size(); ++k)
        if (DistanceToSegment(0, zc, polygon[k], polygon[(k + 1) % polygon.size()]) < radius)
            return true;
    return false;
}

bool Overlap(const Shape& a, const Shape& b)
{
    // Strict comparisons, so boxes that share just an edge are already rejected.
    if (a.Empty || b.Empty || !(a.R0 < b.R1 && b.R0 < a.R1 && a.Z0 < b.Z1 && b.Z0 < a.Z1))
        return false;
    if (a.Circle && b.Circle)
        return std::abs(a.Zc - b.Zc) < a.Radius + b.Radius;
    if (a.Circle || b.Circle) {
        const Shape& c = a.Circle ? a : b;
        return CircleMeetsPolygon(c.Zc, c.Radius, (a.Circle ? b : a).Polygon);
    }
    if (a.Box && b.Box)
        return true;  // two rectangles whose boxes overlap
    return OutlinesOverlap(a.Polygon, b.Polygon);
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> FindPartOverlap(const Design& design)
{
    std::vector<Shape> shapes;
    shapes.reserve(design.Parts.size());
    for (const Part& part : design.Parts)
        shapes.push_back(std::visit([](const auto& p) { return ShapeOf(p); }, part));
    // Sorted by the bottom, a part can only meet those that start below its top.
    std::vector<std::size_t> order(shapes.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Sorts indices rather than shapes, which keeps the part numbers. The inner loop below relies
    // on this order: once one bottom reaches the current top, all later ones do too.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return shapes[a].Z0 < shapes[b].Z0; });
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t a = 0; a < order.size(); ++a)
        for (std::size_t b = a + 1; b < order.size() && shapes[order[b]].Z0 < shapes[order[a]].Z1; ++b)
            if (Overlap(shapes[order[a]], shapes[order[b]])) {
                const std::pair pair{std::min(order[a], order[b]), std::max(order[a], order[b])};
                // Pairs turn up by height, not by part number, so the sweep cannot stop at the
                // first hit: (1, 3) may be found before (0, 4), which then replaces it.
                if (!first || pair < *first)
                    first = pair;
            }
    return first;
}
