/*
 * Throws InputError for NaN or infinity. Bounds are tested in the order Zr1, Zr2, Rr1, Rr2, and
 * the first bad one is named.
 */
#include "infra/CalcRange.h"

#include "infra/OutputFormat.h"
#include "model/data/InputError.h"

#include <cmath>
#include <string>

void RequireFinite(double v, const char* name)
{
    if (!std::isfinite(v))
        throw InputError(std::string(name) + " must be a finite number, found " + FormatGeneral(v, 6));
}

void RequireFiniteRange(const CalcRange& range)
{
    RequireFinite(range.Zr1, "Zr1");
    RequireFinite(range.Zr2, "Zr2");
    RequireFinite(range.Rr1, "Rr1");
    RequireFinite(range.Rr2, "Rr2");
}
