#pragma once
// A sphere part: a ball of uniform magnetisation M along +-z centred on the axis. Its equivalent
// current is the surface current K = M sin(theta) on the sphere; outside, its field is exactly that
// of a point dipole of moment M V at its centre, inside it is uniform, B = (2/3) mu0 M.

#include "model/data/Design.h"
#include "model/parts/PartKind.h"
#include "model/parts/PartShape.h"

PartKind KindOf(const SpherePart& part);
PartBox BoxOf(const SpherePart& part);
PartOutline OutlineOf(const SpherePart& part);  // a circle
void ShiftZ(SpherePart& part, double dz);
int SignOf(const SpherePart& part);
EquivalentCurrents CurrentsOf(const SpherePart& part, const PartContext& context);
MagnetisationValue MagnetisationOf(const SpherePart& part, const PartContext& context, double r, double z);
bool Contains(const SpherePart& part, double r, double z);
std::optional<MagnetBody> BodyOf(const SpherePart& part);
// The magnetisation's size and sign (A/cm, + toward +z).
double SignedMagnetisation(const SpherePart& part, double designTemperature);
// The corners a design editor lists for the part (a polygon magnet's, iron's outline) and the part
// with them replaced; none for a kind whose shape is not a list of corners.
std::optional<CornerList> EditableCornersOf(const SpherePart& part);
SpherePart WithCorners(SpherePart part, CornerList corners);
// The B-H table the part carries of its own (iron's); none for the other kinds.
std::optional<CornerList> BHTableOf(const SpherePart& part);
SpherePart WithBHTable(SpherePart part, CornerList table);
