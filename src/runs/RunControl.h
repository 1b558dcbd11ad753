#pragma once
// What a long computation is given by its front end: where to report the fraction done, and a
// flag the front end raises to stop it. Both are looked at between rows and between steps.

#include <atomic>
#include <functional>

struct RunControl {
    std::function<void(double fraction)> Progress;  // may be empty; called from the run's thread
    const std::atomic<bool>* Cancel = nullptr;       // may be null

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
