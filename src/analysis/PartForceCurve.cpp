#include "analysis/PartForceCurve.h"

#include "analysis/IronForce.h"

#include "infra/CsvText.h"
#include "infra/ParallelInOrder.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/field/IronReactionSource.h"
#include "model/field/RecoilMagnets.h"
#include "model/iron/IronReuse.h"
#include "model/parts/Parts.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

// Shifted ends that overlap by less than this fraction of their size touch, as in AxialForce.
constexpr double kTouchFraction = 1e-12;
// The reaction's share of the integrals: its finite-element field is good to about 1e-4, and its
// kinks between elements keep a tight tolerance from settling, so stop well before.
constexpr double kIronRelative = 1e-9;
constexpr long kIronBudget = 3000;
// A curve with iron in runs of consecutive offsets that re-use each other's work: at most
// kReuseRuns of them (so many threads at once), each of at least kReuseRun offsets.
constexpr int kReuseRuns = 4, kReuseRun = 8;

bool IsIron(const Part& p) { return KindOf(p) == PartKind::Iron; }

// The size of the design, to which a gap is compared.
double StressScale(const Design& design)
{
    double size = 0;
    for (const Part& p : design.Parts) {
        const PartBox b = BoxOf(p);
        size = std::max({size, std::abs(b.ROuter), std::abs(b.ZBottom), std::abs(b.ZTop)});
    }
    return size;
}

// PartLabel ("part N" and the name, if any), numbered from `first`.
std::string Label(const Design& design, std::size_t i, int first)
{
    const std::string label = PartLabel(design, i);
    const std::size_t name = label.find(' ', 5);
    return "part " + std::to_string(static_cast<long long>(i) + first) +
           (name == std::string::npos ? std::string() : label.substr(name));
}

// Whether the moving part, shifted by dz, and the fixed part share a positive area. An iron
// outline meets only rectangles (every iron part is on one side); each rectangle is pulled in by
// the rounding of the shifted ends, so that touching stays touching.
bool Overlap(const Part& moving, double dz, const Part& fixed)
{
    const PartBox m = BoxOf(moving), f = BoxOf(fixed);
    const double size = std::max({std::abs(m.ZBottom), std::abs(m.ZTop), std::abs(dz), std::abs(f.ZBottom), std::abs(f.ZTop)});
    const double slack = kTouchFraction * size;
    if (IsIron(moving)) {
        if (IsIron(fixed))
            return false;
        Part shiftedPart = moving;
        ShiftZ(shiftedPart, dz);
        const Outline shifted = OutlineOf(shiftedPart).Corners;
        return f.ZTop - f.ZBottom > 2 * slack && OutlineOverlapsBox(shifted, f.RInner, f.ROuter, f.ZBottom + slack, f.ZTop - slack);
    }
    if (IsIron(fixed))
        return m.ZTop - m.ZBottom > 2 * slack && OutlineOverlapsBox(OutlineOf(fixed).Corners, m.RInner, m.ROuter, m.ZBottom + dz + slack, m.ZTop + dz - slack);
    const double r = std::min(m.ROuter, f.ROuter) - std::max(m.RInner, f.RInner);
    if (!(r > 0) || !(m.ZTop > m.ZBottom) || !(f.ZTop > f.ZBottom))
        return false;
    const double lo = std::max(m.ZBottom + dz, f.ZBottom), hi = std::min(m.ZTop + dz, f.ZTop);
    return hi - lo > slack;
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
            ShiftZ(out.Parts[i], dz);
    return out;
}

