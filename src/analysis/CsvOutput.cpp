/*
 * Builds comma-separated text from samples: a header line, then a row per sample through
 * AppendCsvRow. Grid and probe fields are converted from gauss to the caller's unit, while line
 * and force values go out as given. WriteGridCsv hands its text on in blocks, and GridCsv joins
 * those blocks into one string.
 */
#include "analysis/CsvOutput.h"

#include <cstddef>

std::string LineCsv(const std::vector<LineSample>& samples)
{
    std::string text = "s,r,z,Br,Bz,B\n";
    for (const LineSample& p : samples)
        AppendCsvRow(text, {p.S, p.R, p.Z, p.B.Br, p.B.Bz, p.B.Bmag});
    return text;
}

std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz)
{
    std::string text = "dz,Fz\n";
    // The shorter list sets the row count: 5 offsets with 3 forces give 3 rows.
    for (std::size_t i = 0; i < offsets.size() && i < fz.size(); ++i)
        AppendCsvRow(text, {offsets[i], fz[i]});
    return text;
}

void WriteGridCsv(const FieldGrid& grid, FieldUnit unit, const std::function<void(std::string_view)>& write,
                  double lengthScale)
{
    constexpr std::size_t kBlock = 1 << 20;
    const GridBox& b = grid.Box;
    std::string text = "r,z,Br,Bz,B\n";
    text.reserve(kBlock + 256);
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i) {
            const FieldSample& f = grid.At(i, j);
            const FieldSample g = FromGauss(f, unit);
            AppendCsvRow(text, {b.R(i) * lengthScale, b.Z(j) * lengthScale, g.Br, g.Bz, g.Bmag});
            // Tested after a whole row, so a block ends at a row's end and may run a little past
            // kBlock.
            if (text.size() >= kBlock) {
                write(text);
                text.clear();
            }
        }
    // The remainder; for a grid without points this is the header alone.
    write(text);
}

std::string GridCsv(const FieldGrid& grid, FieldUnit unit, double lengthScale)
{
    std::string text;
    text.reserve(16 + grid.Values.size() * 64);
    WriteGridCsv(grid, unit, [&text](std::string_view block) { text += block; }, lengthScale);
    return text;
}

std::string ProbeCsv(const std::vector<ProbePoint>& points, FieldUnit unit)
{
    std::string text = "r,z,Br,Bz,B,psi\n";
    for (const ProbePoint& p : points) {
        const FieldSample g = FromGauss(p.B, unit);
        AppendCsvRow(text, {p.R, p.Z, g.Br, g.Bz, g.Bmag, FromGauss(p.Psi, unit)});
    }
    return text;
}
