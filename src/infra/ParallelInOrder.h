#pragma once
// Spreads the items of a run (the rows of a field map, the lines of a trace) over several threads
// and hands the results back one by one in item order, so that files and drawings come out the
// same whatever the number of threads.

#include "infra/Cores.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The number of threads for `requested`: itself when positive, otherwise one per core the
// process may run on (its CPU affinity).
inline int RunThreadCount(int requested)
{
    if (requested > 0)
        return requested;
    return std::min(AllowedCores(), 256);
}

// Items are numbered 0, 1, 2, ... and each one is handled in three calls:
//   next(i, slot)     sets item i up in `slot` and says whether there is such an item (false ends
//                     the run); called for i = 0, 1, 2, ... in order, one call at a time, under
//                     a lock, so it may carry a running value (a z advanced by repeated addition)
//                     but should be quick;
//   compute(i, slot)  the work, on any of up to `threads` threads (the calling thread is one);
//   consume(i, slot)  on the calling thread, for i = 0, 1, 2, ... in order, each as soon as item
//                     i and every item before it are computed.
// `slot` is in [0, Slots(threads)): the caller keeps one buffer per slot; a slot is not set up for
// another item until consume has returned for the one before, so work runs at most Slots(threads)
// items ahead of the last consumed one.
//
// stop() is asked on the calling thread before each item is consumed; when it says true, no new
// item is set up, the running ones are waited for, and Run returns false (true when every item
// was consumed). An exception from any of the calls stops the run the same way and is rethrown
// on the calling thread after every other thread has ended.
class ParallelInOrder {
public:
    static int Slots(int threads) { return std::max(1, threads) * 4; }

    template <class Next, class Compute, class Consume, class Stop>
    static bool Run(int threads, Next&& next, Compute&& compute, Consume&& consume, Stop&& stop)
    {
        if (threads <= 1) {
            for (int i = 0;; ++i) {
                if (stop())
                    return false;
                if (!next(i, 0))
                    return true;
                compute(i, 0);
                consume(i, 0);
            }
        }

        State s(Slots(threads));
        // The next item to work on, set up under the lock; -1 when there is none now.
        auto claim = [&]() -> int {
            if (s.halt || s.exhausted || s.next >= s.consumed + s.slots)
                return -1;
            try {
                if (!next(s.next, s.next % s.slots)) {
                    s.exhausted = true;
                    s.changed.notify_all();
                    return -1;
                }
            } catch (...) {
                s.Fail(std::current_exception());
                return -1;
            }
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
            if (error)
                s.Fail(error);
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
        bool complete = false;
        std::exception_ptr error;
        try {
            for (int t = 1; t < threads; ++t)
                workers.emplace_back([&] {
                    std::unique_lock<std::mutex> lock(s.mutex);
                    while (!s.halt && !s.exhausted) {
                        const int i = claim();
                        if (i >= 0)
                            work(lock, i);
                        else if (!s.halt && !s.exhausted)
                            s.changed.wait(lock);  // for a slot to come free
                    }
                });
            for (int i = 0;; ++i) {
                if (stop())
                    break;
                std::unique_lock<std::mutex> lock(s.mutex);
                // Help with the work while item i is not ready.
                while (s.ready[static_cast<std::size_t>(i % s.slots)] != i && !s.halt &&
                       !(s.exhausted && i >= s.next)) {
                    const int j = claim();
                    if (j >= 0)
                        work(lock, j);
                    else if (!s.halt && !(s.exhausted && i >= s.next))
                        s.changed.wait(lock);
                }
                if (s.halt)
                    break;
                if (s.ready[static_cast<std::size_t>(i % s.slots)] != i) {
                    complete = true;  // no item i: every item was consumed
                    break;
                }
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

    // The same for a known number of items.
    template <class Compute, class Consume, class Stop>
    static bool Run(int count, int threads, Compute&& compute, Consume&& consume, Stop&& stop)
    {
        return Run(
            threads, [count](int i, int) { return i < count; }, compute, consume, stop);
    }

private:
    struct State {
        explicit State(int n) : slots(n), ready(static_cast<std::size_t>(n), -1) {}
        void Fail(std::exception_ptr e)
        {
            if (!error)
                error = e;
            halt = true;
            changed.notify_all();
        }
        std::mutex mutex;
        std::condition_variable changed;
        int slots;
        int next = 0;            // the first item not yet set up
        int consumed = 0;        // items handed to consume
        bool exhausted = false;  // next() said there are no more items
        bool halt = false;
        std::exception_ptr error;
        std::vector<int> ready;  // per slot: the item whose result it holds
    };
};
