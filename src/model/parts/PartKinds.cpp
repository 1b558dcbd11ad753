/*
 * Keeps one table of the names of each kind of part and finds its rows by kind or by editor text.
 * Message labels start from a row's wording and add the part's name or number. The table's order
 * is checked at compile time, so a lookup by kind is a plain index.
 */
#include "model/parts/Parts.h"

#include "model/data/MagnetDocument.h"
#include "model/data/Units.h"

namespace {

constexpr PartKindInfo kKinds[] = {
    {PartKind::AxialMagnet, "axial magnet", "axially magnetised magnet", "magnet", "magnet", true},
    {PartKind::RadialMagnet, "radial magnet", "radially magnetised magnet", "magnet", "radial magnet", true},
    {PartKind::Coil, "coil", "coil", "coil", "coil", false},
    {PartKind::Iron, "iron", "iron", "iron", "iron", false},
    {PartKind::Sphere, "sphere", "sphere", "sphere", "sphere", true},
};

// The table is indexed by the kind: each row in its enumerator's place, one row a kind.
constexpr bool InOrder()
{
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].Kind) != i)
            return false;
    // Catches a row missing at the end, which the loop alone would pass.
    return std::size(kKinds) == kPartKindCount;
}
static_assert(InOrder(), "one row of kKinds for every PartKind, in order");

}  // namespace

std::span<const PartKindInfo> PartKinds() { return kKinds; }

const PartKindInfo& KindInfo(PartKind kind)
{
    // No range check: the kind must be a real enumerator.
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<PartKind> KindOfText(const std::string& text)
{
    // The match is exact, case included: "Iron" finds nothing.
    for (const auto& k : kKinds)
        if (text == k.Text)
            return k.Kind;
    return std::nullopt;
}

PartContext ContextOf(const Design& design) { return {design.Temperature, MetresPer(design.Unit)}; }

std::string KindLabel(const Design& design, std::size_t index)
{
    std::string kind = KindInfo(design.Parts[index]).Label;
    if (const auto* m = std::get_if<MagnetPart>(&design.Parts[index])) {
        // An outline takes precedence, so a polygon magnet's label leaves out its angle.
        if (!m->Outline.empty())
            kind = "magnet of a polygon cross-section";
        else if (m->Angle && !DirectionOfMagnetAngle(*m->Angle))
            kind = "magnet magnetised at " + RoundTripNumber(*m->Angle) + " degrees";
    }
    const std::string& name = NameOf(design.Parts[index]);
    if (!name.empty())
        return kind + " \"" + name + "\"";
    // Indices count from 0 but messages from 1: index 1 reads "(part 2)".
    return kind + " (part " + std::to_string(index + 1) + ")";
}
