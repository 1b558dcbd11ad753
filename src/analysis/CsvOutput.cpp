#include "analysis/CsvOutput.h"

#include <charconv>
#include <cstddef>

namespace {

void Append(std::string& text, double v, char after)
{
    char buffer[32];
    // Adding 0 turns -0 into +0 and leaves every other value as it is.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0).ptr;
    text.append(buffer, end);
    text += after;
}

}  // namespace

std::string ShortestNumber(double v)
{
    std::string text;
    Append(text, v, ' ');
    text.pop_back();
    return text;
}

std::string LineCsv(const std::vector<LineSample>& samples)
{
    std::string text = "s,r,z,Br,Bz,B\n";
    for (const LineSample& p : samples) {
        Append(text, p.S, ',');
        Append(text, p.R, ',');
        Append(text, p.Z, ',');
        Append(text, p.B.Br, ',');
        Append(text, p.B.Bz, ',');
        Append(text, p.B.Bmag, '\n');
    }
    return text;
}

std::string ForceCsv(const std::vector<double>& offsets, const std::vector<double>& fz)
{
    std::string text = "dz,Fz\n";
    for (std::size_t i = 0; i < offsets.size() && i < fz.size(); ++i) {
        Append(text, offsets[i], ',');
        Append(text, fz[i], '\n');
    }
    return text;
}

std::string GridCsv(const FieldGrid& grid, FieldUnit unit)
{
    const GridBox& b = grid.Box;
    std::string text = "r,z,Br,Bz,B\n";
    text.reserve(text.size() + grid.Values.size() * 64);
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i) {
            const FieldSample& f = grid.At(i, j);
            Append(text, b.R(i), ',');
            Append(text, b.Z(j), ',');
            Append(text, FromGauss(f.Br, unit), ',');
            Append(text, FromGauss(f.Bz, unit), ',');
            Append(text, FromGauss(f.Bmag, unit), '\n');
        }
    return text;
}

std::string ProbeCsv(const std::vector<ProbePoint>& points, FieldUnit unit)
{
    std::string text = "r,z,Br,Bz,B,psi\n";
    for (const ProbePoint& p : points) {
        Append(text, p.R, ',');
        Append(text, p.Z, ',');
        Append(text, FromGauss(p.B.Br, unit), ',');
        Append(text, FromGauss(p.B.Bz, unit), ',');
        Append(text, FromGauss(p.B.Bmag, unit), ',');
        Append(text, FromGauss(p.Psi, unit), '\n');
    }
    return text;
}
