#pragma once
// The tolerance run of a study: N designs whose parameters (and the magnets' remanence) are spread
// by distributions about their nominal values, and the statistics of each output over them.

#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "study/StudyOutputs.h"

#include <atomic>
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

// The designs of a tolerance run: one offset per spread and sample about the nominal design's
// parameters; a spread named "br" that no parameter is named scales every magnet's remanence by
// 1 + its offset.
struct TolerancePlan {
    std::vector<Spread> Spreads;
    int Remanence = -1;  // the spread of the remanence, -1 without
    ParameterList Nominal;
    std::vector<std::vector<double>> Offsets;

    std::size_t Samples() const { return Offsets.size(); }
    ParameterValues Settings(std::size_t sample) const;
    double RemanenceScale(std::size_t sample) const;
    // The sample's value of each spread, in the spreads' order (the remanence as its scale).
    std::vector<double> Values(std::size_t sample) const;
};
// `nominal`: the design's parameters; a spread of another name than theirs or "br" is the
// caller's to refuse first.
TolerancePlan PlanTolerance(const std::vector<Spread>& spreads, const ParameterList& nominal, int samples,
                            std::uint64_t seed);

// Every magnet's and sphere's remanence times `scale`, given as its Br (its grade's name goes).
void ScaleRemanence(Design& design, double scale);

// The outputs of a design whose magnets' remanence is scaled by `scale`; its volume and mass
// stay those of its grades.
RunOutcome EvaluateScaledOutputs(const Design& design, const std::vector<StudyOutput>& outputs,
                                 const OutputQuestion& question, const RunControl& control, double scale,
                                 std::vector<double>& values);
