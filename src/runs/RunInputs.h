#pragma once
// The plain inputs of the runs: the calculation range, the map grid, the file names and the
// plot settings. A front end fills them from its controls or options; a run needs nothing else
// besides a field evaluator and a RunControl.

#include "infra/CalcRange.h"

#include <string>

// The most lines a "B Lines" run traces or levels it follows ("No. of Lines").
inline constexpr int kMaxLines = 100000;
// A run's page records every point it draws: it draws at most this many, then says what it left
// out. The files are written whole all the same.
inline constexpr double kMaxDrawnPoints = 1e6;

struct FieldMapInput {
    CalcRange Range;
    int N_Zr = kDefaultN_Zr, N_Rr = kDefaultN_Rr;
    std::string BrFile = kDefaultBrFile;
    std::string BzFile = kDefaultBzFile;
    std::string BvectFile = kDefaultBvectFile;
    int PlotComponent = kDefaultPlotComponent;  // 0 plots Br, any other value Bz
    double PlotScale = kDefaultPlotScale;
    // The most the three files may hold together, in bytes, besides the free space of their folders.
    double MaxBytes = 100e9;
};
