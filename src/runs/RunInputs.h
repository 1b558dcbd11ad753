#pragma once
// The plain inputs of the runs: the calculation range, the map grid, the file names and the
// plot settings. A front end fills them from its controls or options; a run needs nothing else
// besides a field evaluator and a RunControl.

#include "runs/RunDefaults.h"

#include <string>

// The calculation range: z from Zr1 to Zr2, r from Rr1 to Rr2 (the field map's rows run from
// -Zr2 to Zr2).
struct CalcRange {
    double Zr1 = kDefaultZr1, Zr2 = kDefaultZr2, Rr1 = kDefaultRr1, Rr2 = kDefaultRr2;
};

// Throws InputError "<name> must be a finite number, found <v>" for any bound that is not.
void RequireFiniteRange(const CalcRange& range);
// Throws InputError "<name> must be a finite number, found <v>" when v is not finite.
void RequireFinite(double v, const char* name);

struct FieldMapInput {
    CalcRange Range;
    int N_Zr = kDefaultN_Zr, N_Rr = kDefaultN_Rr;
    std::string BrFile = kDefaultBrFile;
    std::string BzFile = kDefaultBzFile;
    std::string BvectFile = kDefaultBvectFile;
    int PlotComponent = kDefaultPlotComponent;  // 0 plots Br, any other value Bz
    double PlotScale = kDefaultPlotScale;
};
