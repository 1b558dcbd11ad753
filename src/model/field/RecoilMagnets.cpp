/*
 * Picks out the magnets whose recoil permeability differs from 1 and describes them to the
 * finite-element solve by cross-section, remanence and permeability. RecoilMagnetsOf looks at the
 * magnets alone; whether the design has iron or asks for recoil is decided in SolvesRecoil, so a
 * caller needs both answers. DescribeRecoil puts the resulting list into words.
 */
#include "model/field/RecoilMagnets.h"

#include "model/data/MagnetDocument.h"
#include "model/parts/Parts.h"

#include <cmath>
#include <numbers>

namespace {

// Gauss of remanence per A/cm of magnetisation.
constexpr double kGaussPerAPerCm = 0.4 * std::numbers::pi;

bool HasIron(const Design& design)
{
    for (const Part& part : design.Parts)
        if (KindOf(part) == PartKind::Iron)
            return true;
    return false;
}

MeshRegion RegionOf(const Part& part)
{
    const PartOutline o = OutlineOf(part);
    MeshRegion region;
    switch (o.Kind) {
    case PartOutline::Circle:
        region.Circle = true;
        region.CentreZ = o.CentreZ;
        region.Radius = o.Radius;
        break;
    case PartOutline::Polygon:
        region.Polygon = o.Corners;
        break;
    case PartOutline::Rectangle:
        // The corners run from the inner bottom one outward, up and back, which is
        // counterclockwise with r to the right and z up.
        region.Polygon = {{o.Box.RInner, o.Box.ZBottom}, {o.Box.ROuter, o.Box.ZBottom},
                          {o.Box.ROuter, o.Box.ZTop}, {o.Box.RInner, o.Box.ZTop}};
        break;
    }
    return region;
}

}  // namespace

std::vector<IronMagnetInput> RecoilMagnetsOf(const Design& design)
{
    std::vector<IronMagnetInput> magnets;
    const PartContext context = ContextOf(design);
    for (const Part& part : design.Parts) {
        const std::optional<MagnetBody> body = BodyOf(part);
        if (!body)
            continue;
        const double mu = PartRecoilPermeability(body->Material);
        const double across = PartRecoilPermeabilityAcross(body->Material);
        // Both directions must be exactly 1 for a magnet to be left out: 1 along and 1.1 across
        // still goes into the solve.
        if (mu == 1 && across == 1)
            continue;
        IronMagnetInput m;
        m.Name = NameOf(part);
        m.Shape = RegionOf(part);
        // The magnetisation is uniform over the part: its value inside, at the box's centre.
        const PartBox b = BoxOf(part);
        const MagnetisationValue M = MagnetisationOf(part, context, (b.RInner + b.ROuter) / 2, (b.ZBottom + b.ZTop) / 2);
        // For example, 10000 A/cm becomes about 12566 gauss.
        m.Br = kGaussPerAPerCm * M.Mr;
        m.Bz = kGaussPerAPerCm * M.Mz;
        SetRecoilPermeability(m, mu, across, body->Ur, body->Uz);
        magnets.push_back(std::move(m));
    }
    return magnets;
}

bool SolvesRecoil(const Design& design)
{
    if (!design.Recoil && !HasIron(design))
        return false;
    // The same condition as in RecoilMagnetsOf, turned round. The two must change together, or
    // this could answer true for a design whose list is empty.
    for (const Part& part : design.Parts)
        if (const auto body = BodyOf(part);
            body && (PartRecoilPermeability(body->Material) != 1 || PartRecoilPermeabilityAcross(body->Material) != 1))
            return true;
    return false;
}

std::string DescribeRecoil(const std::vector<IronMagnetInput>& magnets)
{
    std::string line = "recoil: " + std::to_string(magnets.size()) + (magnets.size() == 1 ? " magnet" : " magnets") +
                       " in the solve (";
    // A magnet with equal values reads "mu_r 1.05", one with two reads "mu_r 1.05 along, 1.1
    // across".
    for (std::size_t i = 0; i < magnets.size(); ++i)
        line += (i ? ", " : "") + (magnets[i].Name.empty() ? std::string("unnamed") : "\"" + magnets[i].Name + "\"") +
                " mu_r " + RoundTripNumber(magnets[i].MuAlong) +
                (magnets[i].MuAcross == magnets[i].MuAlong ? "" : " along, " + RoundTripNumber(magnets[i].MuAcross) + " across");
    return line + ")";
}