// The force on the fixed magnets and coils (`fixedSources`) from the moving magnets and coils of
// the shifted design and the iron's reaction: the force on the moving set is minus this, the whole
// assembly feeling no net force. It is how a moving iron part's force is had, with no integral
// over the iron's own magnetisation.
double FixedPartsForce(const Design& shifted, const std::vector<bool>& isMoving, const Design& fixedSources,
                       const std::vector<std::shared_ptr<const FieldSource>>& reaction,
                       const SourceSettings& settings, const ForceIntegration& how, const ForceIntegration& loose)
{
    Design movingSources = shifted, movingAll = shifted;
    movingSources.Parts.clear();
    movingAll.Parts.clear();
    for (std::size_t i = 0; i < shifted.Parts.size(); ++i) {
        if (!isMoving[i])
            continue;
        movingAll.Parts.push_back(shifted.Parts[i]);
        if (!IsIron(shifted.Parts[i]))
            movingSources.Parts.push_back(shifted.Parts[i]);
    }
    std::vector<double> radii, heights, ironRadii, ironHeights;
    PartEdges(movingSources, radii, heights);
    PartEdges(movingAll, ironRadii, ironHeights);
    double f = PartForceIn(reaction, ironRadii, ironHeights, fixedSources, 0, false, loose).Fz;
    if (!movingSources.Parts.empty())
        f += PartForceIn(MakeSources(movingSources, settings), radii, heights, fixedSources, 0, false, how).Fz;
    return f;
}

// A box of air from the axis, r < R and Z0 < z < Z1, holding the moving parts and no fixed one:
// halfway to the nearest fixed part below, above and around them, or a quarter of their size out
// where there is none. Nothing when a fixed part touches the moving ones or lies within r < R of
// their height (a rod inside a moving ring).
struct AirBox {
    double R = 0, Z0 = 0, Z1 = 0;
};

std::optional<AirBox> AirBoxAround(const Design& shifted, const std::vector<bool>& isMoving)
{
    PartBox m;
    bool any = false;
    for (std::size_t i = 0; i < shifted.Parts.size(); ++i)
        if (isMoving[i]) {
            const PartBox b = BoxOf(shifted.Parts[i]);
            m = any ? PartBox{0, std::max(m.ROuter, b.ROuter), std::min(m.ZBottom, b.ZBottom), std::max(m.ZTop, b.ZTop)} : b;
            any = true;
        }
    m.RInner = 0;
    const double margin = 0.25 * std::max(m.ROuter, m.ZTop - m.ZBottom);
    AirBox box{m.ROuter + margin, m.ZBottom - margin, m.ZTop + margin};
    for (std::size_t i = 0; i < shifted.Parts.size(); ++i) {
        const PartBox f = BoxOf(shifted.Parts[i]);
        if (!isMoving[i] && f.ZBottom < m.ZTop && f.ZTop > m.ZBottom && f.RInner >= m.ROuter)
            box.R = std::min(box.R, (m.ROuter + f.RInner) / 2);
    }
    for (std::size_t i = 0; i < shifted.Parts.size(); ++i) {
        const PartBox f = BoxOf(shifted.Parts[i]);
        if (isMoving[i] || f.RInner >= box.R)
            continue;
        if (f.ZTop <= m.ZBottom)
            box.Z0 = std::max(box.Z0, (m.ZBottom + f.ZTop) / 2);
        else if (f.ZBottom >= m.ZTop)
            box.Z1 = std::min(box.Z1, (m.ZTop + f.ZBottom) / 2);
    }
    for (std::size_t i = 0; i < shifted.Parts.size(); ++i) {
        const PartBox f = BoxOf(shifted.Parts[i]);
        if (!isMoving[i] && f.RInner < box.R && f.ZBottom < box.Z1 && f.ZTop > box.Z0)
            return std::nullopt;
    }
    if (!(box.Z0 < m.ZBottom && box.Z1 > m.ZTop && box.R > m.ROuter))
        return std::nullopt;
    return box;
}

