/*
 * Lays out evenly spaced points on a segment, then fills in their fields block by block on several
 * threads. CheckSegment runs before anything is sized or divided by the point count. The positions
 * are all written before the parallel run starts, so the workers only read them and add B. Each
 * block copies its coordinates into its slot's buffers, makes one Batch call and copies the fields
 * back.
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
    // Finite ends can still overflow: R1 = -1e308 and R2 = 1e308 give an infinite length.
    if (!std::isfinite(std::hypot(in.R2 - in.R1, in.Z2 - in.Z1)))
        throw InputError("the segment is too long: its length is not a finite number");
}

RunOutcome FieldAlongSegment(const FieldEvaluator& field, const SegmentInput& in, const RunControl& control,
                             std::vector<LineSample>& samples, int blockPoints)
{
    const int block = std::max(1, blockPoints);
    CheckSegment(in);
    const double length = std::hypot(in.R2 - in.R1, in.Z2 - in.Z1);
    // At least 1 once CheckSegment has passed, so the division for t is defined.
    const int last = in.Points - 1;
    samples.assign(static_cast<std::size_t>(in.Points), LineSample{});
    for (int i = 0; i <= last; ++i) {
        // lerp gives both ends exactly.
        const double t = static_cast<double>(i) / last;
        LineSample& p = samples[static_cast<std::size_t>(i)];
        p.S = length * t;
        p.R = std::lerp(in.R1, in.R2, t);
        p.Z = std::lerp(in.Z1, in.Z2, t);
    }

    // Rounds up so that a partial last block counts: 101 points in blocks of 64 make 2 blocks, of
    // 64 and 37 points.
    const int blocks = (in.Points + block - 1) / block;
    const int threads = RunThreadCount(control.Threads);
    // Buffers belong to slots, not blocks, so later blocks reuse their storage.
    std::vector<std::vector<double>> r(static_cast<std::size_t>(ParallelInOrder::Slots(threads))), z(r.size());
    std::vector<std::vector<FieldSample>> out(r.size());
    const bool complete = ParallelInOrder::Run(
        blocks, threads,
        [&](int b, int slot) {
            const std::size_t first = static_cast<std::size_t>(b) * block;
            const std::size_t n = std::min<std::size_t>(block, samples.size() - first);
            auto& rs = r[static_cast<std::size_t>(slot)];
            auto& zs = z[static_cast<std::size_t>(slot)];
            auto& fs = out[static_cast<std::size_t>(slot)];
            rs.resize(n), zs.resize(n), fs.resize(n);
            for (std::size_t k = 0; k < n; ++k) {
                rs[k] = samples[first + k].R;
                zs[k] = samples[first + k].Z;
            }
            field.Batch(rs.data(), zs.data(), n, fs.data());
            // Blocks cover separate ranges of samples, so these writes need no lock.
            for (std::size_t k = 0; k < n; ++k)
                samples[first + k].B = fs[k];
        },
        [&](int b, int) { control.Report(static_cast<double>(b + 1) / blocks); }, [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}
