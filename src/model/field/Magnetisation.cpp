#include "model/field/Magnetisation.h"

#include "model/data/Materials.h"

#include <cmath>
#include <numbers>

namespace {

// 1 inside, 1/2 on the boundary, 0 outside [lo, hi].
double Inside(double x, double lo, double hi)
{
    if (x > lo && x < hi)
        return 1;
    return x == lo || x == hi ? 0.5 : 0;
}

}  // namespace

MagnetisationValue MagnetisationAt(const Design& design, double r, double z)
{
    MagnetisationValue m;
    const double rho = std::abs(r);
    for (const Part& p : design.Parts) {
        const MagnetPart* part = std::get_if<MagnetPart>(&p);
        if (!part)
            continue;
        // The axis of a solid cylinder is inside it, not on a surface.
        const double wr = part->RInner == 0 && rho < part->ROuter ? 1 : Inside(rho, part->RInner, part->ROuter);
        const double w = wr * Inside(z, part->ZBottom, part->ZTop);
        if (w == 0)
            continue;
        const double size = w * NIOfRemanence(PartRemanence(*part, design.Temperature), Direction::PlusZ);
        switch (part->Magnetisation) {
        case Direction::PlusZ: m.Mz += size; break;
        case Direction::MinusZ: m.Mz -= size; break;
        case Direction::PlusR: m.Mr += size; break;
        case Direction::MinusR: m.Mr -= size; break;
        }
    }
    if (r < 0)
        m.Mr = -m.Mr;
    return m;
}

FieldStrength FieldStrengthOf(double br, double bz, const MagnetisationValue& m)
{
    // B / mu0 in A/cm: gauss over 0.4 pi; kA/m is A/cm over 10.
    const double perGauss = 1 / (0.4 * std::numbers::pi);
    FieldStrength h;
    h.Hr = (br * perGauss - m.Mr) / 10;
    h.Hz = (bz * perGauss - m.Mz) / 10;
    h.H = std::hypot(h.Hr, h.Hz);
    return h;
}
