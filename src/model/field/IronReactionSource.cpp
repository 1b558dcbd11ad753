#include "model/field/IronReactionSource.h"

#include "model/data/FieldMagnitude.h"
#include "model/data/InputError.h"
#include "model/data/IronMaterials.h"
#include "model/field/RecoilMagnets.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>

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
        const int given = int(iron->MuR.has_value()) + int(!iron->Material.empty()) + int(!iron->BH.empty());
        if (given != 1)
            throw InputError("iron \"" + iron->Name + "\": give exactly one of mu_r, material and bh");
        if (iron->MuR) {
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

IronReactionSource::IronReactionSource(const Design& design, std::vector<std::shared_ptr<const FieldSource>> drivers,
                                       double refine, std::function<void(double)> progress,
                                       const std::atomic<bool>* cancel, std::function<void(const std::string&)> log,
                                       IronReuse* reuse)
{
    IronProblem problem;
    problem.Parts = IronPartsOf(design);
    if (SolvesRecoil(design))
        problem.Magnets = RecoilMagnetsOf(design);
    if (problem.Parts.empty() && problem.Magnets.empty())
        throw InputError("the design has no iron part");
    m_ironFree = problem.Parts.empty();
    for (const Part& part : design.Parts)
        if (KindOf(part) != PartKind::Iron) {
            const PartBox b = BoxOf(part);
            problem.Sources.push_back({b.RInner, b.ROuter, b.ZBottom, b.ZTop});
        }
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
    problem.Refine = refine;
    problem.Progress = std::move(progress);
    problem.Cancel = cancel;
    problem.Log = std::move(log);
    if (problem.Log && !problem.Magnets.empty())
        problem.Log(DescribeRecoil(problem.Magnets));
    m_solution = reuse ? std::make_shared<const IronSolution>(problem, *reuse)
                       : std::make_shared<const IronSolution>(problem);
}

FieldSample IronReactionSource::At(double r, double z) const
{
    FieldSample f;
    m_solution->Reaction(r, z, f.Br, f.Bz);
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}

double IronReactionSource::Flux(double r, double z) const
{
    return m_solution->Flux(r, z);
}

void MakeIronReactionSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    // Without iron, the magnets' recoil alone when the design asks for it.
    if (SolvesRecoil(design) && std::none_of(design.Parts.begin(), design.Parts.end(),
                                             [](const Part& p) { return KindOf(p) == PartKind::Iron; })) {
        if (settings.Solver == SolverKind::Slices)
            throw InputError("the magnets' recoil permeability is solved on the exact field: use the exact solver");
        sources.push_back(std::make_shared<IronReactionSource>(design, sources, 1, settings.Control.Progress,
                                                               settings.Control.Cancel, settings.Control.Log));
        return;
    }
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) == PartKind::Iron) {
            // The iron is driven by the exact field: a sliced one would be solved against a model
            // whose field it is not, so the slices refuse it as they refuse the other kinds.
            if (settings.Solver == SolverKind::Slices)
                throw InputError(KindLabel(design, i) + " has no sliced model: use the exact solver");
            sources.push_back(std::make_shared<IronReactionSource>(design, sources, 1, settings.Control.Progress,
                                                                   settings.Control.Cancel, settings.Control.Log));
            return;
        }
}
