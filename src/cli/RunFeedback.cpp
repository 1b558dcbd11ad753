#include "cli/RunFeedback.h"

#include "cli/Commands.h"
#include "model/data/Cancelled.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <optional>
#include <cstdio>

#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

int g_depth = 0;  // InterruptCancels alive, on the main thread

}  // namespace

const std::atomic<bool>& InterruptFlag() { return g_interrupted; }

InterruptCancels::InterruptCancels()
{
    // Nested in another, it leaves the flag and the handler to that one: a Ctrl-C between two
    // steps of one command must stop the command, not be lost to the next step's fresh flag.
    if (g_depth++ > 0)
        return;
    g_interrupted.store(false);
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    m_installed = ::sigaction(SIGINT, &sa, &m_old) == 0;
}

InterruptCancels::~InterruptCancels()
{
    --g_depth;
    if (m_installed)
        ::sigaction(SIGINT, &m_old, nullptr);
}

TerminalProgress::TerminalProgress(const char* label, bool wanted)
    : m_label(label), m_on(wanted && ::isatty(STDERR_FILENO) == 1)
{
}

void TerminalProgress::Show(double fraction)
{
    if (!m_on || !(fraction >= 0))
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int percent = static_cast<int>(std::fmin(fraction, 1.0) * 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    std::fprintf(stderr, "\r%s: %3d%%", m_label, percent);
    std::fflush(stderr);
}

void TerminalProgress::Finish()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Wipe();
}

void TerminalProgress::Wipe()
{
    if (m_on && m_percent >= 0)
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(std::string(m_label).size()) + 6, "");
    m_percent = -1;
}

void TerminalProgress::Line(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Wipe();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void AddVerboseOption(CLI::App& cmd, bool& verbose)
{
    cmd.add_flag("-v,--verbose", verbose,
                 "Report on standard error how the iron is solved: its mesh and each Newton step's residual");
}

std::function<void(const std::string&)> VerboseLines(bool verbose)
{
    if (!verbose)
        return {};
    return [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
}

void ThrowCancelled() { throw Cancelled("cancelled; the earlier output files are as they were"); }

void RunInterruptible(const char* label, bool showProgress, const std::function<RunOutcome(RunControl&)>& work,
                      bool verbose)
{
    InterruptCancels interrupt;
    TerminalProgress progress(label, showProgress);
    RunControl control;
    control.Cancel = &InterruptFlag();
    control.Progress = [&progress](double f) { progress.Show(f); };
    if (verbose)
        control.Log = [&progress](const std::string& line) { progress.Line(line); };
    RunOutcome outcome = RunOutcome::Cancelled;
    try {
        outcome = work(control);
    } catch (const Cancelled&) {
    }
    progress.Finish();
    if (outcome == RunOutcome::Cancelled)
        ThrowCancelled();
}

FieldEvaluator PreparedField(Design design, SolverKind solver, EvalPath path, const char* label, bool verbose)
{
    std::optional<FieldEvaluator> made;
    RunInterruptible(
        label, true,
        [&](RunControl& control) {
            made.emplace(std::move(design), solver, path, SimdLevel::Best,
                         SourcesControl{control.Progress, control.Cancel, control.Log});
            // A Ctrl-C while sources that do not look at the flag were made stops the command too:
            // the next long step would start with the flag lowered.
            return control.Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
        },
        verbose);
    return std::move(*made);
}
