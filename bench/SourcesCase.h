#pragma once
#include <vector>

// Times the field of a radially magnetised ring and of a thick coil over the map's points
// (columns x rows) on `threads` threads, the fastest of `repeat` runs, and prints the rates.
void BenchSourceMaps(const std::vector<double>& columns, const std::vector<double>& rows, int threads, int repeat);
