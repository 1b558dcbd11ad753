#pragma once
// Long calls from Python: the work runs without the GIL on the program's threads, while the
// calling thread looks for Ctrl-C every few milliseconds and cancels the work through its flag.

#include <atomic>
#include <cstddef>
#include <functional>

// Runs work(cancel) on a worker thread with the GIL released. The calling thread (which must hold
// the GIL) takes it back every 10 ms to run Python's signal handlers: when one raises (Ctrl-C's
// KeyboardInterrupt), `cancel` is raised, the work is waited for, and the Python error is thrown
// as pybind11::error_already_set. An exception of the work is rethrown here.
void RunInterruptible(const std::function<void(const std::atomic<bool>& cancel)>& work);

// Calls chunk(begin, end) over [0, n) in pieces of at most `chunk` items spread over `threads`
// threads (0: one per core; the calling thread is one of them). No new piece starts once
// `cancel` is raised. An exception of any piece stops the others and is rethrown.
void ParallelChunks(std::size_t n, std::size_t chunk, int threads, const std::atomic<bool>& cancel,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);