// The axial force on what the box holds, by Maxwell's stress on its surface in the total field
// (gauss, lengths in units of `metres`): Fz = (2 pi / mu0) [ integral over its top and bottom
// discs of +-(Bz^2 - Br^2) / 2 r dr + integral over its side of Br Bz R dz ]. Gauss-Legendre
// pieces end at every part's edge (the field is kinked there and between the elements).
double StressForce(const FieldEvaluator& field, const Design& shifted, const AirBox& box, double metres,
                   const std::atomic<bool>* cancel)
{
    static const double kNodes[] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                                    0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
    static const double kWeights[] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                                      0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    std::vector<double> radii, heights;
    PartEdges(shifted, radii, heights);
    const double size = std::max(box.R, box.Z1 - box.Z0);
    const auto along = [&](double lo, double hi, std::vector<double> cuts, auto f) {
        cuts.push_back(lo);
        cuts.push_back(hi);
        std::erase_if(cuts, [&](double c) { return !(c >= lo && c <= hi); });
        std::sort(cuts.begin(), cuts.end());
        double sum = 0;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double a = cuts[k], b = cuts[k + 1];
            const int n = std::max(1, static_cast<int>(std::ceil(200 * (b - a) / size)));
            for (int p = 0; p < n; ++p) {
                if (cancel && cancel->load(std::memory_order_relaxed))
                    throw Cancelled();
                const double x0 = a + (b - a) * p / n, h = (b - a) / n;
                for (int q = 0; q < 8; ++q)
                    sum += 0.5 * h * kWeights[q] * f(x0 + 0.5 * h * (kNodes[q] + 1));
            }
        }
        return sum;
    };
    const auto face = [&](double z) {
        return along(0, box.R, radii, [&](double r) {
            const FieldSample b = field.At(r, z);
            return 0.5 * (b.Bz * b.Bz - b.Br * b.Br) * r;
        });
    };
    const double side = along(box.Z0, box.Z1, heights, [&](double z) {
        const FieldSample b = field.At(box.R, z);
        return b.Br * b.Bz * box.R;
    });
    const double mu0 = 4e-7 * std::numbers::pi, perGauss2 = 1e-8;
    return 2 * std::numbers::pi / mu0 * perGauss2 * metres * metres * (face(box.Z1) - face(box.Z0) + side);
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
        named[static_cast<std::size_t>(i)] = true;
    }
    if (std::find(named.begin(), named.end(), false) == named.end())
        throw InputError("every part is moving: at least one must stay fixed to push on them");
    if (stiffness && HasIron(design))
        throw InputError("the stiffness is not computed for a design with iron (the iron's reaction has no "
                         "gradient); leave out the stiffness, or take differences of the force");
    if (stiffness && SolvesRecoil(design))
        throw InputError("the stiffness is not computed with the magnets' recoil solved (its field has no "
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
            const PartBox box = BoxOf(design.Parts[m]);
            if (!std::isfinite(box.ZBottom + dz) || !std::isfinite(box.ZTop + dz))
                throw InputError("offset " + ShortestNumber(dz) + " carries " + Label(design, m, first) +
                                 " beyond the finite numbers");
            for (std::size_t f = 0; f < design.Parts.size(); ++f)
                if (!isMoving[f] && Overlap(design.Parts[m], dz, design.Parts[f]))
                    throw InputError("at offset " + ShortestNumber(dz) + ", moving " + Label(design, m, first) +
                                     " overlaps fixed " + Label(design, f, first) +
                                     " (their cross-sections share an area; touching is allowed)");
        }
        // The stress is taken in air about the moving set, so with iron on both sides it must not
        // touch the fixed parts.
        if (!ByStress(design, isMoving))
            continue;
        for (std::size_t m = 0; m < design.Parts.size(); ++m) {
            if (!isMoving[m])
                continue;
            Part shifted = design.Parts[m];
            ShiftZ(shifted, dz);
            for (std::size_t f = 0; f < design.Parts.size(); ++f)
                if (!isMoving[f] && !(PartGap(shifted, design.Parts[f]) > kTouchFraction * StressScale(design)))
                    throw InputError("at offset " + ShortestNumber(dz) + ", moving " + Label(design, m, first) +
                                     " touches fixed " + Label(design, f, first) +
                                     ": with iron moving among fixed iron, the force is the stress in the air "
                                     "between them, which needs a gap");
        }
    }
}

bool ByStress(const Design& design, const std::vector<bool>& isMoving)
{
    bool movingIron = false, fixedIron = false;
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (IsIron(design.Parts[i]))
            (isMoving[i] ? movingIron : fixedIron) = true;
    return movingIron && fixedIron;
}

