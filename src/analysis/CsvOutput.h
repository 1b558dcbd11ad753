#pragma once
// The comma-separated files of the analyses: a header line, then one row per sample, every
// number as CsvText.h writes it.

#include "analysis/FieldAlongLine.h"
#include "infra/CsvText.h"

#include <string>
#include <vector>

// "s,r,z,Br,Bz,B" and a row per sample.
std::string LineCsv(const std::vector<LineSample>& samples);

// "dz,Fz" and a row per offset.
std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz);
