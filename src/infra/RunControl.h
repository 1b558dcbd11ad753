#pragma once
// What a long computation is given by its front end: where to report the fraction done, a flag
// the front end raises to stop it, and how many threads it may use. Progress and the flag are
// looked at between rows, between steps and between points.

#include <atomic>
#include <functional>
#include <string>

struct RunControl {
    std::function<void(double fraction)> Progress;  // may be empty; called from the run's thread
    const std::atomic<bool>* Cancel = nullptr;      // may be null
    // May be empty: the lines of a verbose report (the iron's Newton steps); any thread may call it.
    std::function<void(const std::string& line)> Log;

    // The rows of a map and the lines of a trace are spread over this many threads; 0 means one
    // per core. Files and drawings are the same whatever the count.
    int Threads = 0;

    bool Cancelled() const { return Cancel != nullptr && Cancel->load(std::memory_order_relaxed); }
    void Report(double fraction) const
    {
        if (Progress)
            Progress(fraction);
    }
};

enum class RunOutcome {
    Done,
    Cancelled,  // stopped on request; the earlier output files are as they were
};
