/*
 * Reads the magnet data file in two steps over one open stream and formats the coil report.
 * ReadMagnetData opens the stream and leaves it after the last coil; ReadLineData goes on from
 * there, so it has to run second. Both collect into locals and hand over the result at the end, so
 * a failed read leaves the caller's data alone.
 */
#include "model/MagnetData.h"

#include "model/InputError.h"

#include <cstdio>

namespace {

std::string CoilField(int coil, const char* field)
{
    return "coil " + std::to_string(coil) + ", " + field;
}

// The order of the reads is the order of the values in the file. Each check follows its read at
// once, while the reader still stands on that token's line. Values are appended, yet coil i is
// later read at index i, so the columns must hold a slot 0 beforehand.
void ReadCoil(TokenReader& in, CoilTable& t, int i)
{
    t.Zmin.push_back(in.ReadDouble(CoilField(i, "Zmin")));
    t.Zmax.push_back(in.ReadDouble(CoilField(i, "Zmax")));
    t.Rmin.push_back(in.ReadDouble(CoilField(i, "Rmin")));
    if (t.Rmin.back() < 0)
        in.Fail(CoilField(i, "Rmin"), "a radius must not be negative");
    t.Rmax.push_back(in.ReadDouble(CoilField(i, "Rmax")));
    if (t.Rmax.back() < 0)
        in.Fail(CoilField(i, "Rmax"), "a radius must not be negative");
    t.Nz.push_back(in.ReadInt(CoilField(i, "Nz")));
    // The slices are counted by Nz: below 1 there is no slice height and no end to the loop.
    if (t.Nz.back() < 1)
        in.Fail(CoilField(i, "Nz"), "the slice count must be at least 1, found " + std::to_string(t.Nz.back()));
    t.Nr.push_back(in.ReadInt(CoilField(i, "Nr")));
    t.NI.push_back(in.ReadDouble(CoilField(i, "NI")));
}

}  // namespace

std::string FormatCoilReport(const CoilTable& coils)
{
    std::string report;
    for (int i = 1; i <= coils.NCoil; ++i) {
        // %.2f of a huge value is long: size the buffer from the first attempt.
        const char* fmt = "Coil %i : ----------\r\nZmin=%.2f Zmax=%.2f \r\nRmin=%.2f Rmax=%.2f \r\nNz=%d Nr=%d NI=%.2f \r\n";
        const int n = std::snprintf(nullptr, 0, fmt, i, coils.Zmin[i], coils.Zmax[i], coils.Rmin[i], coils.Rmax[i],
                                    coils.Nz[i], coils.Nr[i], coils.NI[i]);
        // One more than n for the terminating zero that snprintf writes; the resize below drops it
        // again.
        std::string block(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(block.data(), block.size(), fmt, i, coils.Zmin[i], coils.Zmax[i], coils.Rmin[i], coils.Rmax[i],
                      coils.Nz[i], coils.Nr[i], coils.NI[i]);
        block.resize(static_cast<std::size_t>(n));
        report += block;
    }
    return report;
}

void ReadMagnetData(RunState& state)
{
    TokenReader& in = state.MagStream;
    in.Open(state.MagFileName);
    try {
        const int n = in.ReadInt("NCoil");
        if (n < 0)
            in.Fail("NCoil", "the coil count must not be negative, found " + std::to_string(n));
        // Grow the columns as records arrive, so a wrong count fails at the end of the file
        // instead of asking for memory the file cannot fill.
        CoilTable table;
        for (int i = 1; i <= n; ++i)
            ReadCoil(in, table, i);
        table.NCoil = n;
        // The report is made before the table is moved away, and before state.Coils changes.
        state.CoilReport = FormatCoilReport(table);
        state.Coils = std::move(table);
    } catch (...) {
        in.Close();
        throw;
    }
}

void ReadLineData(RunState& state, std::vector<double>& startR, std::vector<double>& startZ)
{
    // The count is followed by two lists: 2 1 3 0 5 gives r = 1, 3 and z = 0, 5, hence the start
    // points (1, 0) and (3, 5). A count of 0 gives two empty lists.
    TokenReader& in = state.MagStream;
    std::vector<double> r, z;
    try {
        if (!in.IsOpen())
            throw InputError(state.MagFileName + ": the line data cannot be read: the magnet data file is not open");
        const int n = in.ReadInt("line data, count");
        if (n < 0)
            in.Fail("line data, count", "the number of start points must not be negative, found " + std::to_string(n));
        // All r coordinates come first, then all z coordinates.
        auto readList = [&](std::vector<double>& list, const char* axis) {
            std::string token;
            for (int k = 1; k <= n; ++k) {
                if (!in.Next(token))
                    in.Fail("line data", "the file ends after " + std::to_string(k - 1) + " of " + std::to_string(n) +
                                             " " + axis + " coordinates");
                double v = 0;
                if (!ParseReal(token, v))
                    in.Fail(std::string("line data, ") + axis + " " + std::to_string(k),
                            "expected a number, found " + QuoteToken(token));
                list.push_back(v);
            }
        };
        readList(r, "r");
        readList(z, "z");
    } catch (...) {
        in.Close();
        throw;
    }
    in.Close();
    startR = std::move(r);
    startZ = std::move(z);
}
