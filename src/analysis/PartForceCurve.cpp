#include "analysis/PartForceCurve.h"

#include "infra/CsvText.h"
#include "infra/ParallelInOrder.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/field/IronReactionSource.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Shifted ends that overlap by less than this fraction of their size touch, as in AxialForce.
constexpr double kTouchFraction = 1e-12;
// The reaction's share of the integrals: its finite-element field is good to about 1e-4, and its
// kinks between elements keep a tight tolerance from settling, so stop well before.
constexpr double kIronRelative = 1e-9;
constexpr long kIronBudget = 3000;

struct Box {
    double r0, r1, z0, z1;
};

bool IsIron(const Part& p) { return std::holds_alternative<IronPart>(p); }

// PartLabel ("part N" and the name, if any), numbered from `first`.
std::string Label(const Design& design, std::size_t i, int first)
{
    const std::string label = PartLabel(design, i);
    const std::size_t name = label.find(' ', 5);
    return "part " + std::to_string(static_cast<long long>(i) + first) +
           (name == std::string::npos ? std::string() : label.substr(name));
}

Box BoxOf(const Part& p)
{
    return std::visit(
        [](const auto& q) -> Box {
            if constexpr (std::is_same_v<std::decay_t<decltype(q)>, IronPart>)
                return {};
            else
                return {q.RInner, q.ROuter, q.ZBottom, q.ZTop};
        },
        p);
}

// Whether the moving box, shifted by dz, and the fixed part share a positive area.
bool Overlap(const Box& m, double dz, const Part& fixed)
{
    if (const auto* iron = std::get_if<IronPart>(&fixed)) {
        // The box pulled in by the rounding of its shifted ends, so that touching stays touching.
        const double slack = kTouchFraction * std::max({std::abs(m.z0), std::abs(m.z1), std::abs(dz)});
        const double lo = m.z0 + dz + slack, hi = m.z1 + dz - slack;
        return hi > lo && OutlineOverlapsBox(iron->Outline, m.r0, m.r1, lo, hi);
    }
    const Box f = BoxOf(fixed);
    const double r = std::min(m.r1, f.r1) - std::max(m.r0, f.r0);
    if (!(r > 0) || !(m.z1 > m.z0) || !(f.z1 > f.z0))
        return false;
    const double lo = std::max(m.z0 + dz, f.z0), hi = std::min(m.z1 + dz, f.z1);
    const double size = std::max({std::abs(m.z0), std::abs(m.z1), std::abs(dz), std::abs(f.z0), std::abs(f.z1)});
    return hi - lo > kTouchFraction * size;
}

std::vector<bool> MovingMask(const Design& design, const std::vector<int>& moving)
{
    std::vector<bool> mask(design.Parts.size(), false);
    for (int i : moving)
        mask[static_cast<std::size_t>(i)] = true;
    return mask;
}

Design Shifted(const Design& design, const std::vector<bool>& isMoving, double dz)
{
    Design out = design;
    for (std::size_t i = 0; i < out.Parts.size(); ++i)
        if (isMoving[i])
            std::visit(
                [dz](auto& q) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(q)>, IronPart>) {
                        q.ZBottom += dz;
                        q.ZTop += dz;
                    }
                },
                out.Parts[i]);
    return out;
}

}  // namespace

bool HasIron(const Design& design)
{
    return std::any_of(design.Parts.begin(), design.Parts.end(), IsIron);
}

void CheckMovingParts(const Design& design, const std::vector<int>& moving, bool stiffness, int first)
{
    const int count = static_cast<int>(design.Parts.size());
    if (moving.empty())
        throw InputError("no moving part given");
    std::vector<bool> named(design.Parts.size(), false);
    for (int i : moving) {
        if (i < 0 || i >= count)
            throw InputError("there is no part " + std::to_string(static_cast<long long>(i) + first) + ": the design has " +
                             std::to_string(count) + (count == 1 ? " part" : " parts"));
        if (IsIron(design.Parts[static_cast<std::size_t>(i)]))
            throw InputError(Label(design, static_cast<std::size_t>(i), first) +
                             " is iron: the force on iron is not computed (move the magnets and coils against it "
                             "instead: with nothing else fixed, the iron feels minus their force)");
        named[static_cast<std::size_t>(i)] = true;
    }
    if (std::find(named.begin(), named.end(), false) == named.end())
        throw InputError("every part is moving: at least one must stay fixed to push on them");
    if (stiffness && HasIron(design))
        throw InputError("the stiffness is not computed for a design with iron (the iron's reaction has no "
                         "gradient); leave out the stiffness, or take differences of the force");
}

