#pragma once
// A coil part: a winding of uniform current density, no magnetisation.

#include "model/data/Design.h"
#include "model/parts/PartKind.h"
#include "model/parts/PartShape.h"

PartKind KindOf(const CoilPart& part);
PartBox BoxOf(const CoilPart& part);
PartOutline OutlineOf(const CoilPart& part);
void ShiftZ(CoilPart& part, double dz);
// The sign of its current (its turns are counted positive).
int SignOf(const CoilPart& part);
EquivalentCurrents CurrentsOf(const CoilPart& part, const PartContext& context);
MagnetisationValue MagnetisationOf(const CoilPart& part, const PartContext& context, double r, double z);
// Whether (|r|, z) lies in the part's cross-section, its boundary included.
bool Contains(const CoilPart& part, double r, double z);
std::optional<MagnetBody> BodyOf(const CoilPart& part);
// The corners a design editor lists for the part (a polygon magnet's, iron's outline) and the part
// with them replaced; none for a kind whose shape is not a list of corners.
std::optional<CornerList> EditableCornersOf(const CoilPart& part);
CoilPart WithCorners(CoilPart part, CornerList corners);
// The B-H table the part carries of its own (iron's); none for the other kinds.
std::optional<CornerList> BHTableOf(const CoilPart& part);
CoilPart WithBHTable(CoilPart part, CornerList table);
