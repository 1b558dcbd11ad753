#pragma once
// Soft iron as a source: the reaction field of the design's iron parts, driven by the sum of the
// sources made before it (the magnets and coils), on a finite-element mesh (model/iron). Point,
// batch and flux calls interpolate the solved reaction; the evaluator adds the exact fields of
// the driving sources, so those stay exact. Made last in Sources.cpp. The magnets of recoil
// permeability other than 1 are regions of the same solve (RecoilMagnets.h): with iron always,
// without iron when the design asks ([solve] recoil), as this source's only regions.

#include "model/field/FieldSource.h"
#include "model/iron/IronReuse.h"
#include "model/iron/IronSolver.h"

#include <memory>

// The iron parts of a design as the solver takes them: checked outlines (InputError naming the
// part and the point), each with its mu_r, built-in material or B-H table (exactly one), and no
// iron overlapping a magnet or a coil (InputError naming both).
std::vector<IronPartInput> IronPartsOf(const Design& design);

class IronReactionSource final : public FieldSource {
public:
    // Solves at once; `refine` divides the mesh's element sizes; `log` (may be empty) takes the
    // lines of the verbose report (IronProblem::Log); `reuse` (may be null) carries the last
    // solve of a sequence to this one (IronReuse.h).
    IronReactionSource(const Design& design, std::vector<std::shared_ptr<const FieldSource>> drivers,
                       double refine = 1, std::function<void(double)> progress = {},
                       const std::atomic<bool>* cancel = nullptr,
                       std::function<void(const std::string& line)> log = {}, IronReuse* reuse = nullptr);

    FieldSample At(double r, double z) const override;
    double Flux(double r, double z) const override;
    std::string Describe() const override
    {
        return m_ironFree ? "the magnets' recoil reaction" : "the iron's reaction field";
    }

    // The iron part (index among the design's iron parts) at (r, z), -1 in air, and its relative
    // permeability there at the solved field (1 in air).
    int IronPartAt(double r, double z) const { return m_solution->PartAt(r, z); }
    double MuRAt(double r, double z) const { return m_solution->MuRAt(r, z); }
    const IronSolution& Solution() const { return *m_solution; }

private:
    std::shared_ptr<const IronSolution> m_solution;
    bool m_ironFree = false;  // the magnets' recoil alone ([solve] recoil without iron)
};

// The factory of Sources.cpp: one source for all of the design's iron, if it has any.
void MakeIronReactionSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources);