void CheckPartOffsets(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                      int first)
{
    const std::vector<bool> isMoving = MovingMask(design, moving);
    for (double dz : offsets) {
        if (!std::isfinite(dz))
            throw InputError("offset " + ShortestNumber(dz) + " is not a finite number");
        for (std::size_t m = 0; m < design.Parts.size(); ++m) {
            if (!isMoving[m])
                continue;
            const Box box = BoxOf(design.Parts[m]);
            if (!std::isfinite(box.z0 + dz) || !std::isfinite(box.z1 + dz))
                throw InputError("offset " + ShortestNumber(dz) + " carries " + Label(design, m, first) +
                                 " beyond the finite numbers");
            for (std::size_t f = 0; f < design.Parts.size(); ++f)
                if (!isMoving[f] && Overlap(box, dz, design.Parts[f]))
                    throw InputError("at offset " + ShortestNumber(dz) + ", moving " + Label(design, m, first) +
                                     " overlaps fixed " + Label(design, f, first) +
                                     " (their cross-sections share an area; touching is allowed)");
        }
    }
}

RunOutcome ComputePartForce(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                            bool stiffness, SolverKind solver, const RunControl& control, std::vector<PartForce>& out)
{
    const std::vector<bool> isMoving = MovingMask(design, moving);
    Design fixedParts = design, movingParts = design, fixedSources = design;
    fixedParts.Parts.clear();
    movingParts.Parts.clear();
    fixedSources.Parts.clear();
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        (isMoving[i] ? movingParts : fixedParts).Parts.push_back(design.Parts[i]);
        if (!isMoving[i] && !IsIron(design.Parts[i]))
            fixedSources.Parts.push_back(design.Parts[i]);
    }
    const int count = static_cast<int>(offsets.size());
    out.assign(offsets.size(), PartForce{});
    ForceIntegration how;
    how.Cancel = control.Cancel;

    try {
        if (!HasIron(design)) {
            const FieldEvaluator fixed(fixedParts, solver);
            std::vector<double> radii, heights;
            PartEdges(fixedParts, radii, heights);
            const bool complete = ParallelInOrder::Run(
                count, RunThreadCount(control.Threads),
                [&](int i, int) {
                    const auto k = static_cast<std::size_t>(i);
                    out[k] = PartForceIn(fixed.Sources(), radii, heights, movingParts, offsets[k], stiffness, how);
                },
                [&](int i, int) { control.Report(static_cast<double>(i + 1) / count); },
                [&] { return control.Cancelled(); });
            return complete ? RunOutcome::Done : RunOutcome::Cancelled;
        }

        // The exact field of the fixed magnets and coils, made once; the reaction, once per offset.
        const SourceSettings settings{solver, EvalPath::Fast, SimdLevel::Best};
        const auto exact = MakeSources(fixedSources, settings);
        std::vector<double> radii, heights, ironRadii, ironHeights;
        PartEdges(fixedSources, radii, heights);
        PartEdges(fixedParts, ironRadii, ironHeights);
        ForceIntegration loose = how;
        loose.Relative = kIronRelative;
        loose.Budget = kIronBudget;
        for (int i = 0; i < count; ++i) {
            if (control.Cancelled())
                return RunOutcome::Cancelled;
            const auto k = static_cast<std::size_t>(i);
            Design shifted = Shifted(design, isMoving, offsets[k]);
            Design drivers = shifted;
            std::erase_if(drivers.Parts, IsIron);
            const auto progress = [&](double f) { control.Report((i + std::clamp(f, 0.0, 1.0) * 0.9) / count); };
            const std::vector<std::shared_ptr<const FieldSource>> reaction{std::make_shared<IronReactionSource>(
                shifted, MakeSources(drivers, settings), 1.0, progress, control.Cancel)};
            PartForce f = exact.empty() ? PartForce{}
                                        : PartForceIn(exact, radii, heights, movingParts, offsets[k], false, how);
            f.Fz += PartForceIn(reaction, ironRadii, ironHeights, movingParts, offsets[k], false, loose).Fz;
            out[k] = f;
            control.Report(static_cast<double>(i + 1) / count);
        }
        return RunOutcome::Done;
    } catch (const ForceCancelled&) {
        return RunOutcome::Cancelled;
    } catch (const IronSolveCancelled&) {
        return RunOutcome::Cancelled;
    }
}
