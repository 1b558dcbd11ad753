/*
 * Describes an iron part by its outline alone: the box is recomputed from the corners at each
 * call, so nothing else needs updating when they are shifted or replaced. The source functions
 * return zero or empty values.
 */
#include "model/parts/IronKind.h"

#include "model/data/IronOutline.h"

#include <algorithm>
#include <cmath>

PartKind KindOf(const IronPart&) { return PartKind::Iron; }

PartBox BoxOf(const IronPart& part)
{
    // The box below starts from corner 0, which an empty outline does not have.
    if (part.Outline.empty())
        return {};
    // Starting from a corner and not from zeros keeps the box tight: corners at r = 2 and 5 give
    // RInner 2, where a zero start would give 0.
    PartBox b{part.Outline[0][0], part.Outline[0][0], part.Outline[0][1], part.Outline[0][1]};
    for (const auto& p : part.Outline) {
        b.RInner = std::min(b.RInner, p[0]);
        b.ROuter = std::max(b.ROuter, p[0]);
        b.ZBottom = std::min(b.ZBottom, p[1]);
        b.ZTop = std::max(b.ZTop, p[1]);
    }
    return b;
}

PartOutline OutlineOf(const IronPart& part)
{
    PartOutline o;
    o.Kind = PartOutline::Polygon;
    o.Box = BoxOf(part);
    o.Corners = part.Outline;
    return o;
}

void ShiftZ(IronPart& part, double dz)
{
    for (auto& corner : part.Outline)
        corner[1] += dz;
}

int SignOf(const IronPart&) { return 0; }

EquivalentCurrents CurrentsOf(const IronPart&, const PartContext&) { return {}; }

MagnetisationValue MagnetisationOf(const IronPart&, const PartContext&, double, double) { return {}; }

bool Contains(const IronPart& part, double r, double z) { return InsideOutline(part.Outline, std::abs(r), z); }

std::optional<MagnetBody> BodyOf(const IronPart&) { return std::nullopt; }

// An empty outline still comes back as a list, with no corners in it, and not as nullopt.
std::optional<CornerList> EditableCornersOf(const IronPart& part) { return part.Outline; }

IronPart WithCorners(IronPart part, CornerList corners)
{
    part.Outline = std::move(corners);
    return part;
}

std::optional<CornerList> BHTableOf(const IronPart& part) { return part.BH; }

IronPart WithBHTable(IronPart part, CornerList table)
{
    part.BH = std::move(table);
    return part;
}
