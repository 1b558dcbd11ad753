#pragma once
// Equal-flux field lines: the contours of the flux function psi (FieldEvaluator::Flux) over the
// calculation range. They are field lines (psi is constant along B), they close exactly where a
// line closes, and their spacing shows the field's strength: between two neighbouring lines flows
// the same flux.
//
// Levels: with psiMin and psiMax the smallest and largest psi over the range (the axis, where psi
// is 0, counts when it lies in the range), the N levels are
//   psi_k = psiMin + (k - 1/2) (psiMax - psiMin) / N,  k = 1..N.
// Each level's contour inside the range comes out as one or more lines: a closed contour as a
// closed line (its last point equal to its first), an open one from where it enters the range to
// where it leaves, in the field's direction. Every point lies on its level within 1e-6 of
// psiMax - psiMin (it aims at 1e-10; 1e-7 where the rounding of psi allows no better),
// consecutive points are at most 1/100 of the r range's width apart (the traced lines' step), and
// every piece of a contour larger than 1/50 of the range is found: the contours are seeded from a
// grid of psi and followed by corrected steps.

#include "analysis/LevelContours.h"
#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"
#include "infra/CalcRange.h"

#include <functional>
#include <vector>

// A contour still going after this many points ends there and is reported.
inline constexpr int kMaxPointsPerContour = 100000;

struct FluxLinesResult {
    RunOutcome Outcome = RunOutcome::Done;
    double PsiMin = 0, PsiMax = 0;
    std::vector<double> Levels;
    std::vector<FluxContour> Contours;  // by level, lowest first; within a level as found
    int CappedContours = 0;             // contours stopped by the cap on their points
};

// What a run does with the lines as they come: both are called on the calling thread.
struct FluxLinesHooks {
    // Once the extremes and levels are known (every refusal comes before), before any line is
    // followed; `levels` has no lines yet.
    std::function<void(const FluxLinesResult& levels)> Ready;
    // The lines of each level as soon as it and every level below it are done, lowest first;
    // given this, the result keeps no contours (a run of many levels holds only those in flight).
    std::function<void(const std::vector<FluxContour>& lines)> LevelDone;
};

// The N levels between psiMin and psiMax.
std::vector<double> FluxLevels(double psiMin, double psiMax, int n);

// The range is the traced lines' (z from Zr1 to Zr2, r from Rr1 to Rr2), either way round.
// Throws InputError, before any work that could be shown, for N below 1, a range value that is
// not a finite number, a range with no width or no height, and after sampling psi for a magnet
// with no field in the range (psiMax = psiMin) or a psi that is not a finite number. The grid's
// rows and the levels are spread over control.Threads threads; the result does not depend on
// the count. Progress goes from 0 to 1; a cancelled run returns with Outcome Cancelled.
FluxLinesResult ComputeFluxLines(const FieldEvaluator& field, const CalcRange& range, int nLevels,
                                 const RunControl& control, const FluxLinesHooks& hooks = {},
                                 int maxPoints = kMaxPointsPerContour);
