/*
 * Turns the iron and recoil magnets of a design into one solved problem and serves the reaction
 * field from its solution. IronPartsOf validates the iron, and the constructor then builds the
 * problem, with a callback that sums the driving sources, and solves it once or on ever finer
 * meshes. At, Flux and IronPartAt read the stored solution; a null one stands for a zero reaction.
 * MakeIronReactionSources must run after the driving sources are in the list, since it hands the
 * constructor the list as it stands.
 */
#include "model/field/IronReactionSource.h"

#include "model/data/FieldMagnitude.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/data/IronMaterials.h"
#include "model/field/RecoilMagnets.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::vector<IronPartInput> IronPartsOf(const Design& design)
{
    std::vector<IronPartInput> parts;
    for (const Part& part : design.Parts) {
        if (KindOf(part) != PartKind::Iron)
            continue;
        const auto* iron = &std::get<IronPart>(part);
        IronPartInput in;
        in.Name = iron->Name;
        in.Shape = iron->Outline;
        CheckOutline(iron->Name, iron->Outline);
        // Counts how many of the three ways to give the material are present: none gives 0 and two
        // give 2, and both are refused.
        const int given = int(iron->MuR.has_value()) + int(!iron->Material.empty()) + int(!iron->BH.empty());
        if (given != 1)
            throw InputError("iron \"" + iron->Name + "\": give exactly one of mu_r, material and bh");
        if (iron->MuR) {
            // A NaN fails every comparison and would slip past both range tests, so finiteness is
            // tested first.
            if (!std::isfinite(*iron->MuR) || *iron->MuR < 1)
                throw InputError("iron \"" + iron->Name + "\": mu_r must be a number >= 1");
            if (*iron->MuR > kMaxRelativePermeability)
                throw InputError("iron \"" + iron->Name + "\": mu_r must be at most 1e6");
            in.Curve = BHCurve::Linear(*iron->MuR);
        } else if (!iron->Material.empty()) {
            in.Curve = BHCurve::Material(iron->Name, iron->Material);
        } else {
            in.Curve = BHCurve::Table(iron->Name, iron->BH);
        }
        // Each iron outline is held against the bounding box of every magnet and coil; the iron
        // parts are handed to CheckIronParts together once the list is complete.
        for (const Part& other : design.Parts) {
            if (KindOf(other) == PartKind::Iron)
                continue;
            const PartBox b = BoxOf(other);
            if (OutlineOverlapsBox(iron->Outline, b.RInner, b.ROuter, b.ZBottom, b.ZTop))
                throw InputError("iron \"" + iron->Name + "\" overlaps " + KindInfo(other).Table + " \"" +
                                 NameOf(other) + "\"");
        }
        parts.push_back(std::move(in));
    }
    CheckIronParts(parts);
    return parts;
}

IronMeshInput MeshInputOf(const Design& design)
{
    IronMeshInput input;
    // Drops the same parts as the constructor does, so that the mesh input describes the mesh that
    // is solved. The test is exact: mu_r 1 is left out, mu_r 1.0001 stays.
    for (const IronPartInput& p : IronPartsOf(design))
        if (!(p.Curve.IsLinear() && p.Curve.Nu(0) == 1)) {
            input.Iron.push_back(p.Shape);
            input.IronNames.push_back("iron \"" + p.Name + "\"");
        }
    if (SolvesRecoil(design))
        for (const IronMagnetInput& m : RecoilMagnetsOf(design)) {
            input.Magnets.push_back(m.Shape);
            input.MagnetNames.push_back("magnet \"" + m.Name + "\"");
        }
    // A magnet whose recoil is solved is listed twice, as a region above and as a box here. Boxes
    // and labels are pushed in pairs, so one index serves both lists.
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) != PartKind::Iron) {
            const PartBox b = BoxOf(design.Parts[i]);
            input.Sources.push_back({b.RInner, b.ROuter, b.ZBottom, b.ZTop});
            input.SourceNames.push_back(KindLabel(design, i));
        }
    input.UnitLabel = std::string(Label(design.Unit));
    input.Refine = design.Refine;
    return input;
}

