#pragma once
// What a long command shows and hears while it runs: Ctrl-C, SIGTERM or SIGHUP cancels the run (so
// its temporary files go and the earlier outputs stay; a second one ends the program at once), and the
// progress shows on standard error when that is a terminal.

#include "infra/RunControl.h"
#include "model/field/FieldEvaluator.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace CLI {
class App;
}

// Raised by Ctrl-C, SIGTERM or SIGHUP while an InterruptCancels lives; give it to
// RunControl::Cancel. One made while another lives changes nothing: the outer one spans the steps
// of a command.
const std::atomic<bool>& InterruptFlag();

class InterruptCancels {
public:
    InterruptCancels();
    ~InterruptCancels();
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;
};

// Once, first thing in main: SIGINT, SIGTERM and SIGHUP while an InterruptCancels lives cancel the
// command (its temporary files go, main exits with CancelledStatus()); a second one, one while
// none lives, SIGPIPE, or a run that has not stopped three seconds after SIGTERM or SIGHUP, ends
// the process at once, its temporary files removed and a set of files being put in place let
// finish, with status 128 + the signal.
void InstallSignalCleanup();
// 128 + the signal that cancelled the command (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).
int CancelledStatus();

// "NN%" on standard error, rewritten in place; only when standard error is a terminal. Any
// thread may show or write a line.
class TerminalProgress {
public:
    TerminalProgress(const char* label, bool wanted);
    ~TerminalProgress() { Finish(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void Show(double fraction);
    void Finish();
    // A line of the verbose report on standard error: the percentage, if shown, is wiped first
    // and comes back at the next Show.
    void Line(const std::string& line);

private:
    void Wipe();
    const char* m_label;
    bool m_on;
    int m_percent = -1;
    std::mutex m_mutex;
};

// -v, --verbose: the commands that may solve iron report its mesh and each Newton step's
// residual on standard error.
void AddVerboseOption(CLI::App& cmd, bool& verbose);
// Where the verbose report goes when `verbose`: each line to standard error (empty otherwise).
std::function<void(const std::string&)> VerboseLines(bool verbose);

// Throws Cancelled with the message every cancelled command gives.
[[noreturn]] void ThrowCancelled();

// Runs `work` as every long command runs: Ctrl-C cancels it (RunControl::Cancel), the progress
// shows on standard error under `label` when `showProgress` and standard error is a terminal.
// Throws Cancelled when the work reports Cancelled or the making of an evaluator was stopped
// (Cancelled).
// With `verbose`, the work's control carries a Log writing each line to standard error.
void RunInterruptible(const char* label, bool showProgress, const std::function<RunOutcome(RunControl&)>& work,
                      bool verbose = false);

// The evaluator of a design made as a long command runs: a design with iron is solved when its
// evaluator is made, which takes seconds, so Ctrl-C stops that too and its progress shows under
// `label`. Hold an InterruptCancels around it and the steps after it, so that a Ctrl-C in between
// is not lost.
// `verbose`: the iron's solve reports on standard error (AddVerboseOption).
FieldEvaluator PreparedField(Design design, SolverKind solver, EvalPath path, const char* label, bool verbose = false);

class OutputFile;
// A command's text: to `out` (opened already) with "COMMAND: wrote NAME (WHAT)" on standard error,
// or to standard output when no file was asked for.
void Deliver(const std::string& text, OutputFile& out, const std::string& outName, const char* command,
             const std::string& what);
