/*
 * Runs one piece of work on a thread and keeps its outcome, or the text of what it threw, for the
 * window thread to collect after joining.
 */
#include "pages/RunJob.h"

#include <exception>
#include <new>
#include <utility>

RunJob::~RunJob() { CancelAndWait(); }

void RunJob::Start(Work work)
{
    // A finished thread stays joinable until joined, so a start before Wait() or CancelAndWait()
    // is silently ignored.
    if (m_thread.joinable())
        return;
    m_cancel.store(false);
    m_finished.store(false);
    m_progress.store(0.0);
    m_outcome = RunOutcome::Done;
    m_error.clear();
    m_thread = std::thread([this, work = std::move(work)] {
        RunControl control;
        control.Cancel = &m_cancel;
        control.Progress = [this](double fraction) { m_progress.store(fraction, std::memory_order_relaxed); };
        try {
            m_outcome = work(control);
        } catch (const std::bad_alloc&) {
            m_error = "Out of memory: the run needs more memory than is available.";
        } catch (const std::exception& e) {
            m_error = e.what();
            if (m_error.empty())
                m_error = "The run failed.";
        } catch (...) {
            m_error = "The run failed.";
        }
        // Set last, with release order, so a reader that sees true also sees the outcome and the
        // error.
        m_finished.store(true, std::memory_order_release);
    });
}

void RunJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void RunJob::CancelAndWait()
{
    if (m_thread.joinable()) {
        RequestCancel();
        m_thread.join();
    }
}
