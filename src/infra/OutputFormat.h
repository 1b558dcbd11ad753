#pragma once
// The number format of the output files: general notation with a fixed count of significant
// digits (printf's %.Ng in the C locale, whatever locale the process runs in), right-aligned by
// spaces in a minimum field width.

#include <string>
#include <string_view>

// v as printf's "%.<precision>g" prints it in the C locale.
std::string FormatGeneral(double v, int precision);

// Appends `text` right-aligned in `width`. A text that fills or exceeds its width gets one space
// in front when `separate` is set, so that it never runs into the field before it.
void AppendField(std::string& line, std::string_view text, int width, bool separate);

// Appends v as %.5g in `width`, as AppendField does.
void AppendNumber(std::string& line, double v, int width, bool separate);
