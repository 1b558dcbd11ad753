#pragma once
// The intrinsic coercivity HcJ of the built-in grades at a temperature, for the demagnetisation
// check: the library's HcJ at 20 degrees C with its reversible temperature coefficient.

#include <optional>
#include <string_view>

// HcJ in kA/m of the grade at `temperature` degrees C; none for a name that is not a grade.
std::optional<double> GradeCoercivity(std::string_view grade, double temperature);