namespace {

// The parts split by the moving list: the fixed ones, the moving ones, and the fixed magnets and
// coils (the fixed parts but iron).
struct Sides {
    std::vector<bool> IsMoving;
    Design Fixed, Moving, FixedSources;
};

Sides Split(const Design& design, const std::vector<int>& moving)
{
    Sides s{MovingMask(design, moving), design, design, design};
    s.Fixed.Parts.clear();
    s.Moving.Parts.clear();
    s.FixedSources.Parts.clear();
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        (s.IsMoving[i] ? s.Moving : s.Fixed).Parts.push_back(design.Parts[i]);
        if (!s.IsMoving[i] && !IsIron(design.Parts[i]))
            s.FixedSources.Parts.push_back(design.Parts[i]);
    }
    return s;
}

// Without iron: one field of the fixed parts, the offsets spread over the threads.
RunOutcome CurveWithoutIron(const Sides& s, const std::vector<double>& offsets, bool stiffness, SolverKind solver,
                            const RunControl& control, const ForceIntegration& how, std::vector<PartForce>& out)
{
    const int count = static_cast<int>(offsets.size());
    const FieldEvaluator fixed(s.Fixed, solver);
    std::vector<double> radii, heights;
    PartEdges(s.Fixed, radii, heights);
    ForceIntegration atContact = how;
    atContact.Fixed = &s.Fixed;
    const bool complete = ParallelInOrder::Run(
        count, RunThreadCount(control.Threads),
        [&](int i, int) {
            const auto k = static_cast<std::size_t>(i);
            out[k] = PartForceIn(fixed.Sources(), radii, heights, s.Moving, offsets[k], stiffness, atContact);
        },
        [&](int i, int) { control.Report(static_cast<double>(i + 1) / count); }, [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}

// The recoil solved without iron: every magnet's magnetisation answers the field of all the others,
// the moving ones' too, so at each offset the whole shifted design is solved and the force is
// Maxwell's stress on a box of air around the moving parts (the induced magnetisation of a moving
// magnet has no sheets of its own to integrate over).
RunOutcome CurveWithRecoil(const Design& design, const Sides& s, const std::vector<double>& offsets, SolverKind solver,
                           const RunControl& control, std::vector<PartForce>& out)
{
    std::vector<AirBox> boxes;
    for (const double dz : offsets) {
        const auto box = AirBoxAround(Shifted(design, s.IsMoving, dz), s.IsMoving);
        if (!box)
            throw InputError("at offset " + ShortestNumber(dz) + ": with the magnets' recoil solved, the force is the "
                             "stress on a box of air from the axis around the moving parts, and a fixed part touches "
                             "them or lies within that box");
        boxes.push_back(*box);
    }
    const int count = static_cast<int>(offsets.size());
    const int threads = std::min(RunThreadCount(control.Threads), std::max(1, count));
    const bool complete = ParallelInOrder::Run(
        count, threads,
        [&](int i, int) {
            const auto k = static_cast<std::size_t>(i);
            SourcesControl sources;
            sources.Cancel = control.Cancel;
            if (threads == 1)
                sources.Progress = [&](double f) { control.Report((i + std::clamp(f, 0.0, 1.0) * 0.9) / count); };
            if (control.Log)
                sources.Log = [&, k](const std::string& line) { control.Log("dz " + ShortestNumber(offsets[k]) + ": " + line); };
            const Design shifted = Shifted(design, s.IsMoving, offsets[k]);
            const FieldEvaluator total(shifted, solver, EvalPath::Fast, SimdLevel::Best, sources);
            out[k].Fz = StressForce(total, shifted, boxes[k], MetresPer(design.Unit), control.Cancel);
        },
        [&](int i, int) { control.Report(static_cast<double>(i + 1) / count); }, [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}

// With iron: the reaction solved for the whole shifted design at each offset. With re-use the
// offsets go in runs of consecutive ones, each run on one thread, where each solve moves the last
// one's mesh and starts from its potential (IronReuse.h); the runs are cut from the offsets alone,
// so that the numbers do not depend on the number of threads. Without, each offset is solved
// afresh, the offsets spread over the threads. On one thread the solve's own progress is reported
// between offsets; on several, progress comes as each run or offset is done.
RunOutcome CurveWithIron(const Design& design, const Sides& s, const std::vector<double>& offsets, SolverKind solver,
                         const RunControl& control, const ForceIntegration& how, bool reuse,
                         std::vector<PartForce>& out)
{
    bool ironMoves = false, sourcesMove = false;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        ironMoves = ironMoves || (s.IsMoving[i] && IsIron(design.Parts[i]));
        sourcesMove = sourcesMove || (s.IsMoving[i] && !IsIron(design.Parts[i]));
    }
    const bool byStress = ByStress(design, s.IsMoving);
    // The exact field of the fixed magnets and coils, made once.
    const SourceSettings settings{solver, EvalPath::Fast, SimdLevel::Best, {}};
    const auto exact = MakeSources(s.FixedSources, settings);
    std::vector<double> radii, heights, ironRadii, ironHeights;
    PartEdges(s.FixedSources, radii, heights);
    PartEdges(s.Fixed, ironRadii, ironHeights);
    ForceIntegration loose = how;
    loose.Relative = kIronRelative;
    loose.Budget = kIronBudget;
    const int count = static_cast<int>(offsets.size());
    const int run = reuse ? std::max(kReuseRun, (count + kReuseRuns - 1) / kReuseRuns) : 1;
    const int runs = (count + run - 1) / run;
    const int threads = std::min(RunThreadCount(control.Threads), std::max(1, runs));
    const bool complete = ParallelInOrder::Run(
        runs, threads,
        [&](int j, int) {
            IronReuse kept;
            kept.SameDrivers = !sourcesMove;
            for (int i = j * run; i < std::min(count, (j + 1) * run); ++i) {
                const auto k = static_cast<std::size_t>(i);
                const Design shifted = Shifted(design, s.IsMoving, offsets[k]);
                Design drivers = shifted;
                std::erase_if(drivers.Parts, IsIron);
                std::function<void(double)> progress;
                if (threads == 1)
                    progress = [&, i](double f) { control.Report((i + std::clamp(f, 0.0, 1.0) * 0.9) / count); };
                // Each offset's lines of the verbose report begin with the offset (threads interleave them).
                std::function<void(const std::string&)> log;
                if (control.Log)
                    log = [&, k](const std::string& line) { control.Log("dz " + ShortestNumber(offsets[k]) + ": " + line); };
                const auto driving = MakeSources(drivers, settings);
                const auto solved = std::make_shared<IronReactionSource>(shifted, driving, 1.0, progress, control.Cancel,
                                                                         log, reuse ? &kept : nullptr);
                const std::vector<std::shared_ptr<const FieldSource>> reaction{solved};
                if (byStress) {
                    out[k].Fz = IronStressForce(shifted, s.IsMoving, solved->Solution(), driving);
                } else if (ironMoves) {
                    out[k].Fz = -FixedPartsForce(shifted, s.IsMoving, s.FixedSources, reaction, settings, how, loose);
                } else {
                    if (!exact.empty())
                        out[k] = PartForceIn(exact, radii, heights, s.Moving, offsets[k], false, how);
                    out[k].Fz += PartForceIn(reaction, ironRadii, ironHeights, s.Moving, offsets[k], false, loose).Fz;
                }
                if (threads == 1 && i + 1 < std::min(count, (j + 1) * run))
                    control.Report(static_cast<double>(i + 1) / count);
            }
        },
        [&](int j, int) { control.Report(static_cast<double>(std::min(count, (j + 1) * run)) / count); },
        [&] { return control.Cancelled(); });
    return complete ? RunOutcome::Done : RunOutcome::Cancelled;
}

}  // namespace

RunOutcome ComputePartForce(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                            bool stiffness, SolverKind solver, const RunControl& control, std::vector<PartForce>& out,
                            bool reuse)
{
    const Sides sides = Split(design, moving);
    out.assign(offsets.size(), PartForce{});
    ForceIntegration how;
    how.Cancel = control.Cancel;
    try {
        if (HasIron(design))
            return CurveWithIron(design, sides, offsets, solver, control, how, reuse, out);
        if (SolvesRecoil(design))
            return CurveWithRecoil(design, sides, offsets, solver, control, out);
        return CurveWithoutIron(sides, offsets, stiffness, solver, control, how, out);
    } catch (const Cancelled&) {
        return RunOutcome::Cancelled;
    }
}
