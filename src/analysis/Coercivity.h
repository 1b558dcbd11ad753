#pragma once
// The intrinsic coercivity HcJ of the built-in grades, for the demagnetisation check: the usual
// minimum of each grade's class (NdFeB plain, H, SH, UH, EH; samarium cobalt; ferrite; bonded),
// with a linear temperature coefficient about 20 degrees C. A stand-in until the material library
// carries its own HcJ.

#include <optional>
#include <string_view>

// HcJ in kA/m of the grade at `temperature` degrees C; none for a name that is not a grade.
std::optional<double> GradeCoercivity(std::string_view grade, double temperature);
