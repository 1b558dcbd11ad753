#pragma once
// The magnet data file: the coil count, seven values per coil, then an optional line-data
// section (a count n, n r coordinates, n z coordinates). The coil section is read at once; what
// follows it is kept as text and parsed only when a run asks for the start points, so a damaged
// line-data section fails only the runs that use it.

#include "model/data/Magnet.h"

#include <istream>
#include <string>
#include <vector>

// The text after the last coil record, with where it stands in the file for messages.
struct MagnetTail {
    std::string Name;             // the file name messages show
    std::string Text;             // everything after the last coil record
    long long FirstLine = 1;      // the line Text starts on
    long long LastTokenLine = 0;  // the line of the last coil token (0: the file held none)
};

struct MagnetFile {
    Magnet magnet;
    std::string Report;  // the coil report (FormatCoilReport)
    MagnetTail Tail;
};

// Reads the coil section from `in`. Throws InputError "name:line: coil i, field: ..." on bad input.
MagnetFile ReadMagnet(std::istream& in, const std::string& name);
// Opens and reads the file at `path`; a file that cannot be opened throws InputError naming it.
MagnetFile ReadMagnetFile(const std::string& path);

// The start points of the line-data section: point k is (R[k], Z[k]).
struct LineStarts {
    std::vector<double> R, Z;

    bool operator==(const LineStarts&) const = default;
};

// Parses the line-data section. Throws InputError when the count cannot be read or is negative,
// or when coordinates are missing.
LineStarts ReadLineStarts(const MagnetTail& tail);

// The coil report: one four-line block per coil, CR LF line ends, empty for no coils.
std::string FormatCoilReport(const Magnet& magnet);
// The same with `notes[i]`, where not empty, as one more line of coil i's block (a design's
// magnet's recoil permeability).
std::string FormatCoilReport(const Magnet& magnet, const std::vector<std::string>& notes);
