#include "drawing/PartSketch.h"

#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The cross-sections of a magnet from rIn to rOut: [r0, r1] on the +r side and, when mirrored,
// on the -r side (side -1). A solid cylinder seen whole is one section across the axis.
struct Section {
    double Side, R0, R1;
};

std::vector<Section> MagnetSections(double rIn, double rOut, bool mirror)
{
    if (mirror && rIn == 0)
        return {{1.0, -rOut, rOut}};
    std::vector<Section> out{{1.0, rIn, rOut}};
    if (mirror)
        out.push_back({-1.0, -rIn, -rOut});
    return out;
}

class Sketcher {
public:
    explicit Sketcher(bool mirror) : m_mirror(mirror) {}

    void AxialMagnet(const PartBox& b, int sign)
    {
        for (const auto& [side, r0, r1] : MagnetSections(b.RInner, b.ROuter, m_mirror)) {
            Box(r0, r1, b.ZBottom, b.ZTop, SketchStroke::Magnet);
            if (sign == 0)
                continue;
            // Along +z for a positive sign, through the middle over three fifths of the height.
            const double rm = (r0 + r1) / 2, zm = (b.ZBottom + b.ZTop) / 2;
            const double half = 0.3 * (b.ZTop - b.ZBottom) * sign;
            Arrow(rm, zm - half, rm, zm + half);
        }
    }

    void RadialMagnet(const PartBox& b, int sign)
    {
        const double rIn = b.RInner, rOut = b.ROuter;
        const bool across = m_mirror && rIn == 0;
        const double zm = (b.ZBottom + b.ZTop) / 2;
        for (const auto& [side, r0, r1] : MagnetSections(rIn, rOut, m_mirror)) {
            Box(r0, r1, b.ZBottom, b.ZTop, SketchStroke::Magnet);
            if (sign == 0)
                continue;
            // +r points away from the axis on both sides of it; a cylinder seen whole gets an
            // arrow each way from its axis.
            if (across) {
                const double nearAxis = 0.15 * rOut, nearEdge = 0.75 * rOut;
                for (double way : {1.0, -1.0}) {
                    if (sign > 0)
                        Arrow(way * nearAxis, zm, way * nearEdge, zm);
                    else
                        Arrow(way * nearEdge, zm, way * nearAxis, zm);
                }
                continue;
            }
            const double inner = side * (rIn + 0.2 * (rOut - rIn)), outer = side * (rOut - 0.2 * (rOut - rIn));
            if (sign > 0)
                Arrow(inner, zm, outer, zm);
            else
                Arrow(outer, zm, inner, zm);
        }
    }

    void Coil(const PartBox& b)
    {
        for (double side : {1.0, -1.0}) {
            if (side < 0 && !m_mirror)
                continue;
            const double r0 = side * b.RInner, r1 = side * b.ROuter, z0 = b.ZBottom, z1 = b.ZTop;
            Box(r0, r1, z0, z1, SketchStroke::Coil);
            const double w = std::fabs(r1 - r0), h = z1 - z0;
            if (!(w > 0) || !(h > 0))
                continue;  // a thin solenoid or a flat spiral: its outline is a line
            // Diagonal hatching, r - z = c, about six lines across the longer side, clipped to the box.
            const double lo = std::min(r0, r1), hi = std::max(r0, r1);
            const double step = std::max(w, h) / 6;
            SketchLine hatch{SketchStroke::Hatch, {}};
            for (double c = lo - z1 + step / 2; c < hi - z0; c += step) {
                const double ra = std::max(lo, c + z0), rb = std::min(hi, c + z1);
                if (!(rb > ra))
                    continue;
                hatch.Points.push_back({ra, ra - c});
                hatch.Points.push_back({rb, rb - c});
                hatch.Points.push_back({std::nan(""), std::nan("")});
            }
            m_sketch.Lines.push_back(std::move(hatch));
        }
    }

    void Iron(const std::vector<std::array<double, 2>>& outline)
    {
        for (double side : {1.0, -1.0}) {
            if (side < 0 && !m_mirror)
                continue;
            SketchLine fill{SketchStroke::Iron, {}};
            for (const auto& [r, z] : outline)
                fill.Points.push_back({side * r, z});
            if (!outline.empty())
                fill.Points.push_back({side * outline.front()[0], outline.front()[1]});
            m_sketch.Lines.push_back(std::move(fill));
        }
    }

