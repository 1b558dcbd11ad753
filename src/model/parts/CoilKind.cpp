/*
 * Describes a coil to the code that handles parts of any kind: a rectangle in (r, z) whose only
 * source is one winding element. The box, the outline and the containment test all read the same
 * four bounds, so moving the part in z means changing just two of them.
 */
#include "model/parts/CoilKind.h"

#include <cmath>

PartKind KindOf(const CoilPart&) { return PartKind::Coil; }

PartBox BoxOf(const CoilPart& part) { return {part.RInner, part.ROuter, part.ZBottom, part.ZTop}; }

PartOutline OutlineOf(const CoilPart& part)
{
    PartOutline o;
    o.Box = BoxOf(part);
    return o;
}

void ShiftZ(CoilPart& part, double dz)
{
    part.ZBottom += dz;
    part.ZTop += dz;
}

// A current of -3 gives 0 - 1 = -1, and zero current gives 0.
int SignOf(const CoilPart& part) { return (part.Current > 0) - (part.Current < 0); }

EquivalentCurrents CurrentsOf(const CoilPart& part, const PartContext& context)
{
    // The solvers take lengths as cm: a current density per unit of the design is one per cm
    // divided by the unit's length in cm.
    const double ni = part.Turns * part.Current / (100 * context.MetresPerUnit);
    // The sign of the current stays in ni: 50 turns at -2 with a unit of 0.001 m give -100 / 0.1 =
    // -1000.
    return {{CurrentElement::Winding, part.RInner, part.ROuter, part.ZBottom, part.ZTop, ni}};
}

MagnetisationValue MagnetisationOf(const CoilPart&, const PartContext&, double, double) { return {}; }

bool Contains(const CoilPart& part, double r, double z)
{
    // A point at negative r is the mirror image across the axis, so it is tested by its distance.
    const double rho = std::abs(r);
    return rho >= part.RInner && rho <= part.ROuter && z >= part.ZBottom && z <= part.ZTop;
}

std::optional<MagnetBody> BodyOf(const CoilPart&) { return std::nullopt; }

std::optional<CornerList> EditableCornersOf(const CoilPart&) { return std::nullopt; }
CoilPart WithCorners(CoilPart part, CornerList) { return part; }
std::optional<CornerList> BHTableOf(const CoilPart&) { return std::nullopt; }
CoilPart WithBHTable(CoilPart part, CornerList) { return part; }
