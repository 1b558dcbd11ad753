/*
 * Turns sampled fields into the numbers of one map quantity, for a single point or a whole grid.
 * QuantityValues builds the magnet zones once, then passes each grid point to QuantityAt, which
 * picks the formula and leaves the demagnetisation margin to MarginZones. A quantity with no value
 * at a point comes out as NaN, so the result keeps the grid's size and indexing. The zones refer
 * to the design instead of copying it, so the design must outlive them with its parts unmoved.
 */
#include "analysis/MapQuantities.h"

#include "model/parts/Parts.h"
#include "analysis/Coercivity.h"
#include "model/data/Materials.h"
#include "model/field/IronReactionSource.h"
#include "model/field/Magnetisation.h"

#include <cmath>
#include <variant>

QuantityBase BaseOf(MapQuantity q)
{
    switch (q) {
    case MapQuantity::H:
    case MapQuantity::DemagMargin: return QuantityBase::KiloAmperePerMetre;
    case MapQuantity::GradB: return QuantityBase::GaussPerLength;
    case MapQuantity::BGradB: return QuantityBase::TeslaSquaredPerMetre;
    default: return QuantityBase::Gauss;
    }
}

bool NeedsGradient(MapQuantity q) { return q == MapQuantity::GradB || q == MapQuantity::BGradB; }

bool CentredOnZero(MapQuantity q)
{
    return q == MapQuantity::Br || q == MapQuantity::Bz || q == MapQuantity::DemagMargin;
}

MarginZones::MarginZones(const Design& design) : m_design(design)
{
    for (const Part& p : design.Parts) {
        const std::optional<MagnetBody> body = BodyOf(p);
        if (!body)
            continue;
        // A magnet whose material yields no coercivity makes no zone, so points inside it have no
        // margin, as in air.
        const std::optional<double> hcj = PartCoercivity(body->Material, design.Temperature);
        if (!hcj)
            continue;
        // Sign and Radial serve magnets along one axis. With both Ur and Uz nonzero MarginAt takes
        // the two components instead and ignores them.
        m_zones.push_back({&p, body->Ur != 0 ? body->Ur : body->Uz, body->Ur != 0, *hcj, body->Ur, body->Uz});
    }
}

std::optional<double> MarginZones::MarginAt(double r, double z, const FieldSample& b) const
{
    const double rho = std::fabs(r);
    for (const Zone& zone : m_zones) {
        // The first zone that contains the point decides, in the order of the design's parts.
        if (!Contains(*zone.Section, rho, z))
            continue;
        // The mirrored point's Br is the other way round: H along M is that of the point at |r|.
        const double br = r < 0 ? -b.Br : b.Br;
        const FieldStrength h = FieldStrengthOf(br, b.Bz, MagnetisationAt(m_design, rho, z));
        if (zone.Ur != 0 && zone.Uz != 0)
            return zone.HcJ + (zone.Ur * h.Hr + zone.Uz * h.Hz);
        // An opposing H lowers the margin: HcJ 1000, Sign -1 and Hz +600 leave 400, and 0 means H
        // against M has reached HcJ.
        return zone.HcJ + zone.Sign * (zone.Radial ? h.Hr : h.Hz);
    }
    return std::nullopt;
}

PermeabilityAt IronPermeability(const FieldEvaluator& field)
{
    for (const auto& source : field.Sources())
        if (auto iron = std::dynamic_pointer_cast<const IronReactionSource>(source))
            return [iron](double r, double z) { return iron->MuRAt(std::fabs(r), z); };
    return {};
}

double QuantityAt(MapQuantity q, const Design& design, const MarginZones& zones, double r, double z,
                  const FieldSample& b, const FieldGradient* g, double metres, double muR)
{
    const double none = std::nan("");
    switch (q) {
    case MapQuantity::B:
    case MapQuantity::Br:
    case MapQuantity::Bz: return QuantityOf(b, q);
    case MapQuantity::H: return FieldStrengthOf(b.Br / muR, b.Bz / muR, MagnetisationAt(design, r, z)).H;
    case MapQuantity::DemagMargin: return zones.MarginAt(r, z, b).value_or(none);
    case MapQuantity::GradB:
    case MapQuantity::BGradB: {
        // Written as a negation so that a NaN magnitude is turned away as well as zero, which
        // would divide by zero below.
        if (!g || !(b.Bmag > 0))
            return none;
        // grad |B| = (Br grad Br + Bz grad Bz) / |B|; its size does not depend on the side of the
        // axis. |B| |grad |B|| = |grad (B^2 / 2)|, the force density on a soft particle, which
        // outside currents is |(B . grad) B|.
        const double dr = (b.Br * g->dBr_dr + b.Bz * g->dBz_dr) / b.Bmag;
        const double dz = (b.Br * g->dBr_dz + b.Bz * g->dBz_dz) / b.Bmag;
        const double grad = std::hypot(dr, dz);
        if (q == MapQuantity::GradB)
            return grad;
        // Each 1e-4 takes gauss to tesla, and metres turns per length unit into per metre: 10000 G
        // with 100 G/mm and metres 0.001 gives 1 * 0.01 / 0.001 = 10 T^2/m.
        return b.Bmag * 1e-4 * grad * 1e-4 / metres;
    }
    }
    return none;
}

std::vector<double> QuantityValues(const FieldGrid& grid, MapQuantity q, const Design& design, double metres,
                                   const PermeabilityAt& muR)
{
    const MarginZones zones(design);
    const bool gradients = grid.Gradients.size() == grid.Values.size();
    std::vector<double> out(grid.Values.size());
    for (int j = 0; j < grid.Box.Rows; ++j)
        for (int i = 0; i < grid.Box.Cols; ++i) {
            // Widened before multiplying, so a large grid cannot overflow int.
            const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.Box.Cols) +
                                  static_cast<std::size_t>(i);
            const double r = grid.Box.R(i), z = grid.Box.Z(j);
            // An empty muR must not be called, since std::function would throw, so 1 stands in.
            out[k] = QuantityAt(q, design, zones, r, z, grid.Values[k], gradients ? &grid.Gradients[k] : nullptr,
                                metres, q == MapQuantity::H && muR ? muR(r, z) : 1.0);
        }
    return out;
}
