#pragma once
// Spreads the items of a run (the rows of a field map, the lines of a trace) over several threads
// and hands the results back one by one in item order, so that files and drawings come out the
// same whatever the number of threads.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The number of threads for `requested`: itself when positive, otherwise one per core.
inline int RunThreadCount(int requested)
{
    if (requested > 0)
        return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
}

// Calls compute(i, slot) for every item i in [0, count) on up to `threads` threads (the calling
// thread is one of them), and consume(i, slot) on the calling thread for i = 0, 1, 2, ... in
// order, each as soon as item i and every item before it are computed. `slot` is in
// [0, Slots(threads)): the caller keeps one result buffer per slot; a slot is not handed to
// another item until consume has returned for the one before. Work runs at most Slots(threads)
// items ahead of the last consumed one.
//
// stop() is asked on the calling thread before each item is consumed; when it says true, no new
// item is started, the running ones are waited for, and the result is false (true when every
// item was consumed). An exception from compute or consume stops the run the same way and is
// rethrown on the calling thread after every thread has ended.
class ParallelInOrder {
public:
    static int Slots(int threads) { return std::max(1, threads) * 4; }

    template <class Compute, class Consume, class Stop>
    static bool Run(int count, int threads, Compute&& compute, Consume&& consume, Stop&& stop)
    {
        if (threads <= 1 || count <= 1) {
            for (int i = 0; i < count; ++i) {
                if (stop())
                    return false;
                compute(i, 0);
                consume(i, 0);
            }
            return true;
        }
        State s(Slots(threads));
        auto claim = [&](std::unique_lock<std::mutex>&) -> int {
            if (s.halt || s.next >= count || s.next >= s.consumed + s.slots)
                return -1;
            return s.next++;
        };
        // Computes item i outside the lock; the lock is held on entry and on return.
        auto work = [&](std::unique_lock<std::mutex>& lock, int i) {
            lock.unlock();
            std::exception_ptr error;
            try {
                compute(i, i % s.slots);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error) {
                if (!s.error)
                    s.error = error;
                s.halt = true;
            }
            s.ready[static_cast<std::size_t>(i % s.slots)] = i;
            s.changed.notify_all();
        };
        std::vector<std::thread> workers;
        auto finish = [&] {
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.halt = true;
            }
            s.changed.notify_all();
            for (std::thread& t : workers)
                t.join();
        };
        try {
            for (int t = 1; t < std::min(threads, count); ++t)
                workers.emplace_back([&] {
                    std::unique_lock<std::mutex> lock(s.mutex);
                    for (;;) {
                        const int i = claim(lock);
                        if (i >= 0) {
                            work(lock, i);
                            continue;
                        }
                        if (s.halt || s.next >= count)
                            return;
                        s.changed.wait(lock);
                    }
                });
        } catch (...) {
            finish();
            throw;
        }

        bool complete = true;
        std::exception_ptr error;
        try {
            for (int i = 0; i < count; ++i) {
                if (stop()) {
                    complete = false;
                    break;
                }
                std::unique_lock<std::mutex> lock(s.mutex);
                // Help with the work while item i is not ready.
                while (s.ready[static_cast<std::size_t>(i % s.slots)] != i && !s.halt) {
                    const int j = claim(lock);
                    if (j >= 0)
                        work(lock, j);
                    else
                        s.changed.wait(lock);
                }
                if (s.halt)
                    break;
                lock.unlock();
                consume(i, i % s.slots);
                lock.lock();
                ++s.consumed;
                s.changed.notify_all();
            }
        } catch (...) {
            error = std::current_exception();
        }
        finish();
        if (!error)
            error = s.error;
        if (error)
            std::rethrow_exception(error);
        return complete;
    }

private:
    struct State {
        explicit State(int n) : slots(n), ready(static_cast<std::size_t>(n), -1) {}
        std::mutex mutex;
        std::condition_variable changed;
        int slots;
        int next = 0;      // first item not yet claimed
        int consumed = 0;  // items handed to consume
        bool halt = false;
        std::exception_ptr error;
        std::vector<int> ready;  // per slot: the item whose result it holds
    };
};
