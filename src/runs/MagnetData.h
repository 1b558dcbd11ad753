#pragma once
// The magnet data file as the run state holds it: the coil table, the coil report and the text
// after the coil section (see MagnetReader.h for the reader itself).

#include "model/data/Design.h"
#include "runs/RunState.h"

#include <string>
#include <vector>

// Reads state.MagFileName, a magnet data file or a design file (model/data/DesignFile.h), and
// when the whole file was read replaces state.Coils, state.CoilReport, state.MagTail and
// state.DesignRead. On bad
// input it throws InputError (file, line, and the coil and field or the key) and leaves the state
// as it was.
void ReadMagnetData(RunState& state);

// Puts a design in the state as ReadMagnetData does: its coil table, the report of that table,
// its [lines] as the line-data section, and the design itself.
void UseDesign(RunState& state, const Design& design);

// Parses the line-data section of state.MagTail into startR/startZ (start point k is
// (startR[k], startZ[k])). Throws InputError when the count cannot be read or is negative, or
// when coordinates are missing.
void ReadLineData(const RunState& state, std::vector<double>& startR, std::vector<double>& startZ);

// The coil report of a coil table.
std::string FormatCoilReport(const CoilTable& coils);
