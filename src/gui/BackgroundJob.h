#pragma once
// The window's one way of doing work in the background: a job runs one computation on a thread
// of its own and tells the window thread by signal how far it has got, what it has to show on
// the way and when it has ended; nothing polls. Cancel() raises the computation's cancel flag,
// which the runs look at between points, so a cancelled job ends within a fraction of a second.
//
// Signals reach the window thread only for the computation under way: one that was cancelled and
// waited for (CancelAndWait) sends nothing more, and a job destroyed sends nothing at all.

#include "infra/RunControl.h"

#include <QObject>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // What the computation is given: its RunControl (progress, cancel, threads) and a way to hand
    // a finished part of its result to the window thread (the `delivered` signal).
    class Context {
    public:
        const RunControl& Control() const { return m_control; }
        void Deliver(QVariant part) const;

    private:
        friend class BackgroundJob;
        Context(BackgroundJob& job, std::uint64_t run);
        BackgroundJob& m_job;
        std::uint64_t m_run;
        RunControl m_control;
    };
    using Work = std::function<RunOutcome(const Context&)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;  // cancels and waits
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `work` on a new thread; false (and nothing started) while one is active.
    bool Start(Work work);
    // From Start until `finished` has been sent (or CancelAndWait has returned).
    bool Active() const { return m_thread.joinable(); }
    void Cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    // Stops the computation and waits for its thread; `finished` is not sent for it.
    void CancelAndWait();

    // The outcome of the last computation, valid once `finished` has been sent: Done or
    // Cancelled, and empty or what it threw.
    RunOutcome Outcome() const { return m_outcome; }
    const std::string& Error() const { return m_error; }
    double Progress() const { return m_progress.load(std::memory_order_relaxed); }

signals:
    // The fraction done; many reports in quick succession reach the window as one.
    void progressed(double fraction);
    // A part of the result, sent by the computation through Context::Deliver, in order.
    void delivered(QVariant part);
    // The computation has ended and its thread is gone; Outcome() and Error() hold the result.
    void finished();

private:
    void Ended(std::uint64_t run);

    std::thread m_thread;
    std::uint64_t m_run = 0;  // the number of the computation under way
    std::atomic<bool> m_cancel{false};
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_progressQueued{false};
    RunOutcome m_outcome = RunOutcome::Done;
    std::string m_error;
};