namespace {

std::string Short(double v)
{
    // Three significant digits with sign and exponent, such as -1.23e-308, fit easily in 32
    // characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// The largest difference of two solutions' reactions (T) over a grid of 64 x 64 points across
// the parts' box, each in the middle of its cell: where answers are asked for, and never on an
// outline, where the field of a corner is singular and no two meshes agree.
double LargestChange(const IronSolution& coarse, const IronSolution& fine, const std::array<double, 4>& box)
{
    constexpr int n = 64;
    double most = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Over a box from 0 to 64 the samples fall at 0.5, 1.5 and so on up to 63.5.
            const double r = box[0] + (box[1] - box[0]) * (i + 0.5) / n;
            const double z = box[2] + (box[3] - box[2]) * (j + 0.5) / n;
            double br0, bz0, br1, bz1;
            coarse.Reaction(r, z, br0, bz0);
            fine.Reaction(r, z, br1, bz1);
            // The length of the vector difference, so a turn of the field counts as well as a
            // change of size. Differences of 3 and 4 gauss give 5 gauss, or 5e-4 T.
            most = std::max(most, std::hypot(br1 - br0, bz1 - bz0) * 1e-4);
        }
    return most;
}

}  // namespace

IronReactionSource::IronReactionSource(const Design& design, std::vector<std::shared_ptr<const FieldSource>> drivers,
                                       double refine, std::function<void(double)> progress,
                                       const std::atomic<bool>* cancel, std::function<void(const std::string&)> log,
                                       IronReuse* reuse)
{
    IronProblem problem;
    problem.Parts = IronPartsOf(design);
    // Iron of mu_r 1 is air: left out of the mesh, and with nothing else the reaction is zero.
    const bool hadIron = !problem.Parts.empty();
    for (std::size_t k = 0; k < problem.Parts.size(); ++k)
        m_partIndex.push_back(int(k));
    // Runs backwards so that an erase does not shift the parts still to be visited, and erases
    // from both lists to keep them in step. With parts 0, 1, 2 and part 1 as air, m_partIndex
    // becomes {0, 2}.
    for (std::size_t k = problem.Parts.size(); k-- > 0;)
        if (problem.Parts[k].Curve.IsLinear() && problem.Parts[k].Curve.Nu(0) == 1) {
            problem.Parts.erase(problem.Parts.begin() + std::ptrdiff_t(k));
            m_partIndex.erase(m_partIndex.begin() + std::ptrdiff_t(k));
        }
    if (SolvesRecoil(design))
        problem.Magnets = RecoilMagnetsOf(design);
    if (problem.Parts.empty() && problem.Magnets.empty()) {
        if (!hadIron)
            throw InputError("the design has no iron part");
        if (log)
            log("iron: every iron part has mu_r = 1: nothing to solve");
        // m_solution stays null from here on, which the other methods take as no reaction.
        m_ironFree = true;
        return;
    }
    m_ironFree = problem.Parts.empty();
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) != PartKind::Iron) {
            const PartBox b = BoxOf(design.Parts[i]);
            problem.Sources.push_back({b.RInner, b.ROuter, b.ZBottom, b.ZTop});
            problem.SourceNames.push_back(KindLabel(design, i));
        }
    problem.UnitLabel = std::string(Label(design.Unit));
    // The callback captures its own copy of the shared pointers, which keeps the drivers alive as
    // long as it exists. Batch fills `out` afresh for each driver, so the sums are gathered in br
    // and bz.
    problem.Field = [drivers](std::size_t n, const double* r, const double* z, double* br, double* bz) {
        std::vector<FieldSample> out(n);
        for (std::size_t i = 0; i < n; ++i)
            br[i] = bz[i] = 0;
        for (const auto& source : drivers) {
            source->Batch(r, z, n, out.data());
            for (std::size_t i = 0; i < n; ++i) {
                br[i] += out[i].Br;
                bz[i] += out[i].Bz;
            }
        }
    };
    // The design's refinement times the caller's.
    problem.Refine = design.Refine * refine;
    problem.Cancel = cancel;
    problem.Log = log;
    if (problem.Log && !problem.Magnets.empty())
        problem.Log(DescribeRecoil(problem.Magnets));
    // Written as a negation so that a NaN tolerance, like zero or a negative one, takes the single
    // solve.
    if (!(design.IronTolerance > 0)) {
        problem.Progress = std::move(progress);
        m_solution = reuse ? std::make_shared<const IronSolution>(problem, *reuse)
                           : std::make_shared<const IronSolution>(problem);
        return;
    }
    // Refined by twos until two meshes agree within the tolerance: each solve four times the one
    // before, so each takes 4/5 of what is left of the progress.
    double done = 0;
    auto solveAt = [&](double level) {
        // The first solve reports 0 to 0.8, the second 0.8 to 0.96, the third 0.96 to 0.992.
        const double from = done, to = done + (1 - done) * 0.8;
        problem.Refine = level;
        // `progress` is captured by reference, which holds because the solves run inside this
        // constructor.
        if (progress)
            problem.Progress = [&progress, from, to](double f) { progress(from + (to - from) * f); };
        auto solved = std::make_shared<const IronSolution>(problem);
        done = to;
        return solved;
    };
    // The inner radius stays 0, so the box reaches the axis. The heights start inverted, so the
    // first point taken replaces both.
    std::array<double, 4> box{0, 0, 1e300, -1e300};
    auto take = [&box](double r, double z) {
        box[1] = std::max(box[1], r);
        box[2] = std::min(box[2], z);
        box[3] = std::max(box[3], z);
    };
    for (const auto& p : problem.Parts)
        for (const auto& q : p.Shape)
            take(q[0], q[1]);
    // Entries 1, 2 and 3 of a source box are its outer radius, bottom and top. Magnets solved for
    // recoil are among these boxes and need no loop of their own.
    for (const auto& b : problem.Sources)
        take(b[1], b[2]), take(b[1], b[3]);
    // Kept apart from problem.Refine, which solveAt overwrites.
    double level = problem.Refine;
    std::shared_ptr<const IronSolution> coarse = solveAt(level);
    for (;;) {
        // Tested before the costly solve. With a limit of 16 and a start at 1, the meshes compared
        // are 1-2, 2-4, 4-8 and 8-16, and a further doubling throws. The small factor forgives
        // rounding in the level.
        if (2 * level > kMaxRefine * (1 + 1e-12))
            throw InputError("iron: iron_tol " + Short(design.IronTolerance) + " T is not reached by refine " +
                             Short(kMaxRefine) + ": the last two meshes' fields differ by " + Short(m_estimate) +
                             " T");
        std::shared_ptr<const IronSolution> fine = solveAt(2 * level);
        m_estimate = LargestChange(*coarse, *fine, box);
        if (log)
            log("iron: refine " + Short(2 * level) + ": " + std::to_string(fine->Triangles()) +
                " triangles, the field changed by at most " + Short(m_estimate) + " T from refine " + Short(level) +
                " (iron_tol " + Short(design.IronTolerance) + " T)");
        // The finer solution moves down before the tolerance is tested: it is the one kept on
        // success, and otherwise the next round compares against it without solving it again. The
        // log line above still needs `fine`, so it comes first.
        coarse = std::move(fine);
        level *= 2;
        if (m_estimate <= design.IronTolerance)
            break;
    }
    m_solution = std::move(coarse);
    // The shares of the solves approach 1 without reaching it, so the end is reported here.
    if (progress)
        progress(1);
}

