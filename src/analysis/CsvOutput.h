#pragma once
// The comma-separated files of the analyses: a header line, then one row per sample, every
// number in the shortest form that reads back to the same double, so that a spreadsheet, numpy
// or gnuplot reads them as they are.

#include "analysis/FieldAlongLine.h"
#include "analysis/FieldGrid.h"
#include "model/FieldSample.h"
#include "model/Units.h"

#include <string>
#include <vector>

// The shortest text that reads back as v (std::to_chars without a precision); -0 is written 0.
std::string ShortestNumber(double v);

// "s,r,z,Br,Bz,B" and a row per sample.
std::string LineCsv(const std::vector<LineSample>& samples);

// "dz,Fz" and a row per offset.
std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz);

// "r,z,Br,Bz,B" and a row per grid point, row by row from the first (z) and along each row (r),
// the field in `unit`.
std::string GridCsv(const FieldGrid& grid, FieldUnit unit);

// A probed point: where, the field there and the flux function psi, in gauss.
struct ProbePoint {
    double R = 0, Z = 0;
    FieldSample B;
    double Psi = 0;
};

// "r,z,Br,Bz,B,psi" and a row per point, the field in `unit` and psi in `unit` times the length
// unit squared.
std::string ProbeCsv(const std::vector<ProbePoint>& points, FieldUnit unit);
