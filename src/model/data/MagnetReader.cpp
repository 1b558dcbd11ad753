/*
 * Turns magnet data text into coil records in two stages that meet in MagnetTail. ReadMagnetFile
 * opens a stream and hands it to ReadMagnet, which parses the coils, formats their report and
 * stores the unparsed rest with its line position. ReadLineStarts later starts a second
 * TokenReader on that stored text, so its messages still count lines from the top of the file.
 */
#include "model/data/MagnetReader.h"

#include "model/data/InputError.h"
#include "model/data/TokenReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string CoilField(std::size_t coil, const char* field) { return "coil " + std::to_string(coil) + ", " + field; }

// Reads the seven values in their fixed file order, checking each radius and Nz right after its
// read so that the failure is raised while the reader still stands on that token. Swapped bounds,
// such as Zmax below Zmin or Rmin above Rmax, pass.
Coil ReadCoil(TokenReader& in, std::size_t i)
{
    Coil c;
    c.Zmin = in.ReadDouble(CoilField(i, "Zmin"));
    c.Zmax = in.ReadDouble(CoilField(i, "Zmax"));
    c.Rmin = in.ReadDouble(CoilField(i, "Rmin"));
    if (c.Rmin < 0)
        in.Fail(CoilField(i, "Rmin"), "a radius must not be negative");
    c.Rmax = in.ReadDouble(CoilField(i, "Rmax"));
    if (c.Rmax < 0)
        in.Fail(CoilField(i, "Rmax"), "a radius must not be negative");
    c.Nz = in.ReadInt(CoilField(i, "Nz"));
    // The slices are counted by Nz: below 1 there is no slice height and no end to the loop.
    if (c.Nz < 1)
        in.Fail(CoilField(i, "Nz"), "the slice count must be at least 1, found " + std::to_string(c.Nz));
    c.Nr = in.ReadInt(CoilField(i, "Nr"));
    c.NI = in.ReadDouble(CoilField(i, "NI"));
    return c;
}

}  // namespace

std::string FormatCoilReport(const Magnet& magnet) { return FormatCoilReport(magnet, {}); }

std::string FormatCoilReport(const Magnet& magnet, const std::vector<std::string>& notes)
{
    std::string report;
    std::size_t i = 0;
    for (const Coil& c : magnet.Coils) {
        ++i;
        // %.2f of a huge value is long: size the buffer from the first attempt.
        const char* fmt =
            "Coil %zu : ----------\r\nZmin=%.2f Zmax=%.2f \r\nRmin=%.2f Rmax=%.2f \r\nNz=%d Nr=%d NI=%.2f \r\n";
        const int n = std::snprintf(nullptr, 0, fmt, i, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
        if (n <= 0)
            continue;
        // The measured length leaves out the terminating zero that snprintf writes, hence one
        // extra byte here, which the resize below cuts off again.
        std::string block(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(block.data(), block.size(), fmt, i, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
        block.resize(static_cast<std::size_t>(n));
        report += block;
        if (i <= notes.size() && !notes[i - 1].empty())
            report += notes[i - 1] + " \r\n";
    }
    return report;
}

MagnetFile ReadMagnet(std::istream& in, const std::string& name)
{
    TokenReader reader(in, name);
    const int n = reader.ReadInt("NCoil");
    if (n < 0)
        reader.Fail("NCoil", "the coil count must not be negative, found " + std::to_string(n));
    MagnetFile file;
    // Grow the list as records arrive, so a wrong count fails at the end of the file instead of
    // asking for memory the file cannot fill.
    for (int i = 1; i <= n; ++i)
        file.magnet.Coils.push_back(ReadCoil(reader, static_cast<std::size_t>(i)));
    file.Report = FormatCoilReport(file.magnet);
    file.Tail.Name = name;
    file.Tail.FirstLine = reader.NextLine();
    file.Tail.LastTokenLine = reader.LastTokenLine();
    // Reads on from the same stream the reader used, so the text begins at the first character it
    // left unread, which is the one FirstLine refers to.
    file.Tail.Text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return file;
}

MagnetFile ReadMagnetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        // Saved at once, because building the message may itself change errno.
        const int err = errno;
        throw InputError(path +
                         ": cannot open the magnet data file: " + (err != 0 ? std::strerror(err) : "unknown reason"));
    }
    return ReadMagnet(in, path);
}

LineStarts ReadLineStarts(const MagnetTail& tail)
{
    std::istringstream text(tail.Text);
    TokenReader in(text, tail.Name, tail.FirstLine, tail.LastTokenLine);
    const int n = in.ReadInt("line data, count");
    if (n < 0)
        in.Fail("line data, count", "the number of start points must not be negative, found " + std::to_string(n));
    LineStarts starts;
    // All r coordinates come first, then all z coordinates.
    auto readList = [&](std::vector<double>& list, const char* axis) {
        std::string token;
        for (int k = 1; k <= n; ++k) {
            // Next instead of ReadDouble lets the message tell how far the list got: with a count
            // of 3 and two values, "the file ends after 2 of 3 r coordinates".
            if (!in.Next(token))
                in.Fail("line data", "the file ends after " + std::to_string(k - 1) + " of " + std::to_string(n) + " " +
                                         axis + " coordinates");
            double v = 0;
            if (!ParseReal(token, v))
                in.Fail(std::string("line data, ") + axis + " " + std::to_string(k),
                        "expected a number, found " + QuoteToken(token));
            list.push_back(v);
        }
    };
    // Nothing marks where r ends and z begins, so the order of these calls is the format. With a
    // count of 3, two r and three z values, the first z is taken as the third r and the error
    // names z.
    readList(starts.R, "r");
    readList(starts.Z, "z");
    return starts;
}
