#include "model/data/Units.h"

#include <numeric>

namespace {

// Gauss in one of each field unit; 1 T = 10^4 G.
double GaussPer(FieldUnit unit)
{
    switch (unit) {
    case FieldUnit::Tesla:
        return 1e4;
    case FieldUnit::Millitesla:
        return 10;
    case FieldUnit::Gauss:
        return 1;
    case FieldUnit::Kilogauss:
        return 1e3;
    }
    // Reached only by a value outside the enumerators, which then counts as gauss, as in Label.
    return 1;
}

}  // namespace

std::string_view Label(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimetre:
        return "mm";
    case LengthUnit::Centimetre:
        return "cm";
    case LengthUnit::Metre:
        return "m";
    case LengthUnit::Inch:
        return "in";
    }
    return "cm";
}

std::string_view Label(FieldUnit unit)
{
    switch (unit) {
    case FieldUnit::Tesla:
        return "T";
    case FieldUnit::Millitesla:
        return "mT";
    case FieldUnit::Gauss:
        return "G";
    case FieldUnit::Kilogauss:
        return "kG";
    }
    return "G";
}

std::optional<LengthUnit> ParseLengthUnit(std::string_view label)
{
    // A new unit has to join kLengthUnits as well as Label, or its label will not parse.
    for (LengthUnit u : kLengthUnits)
        if (Label(u) == label)
            return u;
    return std::nullopt;
}

std::optional<FieldUnit> ParseFieldUnit(std::string_view label)
{
    for (FieldUnit u : kFieldUnits)
        if (Label(u) == label)
            return u;
    return std::nullopt;
}

// Dividing by the exact power of ten, rather than multiplying by its inexact reciprocal, keeps
// 1 G = 1e-4 T to the last bit.
double FromGauss(double gauss, FieldUnit unit) { return gauss / GaussPer(unit); }

// For example, 0.5 T gives 0.5 * 1e4 = 5000 G.
double ToGauss(double value, FieldUnit unit) { return value * GaussPer(unit); }

FieldSample FromGauss(const FieldSample& gauss, FieldUnit unit)
{
    // The magnitude scales by the same positive factor as the components, so it needs no new
    // square root.
    return {FromGauss(gauss.Br, unit), FromGauss(gauss.Bz, unit), FromGauss(gauss.Bmag, unit)};
}

namespace {

// Micrometres in one unit: whole numbers, so that the scale between two units is a fraction
// of small whole numbers.
long long Micrometres(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimetre:
        return 1000;
    case LengthUnit::Centimetre:
        return 10000;
    case LengthUnit::Metre:
        return 1000000;
    case LengthUnit::Inch:
        return 25400;
    }
    return 10000;
}

}  // namespace

double LengthScale(LengthUnit from, LengthUnit to)
{
    // Whole numbers: one division gives the ratio rounded once (cm to mm exactly 10).
    return static_cast<double>(Micrometres(from)) / static_cast<double>(Micrometres(to));
}

// The exact count over 1e6, rounded once: the same doubles as the literals 1e-3, 1e-2, 1 and 0.0254.
double MetresPer(LengthUnit unit) { return static_cast<double>(Micrometres(unit)) / 1e6; }

double ConvertLength(double value, LengthUnit from, LengthUnit to)
{
    const long long a = Micrometres(from), b = Micrometres(to);
    const long long g = std::gcd(a, b);
    const double num = static_cast<double>(a / g), den = static_cast<double>(b / g);
    // One rounding where the scale is a whole number or its inverse (cm to mm, mm to m).
    if (den == 1)
        return value * num;
    if (num == 1)
        return value / den;
    return value * num / den;
}
