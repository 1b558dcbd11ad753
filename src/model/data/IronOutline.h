#pragma once
// The outlines of iron parts in the r-z half-plane: the checks a part must pass before it is
// meshed, and the tests the solver and the probe ask of a point.

#include <array>
#include <string>
#include <vector>

using Outline = std::vector<std::array<double, 2>>;

// The most points an outline may have: its checks take n log n, its mesh grows with it.
inline constexpr std::size_t kMaxOutlinePoints = 100000;

// Refuses, with InputError naming `part` and the point (numbered from 1), an outline with fewer
// than three or more than kMaxOutlinePoints points, a point that is not finite or lies at r < 0,
// two equal consecutive points, a zero area or two edges that cross or touch other than at their
// shared corner. The part is named by its kind and name: iron "cup", magnet "cone", or "magnet"
// when it has no name.
void CheckOutline(const std::string& part, const Outline& outline, const char* kind = "iron");

// The signed area of the polygon (positive when counter-clockwise in (r, z)).
double OutlineArea(const Outline& outline);
// Whether (r, z) is strictly inside the polygon (points on an edge may go either way).
bool InsideOutline(const Outline& outline, double r, double z);
// Whether the polygon and the rectangle [r0, r1] x [z0, z1] share a positive area (touching
// along an edge or at a corner does not count).
bool OutlineOverlapsBox(const Outline& outline, double r0, double r1, double z0, double z1);
// Whether two polygons share a positive area.
bool OutlinesOverlap(const Outline& a, const Outline& b);
