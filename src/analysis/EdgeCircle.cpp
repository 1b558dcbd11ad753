#include "analysis/EdgeCircle.h"

#include "infra/CsvText.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

bool OnEdgeCircle(const Magnet& magnet, double r, double z)
{
    const double a = std::fabs(r);
    for (const Coil& c : magnet.Coils) {
        if (c.NI == 0 || (z != c.Zmin && z != c.Zmax))
            continue;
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
        if (e.R1 == e.R2 && e.Z1 == e.Z2)
            return atRadius && atEnd ? PartEdge::Infinite : PartEdge::None;
        if (e.R1 == e.R2)
            return atRadius && atEnd ? PartEdge::SheetEdge : PartEdge::None;
        if (e.Z1 == e.Z2)
            return atRadius && atEnd ? PartEdge::Infinite : PartEdge::None;
        return atRadius && atEnd ? PartEdge::Corner : PartEdge::None;
    }
    case CurrentElement::Cone:
        // A polygon's side: its current ends at both vertices.
        return (rim(e.R1) && z == e.Z1) || (rim(e.R2) && z == e.Z2) ? PartEdge::Infinite : PartEdge::None;
    case CurrentElement::Shell: return PartEdge::None;
    }
    return PartEdge::None;
}

}  // namespace

namespace {

// The current elements PartEdgeAt looks at: those of every part but the plain axial magnets.
std::vector<CurrentElement> EdgeElements(const Design& design)
{
    const PartContext context = ContextOf(design);
    std::vector<CurrentElement> elements;
    for (const Part& part : design.Parts) {
        if (const auto* m = std::get_if<MagnetPart>(&part); m && IsPlainAxial(*m))
            continue;
        for (const CurrentElement& e : CurrentsOf(part, context))
            elements.push_back(e);
    }
    return elements;
}

PartEdge WorstEdge(const std::vector<CurrentElement>& elements, double a, double z)
{
    PartEdge worst = PartEdge::None;
    for (const CurrentElement& e : elements)
        worst = std::max(worst, ElementEdge(e, a, z));
    return worst;
}

}  // namespace

PartEdge PartEdgeAt(const Design& design, double r, double z)
{
    return WorstEdge(EdgeElements(design), std::fabs(r), z);
}

EdgeTally::EdgeTally(const Design& design, const Magnet& axial)
    : m_axial(axial.Coils), m_elements(EdgeElements(design))
{
    // Coils without current have no edge.
    m_axial.erase(std::remove_if(m_axial.begin(), m_axial.end(), [](const Coil& c) { return c.NI == 0; }),
                  m_axial.end());
}

void EdgeTally::Add(double r, double z)
{
    const double a = std::fabs(r);
    PartEdge worst = WorstEdge(m_elements, a, z);
    if (worst < PartEdge::SheetEdge)
        for (const Coil& c : m_axial)
            if ((z == c.Zmin || z == c.Zmax) && (a == c.Rmax || (c.Rmin > 0 && a == c.Rmin)))
                worst = PartEdge::SheetEdge;
    Points* kind = worst == PartEdge::Infinite    ? &Infinite
                   : worst == PartEdge::SheetEdge ? &SheetEdge
                   : worst == PartEdge::Corner    ? &Corner
                                                  : nullptr;
    if (kind && kind->Count++ == 0)
        kind->R = r, kind->Z = z;
}

void EdgeTally::Merge(const EdgeTally& later)
{
    for (auto [mine, theirs] : {std::pair{&Infinite, &later.Infinite}, std::pair{&SheetEdge, &later.SheetEdge},
                                std::pair{&Corner, &later.Corner}}) {
        if (mine->Count == 0)
            mine->R = theirs->R, mine->Z = theirs->Z;
        mine->Count += theirs->Count;
    }
}

std::string EdgeTally::Notes(const char* command, std::size_t points, bool gradient) const
{
    std::string text;
    const auto note = [&](const Points& p, const char* where) {
        if (p.Count == 0)
            return;
        text += std::string(command) + ": " + std::to_string(p.Count) + " of the " + std::to_string(points) +
                " points " + (p.Count == 1 ? "lies" : "lie") + " on " + where + " (first at r = " +
                ShortestNumber(p.R) + ", z = " + ShortestNumber(p.Z) + ")\n";
    };
    note(Infinite, "an edge where B is infinite");
    note(SheetEdge, "a sheet's edge circle, where that sheet's Br is infinite");
    if (gradient)
        note(Corner, "a winding's corner, where the gradient is infinite");
    return text;
}
