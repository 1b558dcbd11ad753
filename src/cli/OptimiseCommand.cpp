// morvantm-cli optimise: one output of a design file maximised or minimised over its parameters,
// with bounds on other outputs; the history of the evaluations and the best design as files.

#include "cli/Commands.h"
#include "cli/RunFeedback.h"
#include "cli/StudyOptions.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "model/data/DesignComments.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "study/StudyOptimise.h"
#include "study/StudySweep.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

// The option parser fills this in place, and RunOptimise reads it later. The shared pointer held
// by the callback and by the work it sets keeps it alive in between. An empty string means that
// the option was not given.
struct OptimiseArgs {
    StudyArgs study;
    std::string maximise, minimise;
    std::vector<std::string> subjectTo, vary;
    std::string algorithm;
    double xtol = 1e-10;
    int maxEvals = 500;
    int stall = 100;
    std::string out, best;
};

// Returns the position of an output in the list and appends it when it is new, so an output named
// twice is evaluated once. The match is on the exact text. With force as the objective, a
// constraint on mass and a further --output force, the list is {force, mass}: the objective is 0,
// the constraint 1, and the last call adds nothing.
std::size_t OutputIndex(std::vector<std::string>& outputs, const std::string& text)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i] == text)
            return i;
    outputs.push_back(text);
    return outputs.size() - 1;
}

void RunOptimise(const OptimiseArgs& a)
{
    RefuseFileClashes({{"--mag", a.study.mag}}, {{"--out", a.out}, {"--best", a.best}});
    // Equal emptiness means that both were given or neither was; one objective has to remain.
    if (a.maximise.empty() == a.minimise.empty())
        throw InputError("give one of --maximise and --minimise");
    // The objective first, then the constraints' outputs, then any other --output.
    StudyArgs study = a.study;
    // The positions in this list are what the objective and the constraints refer to, and each
    // evaluation returns its values by them. New names may only go at the end: an insertion would
    // shift the indices already handed out.
    std::vector<std::string> outputs;
    OptimiseProblem problem;
    problem.Maximise = !a.maximise.empty();
    problem.Objective = OutputIndex(outputs, problem.Maximise ? a.maximise : a.minimise);
    for (const std::string& c : a.subjectTo) {
        OptimiseConstraint constraint;
        std::string output;
        ParseConstraint(c, output, constraint.AtMost, constraint.Bound);
        constraint.Text = c;
        constraint.Output = OutputIndex(outputs, output);
        problem.Constraints.push_back(constraint);
    }
    // Called for the appending alone; these outputs are reported but steer nothing.
    for (const std::string& o : a.study.outputs)
        OutputIndex(outputs, o);
    // The merged list replaces the one from --output, so that the objective and the constraints
    // are evaluated too.
    study.outputs = outputs;
    const StudyInputs in = ReadStudyInputs(study);

    if (a.vary.empty())
        throw InputError("--vary: give at least one parameter and its bounds, e.g. --vary height=1..10");
    std::vector<ParameterRange> ranges;
    for (const std::string& v : a.vary) {
        const ParameterRange r = ParseParameterRange(v);
        CheckParameterName(in, r.Name, "--vary");
        // The range parser also accepts ranges that are not continuous, and a search between two
        // bounds cannot use those.
        if (!r.Continuous)
            throw InputError("--vary: " + v + ": the optimiser takes bounds, name=LOW..HIGH");
        // The midpoint is the start when the design's value lies outside the bounds. With
        // height=1..10 a design value of 4 starts at 4, while a value of 12 starts at 5.5.
        OptimiseBound b{r.Name, r.Low, r.High, (r.Low + r.High) / 2};
        // The design's own value is the start, when it lies within the bounds.
        for (const auto& [name, value] : in.Parsed.Parameters)
            if (name == r.Name && value >= r.Low && value <= r.High)
                b.Start = value;
        problem.Parameters.push_back(b);
        // Kept in step with problem.Parameters: x[j] in the evaluations and result.Best[j] both
        // belong to ranges[j].
        ranges.push_back(r);
    }
    problem.Algorithm = a.algorithm;
    problem.XTolerance = a.xtol;
    problem.MaxEvaluations = a.maxEvals;
    problem.Stall = a.stall;

    // Opened before the first evaluation, so that a name that cannot be written is refused before
    // a long search. Until its Commit, a file already there under the name stays as it was.
    OutputFile history, bestFile;
    if (!a.out.empty())
        history.Open(a.out, "history file");
    if (!a.best.empty())
        bestFile.Open(a.best, "best design file");

    std::string csv = "evaluation," + SweepHeader(ranges, in.Outputs, in.Parsed.Unit);
    // From here to the end of the function a first Ctrl-C raises the flag instead of ending the
    // process, and the evaluations look at that flag.
    InterruptCancels interrupt;
    StudyProgress progress("optimise", static_cast<std::size_t>(a.maxEvals));
    int evaluation = 0;
    // Evaluates one design for the optimiser: x holds the parameters in the order of ranges,
    // values receives the outputs. It returns false only on cancellation. A design that could not
    // be evaluated still counts, gets its row in the history and returns true.
    const OptimiseResult result = Optimise(problem, [&](const std::vector<double>& x, std::vector<double>& values) {
        std::string error;
        // The flag is read again after the evaluation, because an interrupt may come too late for
        // the evaluation itself to notice. Such a design is neither counted nor recorded.
        if (EvaluateStudyRow(in, RowSettings(ranges, x), &InterruptFlag(), values, error) == RunOutcome::Cancelled ||
            InterruptFlag().load())
            return false;
        ++evaluation;
        csv += std::to_string(evaluation) + "," + SweepRow(x, values);
        if (!error.empty() && a.study.verbose)
            progress.Line("optimise: evaluation " + std::to_string(evaluation) + ": " + error);
        progress.Show(static_cast<std::size_t>(evaluation));
        return true;
    });
    // The search may stop on its tolerance or on a stall well before the limit, so the progress is
    // brought to its end here.
    progress.Show(static_cast<std::size_t>(a.maxEvals));
    // This throws before any Commit, so neither the history nor the best design replaces an
    // earlier file.
    if (result.Cancelled)
        ThrowCancelled();

    std::string report = "optimise: stopped on " + result.Stop + ", after " + std::to_string(result.Evaluations) +
                         " evaluations\n";
    // Without a feasible design the history is still put in place, as it shows what was tried. The
    // best design file is left uncommitted, and the command ends with an error after its report.
    if (!result.Found) {
        report += "optimise: no design met the constraints\n";
        std::fputs(report.c_str(), stdout);
        if (!a.out.empty()) {
            history.Write(csv);
            history.Commit();
        }
        throw InputError("no feasible design found" + std::string(a.best.empty() ? "" : ": " + a.best + " not written"));
    }
    report += "best:";
    for (std::size_t j = 0; j < ranges.size(); ++j)
        report += (j ? ", " : " ") + ranges[j].Name + " = " + ShortestNumber(result.Best[j]);
    report += "\n";
    for (std::size_t k = 0; k < in.Outputs.size(); ++k)
        report += "  " + OutputHeader(in.Outputs[k], in.Parsed.Unit) + " = " + ShortestNumber(result.BestValues[k]) +
                  "\n";
    if (!a.best.empty()) {
        // The optimum is laid over the base settings, so parameters that were not varied keep
        // their values. The design text is then parsed again with the whole set.
        ParameterValues set = in.Base;
        for (const auto& [name, value] : RowSettings(ranges, result.Best))
            set[name] = value;
        bestFile.Write(KeepComments(in.Text, FormatDesign(ParseDesign(in.Text, in.FileName, set))));
    }
    if (!a.out.empty()) {
        history.Write(csv);
        history.Commit();
    }
    // Committed last: both texts are built and written before either file is put in place, so a
    // failure while making one leaves both earlier files alone.
    if (!a.best.empty())
        bestFile.Commit();
    std::fputs(report.c_str(), stdout);
}

}  // namespace

