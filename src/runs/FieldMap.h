#pragma once
// The field map behind "B Field" Run: Br, Bz and the vector file over the (z, r) grid, the
// curves of one component drawn on the page, and FieldStepZ / FieldMaxB for the vector plot.

#include "drawing/Surface.h"
#include "model/RunState.h"
#include "runs/RunControl.h"

#include <iosfwd>
#include <string>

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
RunOutcome ComputeFieldMap(RunState& state, const FieldMapPage& page, Surface& surface, const RunControl& control,
                           std::ostream& trace);
