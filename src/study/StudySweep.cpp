/*
 * Turns the text of parameter ranges into the rows of a sweep, and rows and results into CSV
 * lines. ParseParameterRange yields the values and, for continuous ranges, the bounds; SweepPoints
 * then builds either the full grid or a stratified random sample. Columns follow the order of the
 * ranges everywhere, so the header, the rows and the settings for a design must all be given the
 * same list. Rows depend only on the ranges, the sample count and the seed, so separate processes
 * can each build the same table and take their own slice through ShardRows.
 */
#include "study/StudySweep.h"

#include "infra/CsvText.h"
#include "model/data/InputError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// The whole text must be one finite number: an empty text, trailing characters, "inf" and "nan"
// are refused. The value is written even on failure, so callers must look at the result first.
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// The result has at least one piece, and empty pieces are kept: "1,,2" gives "1", "" and "2".
// Callers rely on this to refuse missing numbers. The separator must not be empty, or the search
// would never move on.
std::vector<std::string> SplitOn(const std::string& text, const std::string& separator)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + separator.size();
    }
}

// SplitMix64: a small generator whose stream is fixed by its seed on every platform (the
// standard library's distributions are not).
struct Random {
    std::uint64_t State;
    std::uint64_t Next()
    {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's precision exactly, so the division by 2^53 needs no rounding
    // and the result stays below 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

}  // namespace

ParameterRange ParseParameterRange(const std::string& text, const std::string& what)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        throw InputError(what + ": expected name=START:STOP:STEPS or name=a,b,c, found \"" + text + "\"");
    ParameterRange range;
    range.Name = text.substr(0, eq);
    const std::string values = text.substr(eq + 1);
    if (!IsParameterName(range.Name))
        throw InputError(what + ": \"" + range.Name + "\" is not a parameter name");
    const std::string where = what + ": " + text + ": ";
    // LOW..HIGH: the bounds of a continuous range; START:STOP:STEPS, evenly spaced values.
    const std::string bounds(2, '.');
    // The two dots are looked for before the colon and the comma, so they decide the form whenever
    // they appear. A decimal such as 0.5 has a single dot and does not match.
    if (values.find(bounds) != std::string::npos) {
        const auto ends = SplitOn(values, bounds);
        if (ends.size() != 2 || !ReadNumber(ends[0], range.Low) || !ReadNumber(ends[1], range.High))
            throw InputError(where + "expected LOW..HIGH (two finite numbers)");
        if (!(range.Low < range.High))
            throw InputError(where + "LOW must be below HIGH");
        range.Continuous = true;
        // A grid takes only the two ends from such a range; the values between them are reached by
        // sampling.
        range.Values = {range.Low, range.High};
        return range;
    }
    if (values.find(':') != std::string::npos) {
        const auto p = SplitOn(values, std::string(1, ':'));
        double steps = 0;
        if (p.size() != 3 || !ReadNumber(p[0], range.Low) || !ReadNumber(p[1], range.High) ||
            !ReadNumber(p[2], steps) || steps != std::floor(steps))
            throw InputError(where + "expected START:STOP:STEPS (two finite numbers and a whole number)");
        if (steps < 1 || steps > 1000000)
            throw InputError(where + "STEPS must be 1 to 1000000");
        const int n = static_cast<int>(steps);
        // STEPS counts intervals, so there is one value more: 0:10:4 gives 0, 2.5, 5, 7.5 and 10.
        // Each value is computed from its index, so rounding does not build up and the last one is
        // exactly STOP.
        for (int i = 0; i <= n; ++i)
            range.Values.push_back(std::lerp(range.Low, range.High, static_cast<double>(i) / n));
        range.Continuous = true;
        // The swap comes after the values are made. A falling range such as 10:0:4 keeps its
        // falling order in the grid, while sampling gets Low and High in rising order.
        if (range.Low > range.High)
            std::swap(range.Low, range.High);
        return range;
    }
    for (const std::string& item : SplitOn(values, ",")) {
        double v = 0;
        if (!ReadNumber(item, v))
            throw InputError(where + "expected a number, found \"" + item + "\"");
        range.Values.push_back(v);
    }
    return range;
}

std::size_t GridSize(const std::vector<ParameterRange>& ranges, std::size_t limit)
{
    std::size_t n = 1;
    for (const ParameterRange& r : ranges) {
        // Dividing the limit avoids forming a product that could overflow. With a limit of 100 and
        // n = 30, the quotient is 3, so a range of 4 values (120 designs) is refused and one of 3
        // (90) passes. Parsed ranges hold at least one value, so n never becomes 0.
        if (r.Values.size() > limit / n)
            throw InputError("--vary: the grid has more than " + std::to_string(limit) +
                             " designs: fewer steps, or --samples N");
        n *= r.Values.size();
    }
    return n;
}

