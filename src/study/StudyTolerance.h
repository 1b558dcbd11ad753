#pragma once
// The tolerance run of a study: N designs whose parameters (and the magnets' remanence) are spread
// by distributions about their nominal values, and the statistics of each output over them.

#include <cstdint>
#include <string>
#include <vector>

// "name=normal:SIGMA" (a standard deviation) or "name=uniform:HALF" (also "uniform:±HALF", "+-"):
// absolute, in the parameter's unit; for the remanence "br" the same as a fraction of each
// magnet's Br.
struct Spread {
    std::string Name;
    bool Normal = true;
    double Width = 0;
};
Spread ParseSpread(const std::string& text);

// Each of `samples` rows holds one offset per spread, drawn by a generator fixed by `seed` on
// every machine (normal by Box-Muller, uniform in [-HALF, HALF]).
std::vector<std::vector<double>> SpreadOffsets(const std::vector<Spread>& spreads, int samples, std::uint64_t seed);

struct OutputStatistics {
    std::size_t Count = 0;    // the finite values
    double Mean = 0, StdDev = 0, P1 = 0, P99 = 0, Min = 0, Max = 0;
};
// Over the finite values: the mean, the sample standard deviation, the 1 % and 99 % points
// (linear between the order statistics, as numpy's default percentile).
OutputStatistics Statistics(std::vector<double> values);
