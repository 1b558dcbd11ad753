#pragma once
// A sweep run as one piece, for a front end that has no command line: the design file's text, the
// rows of parameter values and the outputs; each row's design parsed from the text with its values
// set and its outputs evaluated on one thread, rows spread over several and handed back in order.
// The command's rows and these are one computation, so a window's CSV is the command's to the byte.

#include "infra/RunControl.h"
#include "study/StudySweep.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct SweepPlan {
    std::string Text;      // the design file's text
    std::string FileName;  // what messages name it by
    ParameterValues Base;  // values over the file's own, under every row's
    std::vector<ParameterRange> Ranges;
    std::vector<std::vector<double>> Rows;  // SweepPoints of the ranges
    std::vector<StudyOutput> Outputs;
    OutputQuestion Question;
    LengthUnit Unit = LengthUnit::Millimetre;  // the design's: the outputs' points and units
};

// The checked plan of a grid over `ranges`: every name a parameter of the design read from `text`
// and varied once, at most `limit` rows, the outputs ones the design can give. InputError naming
// what is wrong.
SweepPlan MakeSweepPlan(std::string text, std::string fileName, std::vector<ParameterRange> ranges,
                        std::vector<StudyOutput> outputs, OutputQuestion question, std::size_t limit = 100000);

// The design of row `row` (its parameters set, its expressions kept); InputError when it is refused.
Design SweepRowDesign(const SweepPlan& plan, std::size_t row);

// The outputs of row `row`; a refused design gives NaN values and `error` says why. Cancelled
// through `cancel`.
RunOutcome EvaluateSweepRow(const SweepPlan& plan, std::size_t row, const std::atomic<bool>* cancel,
                            std::vector<double>& values, std::string& error);

// Every row on up to `control.Threads` threads (0: one per core), each handed to `done` on the
// calling thread in row order as soon as it and the rows before it are finished; the progress is
// the share of rows done. Cancelled between rows and inside a row's iron solve.
using SweepRowDone = std::function<void(std::size_t row, const std::vector<double>& values, const std::string& error)>;
RunOutcome RunSweepPlan(const SweepPlan& plan, const RunControl& control, const SweepRowDone& done);

// The CSV of rows [0, values.size()): the header and a row each, as the sweep command writes them.
std::string SweepCsv(const SweepPlan& plan, const std::vector<std::vector<double>>& values);
