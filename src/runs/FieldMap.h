#pragma once
// The field map behind "B Field" Run: Br, Bz and the vector file over the (z, r) grid, the
// curves of one component drawn on the page, and FieldStepZ / FieldMaxB for the vector plot.

#include "drawing/Surface.h"
#include "model/FieldAtPoint.h"
#include "model/RunState.h"
#include "runs/RunControl.h"

#include <iosfwd>
#include <string>
#include <vector>

// The page fields the field map reads besides the run state.
struct FieldMapPage {
    std::string m_BvectFile = "Bvect.txt";
    int m_PlotComponent = 0;  // 0 plots Br, any other value Bz
    double m_PlotScale = 1;
};

// Refuses, with InputError naming the value, a range whose rows or columns would never end or
// have no defined step. Called by ComputeFieldMap before anything is written.
void CheckFieldMapRange(const RunState& state);

// Writes state.BrFileName, state.BzFileName and page.m_BvectFile (each to a temporary file
// renamed over the old one only when the run has succeeded), draws on `surface` laid out for its
// Size(), sets state.FieldStepZ and state.FieldMaxB, and writes the progress trace to `trace`.
// Throws InputError for a refused range or a file that cannot be written. A cancelled run leaves
// the old files and returns RunOutcome::Cancelled.
// The caller clears the surface first; FieldStepZ and FieldMaxB change only when the run succeeds.
RunOutcome ComputeFieldMap(RunState& state, const FieldMapPage& page, Surface& surface, const RunControl& control,
                           std::ostream& trace);

// The pieces a run is made of, row by row: the rows' samples are computed as ComputeFieldMapRow
// does, on as many threads as RunControl says, each row into a buffer, then written and drawn in
// row order.

// The r values of the columns: Rr1, Rr1 + dr, ... by repeated addition while r <= Rr2.
// Expects a range CheckFieldMapRange accepts.
std::vector<double> FieldMapColumns(const RunState& state);

// The field at (r, z) for every r of `columns`, in column order, into `samples`. Returns false
// when the run was cancelled part-way (`samples` is then incomplete).
bool ComputeFieldMapRow(const RunState& state, double z, const std::vector<double>& columns,
                        const RunControl& control, std::vector<FieldSample>& samples);
