/*
 * Answers the common part questions for a sphere, from its radius, centre height and
 * magnetisation. Strength comes from the magnet remanence code, to which the sphere is handed as a
 * magnet record; the signed result feeds both the equivalent current and the magnetisation at a
 * point.
 */
#include "model/parts/SphereKind.h"

#include "model/data/Materials.h"

#include <cmath>

namespace {

// The sphere's grade, remanence and temperature in a magnet's terms, for PartRemanence and the
// coercivity.
MagnetPart MaterialOf(const SpherePart& part)
{
    MagnetPart m;
    m.Name = part.Name;
    // The magnet's extents are the sphere's bounding box: radius 2 at Z 5 spans z 3 to 7.
    m.RInner = 0, m.ROuter = part.Radius, m.ZBottom = part.Z - part.Radius, m.ZTop = part.Z + part.Radius;
    m.Material = part.Material;
    m.Br = part.Br;
    m.Magnetisation = part.Magnetisation;
    m.Temperature = part.Temperature;
    m.MuR = part.MuR;
    m.MuRAcross = part.MuRAcross;
    return m;
}

}  // namespace

PartKind KindOf(const SpherePart&) { return PartKind::Sphere; }

PartBox BoxOf(const SpherePart& part) { return {0, part.Radius, part.Z - part.Radius, part.Z + part.Radius}; }

PartOutline OutlineOf(const SpherePart& part)
{
    PartOutline o;
    o.Kind = PartOutline::Circle;
    o.Box = BoxOf(part);
    o.CentreZ = part.Z;
    o.Radius = part.Radius;
    return o;
}

void ShiftZ(SpherePart& part, double dz) { part.Z += dz; }

int SignOf(const SpherePart& part)
{
    // Only a remanence given as 0 counts; an unset one still yields the direction's sign.
    if (part.Br && *part.Br == 0)
        return 0;
    return part.Magnetisation == Direction::MinusZ ? -1 : 1;
}

double SignedMagnetisation(const SpherePart& part, double designTemperature)
{
    // Always asked for +z, so the direction's sign is applied just once, below.
    const double m = NIOfRemanence(PartRemanence(MaterialOf(part), designTemperature), Direction::PlusZ);
    return part.Magnetisation == Direction::MinusZ ? -m : m;
}

EquivalentCurrents CurrentsOf(const SpherePart& part, const PartContext& context)
{
    return {{CurrentElement::Shell, part.Radius, part.Radius, part.Z, part.Z,
             SignedMagnetisation(part, context.Temperature)}};
}

MagnetisationValue MagnetisationOf(const SpherePart& part, const PartContext& context, double r, double z)
{
    const double d2 = r * r + (z - part.Z) * (z - part.Z), R2 = part.Radius * part.Radius;
    // The surface test is exact, without tolerance: for radius 5 at Z 0, point (3, 4) gives 25 ==
    // 25 and so half.
    const double w = d2 < R2 ? 1 : d2 == R2 ? 0.5 : 0;
    if (w == 0)
        return {};
    // The permeability fields keep their defaults of 1.
    return {0, w * SignedMagnetisation(part, context.Temperature)};
}

bool Contains(const SpherePart& part, double r, double z)
{
    return r * r + (z - part.Z) * (z - part.Z) <= part.Radius * part.Radius;
}

std::optional<MagnetBody> BodyOf(const SpherePart& part)
{
    // Unlike SignOf, the unit stays +-1 when the remanence is 0.
    return MagnetBody{MaterialOf(part), 0, part.Magnetisation == Direction::MinusZ ? -1.0 : 1.0};
}

std::optional<CornerList> EditableCornersOf(const SpherePart&) { return std::nullopt; }
// The corners are ignored and the part comes back unchanged; the visit in Parts.h needs this
// overload for every kind.
SpherePart WithCorners(SpherePart part, CornerList) { return part; }
std::optional<CornerList> BHTableOf(const SpherePart&) { return std::nullopt; }
SpherePart WithBHTable(SpherePart part, CornerList) { return part; }