std::vector<std::vector<double>> SweepPoints(const std::vector<ParameterRange>& ranges, int samples,
                                             std::uint64_t seed)
{
    std::vector<std::vector<double>> rows;
    // No samples means the full grid.
    if (samples <= 0) {
        const std::size_t n = GridSize(ranges, 100000000);
        rows.reserve(n);
        std::vector<std::size_t> index(ranges.size(), 0);
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<double> row(ranges.size());
            for (std::size_t j = 0; j < ranges.size(); ++j)
                row[j] = ranges[j].Values[index[j]];
            rows.push_back(std::move(row));
            // The indices count like an odometer with the last range fastest: values 1,2 and 10,20
            // give (1,10), (1,20), (2,10), (2,20). An index that reaches its end returns to 0 and
            // carries to the range before it.
            for (std::size_t j = ranges.size(); j-- > 0;) {
                if (++index[j] < ranges[j].Values.size())
                    break;
                index[j] = 0;
            }
        }
        return rows;
    }
    Random random{seed};
    const std::size_t n = static_cast<std::size_t>(samples);
    rows.assign(n, std::vector<double>(ranges.size()));
    // Latin hypercube sampling: for each parameter, [0, 1) is cut into n equal strata and a
    // shuffle gives each row a different one. Random numbers are drawn column by column, so
    // changing this order changes the table for a given seed, while a range added at the end
    // leaves the earlier columns as they were.
    for (std::size_t j = 0; j < ranges.size(); ++j) {
        std::vector<std::size_t> strata(n);
        std::iota(strata.begin(), strata.end(), 0);
        for (std::size_t i = n; i > 1; --i)  // Fisher-Yates
            std::swap(strata[i - 1], strata[random.Below(i)]);
        const ParameterRange& r = ranges[j];
        for (std::size_t i = 0; i < n; ++i) {
            // With n = 4, stratum 2 and a draw of 0.5, u is 2.5 / 4 = 0.625. On a range from 10 to
            // 20 that gives 16.25; in a list of three values it gives 1.875, so index 1.
            const double u = (static_cast<double>(strata[i]) + random.Uniform()) / static_cast<double>(n);
            if (r.Continuous) {
                // The width overflows for bounds of opposite signs near the largest doubles.
                const double width = r.High - r.Low;
                rows[i][j] = std::isfinite(width) ? std::min(r.High, r.Low + width * u) : std::lerp(r.Low, r.High, u);
            } else {
                // Rounding can bring u up to exactly 1, which would index one past the end, so the
                // index is capped. The min with High above guards the continuous case.
                const auto k = std::min(r.Values.size() - 1, static_cast<std::size_t>(u * static_cast<double>(r.Values.size())));
                rows[i][j] = r.Values[k];
            }
        }
    }
    return rows;
}

void ShardRows(std::size_t count, int index, int shards, std::size_t& first, std::size_t& last)
{
    // The slice is [first, last), with index counted from 1. Each shard's end is the next one's
    // start by the same formula, so no row is lost or repeated: 10 rows in 3 shards give 0-3, 3-6
    // and 6-10. With more shards than rows some slices are empty.
    const auto i = static_cast<std::size_t>(index - 1), n = static_cast<std::size_t>(shards);
    first = count * i / n;
    last = count * (i + 1) / n;
}

void ParseShard(const std::string& text, int& index, int& shards)
{
    const auto p = SplitOn(text, "/");
    double i = 0, n = 0;
    // The numbers are read as doubles, so they are checked to be whole and in range before the
    // casts to int.
    if (p.size() != 2 || !ReadNumber(p[0], i) || !ReadNumber(p[1], n) || i != std::floor(i) || n != std::floor(n) ||
        n < 1 || i < 1 || i > n || n > 1000000)
        throw InputError("--shard: expected i/n with 1 <= i <= n, found \"" + text + "\"");
    index = static_cast<int>(i);
    shards = static_cast<int>(n);
}

std::string SweepHeader(const std::vector<ParameterRange>& ranges, const std::vector<StudyOutput>& outputs,
                        LengthUnit unit)
{
    std::string header;
    for (const ParameterRange& r : ranges)
        header += (header.empty() ? "" : ",") + r.Name;
    for (const StudyOutput& o : outputs) {
        std::string h = OutputHeader(o, unit);
        // A header with a comma (a point or a box) is quoted, as CSV readers expect.
        if (h.find(',') != std::string::npos)
            h = "\"" + h + "\"";
        header += (header.empty() ? "" : ",") + h;
    }
    return header + "\n";
}

std::string SweepRow(const std::vector<double>& parameters, const std::vector<double>& values)
{
    std::string row;
    // NaN, the value of an output that was not obtained, is written as a fixed "nan" and keeps its
    // column, so the row still lines up with the header.
    auto add = [&](double v) { row += (row.empty() ? "" : ",") + (std::isnan(v) ? std::string("nan") : ShortestNumber(v)); };
    for (double p : parameters)
        add(p);
    for (double v : values)
        add(v);
    return row + "\n";
}

ParameterValues RowSettings(const std::vector<ParameterRange>& ranges, const std::vector<double>& row)
{
    // Names and values are paired by position, so the row must hold a value for each range, as
    // those from SweepPoints do.
    ParameterValues set;
    for (std::size_t j = 0; j < ranges.size(); ++j)
        set[ranges[j].Name] = row[j];
    return set;
}
