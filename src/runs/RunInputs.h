#pragma once
// The plain inputs of the runs: the calculation range, the map grid, the file names and the
// plot settings. A front end fills them from its controls or options; a run needs nothing else
// besides a field evaluator and a RunControl.

#include "infra/CalcRange.h"

#include <string>

struct FieldMapInput {
    CalcRange Range;
    int N_Zr = kDefaultN_Zr, N_Rr = kDefaultN_Rr;
    std::string BrFile = kDefaultBrFile;
    std::string BzFile = kDefaultBzFile;
    std::string BvectFile = kDefaultBvectFile;
    int PlotComponent = kDefaultPlotComponent;  // 0 plots Br, any other value Bz
    double PlotScale = kDefaultPlotScale;
};
