#pragma once
// A magnet data file as one value: the coils and, when the file has one, its line-data section.
// What the editor opens and saves; the file is the same kind of file whether it was typed by hand
// or written here, and every reader of magnet data files reads it.

#include "model/data/Magnet.h"
#include "model/data/MagnetReader.h"

#include <optional>
#include <string>

struct MagnetDocument {
    Magnet Coils;
    std::optional<LineStarts> LineData;  // none: the file ends after the coil records

    bool operator==(const MagnetDocument&) const = default;
};

// Reads the file with the magnet data reader, the line-data section included when anything
// follows the coil records (a damaged section is an error here: the editor would lose it).
// Throws InputError with the reader's file:line message.
MagnetDocument ReadMagnetDocument(const std::string& path);

// The file's text: the coil count, one line of seven values per coil, and the line-data
// section when there is one (count, the r line, the z line; R and Z of the same length). Line
// ends are LF. Every real is written in the shortest form that reads back to the same double.
std::string FormatMagnetDocument(const MagnetDocument& document);

// The shortest decimal text that reads back to exactly `value` (finite values only), -0 kept as
// "-0": the sign of an NI of 0 is the magnet's direction.
std::string RoundTripNumber(double value);