    void Sphere(double zc, double radius, int sign)
    {
        // Its circle (the half at r >= 0 unless mirrored), with an arrow through its centre.
        SketchLine circle{SketchStroke::Magnet, {}};
        const int n = 128;
        for (int k = 0; k <= n; ++k) {
            const double t = (m_mirror ? 2 * k : k) * std::numbers::pi / n - std::numbers::pi / 2;
            circle.Points.push_back({radius * std::cos(t), zc + radius * std::sin(t)});
        }
        m_sketch.Lines.push_back(std::move(circle));
        if (sign != 0) {
            const double rm = m_mirror ? 0 : radius / 2, half = 0.6 * radius * sign;
            Arrow(rm, zc - half, rm, zc + half);
        }
    }

    // A polygon magnet, or one magnetised at an angle: its corners and an arrow along M (ur, uz)
    // through their mean, over three fifths of the box's smaller side.
    void ShapedMagnet(const std::vector<std::array<double, 2>>& corners, double ur, double uz)
    {
        if (corners.empty())
            return;
        double r0 = corners[0][0], r1 = r0, z0 = corners[0][1], z1 = z0, rc = 0, zc = 0;
        for (const auto& [r, z] : corners) {
            r0 = std::min(r0, r), r1 = std::max(r1, r), z0 = std::min(z0, z), z1 = std::max(z1, z);
            rc += r / static_cast<double>(corners.size()), zc += z / static_cast<double>(corners.size());
        }
        const double half = 0.3 * std::min(r1 - r0, z1 - z0);
        for (double side : {1.0, -1.0}) {
            if (side < 0 && !m_mirror)
                continue;
            SketchLine line{SketchStroke::Magnet, {}};
            for (const auto& [r, z] : corners)
                line.Points.push_back({side * r, z});
            line.Points.push_back({side * corners.front()[0], corners.front()[1]});
            m_sketch.Lines.push_back(std::move(line));
            // M's r part points away from the axis on both sides of it.
            if (ur != 0 || uz != 0)
                Arrow(side * (rc - half * ur), zc - half * uz, side * (rc + half * ur), zc + half * uz);
        }
    }

    PartSketch Take() { return std::move(m_sketch); }

private:
    void Box(double r0, double r1, double z0, double z1, SketchStroke stroke)
    {
        m_sketch.Lines.push_back({stroke, {{r0, z0}, {r1, z0}, {r1, z1}, {r0, z1}, {r0, z0}}});
    }
    void Arrow(double r0, double z0, double r1, double z1) { m_sketch.Arrows.push_back({r0, z0, r1, z1}); }

    bool m_mirror;
    PartSketch m_sketch;
};

}  // namespace

PartSketch SketchOf(const Design& design, bool mirror)
{
    Sketcher s(mirror);
    for (const Part& part : design.Parts) {
        const PartOutline o = OutlineOf(part);
        const std::optional<MagnetBody> body = BodyOf(part);
        if (KindOf(part) == PartKind::RadialMagnet && body && (o.Kind == PartOutline::Polygon || body->Uz != 0)) {
            const PartBox& b = o.Box;
            const auto corners = o.Kind == PartOutline::Polygon
                                     ? o.Corners
                                     : std::vector<std::array<double, 2>>{{b.RInner, b.ZBottom}, {b.ROuter, b.ZBottom},
                                                                          {b.ROuter, b.ZTop}, {b.RInner, b.ZTop}};
            const bool none = SignOf(part) == 0;
            s.ShapedMagnet(corners, none ? 0 : body->Ur, none ? 0 : body->Uz);
            continue;
        }
        switch (KindOf(part)) {
        case PartKind::AxialMagnet: s.AxialMagnet(o.Box, SignOf(part)); break;
        case PartKind::RadialMagnet: s.RadialMagnet(o.Box, SignOf(part)); break;
        case PartKind::Coil: s.Coil(o.Box); break;
        case PartKind::Iron: s.Iron(o.Corners); break;
        case PartKind::Sphere: s.Sphere(o.CentreZ, o.Radius, SignOf(part)); break;
        }
    }
    return s.Take();
}

PartSketch SketchOf(const Magnet& magnet, bool mirror)
{
    Sketcher s(mirror);
    for (const Coil& c : magnet.Coils)
        s.AxialMagnet({c.Rmin, c.Rmax, c.Zmin, c.Zmax}, c.NI > 0 ? 1 : c.NI < 0 ? -1 : 0);
    return s.Take();
}
