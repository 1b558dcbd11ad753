#pragma once
// One computation on a worker thread: started by the window thread, watched by it (fraction
// done, finished or not) and stopped on request. The window thread collects the outcome after
// the job has finished; until then it leaves the job's inputs alone.

#include "infra/RunControl.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class RunJob {
public:
    using Work = std::function<RunOutcome(const RunControl&)>;

    RunJob() = default;
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;
    ~RunJob();  // stops and waits

    // Starts `work` on a new thread. Only when no job is active.
    void Start(Work work);
    bool Active() const { return m_thread.joinable(); }
    // True once the work has returned or thrown (the thread may still be ending).
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    double Progress() const { return m_progress.load(std::memory_order_relaxed); }
    void RequestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    // Waits for the thread to end; afterwards Outcome() and Error() hold the result.
    void Wait();
    // Stops the work and waits for it.
    void CancelAndWait();

    RunOutcome Outcome() const { return m_outcome; }
    // Empty when the work returned; otherwise what it threw.
    const std::string& Error() const { return m_error; }

private:
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_finished{false};
    std::atomic<double> m_progress{0.0};
    RunOutcome m_outcome = RunOutcome::Done;
    std::string m_error;
};
