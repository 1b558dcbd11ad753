#include "analysis/FieldGrid.h"

#include "model/InputError.h"
#include "runs/ParallelInOrder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

void CheckGridBox(const GridBox& box)
{
    for (double v : {box.R0, box.R1, box.Z0, box.Z1})
        if (!std::isfinite(v))
            throw InputError("map region: every bound must be a finite number");
    if (box.Cols < 1 || box.Rows < 1)
        throw InputError("map grid: at least one column and one row are needed, not " + std::to_string(box.Cols) +
                         " x " + std::to_string(box.Rows));
    if (static_cast<long long>(box.Cols) * box.Rows > kMaxGridPoints)
        throw InputError("map grid: " + std::to_string(box.Cols) + " x " + std::to_string(box.Rows) +
                         " points are more than the " + std::to_string(kMaxGridPoints) + " a map may have");
}

namespace {

// One row: the columns at r >= 0 through the evaluator's row call as they stand, those at r < 0
// at -r with Br turned round.
void SampleRow(const FieldEvaluator& field, const GridBox& box, int j, std::vector<double>& r, FieldSample* out)
{
    const int n = box.Cols;
    r.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        r[static_cast<std::size_t>(i)] = std::fabs(box.R(i));
    field.Row(box.Z(j), r.data(), r.size(), out);
    for (int i = 0; i < n; ++i)
        if (box.R(i) < 0)
            out[i].Br = -out[i].Br;
}

}  // namespace

RunOutcome SampleFieldGrid(const FieldEvaluator& field, const GridBox& box, const RunControl& control,
                           FieldGrid& grid)
{
    CheckGridBox(box);
    grid.Box = box;
    grid.Values.assign(static_cast<std::size_t>(box.Cols) * static_cast<std::size_t>(box.Rows), FieldSample{});

    const int threads = std::min(RunThreadCount(control.Threads), box.Rows);
    std::atomic<int> nextRow{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;

    // Rows are taken one at a time from a shared counter, so a slow row (next to a sheet) holds
    // up no other thread. Progress is reported by the calling thread only.
    auto work = [&](bool reports) {
        std::vector<double> r;
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed) || control.Cancelled())
                    return;
                const int j = nextRow.fetch_add(1, std::memory_order_relaxed);
                if (j >= box.Rows)
                    return;
                SampleRow(field, box, j, r, &grid.Values[static_cast<std::size_t>(j) * static_cast<std::size_t>(box.Cols)]);
                const int done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
                if (reports)
                    control.Report(static_cast<double>(done) / box.Rows);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            stop.store(true, std::memory_order_relaxed);
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads > 0 ? threads - 1 : 0));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    if (rowsDone.load() < box.Rows)
        return RunOutcome::Cancelled;
    control.Report(1.0);
    return RunOutcome::Done;
}
