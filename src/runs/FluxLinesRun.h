#pragma once
// "B Lines" Run with equal-flux lines: the contours of the flux function (FluxLines.h) written as
// the field-line file, in exactly the traced lines' format, and drawn on the page in the tracer's
// frame with its scales, over the coils, level by level as they are found.

#include "analysis/FluxLines.h"
#include "drawing/Surface.h"
#include "model/field/FieldEvaluator.h"
#include "runs/RunState.h"
#include "infra/RunControl.h"
#include "infra/RunDefaults.h"
#include "runs/RunInputs.h"

#include <string>

struct FluxLinesInput {
    CalcRange Range;
    int NLevels = kDefaultNLines;  // the page's "No. of Lines"
    std::string BLinesFile = kDefaultBLinesFile;
};

struct FluxLinesRunResult {
    RunOutcome Outcome = RunOutcome::Done;
    int NLevels = 0;
    int NLines = 0;        // lines written: a level may give several, or none
    int StoppedLines = 0;  // lines ended by kMaxPointsPerContour
};

// Writes in.BLinesFile through a temporary file (a refused, failed or cancelled run leaves the
// old one) and draws on `surface`, laid out for its Size(). Throws InputError as
// ComputeFluxLines does, or for a file that cannot be written. The caller clears the surface.
FluxLinesRunResult RunFluxLines(const FieldEvaluator& field, const FluxLinesInput& in, Surface& surface,
                                const RunControl& control);
// The same over the run state (its range, coils, solver and field-line file name).
FluxLinesRunResult RunFluxLines(RunState& state, int nLevels, Surface& surface, const RunControl& control);