// Parsing only stores the run in work, and the caller starts it afterwards. The callback holds
// work by reference, so work must outlive the parse.
void AddOptimiseCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<OptimiseArgs>();
    auto* cmd = app.add_subcommand(
        "optimise", "Maximise or minimise an output of a design file over its parameters, subject to other outputs");
    AddStudyOptions(*cmd, a->study, false);
    cmd->add_option("--maximise", a->maximise, "The output to maximise (e.g. force or Bz@0,10)")->type_name("OUTPUT");
    cmd->add_option("--minimise", a->minimise, "The output to minimise")->type_name("OUTPUT");
    // Without allow_extra_args(false) an option bound to a vector would also take the arguments
    // that follow it; this way each value needs its own --subject-to. The same holds for --vary.
    cmd->add_option("--subject-to", a->subjectTo, "A constraint on an output (repeatable): \"mass <= 50\"")
        ->type_name("\"OUTPUT <= VALUE\"")
        ->allow_extra_args(false);
    cmd->add_option("--vary", a->vary, "A parameter and its bounds (repeatable): name=LOW..HIGH")
        ->type_name("NAME=LOW..HIGH")
        ->allow_extra_args(false)
        ->required();
    // The check applies to a name that was given; otherwise the empty string is passed on in the
    // problem.
    cmd->add_option("--algorithm", a->algorithm,
                    "cobyla (the default with constraints), bobyqa (the default without) or neldermead")
        ->check(CLI::IsMember({"cobyla", "bobyqa", "neldermead"}).description(""));
    cmd->add_option("--xtol", a->xtol, "Stop when the parameters move less than this relative step (default 1e-10)")
        ->check(CLI::Range(0.0, 1.0));
    cmd->add_option("--max-evals", a->maxEvals, "Stop after this many designs (default 500)")
        ->check(CLI::Range(1, 10000000));
    cmd->add_option("--stall", a->stall, "Stop after this many designs without a better one (default 100)")
        ->check(CLI::Range(1, 10000000));
    cmd->add_option("--out", a->out, "History CSV: every design evaluated, in order");
    cmd->add_option("--best", a->best, "The best design as a design file, its [parameters] at the optimum");
    cmd->callback([a, &work] { work = [a] { RunOptimise(*a); }; });
}
