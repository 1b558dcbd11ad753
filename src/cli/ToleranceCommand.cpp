// morvantm-cli tolerance: the outputs of a design file over N designs whose parameters (and
// remanence) are spread about their nominal values; each output's statistics and histogram.

// (Before Qt, whose "slots" keyword the parallel runner's member would meet.)
#include "infra/ParallelInOrder.h"

#include "cli/Commands.h"
#include "cli/OffscreenQt.h"
#include "cli/RunFeedback.h"
#include "cli/StudyOptions.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "model/data/InputError.h"
#include "picture/HistogramPicture.h"
#include "picture/PictureFile.h"
#include "study/StudySweep.h"
#include "study/StudyTolerance.h"

#include <CLI/CLI.hpp>

#include <QPainter>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The options as typed. Empty out means standard output for the statistics, while empty rows or
// histogram means that output is not made.
struct ToleranceArgs {
    StudyArgs study;
    std::vector<std::string> spread;
    int samples = 1000;
    unsigned long long seed = 1;
    std::string out, rows, histogram;
    int bins = 40;
};

// Makes an output's text usable in a file name: "B@0,1" becomes "B_0_1". Different texts can give
// the same name, which is why the names go through the clash check in RunTolerance. The cast is
// needed because isalnum is undefined for negative char values.
std::string FileSafe(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    return out;
}

// Five significant digits, for a picture's title.
std::string Short(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5g", v);
    return text;
}

// An output such as B@0,1 has a comma in its name and would otherwise split into two CSV columns.
std::string Quoted(const std::string& text) { return text.find(',') == std::string::npos ? text : "\"" + text + "\""; }

