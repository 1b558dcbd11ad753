#pragma once
// A magnet part: a ring or cylinder of uniform magnetisation, axial (+-z: two cylindrical current
// sheets, +M on the outer radius and -M on the inner one) or radial (+-r: two disc sheets, +M on
// the bottom face and -M on the top one for +r).

#include "model/data/Design.h"
#include "model/parts/PartKind.h"
#include "model/parts/PartShape.h"

PartKind KindOf(const MagnetPart& part);
PartBox BoxOf(const MagnetPart& part);
PartOutline OutlineOf(const MagnetPart& part);
void ShiftZ(MagnetPart& part, double dz);
// +1 toward +z or outward, -1 the other way, 0 when its remanence is given as 0.
int SignOf(const MagnetPart& part);
EquivalentCurrents CurrentsOf(const MagnetPart& part, const PartContext& context);
MagnetisationValue MagnetisationOf(const MagnetPart& part, const PartContext& context, double r, double z);
// Whether (|r|, z) lies in the part's cross-section, its boundary included.
bool Contains(const MagnetPart& part, double r, double z);
std::optional<MagnetBody> BodyOf(const MagnetPart& part);
// The unit of M's direction: its sign and whether it is radial.
bool IsRadial(const MagnetPart& part);
// The corners a design editor lists for the part (a polygon magnet's, iron's outline) and the part
// with them replaced; none for a kind whose shape is not a list of corners.
std::optional<CornerList> EditableCornersOf(const MagnetPart& part);
MagnetPart WithCorners(MagnetPart part, CornerList corners);
// The B-H table the part carries of its own (iron's); none for the other kinds.
std::optional<CornerList> BHTableOf(const MagnetPart& part);
MagnetPart WithBHTable(MagnetPart part, CornerList table);
