/*
 * Samples the field along a straight segment in blocks of points worked on by several threads. One
 * overload hands finished blocks to a callback, and the other uses it to fill a vector. Each block
 * borrows a slot of buffers: the worker step fills positions, evaluates them in one batch and
 * stores the fields, then the delivery step passes the slot on and reports progress. CheckSegment
 * must pass first, as the spacing divides by the point count less one.
 */
#include "analysis/FieldAlongLine.h"

#include "model/data/InputError.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <cmath>

void CheckSegment(const SegmentInput& in)
{
    if (in.Points < 2)
        throw InputError("a segment needs at least 2 points, found " + std::to_string(in.Points));
    for (double v : {in.R1, in.Z1, in.R2, in.Z2})
        if (!std::isfinite(v))
            throw InputError("a segment's ends must be finite numbers");
    // Finite ends can still overflow: R1 = -1e308 and R2 = 1e308 differ by more than a double
    // holds.
    if (!std::isfinite(std::hypot(in.R2 - in.R1, in.Z2 - in.Z1)))
        throw InputError("the segment is too long: its length is not a finite number");
}

RunOutcome FieldAlongSegment(const FieldEvaluator& field, const SegmentInput& in, const RunControl& control,
                             const std::function<void(const LineSample*, std::size_t)>& take, int blockPoints)
{
    // At least 1, as the block count divides by it.
    const int block = std::max(1, blockPoints);
    CheckSegment(in);
    const double length = std::hypot(in.R2 - in.R1, in.Z2 - in.Z1);
    const int last = in.Points - 1;
    // Rounds up: 101 points in blocks of 64 make 2 blocks, the second holding 37.
    const int blocks = (in.Points + block - 1) / block;
    const int threads = RunThreadCount(control.Threads);
    // One block of samples per slot: the run holds at most Slots(threads) blocks at a time.
    std::vector<std::vector<LineSample>> samples(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    std::vector<std::vector<double>> r(samples.size()), z(samples.size());
    std::vector<std::vector<FieldSample>> out(samples.size());
    const bool complete = ParallelInOrder::Run(
        blocks, threads,
        [&](int b, int slot) {
            const int first = b * block;
            const std::size_t n = static_cast<std::size_t>(std::min(block, in.Points - first));
            auto& ps = samples[static_cast<std::size_t>(slot)];
            auto& rs = r[static_cast<std::size_t>(slot)];
            auto& zs = z[static_cast<std::size_t>(slot)];
            auto& fs = out[static_cast<std::size_t>(slot)];
            ps.assign(n, LineSample{}), rs.resize(n), zs.resize(n), fs.resize(n);
            // The parameter comes from the point's index in the whole segment, so the positions do
            // not depend on the block size.
            for (std::size_t k = 0; k < n; ++k) {
                // lerp gives both ends exactly.
                const double t = static_cast<double>(first + static_cast<int>(k)) / last;
                ps[k].S = length * t;
                rs[k] = ps[k].R = std::lerp(in.R1, in.R2, t);
                zs[k] = ps[k].Z = std::lerp(in.Z1, in.Z2, t);
            }
            field.Batch(rs.data(), zs.data(), n, fs.data());
            for (std::size_t k = 0; k < n; ++k)
                ps[k].B = fs[k];
        },
        [&](int b, int slot) {
            const auto& ps = samples[static_cast<std::size_t>(slot)];
            // The pointer leads into the slot's buffer, which a later block overwrites, so the
            // receiver must copy what it keeps.
            take(ps.data(), ps.size());
            control.Report(static_cast<double>(b + 1) / blocks);
        },
        [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}

RunOutcome FieldAlongSegment(const FieldEvaluator& field, const SegmentInput& in, const RunControl& control,
                             std::vector<LineSample>& samples, int blockPoints)
{
    // Checked before the vector is touched: a refused input leaves the caller's samples as they
    // were, and a negative count never reaches reserve.
    CheckSegment(in);
    samples.clear();
    samples.reserve(static_cast<std::size_t>(in.Points));
    const RunOutcome outcome = FieldAlongSegment(
        field, in, control,
        [&samples](const LineSample* block, std::size_t n) { samples.insert(samples.end(), block, block + n); },
        blockPoints);
    // A cancelled run's samples are incomplete; the count stays the points'.
    samples.resize(static_cast<std::size_t>(in.Points));
    return outcome;
}
