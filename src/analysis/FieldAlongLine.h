#pragma once
// The field at evenly spaced points of a straight segment in the r-z half-plane: the axis, an
// air gap, a sensor's travel.

#include "model/field/FieldEvaluator.h"
#include "model/data/FieldSample.h"
#include "infra/RunControl.h"

#include <vector>

// The most points of one segment the front ends ask for: far more than a plot or a spreadsheet
// can use, refused above so that a slip of the keyboard does not ask for gigabytes.
inline constexpr int kMaxLinePoints = 10000000;

struct SegmentInput {
    double R1 = 0, Z1 = 0;  // the first point
    double R2 = 0, Z2 = 0;  // the last point
    int Points = 101;       // both ends included
};

struct LineSample {
    double S = 0;  // distance from the first point
    double R = 0, Z = 0;
    FieldSample B;
};

// Refuses, with InputError, fewer than 2 points, a coordinate that is not finite, and a segment
// too long for its length to be a finite number.
void CheckSegment(const SegmentInput& input);

// The samples, first point to last, into `samples` (resized to the point count). Checks the
// input first. Points are spread over control.Threads in blocks; progress is reported after each
// block, and a raised cancel flag stops the run between blocks (the samples are then incomplete).
// `blockPoints` (at least 1) sets the block: fewer points for costly ones stop sooner; the values
// do not depend on it.
RunOutcome FieldAlongSegment(const FieldEvaluator& field, const SegmentInput& input, const RunControl& control,
                             std::vector<LineSample>& samples, int blockPoints = 64);
