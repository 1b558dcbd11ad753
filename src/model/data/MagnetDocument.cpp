/*
 * Converts between a magnet data file and one editable value. Reading goes through the magnet
 * reader and parses the kept tail at once; the coil report is dropped. Writing uses the same order
 * of values as the reader, so the two must change together.
 */
#include "model/data/MagnetDocument.h"

#include <charconv>

namespace {

// Whether the text after the coil records holds anything: the line-data section is optional,
// and only its absence may end the file there.
bool HoldsAToken(const std::string& text) { return text.find_first_not_of(" \t\n\r\f\v") != std::string::npos; }

}  // namespace

MagnetDocument ReadMagnetDocument(const std::string& path)
{
    MagnetFile file = ReadMagnetFile(path);
    MagnetDocument document;
    document.Coils = std::move(file.magnet);
    if (HoldsAToken(file.Tail.Text))
        document.LineData = ReadLineStarts(file.Tail);
    return document;
}

std::string RoundTripNumber(double value)
{
    char text[32];
    // No precision argument asks for the shortest exact form, such as 0.1. That needs at most 24
    // characters, and no terminator is written, so the end comes from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatMagnetDocument(const MagnetDocument& document)
{
    const std::vector<Coil>& coils = document.Coils.Coils;
    std::string text = std::to_string(coils.size()) + "\n";
    for (const Coil& c : coils) {
        text += RoundTripNumber(c.Zmin) + " " + RoundTripNumber(c.Zmax) + " " + RoundTripNumber(c.Rmin) + " " +
                RoundTripNumber(c.Rmax) + " " + std::to_string(c.Nz) + " " + std::to_string(c.Nr) + " " +
                RoundTripNumber(c.NI) + "\n";
    }
    // An empty section is still written, as a count of 0 and two blank lines, and so reads back as
    // present, not as none.
    if (document.LineData) {
        auto list = [&text](const std::vector<double>& values) {
            for (std::size_t k = 0; k < values.size(); ++k)
                text += (k == 0 ? "" : " ") + RoundTripNumber(values[k]);
            text += "\n";
        };
        text += std::to_string(document.LineData->R.size()) + "\n";
        list(document.LineData->R);
        list(document.LineData->Z);
    }
    return text;
}
