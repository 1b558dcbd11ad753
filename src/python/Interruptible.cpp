/*
 * Runs long C++ work for Python callers and lets signal handlers interrupt it. Two of the runners
 * hand the work to a worker thread and poll for signals from the calling thread; on an interrupt
 * one waits for the worker, the other leaves it behind, counted in a global that the exit wait
 * watches. A third runs short work in place. All of these release the GIL, so they must be entered
 * holding it. The chunk splitter touches no Python state and takes the cancel flag it is given, so
 * it can run inside such work.
 */
#include "Interruptible.h"

#include "infra/ParallelInOrder.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace py = pybind11;

void RunInterruptible(const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        std::thread worker([&] {
            try {
                work(cancel);
            } catch (...) {
                error = std::current_exception();
            }
            // Setting the flag under the mutex keeps the wake-up from falling between the waiter's
            // test of it and its sleep.
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_one();
        });
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; })) {
            // The mutex is free while this thread waits for the GIL and runs handlers, so the
            // worker can record its end meanwhile.
            lock.unlock();
            {
                py::gil_scoped_acquire gil;
                // Only the main thread runs handlers; elsewhere this is a quick no-op.
                interrupted = PyErr_CheckSignals() != 0;
            }
            lock.lock();
            if (interrupted) {
                cancel.store(true);
                finished.wait(lock, [&] { return done; });
                break;
            }
        }
        lock.unlock();
        worker.join();
    }
    // The GIL is held again here, as fetching the Python error requires. An interrupt takes
    // precedence over an exception of the work.
    if (interrupted)
        throw py::error_already_set();  // the handler's exception, KeyboardInterrupt for Ctrl-C
    if (error)
        std::rethrow_exception(error);
}

namespace {

// The work of one abandonable call, shared by the caller and its worker: whichever ends last
// frees it.
struct Job {
    std::function<void(const std::atomic<bool>&)> work;
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Written before `done` is set under the mutex and read only after `done` is seen, so it needs
    // no lock of its own.
    std::exception_ptr error;
};

// The abandonable workers still running, which the interpreter's exit waits for.
std::mutex runningMutex;
std::condition_variable runningChanged;
int running = 0;

}  // namespace

void RunAbandonable(std::function<void(const std::atomic<bool>& cancel)> work)
{
    const auto job = std::make_shared<Job>();
    job->work = std::move(work);
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        {
            // Counted before the thread starts, so the exit wait cannot see zero while a worker is
            // about to begin.
            const std::lock_guard<std::mutex> lock(runningMutex);
            ++running;
        }
        std::thread([job] {
            try {
                job->work(job->cancel);
            } catch (...) {
                job->error = std::current_exception();
            }
            job->work = nullptr;  // what it holds goes now, not with the last owner
            {
                const std::lock_guard<std::mutex> lock(job->mutex);
                job->done = true;
            }
            job->finished.notify_one();
            const std::lock_guard<std::mutex> lock(runningMutex);
            --running;
            runningChanged.notify_all();
        }).detach();
        std::unique_lock<std::mutex> lock(job->mutex);
        while (!job->finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return job->done; })) {
            lock.unlock();
            {
                py::gil_scoped_acquire gil;
                interrupted = PyErr_CheckSignals() != 0;
            }
            lock.lock();
            if (interrupted) {
                job->cancel.store(true);
                // The worker may still be writing to the job, so the interrupted path throws
                // without reading its error.
                break;
            }
        }
    }
    if (interrupted)
        throw py::error_already_set();
    if (job->error)
        std::rethrow_exception(job->error);
}

void WaitForAbandoned()
{
    py::gil_scoped_release release;
    std::unique_lock<std::mutex> lock(runningMutex);
    // Waits for every counted worker, including those whose callers are still waiting.
    runningChanged.wait(lock, [] { return running == 0; });
}

void RunReleased(const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    const std::atomic<bool> never{false};
    py::gil_scoped_release release;
    work(never);
}

void ParallelChunks(std::size_t n, std::size_t chunk, int threads, const std::atomic<bool>& cancel,
                    const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    chunk = std::max<std::size_t>(chunk, 1);
    // Rounds up: n = 10 and chunk = 4 give 3 pieces, [0, 4), [4, 8) and [8, 10). With n = 0 there
    // are none and `work` is not called.
    const std::size_t pieces = (n + chunk - 1) / chunk;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(RunThreadCount(threads)), pieces);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto loop = [&] {
        for (;;) {
            if (cancel.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
                return;
            // The atomic increment gives each piece to one thread, so faster threads simply take
            // more.
            const std::size_t piece = next.fetch_add(1);
            if (piece >= pieces)
                return;
            const std::size_t begin = piece * chunk;
            try {
                work(begin, std::min(n, begin + chunk));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                // Only the first exception is kept; later ones are dropped.
                if (!error)
                    error = std::current_exception();
                failed.store(true);
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < count; ++i)
        helpers.emplace_back(loop);
    loop();
    for (std::thread& t : helpers)
        t.join();
    // After the joins no lock is needed. A cancelled run returns normally with pieces possibly
    // undone, so the caller must check the flag itself.
    if (error)
        std::rethrow_exception(error);
}
