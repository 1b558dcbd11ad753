#pragma once
// The units a user sees. The magnet data file has no unit of its own: with NI in A/cm the
// field comes out in gauss whatever the lengths were measured in, since B depends only on NI and
// on the shape. A design file gives its own length unit; the window shows every length in the
// display unit, converting at its edge, and reads a magnet data file in it. The field unit
// converts the gauss the model computes.

#include "model/data/FieldSample.h"

#include <optional>
#include <string_view>

enum class LengthUnit { Millimetre, Centimetre, Metre, Inch };
enum class FieldUnit { Tesla, Millitesla, Gauss, Kilogauss };

struct Units {
    LengthUnit Length = LengthUnit::Centimetre;
    FieldUnit Field = FieldUnit::Gauss;

    bool operator==(const Units&) const = default;
};

// Every unit in the order a choice lists them.
inline constexpr LengthUnit kLengthUnits[] = {LengthUnit::Millimetre, LengthUnit::Centimetre, LengthUnit::Metre,
                                              LengthUnit::Inch};
inline constexpr FieldUnit kFieldUnits[] = {FieldUnit::Tesla, FieldUnit::Millitesla, FieldUnit::Gauss,
                                            FieldUnit::Kilogauss};

// "mm", "cm", "m", "in"; "T", "mT", "G", "kG".
std::string_view Label(LengthUnit unit);
std::string_view Label(FieldUnit unit);

// The unit of a label as Label gives it (case matters: "mT" is not "MT"); nothing for another text.
std::optional<LengthUnit> ParseLengthUnit(std::string_view label);
std::optional<FieldUnit> ParseFieldUnit(std::string_view label);

// A field in gauss expressed in `unit`, and back.
double FromGauss(double gauss, FieldUnit unit);
double ToGauss(double value, FieldUnit unit);
// Every component of a field sample in gauss expressed in `unit`.
FieldSample FromGauss(const FieldSample& gauss, FieldUnit unit);

// A length in `from` expressed in `to`: one exact multiplication or division where the scale is
// a whole number or its inverse (cm to mm is times ten, mm to cm divided by ten).
double ConvertLength(double value, LengthUnit from, LengthUnit to);

// The length of one `unit` in metres: the scale of a size where it matters (forces).
double MetresPer(LengthUnit unit);

// How many `to` make one `from`: the factor that turns a length in `from` into `to` (10 from cm
// to mm). Exactly 1 for the same unit, and correctly rounded otherwise.
double LengthScale(LengthUnit from, LengthUnit to);
