/*
 * Checks a command's numbers at both ends, the point before the solve and the results before
 * printing, and reports a bad one as an InputError.
 */
#include "cli/NumberGuards.h"

#include "model/data/DesignLimits.h"
#include "model/data/InputError.h"
#include "infra/CsvText.h"

#include <cmath>
#include <cstdio>

void CheckPointOption(const Design& design, const char* option, double value)
{
    // The limit in the design's own unit: 1e6 m is 1e8 for centimetres.
    const double far = kMaxCoordinateMetres / MetresPer(design.Unit);
    // Written as an early return so that a nan, which fails every comparison, is refused too.
    if (std::abs(value) <= far)
        return;
    char limit[40];
    std::snprintf(limit, sizeof limit, "%.6g", far);
    throw InputError(std::string(option) + ": " + ShortestNumber(value) +
                     " is out of range: coordinates are at most 1e6 m (" + limit + " " + std::string(Label(design.Unit)) +
                     ") from the origin");
}

std::string PointText(double r, double z) { return "(" + ShortestNumber(r) + ", " + ShortestNumber(z) + ")"; }

void RequireFinite(const char* command, const std::string& where,
                   std::initializer_list<std::pair<const char*, double>> values)
{
    // Stops at the first bad value, so the order of the list decides which quantity is named.
    for (const auto& [quantity, value] : values)
        if (!std::isfinite(value))
            throw InputError(std::string(command) + ": " + quantity + " at " + where + " is not a finite number (" +
                             (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") +
                             "): the design or the point is beyond what the solvers compute");
}
