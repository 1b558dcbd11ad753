#pragma once
// The "Plot" page's two pictures from what the runs left in the run state: the range and the
// coil table of the most recent run on either page, and the file of the run that made the data
// (with FieldStepZ and FieldMaxB of the last field map for the arrows).

#include "drawing/PlotPictures.h"
#include "runs/RunState.h"

PlotInputs PlotInputsFrom(const RunState& state);

// "B-Lines": the field lines of state.BLinesFileName, centred layout. A read error of the file
// throws InputError.
PlotFrame DrawFieldLinePlot(Surface& surface, const RunState& state);
// "B-Vector": the arrows of state.BvectFileName, corner layout. Throws InputError where the file
// cannot be read, holds a record that is not four finite numbers, or FieldMaxB is not finite.
PlotFrame DrawVectorPlot(Surface& surface, const RunState& state);
