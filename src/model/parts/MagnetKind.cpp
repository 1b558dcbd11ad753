#include "model/parts/MagnetKind.h"

#include "model/data/Materials.h"

#include <cmath>

namespace {

// 1 inside, 1/2 on the boundary, 0 outside [lo, hi].
double Inside(double x, double lo, double hi)
{
    if (x > lo && x < hi)
        return 1;
    return x == lo || x == hi ? 0.5 : 0;
}

}  // namespace

bool IsRadial(const MagnetPart& part)
{
    return part.Magnetisation == Direction::PlusR || part.Magnetisation == Direction::MinusR;
}

PartKind KindOf(const MagnetPart& part) { return IsRadial(part) ? PartKind::RadialMagnet : PartKind::AxialMagnet; }

PartBox BoxOf(const MagnetPart& part) { return {part.RInner, part.ROuter, part.ZBottom, part.ZTop}; }

PartOutline OutlineOf(const MagnetPart& part)
{
    PartOutline o;
    o.Box = BoxOf(part);
    return o;
}

void ShiftZ(MagnetPart& part, double dz)
{
    part.ZBottom += dz;
    part.ZTop += dz;
}

int SignOf(const MagnetPart& part)
{
    if ((part.NI && *part.NI == 0) || (part.Br && *part.Br == 0))
        return 0;
    return part.Magnetisation == Direction::PlusZ || part.Magnetisation == Direction::PlusR ? 1 : -1;
}

EquivalentCurrents CurrentsOf(const MagnetPart& part, const PartContext& context)
{
    const double M = NIOfRemanence(PartRemanence(part, context.Temperature), Direction::PlusZ);
    if (IsRadial(part)) {
        // M r x n: +M azimuthally on the bottom face (n = -z), -M on the top face, for +r.
        const double k = part.Magnetisation == Direction::PlusR ? M : -M;
        return {{CurrentElement::Disc, part.RInner, part.ROuter, part.ZBottom, part.ZBottom, k},
                {CurrentElement::Disc, part.RInner, part.ROuter, part.ZTop, part.ZTop, -k}};
    }
    const double k = part.Magnetisation == Direction::PlusZ ? M : -M;
    return {{CurrentElement::Sheet, part.RInner, part.RInner, part.ZBottom, part.ZTop, -k},
            {CurrentElement::Sheet, part.ROuter, part.ROuter, part.ZBottom, part.ZTop, k}};
}

MagnetisationValue MagnetisationOf(const MagnetPart& part, const PartContext& context, double r, double z)
{
    MagnetisationValue m;
    const double rho = std::abs(r);
    // The axis of a solid cylinder is inside it, not on a surface.
    const double wr = part.RInner == 0 && rho < part.ROuter ? 1 : Inside(rho, part.RInner, part.ROuter);
    const double w = wr * Inside(z, part.ZBottom, part.ZTop);
    if (w == 0)
        return m;
    const double size = w * NIOfRemanence(PartRemanence(part, context.Temperature), Direction::PlusZ);
    switch (part.Magnetisation) {
    case Direction::PlusZ: m.Mz += size; break;
    case Direction::MinusZ: m.Mz -= size; break;
    case Direction::PlusR: m.Mr += size; break;
    case Direction::MinusR: m.Mr -= size; break;
    }
    return m;
}

bool Contains(const MagnetPart& part, double r, double z)
{
    const double rho = std::abs(r);
    return rho >= part.RInner && rho <= part.ROuter && z >= part.ZBottom && z <= part.ZTop;
}

std::optional<MagnetBody> BodyOf(const MagnetPart& part)
{
    const double sign = part.Magnetisation == Direction::PlusZ || part.Magnetisation == Direction::PlusR ? 1 : -1;
    return IsRadial(part) ? MagnetBody{part, sign, 0} : MagnetBody{part, 0, sign};
}