int IronReactionSource::IronPartAt(double r, double z) const
{
    // The solution numbers the parts it solved; m_partIndex turns that into the design's
    // numbering, which differs once iron of mu_r 1 has been dropped.
    const int k = m_solution ? m_solution->PartAt(r, z) : -1;
    return k < 0 ? -1 : m_partIndex[std::size_t(k)];
}

const IronSolution& IronReactionSource::Solution() const
{
    if (!m_solution)
        throw InputError("the design's iron has mu_r = 1 everywhere: there is no mesh to solve on");
    return *m_solution;
}

FieldSample IronReactionSource::At(double r, double z) const
{
    FieldSample f;
    if (!m_solution)
        return f;
    m_solution->Reaction(r, z, f.Br, f.Bz);
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}

double IronReactionSource::Flux(double r, double z) const
{
    return m_solution ? m_solution->Flux(r, z) : 0;
}

void MakeIronReactionSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    // Without iron, the magnets' recoil alone when the design asks for it.
    if (SolvesRecoil(design) && std::none_of(design.Parts.begin(), design.Parts.end(),
                                             [](const Part& p) { return KindOf(p) == PartKind::Iron; })) {
        if (settings.Solver == SolverKind::Slices)
            throw InputError("the magnets' recoil permeability is solved on the exact field: use the exact solver");
        // The constructor takes `sources` by value and finishes before push_back, so the new
        // source is not among its own drivers.
        sources.push_back(std::make_shared<IronReactionSource>(design, sources, 1, settings.Control.Progress,
                                                               settings.Control.Cancel, settings.Control.Log));
        return;
    }
    // The first iron part found triggers one source for all of the iron, and the function returns.
    // A design without iron falls through and adds nothing.
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) == PartKind::Iron) {
            // The iron is driven by the exact field: a sliced one would be solved against a model
            // whose field it is not, so the slices refuse it as they refuse the other kinds.
            if (settings.Solver == SolverKind::Slices)
                throw InputError(KindLabel(design, i) + " has no sliced model: use the exact solver");
            auto iron = std::make_shared<IronReactionSource>(design, sources, 1, settings.Control.Progress,
                                                             settings.Control.Cancel, settings.Control.Log);
            // Iron of mu_r 1 alone: the field is the other sources' to the bit.
            if (iron->Solved())
                sources.push_back(std::move(iron));
            return;
        }
}
