/*
 * Runs one piece of work at a time on its own thread and reports back through calls queued to the
 * thread this object lives in. Each Start takes a new run number, and queued calls carry theirs,
 * so those left over from an earlier run are dropped.
 */
#include "gui/BackgroundJob.h"

#include <QMetaObject>

#include <exception>
#include <new>
#include <utility>

BackgroundJob::Context::Context(BackgroundJob& job, std::uint64_t run) : m_job(job), m_run(run)
{
    m_control.Cancel = &job.m_cancel;
    m_control.Progress = [&job, run](double fraction) {
        job.m_progress.store(fraction, std::memory_order_relaxed);
        // One report on its way at a time: the window reads the latest fraction when it comes.
        if (job.m_progressQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &job,
            [&job, run] {
                // Cleared before the fraction is read, so that a report coming in after the read
                // queues a new call.
                job.m_progressQueued.store(false);
                if (job.m_run == run && job.Active())
                    emit job.progressed(job.m_progress.load(std::memory_order_relaxed));
            },
            Qt::QueuedConnection);
    };
}

void BackgroundJob::Context::Deliver(QVariant part) const
{
    // The queued call may outlive this Context, so it takes the job and run number, not `this`.
    BackgroundJob* job = &m_job;
    const std::uint64_t run = m_run;
    QMetaObject::invokeMethod(
        job,
        [job, run, part = std::move(part)] {
            if (job->m_run == run && job->Active())
                emit job->delivered(part);
        },
        Qt::QueuedConnection);
}

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() { CancelAndWait(); }

// Also refuses when the work is done but Ended has not yet joined its thread.
bool BackgroundJob::Start(Work work)
{
    if (m_thread.joinable())
        return false;
    const std::uint64_t run = ++m_run;
    m_cancel.store(false);
    m_progress.store(0.0);
    m_progressQueued.store(false);
    m_outcome = RunOutcome::Done;
    m_error.clear();
    m_thread = std::thread([this, run, work = std::move(work)] {
        const Context context(*this, run);
        RunOutcome outcome = RunOutcome::Done;
        std::string error;
        try {
            outcome = work(context);
        } catch (const std::bad_alloc&) {
            error = "Out of memory: the computation needs more memory than is available.";
        } catch (const std::exception& e) {
            error = e.what();
            // After an exception the outcome is still Done, so the error must not be empty if the
            // failure is to show.
            if (error.empty())
                error = "The computation failed.";
        } catch (...) {
            error = "The computation failed.";
        }
        // Handed over with the end: the window thread reads them only after joining.
        m_outcome = outcome;
        m_error = std::move(error);
        QMetaObject::invokeMethod(this, [this, run] { Ended(run); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundJob::Ended(std::uint64_t run)
{
    if (run != m_run || !m_thread.joinable())
        return;  // waited for already by CancelAndWait
    // Joined before the signal, so a slot on finished may call Start again.
    m_thread.join();
    emit finished();
}

// Blocks until the work returns; finished is not emitted for this run, since Ended then finds no
// thread to join.
void BackgroundJob::CancelAndWait()
{
    if (!m_thread.joinable())
        return;
    Cancel();
    m_thread.join();
}
