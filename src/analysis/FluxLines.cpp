/*
 * Turns a range and a number of levels into contours of psi at evenly spaced values. Psi is
 * sampled on a grid, its extremes are refined from that grid, and the levels between them are then
 * traced in parallel against the same finished grid. Each level's contours go to a hook or into
 * the result. Unusable input or psi values throw InputError, while a cancel is returned as an
 * outcome without contours.
 */
#include "analysis/FluxLines.h"

#include "analysis/FluxGrid.h"
#include "model/data/InputError.h"
#include "infra/OutputFormat.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Share of the progress bar that sampling the grid takes; tracing the levels takes the rest.
constexpr double kGridShare = 0.25;

}  // namespace

// Each level is the middle of one of n equal steps, so none falls on an extreme: 0 to 10 with n =
// 5 gives 1, 3, 5, 7, 9.
std::vector<double> FluxLevels(double psiMin, double psiMax, int n)
{
    std::vector<double> levels;
    for (int k = 1; k <= n; ++k)
        levels.push_back(psiMin + (k - 0.5) * (psiMax - psiMin) / n);
    return levels;
}

FluxLinesResult ComputeFluxLines(const FieldEvaluator& field, const CalcRange& range, int nLevels,
                                 const RunControl& control, const FluxLinesHooks& hooks, int maxPoints)
{
    RequireFiniteRange(range);
    if (nLevels < 1)
        throw InputError("No. of Lines must be at least 1 for equal-flux lines (it is the number of levels), found " +
                         std::to_string(nLevels));
    if (range.Rr1 == range.Rr2)
        throw InputError("The range has no width: Rr1 and Rr2 are both " + FormatGeneral(range.Rr1, 6) +
                         ", and equal-flux lines need an area");
    if (range.Zr1 == range.Zr2)
        throw InputError("The range has no height: Zr1 and Zr2 are both " + FormatGeneral(range.Zr1, 6) +
                         ", and equal-flux lines need an area");
    const FluxBox box{std::min(range.Rr1, range.Rr2), std::max(range.Rr1, range.Rr2), std::min(range.Zr1, range.Zr2),
                      std::max(range.Zr1, range.Zr2)};
    // Two finite ends can still lie too far apart for a double: -1e308 and 1e308 differ by
    // infinity.
    if (!std::isfinite(box.r1 - box.r0) || !std::isfinite(box.z1 - box.z0))
        throw InputError("The range is too large: its width or height is not a finite number");

    FluxLinesResult result;
    FluxGrid grid;
    if (!MakeFluxGrid(field, box, control, 0, kGridShare, grid)) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }
    // This comes before the search for extremes because a NaN fails its comparisons and could pass
    // unnoticed.
    for (int j = 0; j < grid.Rows(); ++j)
        for (int i = 0; i < grid.Cols(); ++i)
            if (!std::isfinite(grid.At(i, j)))
                throw InputError("The flux function is not a finite number at r = " +
                                 FormatGeneral(grid.R[static_cast<std::size_t>(i)], 6) +
                                 ", z = " + FormatGeneral(grid.Z[static_cast<std::size_t>(j)], 6) +
                                 ": the magnet's values are too large for equal-flux lines");
    const FluxExtremes e = FindFluxExtremes(field, grid, box);
    if (!std::isfinite(e.Max - e.Min))
        throw InputError("The range of the flux function in the range is not a finite number: the magnet's values "
                         "are too large for equal-flux lines");
    if (!(e.Max > e.Min))
        throw InputError("The magnet has no field in the range: the flux function is " + FormatGeneral(e.Max, 6) +
                         " everywhere in it, so there are no equal-flux lines to draw");
    result.PsiMin = e.Min;
    result.PsiMax = e.Max;
    result.Levels = FluxLevels(e.Min, e.Max, nLevels);

    // The second tolerance term wins once the span is below a thousandth of the larger extreme:
    // psi from 1e6 to 1e6 + 1 gives 1e-7, not 1e-10.
    LevelSettings settings;
    // Well inside the promised 1e-6 of the span, and above the rounding of psi itself.
    settings.Tolerance = std::max(1e-10 * (e.Max - e.Min), 1e-13 * std::max(std::abs(e.Min), std::abs(e.Max)));
    settings.MaxStep = (box.r1 - box.r0) / 100;
    settings.MaxPoints = std::max(2, maxPoints);
    // The hook sees the extremes and levels while Contours is still empty.
    if (hooks.Ready)
        hooks.Ready(result);

    const int threads = RunThreadCount(control.Threads);
    std::vector<std::vector<FluxContour>> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    bool cancelled = false;
    const bool complete = ParallelInOrder::Run(
        nLevels, threads,
        [&](int k, int slot) {
            std::vector<FluxContour>& out = slots[static_cast<std::size_t>(slot)];
            // Slots are reused, so the contours of an earlier level may still be here.
            out.clear();
            LevelSettings s = settings;
            s.Level = result.Levels[static_cast<std::size_t>(k)];
            if (!TraceLevel(field, grid, box, s, k, control, out))
                out.clear();
        },
        [&](int k, int slot) {
            // Once a cancel is seen, no further level is handed on, and the local flag keeps the
            // run stopped.
            if (control.Cancelled()) {
                cancelled = true;
                return;
            }
            std::vector<FluxContour>& lines = slots[static_cast<std::size_t>(slot)];
            if (hooks.LevelDone)
                hooks.LevelDone(lines);
            // Capped contours are counted with or without a hook, and before the move.
            for (FluxContour& c : lines) {
                if (c.Capped)
                    ++result.CappedContours;
                // A run that takes each level as it comes holds only the levels in flight.
                if (!hooks.LevelDone)
                    result.Contours.push_back(std::move(c));
            }
            // With 4 levels the first one ends at 0.25 + 0.75 / 4 = 0.4375.
            control.Report(kGridShare + (1 - kGridShare) * (k + 1) / nLevels);
        },
        [&] { return cancelled || control.Cancelled(); });
    // A cancel raised after the last level still discards the contours, but those already given to
    // the hook stay with it.
    if (!complete || cancelled || control.Cancelled()) {
        result.Outcome = RunOutcome::Cancelled;
        result.Contours.clear();
        return result;
    }
    control.Report(1.0);
    return result;
}
