#pragma once
// The intrinsic coercivity HcJ of the built-in grades at a temperature, for the demagnetisation
// check: the library's HcJ at 20 degrees C with its reversible temperature coefficient.

#include "model/data/Design.h"

#include <optional>
#include <string>
#include <string_view>

// HcJ in kA/m of the grade at `temperature` degrees C; none for a name that is not a grade.
std::optional<double> GradeCoercivity(std::string_view grade, double temperature);

// The intrinsic coercivity of a magnet part at its temperature (kA/m): its grade's, or for a
// part typed by Br the grade whose remanence it is exactly (the first, so the least coercive of
// grades that share it); none without a grade.
std::optional<double> PartCoercivity(const MagnetPart& part, double designTemperature);
