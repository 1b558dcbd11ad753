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
    for (std::size_t i = 0; i < offsets.size() && i < fz.size(); ++i)
        AppendCsvRow(text, {offsets[i], fz[i]});
    return text;
}
