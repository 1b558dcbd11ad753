/*
 * Tells whether a point lies exactly on an edge of the design's current distributions, where the
 * field or its gradient is singular. OnEdgeCircle handles a magnet's coils; PartEdgeAt handles the
 * remaining parts, passing their current elements to ElementEdge and keeping the worst answer.
 * Comparisons are exact, without tolerance, and r is taken by its absolute value.
 */
#include "analysis/EdgeCircle.h"

#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <variant>

bool OnEdgeCircle(const Magnet& magnet, double r, double z)
{
    const double a = std::fabs(r);
    for (const Coil& c : magnet.Coils) {
        if (c.NI == 0 || (z != c.Zmin && z != c.Zmax))
            continue;
        // An inner radius of 0 is a solid section, so a point on the axis is no edge.
        if (a == c.Rmax || (c.Rmin > 0 && a == c.Rmin))
            return true;
    }
    return false;
}

namespace {

// The edge of one element of a part's equivalent currents through (a >= 0, z).
PartEdge ElementEdge(const CurrentElement& e, double a, double z)
{
    if (e.Value == 0)
        return PartEdge::None;
    const auto rim = [&](double radius) { return radius > 0 && a == radius; };
    switch (e.Type) {
    case CurrentElement::Disc:
        return z == e.Z1 && (rim(e.R1) || rim(e.R2)) ? PartEdge::Infinite : PartEdge::None;
    case CurrentElement::Sheet:
        return rim(e.R1) && (z == e.Z1 || z == e.Z2) ? PartEdge::SheetEdge : PartEdge::None;
    case CurrentElement::Winding: {
        const bool atRadius = rim(e.R1) || rim(e.R2);
        const bool atEnd = z == e.Z1 || z == e.Z2;
        // The case with both thicknesses zero, a single loop, must come first, because the two
        // tests after it would match it too.
        if (e.R1 == e.R2 && e.Z1 == e.Z2)
            return atRadius && atEnd ? PartEdge::Infinite : PartEdge::None;
        if (e.R1 == e.R2)
            return atRadius && atEnd ? PartEdge::SheetEdge : PartEdge::None;
        if (e.Z1 == e.Z2)
            return atRadius && atEnd ? PartEdge::Infinite : PartEdge::None;
        return atRadius && atEnd ? PartEdge::Corner : PartEdge::None;
    }
    // Radii and heights are paired: for a side from (10, 0) to (20, 5), the point (10, 5) is no
    // vertex.
    case CurrentElement::Cone:
        // A polygon's side: its current ends at both vertices.
        return (rim(e.R1) && z == e.Z1) || (rim(e.R2) && z == e.Z2) ? PartEdge::Infinite : PartEdge::None;
    case CurrentElement::Shell: return PartEdge::None;
    }
    return PartEdge::None;
}

}  // namespace

PartEdge PartEdgeAt(const Design& design, double r, double z)
{
    const double a = std::fabs(r);
    const PartContext context = ContextOf(design);
    PartEdge worst = PartEdge::None;
    for (const Part& part : design.Parts) {
        if (const auto* m = std::get_if<MagnetPart>(&part); m && IsPlainAxial(*m))
            continue;
        // max relies on PartEdge being declared from mildest to worst; a new value must keep that
        // order.
        for (const CurrentElement& e : CurrentsOf(part, context))
            worst = std::max(worst, ElementEdge(e, a, z));
    }
    return worst;
}
