#pragma once
// The conical sheet: a slanted straight edge of a polygon magnet's cross-section, from (R1, Z1)
// to (R2, Z2), carrying the azimuthal current K per unit length along the edge (A per cm of the
// design's unit, as a disc sheet's K per unit radius). Its field is the integral along the edge
// of the loops it is made of (LoopField.h), t in [0, 1] the position on the edge:
//   - away from the edge, composite Gauss-Legendre rules graded towards the complex t where a
//     loop passes through the point (t0 +- i h / L: t0 the point's foot on the edge's line, h its
//     distance from it, L the edge's length; and the same for the point mirrored through the
//     axis), as the disc sheet (AnalyticQuadrature.h);
//   - nearer than 1e-3 L to the edge, a tanh-sinh rule (Quadrature.h) in the offset u from the
//     foot, the loops taking the point's offset from the loop (the foot's offset plus u times the
//     edge's direction) so that no digit is lost next to the wire; where the foot lies on the
//     edge, the two sides are folded together, f(t0 + u) + f(t0 - u), which cancels the loops'
//     1/distance field across the point (a principal value on the edge; there the tangential
//     field is the mean of the two sides, as on the other sheets).
// The on-axis field of the far zone's series is that of loops at Gauss-Legendre nodes along the
// edge (AxialSeries.cpp).

#include "model/sources/SourceFields.h"

namespace sources {

struct ConeSheet {
    double R1 = 0, Z1 = 0, R2 = 0, Z2 = 0;
    double K = 0;
};

// The field and flux function at (r, z); r < 0 is the point mirrored through the axis.
SourceValue ConeField(const ConeSheet& c, double r, double z, bool withPsi = true);
SourceGradient ConeGradient(const ConeSheet& c, double r, double z);

}  // namespace sources
