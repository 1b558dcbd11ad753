#pragma once
// The field map behind "B Field" Run: Br, Bz and the vector file over the (z, r) grid, the
// curves of one component drawn on the page, and FieldStepZ / FieldMaxB for the vector plot.

#include "drawing/Surface.h"
#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"
#include "runs/RunInputs.h"
#include "runs/RunState.h"

#include <iosfwd>
#include <string>
#include <vector>

// Refuses, with InputError naming the value, a range whose rows or columns would never end or
// have no defined step. Called by ComputeFieldMap before anything is written.
void CheckFieldMapRange(const FieldMapInput& in);

struct FieldMapResult {
    RunOutcome Outcome = RunOutcome::Done;
    double FieldStepZ = 0;  // the z step of the rows
    double FieldMaxB = 0;   // the largest |B| of the vector file
};

// Writes in.BrFile, in.BzFile and in.BvectFile (each to a temporary file renamed over the old one
// only when the run has succeeded), draws on `surface` laid out for its Size() and writes the
// progress trace to `trace`. Throws InputError for a refused range or a file that cannot be
// written. A cancelled run leaves the old files and returns RunOutcome::Cancelled.
// The caller clears the surface first.
FieldMapResult ComputeFieldMap(const FieldEvaluator& field, const FieldMapInput& in, Surface& surface,
                               const RunControl& control, std::ostream& trace);

// The same over the run state: its range, grid, Br and Bz file names, coils and solver; on
// success it sets state.FieldStepZ and state.FieldMaxB.
RunOutcome ComputeFieldMap(RunState& state, const FieldMapInput& plot, Surface& surface, const RunControl& control,
                           std::ostream& trace);
// The run state's range, grid and Br/Bz names with the vector file and plot settings of `plot`.
FieldMapInput FieldMapInputFrom(const RunState& state, const FieldMapInput& plot);

// The r values of the columns: Rr1, Rr1 + dr, ... by repeated addition while r <= Rr2.
// Expects a range CheckFieldMapRange accepts.
std::vector<double> FieldMapColumns(const FieldMapInput& in);
