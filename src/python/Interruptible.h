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
// The same for work that may go on for a while after it is cancelled (a sparse factorisation or
// the iron's meshing does not look at the flag until it ends): the work must own everything it
// touches (captured by value or by shared pointer, and no Python object), for on Ctrl-C the call
// raises at once and leaves the worker to stop by itself, its flag raised, at its next look.
void RunAbandonable(std::function<void(const std::atomic<bool>& cancel)> work);
// Waits for the workers left to stop (called at the interpreter's exit, with the GIL held).
void WaitForAbandoned();

// The same for work of a millisecond or so, too short for Ctrl-C to wait on: run on the calling
// thread with the GIL released, which spares the worker's start and wake-ups (on a busy machine a
// scheduler tick each).
void RunReleased(const std::function<void(const std::atomic<bool>& cancel)>& work);

// Calls chunk(begin, end) over [0, n) in pieces of at most `chunk` items spread over `threads`
// threads (0: one per core; the calling thread is one of them). No new piece starts once
// `cancel` is raised. An exception of any piece stops the others and is rethrown.
void ParallelChunks(std::size_t n, std::size_t chunk, int threads, const std::atomic<bool>& cancel,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);
