#include "analysis/FieldGrid.h"

#include "model/data/InputError.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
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

// Columns left of the axis whose mirror image is another column of the grid (a view of the whole
// cross-section centred on the axis) take that column's values with Br turned round, so a
// symmetric view costs half: mirror[i] is that column, or -1. Images within 1e-12 of the box's
// width count as the same point.
std::vector<int> MirrorColumns(const GridBox& box)
{
    std::vector<int> mirror(static_cast<std::size_t>(box.Cols), -1);
    const double tolerance = 1e-12 * std::max(std::fabs(box.R0), std::fabs(box.R1));
    for (int i = 0; i < box.Cols; ++i) {
        const int k = box.Cols - 1 - i;
        if (box.R(i) < 0 && box.R(k) > 0 && std::fabs(box.R(k) + box.R(i)) <= tolerance)
            mirror[static_cast<std::size_t>(i)] = k;
    }
    return mirror;
}

// One row: the columns at r >= 0 through the evaluator's row call as they stand, those at r < 0
// at -r (or from their mirror column) with Br turned round.
void SampleRow(const FieldEvaluator& field, const GridBox& box, const std::vector<int>& mirror, int j,
               std::vector<double>& r, std::vector<int>& at, std::vector<FieldSample>& values, FieldSample* out)
{
    r.clear();
    at.clear();
    for (int i = 0; i < box.Cols; ++i)
        if (mirror[static_cast<std::size_t>(i)] < 0) {
            r.push_back(std::fabs(box.R(i)));
            at.push_back(i);
        }
    values.resize(r.size());
    field.Row(box.Z(j), r.data(), r.size(), values.data());
    for (std::size_t n = 0; n < at.size(); ++n)
        out[at[n]] = values[n];
    for (int i = 0; i < box.Cols; ++i) {
        const int k = mirror[static_cast<std::size_t>(i)];
        if (k >= 0)
            out[i] = out[k];
        if (box.R(i) < 0)
            out[i].Br = -out[i].Br;
    }
}

}  // namespace

namespace {

// Calls row(j) for every j < rows on control.Threads threads, rows taken one at a time from a
// shared counter, so a slow row (next to a sheet) holds up no other thread. Progress is reported
// by the calling thread only; a raised cancel flag stops the work between rows; the first
// exception of any row stops the others and is rethrown.
RunOutcome SpreadRows(int rows, const RunControl& control, const std::function<void(int)>& row)
{
    const int threads = std::min(RunThreadCount(control.Threads), rows);
    std::atomic<int> nextRow{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&](bool reports) {
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed) || control.Cancelled())
                    return;
                const int j = nextRow.fetch_add(1, std::memory_order_relaxed);
                if (j >= rows)
                    return;
                row(j);
                const int done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
                if (reports)
                    control.Report(static_cast<double>(done) / rows);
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
    if (rowsDone.load() < rows)
        return RunOutcome::Cancelled;
    control.Report(1.0);
    return RunOutcome::Done;
}

}  // namespace

RunOutcome SampleFieldGrid(const FieldEvaluator& field, const GridBox& box, const RunControl& control, FieldGrid& grid)
{
    CheckGridBox(box);
    grid.Box = box;
    // Sized without zeroing: each row is written whole by the thread that takes it.
    grid.Values.clear();
    grid.Values.resize(static_cast<std::size_t>(box.Cols) * static_cast<std::size_t>(box.Rows));
    grid.Gradients.clear();
    const std::vector<int> mirror = MirrorColumns(box);
    std::vector<char> written(static_cast<std::size_t>(box.Rows), 0);
    const RunOutcome outcome = SpreadRows(box.Rows, control, [&](int j) {
        thread_local std::vector<double> r;
        thread_local std::vector<int> at;
        thread_local std::vector<FieldSample> values;
        SampleRow(field, box, mirror, j, r, at, values,
                  &grid.Values[static_cast<std::size_t>(j) * static_cast<std::size_t>(box.Cols)]);
        written[static_cast<std::size_t>(j)] = 1;
    });
    if (outcome == RunOutcome::Cancelled)
        for (int j = 0; j < box.Rows; ++j)
            if (!written[static_cast<std::size_t>(j)])
                std::fill_n(grid.Values.begin() + static_cast<std::ptrdiff_t>(j) * box.Cols, box.Cols, FieldSample{});
    return outcome;
}

RunOutcome SampleGradientGrid(const FieldEvaluator& field, const RunControl& control, FieldGrid& grid)
{
    const GridBox& box = grid.Box;
    grid.Gradients.assign(grid.Values.size(), FieldGradient{});
    return SpreadRows(box.Rows, control, [&](int j) {
        const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(box.Cols);
        for (int i = 0; i < box.Cols; ++i)
            grid.Gradients[row + static_cast<std::size_t>(i)] = field.Gradient(std::fabs(box.R(i)), box.Z(j));
    });
}
