#pragma once
// The numbers of comma-separated files: every number in the shortest form that reads back to the
// same double, so that a spreadsheet, numpy or gnuplot reads them as they are.

#include <initializer_list>
#include <string>

// The shortest text that reads back as v (std::to_chars without a precision); -0 is written 0.
std::string ShortestNumber(double v);

// Appends the values to `text` separated by commas, and a line end.
void AppendCsvRow(std::string& text, std::initializer_list<double> values);
