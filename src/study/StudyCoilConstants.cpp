/*
 * Computes a moving coil's force and back-EMF constants at each offset. The request is checked
 * first, then the work splits on whether a part is iron: without iron each offset is one call,
 * while with iron two force curves at currents either side of the coil's own give kF, and two flux
 * linkages at positions either side of the offset give ke. With iron the force curves take the
 * first half of the progress and the linkages the second. A text helper appends the results to a
 * force table.
 */
#include "study/StudyCoilConstants.h"

#include "analysis/CoilInductance.h"
#include "analysis/PartForceCurve.h"
#include "infra/CsvText.h"
#include "model/data/InputError.h"
#include "model/data/Cancelled.h"
#include "model/parts/Parts.h"
#include "study/StudyForce.h"

#include <algorithm>
#include <cmath>

namespace {

bool HasIronPart(const Design& design)
{
    return std::any_of(design.Parts.begin(), design.Parts.end(),
                       [](const Part& p) { return KindOf(p) == PartKind::Iron; });
}

// The first coil in the moving list's order, or -1 without one. StudyCoilConstants indexes with
// the result directly, relying on CheckStudyCoilConstants to have refused such a list.
int MovingCoil(const Design& design, const std::vector<int>& moving)
{
    for (const int i : moving)
        if (i >= 0 && i < static_cast<int>(design.Parts.size()) &&
            KindOf(design.Parts[static_cast<std::size_t>(i)]) == PartKind::Coil)
            return i;
    return -1;
}

// Works on a copy, so the caller's design stays unshifted; the indices must have been checked
// before.
Design Shifted(Design design, const std::vector<int>& moving, double dz)
{
    for (const int i : moving)
        ShiftZ(design.Parts[static_cast<std::size_t>(i)], dz);
    return design;
}

// The control of one share [from, to] of the work.
RunControl Share(const RunControl& control, double from, double to)
{
    // The lambda refers to the caller's control, so the share must not outlive it. For [0.25,
    // 0.5], half done reports 0.25 + 0.25 * 0.5 = 0.375.
    RunControl share = control;
    if (control.Progress)
        share.Progress = [&control, from, to](double f) { control.Progress(from + (to - from) * f); };
    return share;
}

}  // namespace

void CheckStudyCoilConstants(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                             int first)
{
    CheckCoilConstants(design, moving);
    if (!HasIronPart(design))
        return;
    const double h = StiffnessStep(design, moving);
    std::vector<double> steps;
    for (const double dz : offsets)
        for (const double d : {-h, h})
            steps.push_back(dz + d);
    try {
        CheckPartOffsets(design, moving, steps, first);
    } catch (const InputError& e) {
        throw InputError("ke with iron takes the flux linkage at a step of " + ShortestNumber(h) +
                         " either side of each offset: " + e.what());
    }
}

RunOutcome StudyCoilConstants(const Design& design, SolverKind solver, const std::vector<int>& moving,
                              const std::vector<double>& offsets, const RunControl& control,
                              CoilConstantsAnswer& answer)
{
    CheckStudyCoilConstants(design, moving, offsets);
    answer = CoilConstantsAnswer{};
    const std::size_t n = offsets.size();
    if (!HasIronPart(design)) {
        for (std::size_t i = 0; i < n; ++i) {
            if (control.Cancelled())
                return RunOutcome::Cancelled;
            answer.K.push_back(CoilConstantsAt(design, moving, offsets[i]));
            control.Report(static_cast<double>(i + 1) / static_cast<double>(n));
        }
        return RunOutcome::Done;
    }
    answer.Iron = true;
    const int coil = MovingCoil(design, moving);
    const double current = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coil)]).Current;
    // A magnitude, so `up` has the larger current whatever the sign: -5 A gives 0.05 A and solves
    // at -5.05 and -4.95 A.
    const double dI = current != 0 ? 1e-2 * std::abs(current) : 1.0;
    answer.CurrentStep = dI;
    answer.ZStep = StiffnessStep(design, moving);

    // kF: the forces at I -/+ dI, each curve solved again at every offset.
    ForceQuestion q;
    q.Moving = moving;
    q.Offsets = offsets;
    ForceAnswer up, down;
    for (int side = 0; side < 2; ++side) {
        Design d = design;
        std::get<CoilPart>(d.Parts[static_cast<std::size_t>(coil)]).Current = current + (side ? dI : -dI);
        if (StudyForce(d, solver, q, Share(control, 0.25 * side, 0.25 * (side + 1)), side ? up : down) !=
            RunOutcome::Done)
            return RunOutcome::Cancelled;
    }

    // ke: the coil's flux linkage at dz -/+ h, in part order among the coils.
    const std::vector<int> coils = inductance::CoilIndices(design);
    // Linkages are indexed by place among the coils, not by part: with coils at parts 1 and 3,
    // moving part 3 reads entry 1.
    const std::size_t which = static_cast<std::size_t>(std::find(coils.begin(), coils.end(), coil) - coils.begin());
    const double metres = MetresPer(design.Unit);
    try {
        for (std::size_t i = 0; i < n; ++i) {
            double lambda[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                const double dz = offsets[i] + (side ? answer.ZStep : -answer.ZStep);
                lambda[side] = CoilFluxLinkages(Shifted(design, moving, dz), control)[which];
                control.Report(0.5 + 0.5 * static_cast<double>(2 * i + side + 1) / static_cast<double>(2 * n));
            }
            CoilConstants k;
            k.KF = (up.Fz[i] - down.Fz[i]) / (2 * dI);
            // The step goes to metres here: a difference of 0.004 V s with h = 0.5 mm gives 0.004
            // / (2 * 0.5 * 0.001) = 4 V s/m.
            k.KE = (lambda[1] - lambda[0]) / (2 * answer.ZStep * metres);
            answer.K.push_back(k);
        }
    } catch (const Cancelled&) {
        // A cancel during the linkage solves arrives as an exception and leaves as the same
        // outcome the force curves return.
        return RunOutcome::Cancelled;
    }
    return RunOutcome::Done;
}

std::string WithConstantColumns(const std::string& csv, const CoilConstantsAnswer& answer)
{
    std::string out;
    std::size_t start = 0, row = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        out += csv.substr(start, end - start);
        // Row 0 is the header, so row r takes K[r - 1]; rows beyond the answers get no columns.
        if (row == 0)
            out += ",kF_N_per_A,ke_V_s_per_m";
        else if (row - 1 < answer.K.size())
            out += "," + ShortestNumber(answer.K[row - 1].KF) + "," + ShortestNumber(answer.K[row - 1].KE);
        out += "\n";
        ++row;
        // A last line without a newline ends the loop here, though the output has gained one.
        start = end == std::string::npos ? csv.size() : end + 1;
    }
    return out;
}
