#pragma once
// The magnet data file: the coil count, seven values per coil, then an optional line-data
// section (a count n, n r coordinates, n z coordinates) that only the tracer reads.

#include "model/RunState.h"

#include <string>
#include <vector>

// Opens state.MagStream on state.MagFileName, reads the coil section and, when all of it was
// read, replaces state.Coils and state.CoilReport. MagStream is left open just after the last
// coil record. On bad input it throws InputError (file, line, coil, field, token), closes the
// stream and leaves the table and the report as they were.
void ReadMagnetData(RunState& state);

// Reads the line-data section from the still-open MagStream into startR/startZ (start point k
// is (startR[k], startZ[k])), and closes the stream. Throws InputError when the count cannot be
// read or is negative, or when coordinates are missing; the stream is closed in every case.
void ReadLineData(RunState& state, std::vector<double>& startR, std::vector<double>& startZ);

// The coil report: one four-line block per coil, CR LF line ends, empty for no coils.
std::string FormatCoilReport(const CoilTable& coils);
