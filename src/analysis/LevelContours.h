#pragma once
// Every contour of one level of the flux function inside the box: seeded where the grid's edges
// change side of the level, each followed by corrected steps (a predictor along the field, which
// is the contour's tangent, then Newton's method back onto the level across it).

#include "analysis/FluxGrid.h"
#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"

#include <vector>

struct FluxPoint {
    double r = 0, z = 0;
    bool operator==(const FluxPoint&) const = default;
};

struct FluxContour {
    int Level = 0;                  // index into the levels
    std::vector<FluxPoint> Points;  // in the field's direction
    bool Closed = false;            // closed on itself: its last point is its first
    bool Capped = false;            // stopped by the cap on its points
};

struct LevelSettings {
    double Level = 0;
    double Tolerance = 0;  // how far from the level, in psi, a point may be
    double MaxStep = 0;    // the longest distance between consecutive points
    int MaxPoints = 0;     // the cap on the points of one contour
};

// The contours of one level, in the order their first grid edges come in (row by row from the
// bottom, left to right). Returns false when cancelled.
bool TraceLevel(const FieldEvaluator& field, const FluxGrid& grid, const FluxBox& box, const LevelSettings& settings,
                int levelIndex, const RunControl& control, std::vector<FluxContour>& out);
