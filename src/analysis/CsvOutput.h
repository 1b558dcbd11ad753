#pragma once
// The comma-separated files of the analyses: a header line, then one row per sample, every
// number as CsvText.h writes it.

#include "analysis/FieldAlongLine.h"
#include "analysis/FieldGrid.h"
#include "model/data/FieldSample.h"
#include "model/data/Units.h"
#include "infra/CsvText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// "s,r,z,Br,Bz,B" and a row per sample.
std::string LineCsv(const std::vector<LineSample>& samples);

// "dz,Fz" and a row per offset.
std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz);

// "r,z,Br,Bz,B" and a row per grid point, row by row from the first (z) and along each row (r),
// the field in `unit`, r and z times `lengthScale` (the window's display unit).
std::string GridCsv(const FieldGrid& grid, FieldUnit unit, double lengthScale = 1.0);
// The same text handed to `write` a block at a time, for a file of millions of rows.
void WriteGridCsv(const FieldGrid& grid, FieldUnit unit, const std::function<void(std::string_view)>& write,
                  double lengthScale = 1.0);

// A probed point: where, the field there and the flux function psi, in gauss.
struct ProbePoint {
    double R = 0, Z = 0;
    FieldSample B;
    double Psi = 0;
};

// "r,z,Br,Bz,B,psi" and a row per point, the field in `unit` and psi in `unit` times the length
// unit squared.
std::string ProbeCsv(const std::vector<ProbePoint>& points, FieldUnit unit);
