#include "study/StudyForce.h"

#include "analysis/AxialForce.h"
#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "infra/CsvText.h"
#include "model/data/Units.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/RecoilMagnets.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rigid axial magnets alone numbered from 1: the coil table's checks and words, as a magnet data
// file's.
bool CoilTableWords(const Design& design, const ForceQuestion& q)
{
    return q.First == 1 && OnlyAxialMagnets(design) && !SolvesRecoil(design);
}

// Iron, or the magnets' recoil, solved by finite elements at each offset: no gradient, the
// stiffness by differences.
bool SolvedAtEachOffset(const Design& design) { return HasIron(design) || SolvesRecoil(design); }

template <class Check>
void Refusing(ForceInput input, Check&& check)
{
    try {
        check();
    } catch (const ForceRefused&) {
        throw;
    } catch (const InputError& e) {
        throw ForceRefused(input, e.what());
    }
}

// The offsets at which the iron's forces are solved for the stiffness: each offset and its
// steps -h, +h, -2h, +2h.
std::vector<double> StiffnessOffsets(const std::vector<double>& offsets, double h)
{
    std::vector<double> out;
    for (double dz : offsets)
        for (double d : {0.0, -h, h, -2 * h, 2 * h})
            out.push_back(dz + d);
    return out;
}

}  // namespace

// The difference step of the stiffness with iron: a thirty-second of the smallest extent of a
// moving part, a few of the finest elements the mesh puts there.
double StiffnessStep(const Design& design, const std::vector<int>& moving)
{
    double smallest = std::numeric_limits<double>::infinity();
    for (int i : moving) {
        const PartBox b = BoxOf(design.Parts[static_cast<std::size_t>(i)]);
        for (double extent : {b.ROuter - b.RInner, b.ZTop - b.ZBottom})
            if (extent > 0)
                smallest = std::min(smallest, extent);
    }
    return std::isfinite(smallest) ? smallest / 32 : 0;
}

bool OnlyAxialMagnets(const Design& design)
{
    return std::all_of(design.Parts.begin(), design.Parts.end(),
                       [](const Part& p) { return KindOf(p) == PartKind::AxialMagnet; });
}

void CheckForceQuestion(const Design& design, SolverKind solver, const ForceQuestion& q)
{
    (void)solver;
    const bool iron = SolvedAtEachOffset(design);
    const std::size_t cap = iron ? kMaxIronForceOffsets : kMaxForceOffsets;
    if (q.Offsets.size() > cap)
        throw ForceRefused(ForceInput::Offsets,
                           "at most " + std::to_string(cap) + " offsets" +
                               (iron ? (HasIron(design) ? " with iron (each one solves the iron again)"
                                                        : " with the recoil solved (each one solves it again)")
                                     : "") +
                               ", found " +
                               std::to_string(q.Offsets.size()));
    if (CoilTableWords(design, q)) {
        const Magnet magnet = AxialCoils(design);
        Refusing(ForceInput::Moving, [&] { CheckMovingCoils(magnet, q.Moving); });
        Refusing(ForceInput::Offsets, [&] { CheckOffsets(magnet, q.Moving, q.Offsets); });
        return;
    }
    Refusing(ForceInput::Moving, [&] { CheckMovingParts(design, q.Moving, false, q.First); });
    Refusing(ForceInput::Offsets, [&] { CheckPartOffsets(design, q.Moving, q.Offsets, q.First); });
    if (q.Stiffness && iron) {
        const double h = StiffnessStep(design, q.Moving);
        Refusing(ForceInput::Offsets, [&] {
            try {
                CheckPartOffsets(design, q.Moving, StiffnessOffsets(q.Offsets, h), q.First);
            } catch (const InputError& e) {
                throw InputError(std::string(HasIron(design) ? "the stiffness with iron" : "the stiffness with the recoil solved") +
                                 " takes the force at each offset and 2 steps of " +
                                 ShortestNumber(h) + " either side: " + e.what());
            }
        });
    }
}

RunOutcome StudyForce(const Design& design, SolverKind solver, const ForceQuestion& q, const RunControl& control,
                      ForceAnswer& answer)
{
    CheckForceQuestion(design, solver, q);
    answer = ForceAnswer{};
    const std::size_t n = q.Offsets.size();

    if (OnlyAxialMagnets(design) && !SolvesRecoil(design)) {
        // Every part is a coil of the table, in the same order: coil numbers are part numbers.
        const Magnet magnet = AxialCoils(design);
        const SplitCoils split = SplitMoving(magnet, q.Moving);
        Design fixedParts = design, movingParts = design;
        fixedParts.Parts.clear();
        movingParts.Parts.clear();
        for (std::size_t i = 0; i < design.Parts.size(); ++i) {
            const bool moves = std::find(q.Moving.begin(), q.Moving.end(), static_cast<int>(i)) != q.Moving.end();
            (moves ? movingParts : fixedParts).Parts.push_back(design.Parts[i]);
        }
        const FieldEvaluator fixed(std::move(fixedParts), solver);
        if (q.Stiffness)
            fixed.Gradient(0, 0);  // refused before any work when the solver has none
        if (ComputeAxialForce(fixed, split.Moving, q.Offsets, MetresPer(design.Unit), control, answer.Fz) !=
            RunOutcome::Done)
            return RunOutcome::Cancelled;
        answer.HasKr = true;
        if (q.Stiffness) {
            // kz = -dFz/dz from the fixed field's gradient over the moving sheets.
            answer.Kz.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (control.Cancelled())
                    return RunOutcome::Cancelled;
                answer.Kz[i] = PartForceAt(fixed, movingParts, q.Offsets[i], true).Kz;
            }
        }
        return RunOutcome::Done;
    }

    std::vector<PartForce> forces;
    const char* krNote = HasIron(design) ? "kr is not given for a design with iron: kr = -kz/2 holds only in free space"
                                         : "kr is not given with the recoil solved: kr = -kz/2 holds only for rigid magnets";
    if (!SolvedAtEachOffset(design) || !q.Stiffness) {
        if (ComputePartForce(design, q.Moving, q.Offsets, q.Stiffness, solver, control, forces) != RunOutcome::Done)
            return RunOutcome::Cancelled;
        for (const PartForce& f : forces) {
            answer.Fz.push_back(f.Fz);
            if (q.Stiffness)
                answer.Kz.push_back(f.Kz);
        }
        answer.HasKr = !SolvedAtEachOffset(design);
        if (!answer.HasKr)
            answer.KrNote = krNote;
        return RunOutcome::Done;
    }

    // With iron: forces solved again at the difference steps of every offset.
    const double h = StiffnessStep(design, q.Moving);
    if (ComputePartForce(design, q.Moving, StiffnessOffsets(q.Offsets, h), false, solver, control, forces, false) !=
        RunOutcome::Done)
        return RunOutcome::Cancelled;
    answer.KzStep = h;
    answer.KrNote = krNote;
    for (std::size_t i = 0; i < n; ++i) {
        const PartForce* f = &forces[5 * i];
        const double k1 = -(f[2].Fz - f[1].Fz) / (2 * h);
        const double k2 = -(f[4].Fz - f[3].Fz) / (4 * h);
        answer.Fz.push_back(f[0].Fz);
        answer.Kz.push_back(k1);
        answer.KzError.push_back(std::abs(k1 - k2));
    }
    return RunOutcome::Done;
}
