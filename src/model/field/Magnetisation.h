#pragma once
// The magnetisation at a point, for H = B / mu0 - M: that of the magnet the point is in, 0
// outside magnets. On a magnet's surface it is the mean of the two sides (half of it), as the
// field there is; where magnets touch, their halves add.

#include "model/data/Design.h"
#include "model/parts/PartShape.h"

// M at (r, z) of the design's magnet parts (axial and radial); r < 0 is the point mirrored
// through the axis (Mr changes sign). Where the design's recoil is solved (SolvesRecoil), the
// magnet's 1 / mu_r comes with it, for H = (B - Brem) / (mu0 mu_r).
MagnetisationValue MagnetisationAt(const Design& design, double r, double z);

// H in kA/m from B in gauss and M in A/cm.
struct FieldStrength {
    double Hr = 0, Hz = 0, H = 0;
};
FieldStrength FieldStrengthOf(double br, double bz, const MagnetisationValue& m);
