#pragma once
// The comma-separated files of the analyses: a header line, then one row per sample, every
// number in the shortest form that reads back to the same double, so that a spreadsheet, numpy
// or gnuplot reads them as they are.

#include "analysis/FieldAlongLine.h"

#include <string>
#include <vector>

// The shortest text that reads back as v (std::to_chars without a precision); -0 is written 0.
std::string ShortestNumber(double v);

// "s,r,z,Br,Bz,B" and a row per sample.
std::string LineCsv(const std::vector<LineSample>& samples);

// "dz,Fz" and a row per offset.
std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz);
