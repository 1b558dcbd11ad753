#pragma once
// What every kind answers in the same terms: its box, the outline a drawing shows, its equivalent
// azimuthal currents and its magnetisation at a point.

#include "model/data/Design.h"

#include <array>
#include <optional>
#include <vector>

// (r, z) points: a polygon's corners, a B-H table's (H, B) pairs.
using CornerList = std::vector<std::array<double, 2>>;

// The bounding box of a part's cross-section at r >= 0 (for iron the box around its outline).
struct PartBox {
    double RInner = 0, ROuter = 0, ZBottom = 0, ZTop = 0;
};

// The cross-section as drawn: a rectangle (the box), a polygon (its corners) or a circle.
struct PartOutline {
    enum Shape { Rectangle, Polygon, Circle } Kind = Rectangle;
    PartBox Box;
    std::vector<std::array<double, 2>> Corners;  // Polygon: the (r, z) corners
    double CentreZ = 0, Radius = 0;              // Circle: centred on the axis
};

// One azimuthal current distribution, in the solvers' convention (current per length in A/cm,
// lengths in the design's unit):
//   Sheet:   a cylindrical sheet at R1 over Z1..Z2 of K = Value;
//   Disc:    a flat annulus at Z1 over R1..R2 of K = Value;
//   Winding: the cross-section R1..R2 x Z1..Z2 carrying Value ampere-turns in all (A times cm per
//            length unit), uniformly (a sheet, a disc or a loop when it has no width or height);
//   Shell:   the sphere of radius R1 centred on the axis at Z1 carrying K = Value sin(theta)
//            (theta from +z), the surface current of a sphere magnetised along z with M = Value;
//   Cone:    a slanted straight sheet from (R1, Z1) to (R2, Z2) of K = Value per length along it
//            (a polygon magnet's slanted edge).
struct CurrentElement {
    enum Kind { Sheet, Disc, Winding, Shell, Cone } Type = Sheet;
    double R1 = 0, R2 = 0, Z1 = 0, Z2 = 0;
    double Value = 0;
};
using EquivalentCurrents = std::vector<CurrentElement>;

// The magnetisation at a point of a part: that of the part inside it, half of it on its surface,
// 0 outside.
struct MagnetisationValue {
    double Mr = 0, Mz = 0;  // A/cm (NI of the file's convention)
    // 1 / mu_r of the magnet the point is in when its recoil permeability was solved (else 1):
    // there H = (B / mu0 - M) / mu_r, M the remanent magnetisation (along it, for a tensor).
    double InverseMuR = 1;
    // Across the magnetisation, whose unit is (Ur, Uz), when it differs: H's part along the unit
    // takes InverseMuR, the rest InverseMuRAcross.
    double InverseMuRAcross = 1;
    double Ur = 0, Uz = 1;
};

// A rigidly magnetised part as its coercivity and margin take it: its grade, remanence and
// temperature in a magnet's terms (the part itself for a magnet), and the unit of M, +-1 along r
// or z.
struct MagnetBody {
    MagnetPart Material;
    double Ur = 0, Uz = 0;
};

// What a kind's answers may depend on besides the part.
struct PartContext {
    double Temperature = 20;  // the design's, degrees C
    double MetresPerUnit = 0.01;
};