void RunTolerance(const ToleranceArgs& a)
{
    // A first check on the names the command line gives outright; the histogram names depend on
    // the parsed outputs and are checked further down.
    RefuseFileClashes({{"--mag", a.study.mag}}, {{"--out", a.out}, {"--rows", a.rows}});
    const StudyInputs in = ReadStudyInputs(a.study);
    std::vector<Spread> spreads;
    for (const std::string& s : a.spread) {
        spreads.push_back(ParseSpread(s));
        // "br" stands for the magnets' remanence and not for a design parameter, so it is not
        // looked up in the file.
        if (spreads.back().Name != "br")
            CheckParameterName(in, spreads.back().Name, "--spread");
    }
    const TolerancePlan plan = PlanTolerance(spreads, in.Parsed.Parameters, a.samples, a.seed);

    // Collects every file the run will write, so that two histograms with the same name, or one
    // that meets --out or --rows, are refused before any design is computed.
    std::vector<NamedFile> outputs{{"--out", a.out}, {"--rows", a.rows}};
    for (const StudyOutput& o : in.Outputs)
        if (!a.histogram.empty()) {
            // Checked now so that an unusable picture name fails at once and not after all the
            // samples.
            CheckPlotFile(a.histogram + "-" + FileSafe(o.Text) + ".png", 640, 400);
            outputs.push_back({"--histogram", a.histogram + "-" + FileSafe(o.Text) + ".png"});
        }
    RefuseFileClashes({{"--mag", a.study.mag}}, outputs);
    OutputFile out, rowsFile;
    // Opened before the long run, so a path that cannot be written fails early; the text is only
    // written and committed at the end.
    if (!a.out.empty())
        out.Open(a.out, "statistics file");
    if (!a.rows.empty())
        rowsFile.Open(a.rows, "rows file");

    // The nominal design first.
    std::vector<double> nominal;
    std::string error;
    // No parameters set and a remanence scale of 1 give the design as the file and --set describe
    // it. No cancel flag is passed, since no InterruptCancels lives yet. A refusal here ends the
    // command, where a refused sample is only counted.
    EvaluateStudyRow(in, {}, nullptr, nominal, error);
    if (!error.empty())
        throw InputError(error);

    InterruptCancels interrupt;
    StudyProgress progress("tolerance", plan.Samples());
    const int threads = RunThreadCount(a.study.threads);
    struct Slot {
        std::vector<double> values;
        std::string error;
        RunOutcome outcome = RunOutcome::Done;
    };
    // Qt defines slots as a macro, so a variable of that name would not compile here. The vector
    // is never resized during the run, which keeps the references into it valid.
    std::vector<Slot> buffers(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    // One column per output: values[k] holds output k of the designs taken, in the order drawn.
    std::vector<std::vector<double>> values(in.Outputs.size());
    std::string rowsCsv;
    for (const Spread& s : spreads)
        rowsCsv += (rowsCsv.empty() ? "" : ",") + s.Name;
    // The outputs can start with a comma because --spread is required, so at least one column
    // stands before them.
    for (const StudyOutput& o : in.Outputs)
        rowsCsv += "," + Quoted(OutputHeader(o, in.Parsed.Unit));
    rowsCsv += "\n";
    bool cancelled = false;
    std::size_t refused = 0;
    ParallelInOrder::Run(
        threads, [&](int i, int) { return static_cast<std::size_t>(i) < plan.Samples(); },
        [&](int i, int s) {
            Slot& slot = buffers[static_cast<std::size_t>(s)];
            // Cleared because EvaluateStudyRow sets error only on refusal and the buffer still
            // holds an earlier design's result.
            slot.error.clear();
            // The settings and the remanence factor are both asked for by the same index i, so
            // they belong to one draw, as does the row taken later with plan.Values(i).
            slot.outcome = EvaluateStudyRow(in, plan.Settings(static_cast<std::size_t>(i)), &InterruptFlag(),
                                            slot.values, slot.error, plan.RemanenceScale(static_cast<std::size_t>(i)));
        },
        [&](int i, int s) {
            Slot& slot = buffers[static_cast<std::size_t>(s)];
            // Returns before anything is added, so a cancelled design reaches neither the rows nor
            // the columns.
            if (slot.outcome == RunOutcome::Cancelled) {
                cancelled = true;
                return;
            }
            if (!slot.error.empty()) {
                ++refused;
                if (a.study.verbose)
                    progress.Line("tolerance: design " + std::to_string(i + 1) + ": " + slot.error);
            }
            const std::vector<double> row = plan.Values(static_cast<std::size_t>(i));
            rowsCsv += SweepRow(row, slot.values);
            // A refused design adds its nan values too, so the columns stay equally long.
            for (std::size_t k = 0; k < slot.values.size(); ++k)
                values[k].push_back(slot.values[k]);
            progress.Show(static_cast<std::size_t>(i) + 1);
        },
        [&] { return cancelled || InterruptFlag().load(); });
    // Thrown before any Write or Commit, so a cancelled run delivers no statistics, rows or
    // pictures from part of the samples.
    if (cancelled || InterruptFlag().load())
        ThrowCancelled();
    if (refused)
        progress.Line("tolerance: " + std::to_string(refused) + " of the designs were refused (left out)" +
                      (a.study.verbose ? "" : "; -v says why"));

    std::string csv = "output,unit,nominal,mean,std,p1,p99,min,max,n\n";
    std::vector<OutputStatistics> stats;
    for (std::size_t k = 0; k < in.Outputs.size(); ++k) {
        stats.push_back(Statistics(values[k]));
        const OutputStatistics& s = stats.back();
        csv += Quoted(in.Outputs[k].Text) + "," + OutputUnit(in.Outputs[k], in.Parsed.Unit);
        // The order must match the header above: nominal, mean, std, p1, p99, min, max, with the
        // count n after them.
        for (double v : {nominal[k], s.Mean, s.StdDev, s.P1, s.P99, s.Min, s.Max})
            csv += "," + (std::isnan(v) ? std::string("nan") : ShortestNumber(v));
        csv += "," + std::to_string(s.Count) + "\n";
    }
    if (!a.histogram.empty()) {
        // Drawing text with QPainter needs a QGuiApplication, so this object must live until the
        // last picture is painted. Runs without --histogram never start Qt.
        const OffscreenQt gui([](int& argc, char** argv) { return std::make_unique<QGuiApplication>(argc, argv); });
        for (std::size_t k = 0; k < in.Outputs.size(); ++k) {
            // Must be built exactly as in the checks before the run, or the file written would not
            // be the one that was checked.
            const std::string path = a.histogram + "-" + FileSafe(in.Outputs[k].Text) + ".png";
            const OutputStatistics& s = stats[k];
            const std::string title = in.Outputs[k].Text + ": " + std::to_string(s.Count) + " designs, mean " +
                                      Short(s.Mean) + ", std " + Short(s.StdDev);
            OutputFile png;
            png.Open(path, "histogram");
            png.Write(PaintedFileBytes(
                [&](QPainter& p, bool) {
                    // The three marked values are the mean and the 1 % and 99 % points from the
                    // same statistics as the CSV.
                    PaintHistogram(p, 640, 400, values[k], a.bins, {s.Mean, s.P1, s.P99}, title,
                                   OutputHeader(in.Outputs[k], in.Parsed.Unit));
                },
                path, 640, 400, QString::fromStdString(in.Outputs[k].Text)));
            // Each picture is committed on its own, so a failure at a later one leaves the earlier
            // pictures in place.
            png.Commit();
        }
    }
    if (!a.rows.empty()) {
        rowsFile.Write(rowsCsv);
        rowsFile.Commit();
    }
    // The statistics come last, after the pictures and the rows, so a failure in either of those
    // means no statistics are delivered.
    if (a.out.empty()) {
        std::fputs(csv.c_str(), stdout);
    } else {
        out.Write(csv);
        out.Commit();
    }
}

}  // namespace

void AddToleranceCommand(CLI::App& app, CommandWork& work)
{
    // Shared with the stored work, which runs after this function has returned and reads the
    // fields that parsing filled in.
    auto a = std::make_shared<ToleranceArgs>();
    auto* cmd = app.add_subcommand(
        "tolerance", "The outputs' spread over designs whose parameters and remanence are spread about their values");
    AddStudyOptions(*cmd, a->study);
    cmd->add_option("--spread", a->spread,
                    "A parameter's spread (repeatable): name=normal:SIGMA or name=uniform:HALF (absolute); "
                    "br=... spreads every magnet's remanence by that fraction")
        ->type_name("NAME=DIST:WIDTH")
        ->allow_extra_args(false)
        ->required();
    cmd->add_option("--samples", a->samples, "Designs drawn (default 1000)")->check(CLI::Range(2, 100000000));
    cmd->add_option("--seed", a->seed, "Seed of the draws (default 1)");
    cmd->add_option("--out", a->out, "Statistics CSV: each output's nominal, mean, std, 1 % and 99 % points (default: standard output)");
    cmd->add_option("--rows", a->rows, "CSV of every design drawn: its parameters and outputs");
    cmd->add_option("--histogram", a->histogram, "Write PREFIX-OUTPUT.png, a histogram of each output")
        ->type_name("PREFIX");
    cmd->add_option("--bins", a->bins, "Bars of each histogram (default 40)")->check(CLI::Range(1, 1000));
    cmd->callback([a, &work] { work = [a] { RunTolerance(*a); }; });
}
