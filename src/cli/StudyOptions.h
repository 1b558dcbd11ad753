#pragma once
// What the study commands (sweep, optimise, tolerance) share: the design file and its --set
// values, the outputs, the moving parts and their offset, the threads; and the evaluation of one
// design's outputs from the file's text with some parameters set.

#include "cli/MagnetOptions.h"
#include "model/data/Design.h"
#include "study/StudyOutputs.h"

#include <atomic>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct StudyArgs {
    std::string mag;
    std::vector<std::string> outputs;
    std::string moving;
    double dz = 0;
    int threads = 0;
    bool verbose = false;
    SolverKind solver = SolverKind::Exact;
};

// --mag (with --set), --output, --moving, --dz, --solver, --threads, -v.
void AddStudyOptions(CLI::App& cmd, StudyArgs& a, bool outputsRequired = true);

// The checked inputs of a study: the design file's text, its --set values, the base design, the
// outputs and the question.
struct StudyInputs {
    std::string FileName;
    std::string Text;
    ParameterValues Base;
    Design Parsed;
    IronSettings Iron;  // --refine and --iron-tol, over each parsed design's [solve]
    std::vector<StudyOutput> Outputs;
    OutputQuestion Question;
};
StudyInputs ReadStudyInputs(const StudyArgs& a);
// InputError "what: no parameter "x" in FILE (parameters: ...)" for a name the design lacks.
void CheckParameterName(const StudyInputs& in, const std::string& name, const std::string& what);

// The outputs of the design with `set` (over the --set values), every magnet's remanence times
// `remanenceScale`: NaN values and `error` set when the design or its outputs are refused;
// Cancelled through `cancel`.
RunOutcome EvaluateStudyRow(const StudyInputs& in, const ParameterValues& set, const std::atomic<bool>* cancel,
                            std::vector<double>& values, std::string& error, double remanenceScale = 1);

// Writes "label: done/total designs, NN%, ETA m:ss" on standard error in place (a terminal only),
// at most ten times a second.
class StudyProgress {
public:
    StudyProgress(const char* label, std::size_t total);
    ~StudyProgress();
    void Show(std::size_t done);
    void Line(const std::string& line);

private:
    const char* m_label;
    std::size_t m_total;
    bool m_on;
    bool m_shown = false;
    double m_start, m_last = -1;
};
