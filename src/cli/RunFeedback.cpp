#include "cli/RunFeedback.h"

#include "cli/Commands.h"
#include "infra/OutputFile.h"
#include "model/data/Cancelled.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <optional>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<int> g_depth{0};    // InterruptCancels alive, on the main thread
std::atomic<int> g_cancelledBy{0};  // the signal that raised the flag
std::atomic<int> g_ending{0};   // the signal that ends the process once no set of files is being put in place
pid_t g_mainPid = 0;

// SIGTERM and SIGHUP come from schedulers and `timeout`, with no second signal to insist: a run
// that has not stopped this long after ends at once.
constexpr unsigned kGraceSeconds = 3;

constexpr char kCancelledLine[] = "morvantm-cli: cancelled; the earlier output files are as they were\n";

// Async-signal-safe: the temporary files go, the earlier outputs stay.
void EndNow(int sig)
{
    g_ending.store(sig);
    if (!RemoveTemporaryFilesForExit())
        return;  // a set of files is being put in place: AfterPublishing ends the process
    if (sig != SIGPIPE)
        (void)!::write(STDERR_FILENO, kCancelledLine, sizeof kCancelledLine - 1);
    ::_exit(128 + sig);
}

void AfterPublishing()
{
    if (const int sig = g_ending.load())
        EndNow(sig);
}

extern "C" void OnSignal(int sig)
{
    if (::getpid() != g_mainPid) {
        // A forked child's copy of the handler: the parent decides.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    if (sig == SIGALRM) {
        if (const int by = g_cancelledBy.load())
            EndNow(by);
        return;
    }
    // The first of them while a command listens stops the command as Ctrl-C does; a second, or
    // one while nothing listens, ends the process at once. A closed pipe ends it at once.
    if (sig != SIGPIPE && g_depth.load() > 0 && !g_interrupted.load()) {
        g_cancelledBy.store(sig);
        g_interrupted.store(true);
        if (sig != SIGINT)
            ::alarm(kGraceSeconds);
        return;
    }
    EndNow(sig);
}

bool g_intIgnored = false;  // SIGINT ignored when the program started (a shell's background job)

void Catch(int sig)
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM})
        sigaddset(&sa.sa_mask, s);
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

const std::atomic<bool>& InterruptFlag() { return g_interrupted; }

void InstallSignalCleanup()
{
    g_mainPid = ::getpid();
    WhenSetPublished(AfterPublishing);
    // A signal ignored by whoever started the program stays ignored: SIGHUP under nohup, SIGPIPE
    // (writes then fail with a message), and SIGINT of a background job outside the commands'
    // long steps (within them Ctrl-C is heard, as it always was).
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM}) {
        struct sigaction old {};
        const bool ignored = ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
        if (sig == SIGINT)
            g_intIgnored = ignored;
        if (ignored && sig != SIGTERM && sig != SIGALRM)
            continue;
        Catch(sig);
    }
}

int CancelledStatus()
{
    const int sig = g_cancelledBy.load();
    return 128 + (sig ? sig : SIGINT);
}

InterruptCancels::InterruptCancels()
{
    // Nested in another, it leaves the flag to that one: a Ctrl-C between two steps of one
    // command must stop the command, not be lost to the next step's fresh flag.
    if (g_depth.load() == 0) {
        g_interrupted.store(false);
        if (g_intIgnored)
            Catch(SIGINT);
    }
    g_depth.fetch_add(1);
}

InterruptCancels::~InterruptCancels()
{
    if (g_depth.fetch_sub(1) == 1 && g_intIgnored)
        ::signal(SIGINT, SIG_IGN);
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

void Deliver(const std::string& text, OutputFile& out, const std::string& outName, const char* command,
             const std::string& what)
{
    if (outName.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    out.Write(text);
    out.Commit();
    std::fprintf(stderr, "%s: wrote %s (%s)\n", command, outName.c_str(), what.c_str());
}
