#include "cli/RunFeedback.h"

#include "cli/Commands.h"

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

}  // namespace

const std::atomic<bool>& InterruptFlag() { return g_interrupted; }

InterruptCancels::InterruptCancels()
{
    g_interrupted.store(false);
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    m_installed = ::sigaction(SIGINT, &sa, &m_old) == 0;
}

InterruptCancels::~InterruptCancels()
{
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
    const int percent = static_cast<int>(std::fmin(fraction, 1.0) * 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    std::fprintf(stderr, "\r%s: %3d%%", m_label, percent);
    std::fflush(stderr);
}

void TerminalProgress::Finish()
{
    if (m_on && m_percent >= 0)
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(std::string(m_label).size()) + 6, "");
    m_percent = -1;
}

void ThrowCancelled() { throw RunCancelled("cancelled; the earlier output files are as they were"); }

void RunInterruptible(const char* label, bool showProgress, const std::function<RunOutcome(RunControl&)>& work)
{
    InterruptCancels interrupt;
    TerminalProgress progress(label, showProgress);
    RunControl control;
    control.Cancel = &InterruptFlag();
    control.Progress = [&progress](double f) { progress.Show(f); };
    const RunOutcome outcome = work(control);
    progress.Finish();
    if (outcome == RunOutcome::Cancelled)
        ThrowCancelled();
}
