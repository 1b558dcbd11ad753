#pragma once
// An iron part: a polygon of soft iron. Its field is the reaction to the others (model/iron); as a
// source of its own it has no currents and no rigid magnetisation.

#include "model/data/Design.h"
#include "model/parts/PartKind.h"
#include "model/parts/PartShape.h"

PartKind KindOf(const IronPart& part);
PartBox BoxOf(const IronPart& part);  // the box around the outline; all 0 for an empty one
PartOutline OutlineOf(const IronPart& part);
void ShiftZ(IronPart& part, double dz);
int SignOf(const IronPart& part);
EquivalentCurrents CurrentsOf(const IronPart& part, const PartContext& context);
MagnetisationValue MagnetisationOf(const IronPart& part, const PartContext& context, double r, double z);
// Whether (|r|, z) lies in the part's cross-section, its boundary included.
bool Contains(const IronPart& part, double r, double z);
std::optional<MagnetBody> BodyOf(const IronPart& part);
// The corners a design editor lists for the part (a polygon magnet's, iron's outline) and the part
// with them replaced; none for a kind whose shape is not a list of corners.
std::optional<CornerList> EditableCornersOf(const IronPart& part);
IronPart WithCorners(IronPart part, CornerList corners);
// The B-H table the part carries of its own (iron's); none for the other kinds.
std::optional<CornerList> BHTableOf(const IronPart& part);
IronPart WithBHTable(IronPart part, CornerList table);
