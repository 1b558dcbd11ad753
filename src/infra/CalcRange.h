#pragma once
// The calculation range of the r-z plane that runs and analyses work over, and the check that
// its bounds are numbers.

#include "infra/RunDefaults.h"

// The calculation range: z from Zr1 to Zr2, r from Rr1 to Rr2 (the field map's rows run from
// -Zr2 to Zr2).
struct CalcRange {
    double Zr1 = kDefaultZr1, Zr2 = kDefaultZr2, Rr1 = kDefaultRr1, Rr2 = kDefaultRr2;
};

// Throws InputError "<name> must be a finite number, found <v>" for any bound that is not.
void RequireFiniteRange(const CalcRange& range);
// Throws InputError "<name> must be a finite number, found <v>" when v is not finite.
void RequireFinite(double v, const char* name);
