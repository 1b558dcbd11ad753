#pragma once
// The designs of a sweep: each varied parameter's values (a range START:STOP:STEPS of STEPS + 1
// evenly spaced values, as --dz takes it, or a list a,b,c), combined as a full grid (the first
// parameter slowest) or as N Latin-hypercube samples; the slice a shard runs; the rows of its CSV.

#include "model/data/Design.h"
#include "study/StudyOutputs.h"

#include <cstdint>
#include <string>
#include <vector>

struct ParameterRange {
    std::string Name;
    std::vector<double> Values;  // the grid's values: the range's STEPS + 1 points, or the list
    bool Continuous = false;     // a range: samples fall anywhere in [Low, High]
    double Low = 0, High = 0;
};

// Reads "name=START:STOP:STEPS" or "name=a,b,c" (or "name=LOW..HIGH", a range with no grid);
// InputError naming `what` otherwise.
ParameterRange ParseParameterRange(const std::string& text, const std::string& what = "--vary");

// The rows of parameter values: every combination of the ranges' values, the first range
// slowest; or with samples > 0 that many Latin-hypercube points (each range cut into `samples`
// strata, one point in each, a continuous range anywhere in its stratum, a list's value the one
// whose share the point falls in), the same for the same seed on every machine.
std::vector<std::vector<double>> SweepPoints(const std::vector<ParameterRange>& ranges, int samples,
                                             std::uint64_t seed);
// The number of grid rows, refusing (InputError) more than `limit`.
std::size_t GridSize(const std::vector<ParameterRange>& ranges, std::size_t limit);

// Rows [first, last) of `count` in shard `index` of `shards` (from 1): contiguous slices, so the
// shards' rows in shard order are the full run's rows.
void ShardRows(std::size_t count, int index, int shards, std::size_t& first, std::size_t& last);
// "i/n" with 1 <= i <= n; InputError naming --shard otherwise.
void ParseShard(const std::string& text, int& index, int& shards);

// The CSV's header line: the parameter names, then each output with its unit ("Bz@0,10 [T]").
std::string SweepHeader(const std::vector<ParameterRange>& ranges, const std::vector<StudyOutput>& outputs,
                        LengthUnit unit);
// One row: the parameters, then the values ("nan" for none), each in the shortest form that reads
// back to the same double.
std::string SweepRow(const std::vector<double>& parameters, const std::vector<double>& values);

// The parameter values of one row, by name, as ParseDesign's `set` takes them.
ParameterValues RowSettings(const std::vector<ParameterRange>& ranges, const std::vector<double>& row);
