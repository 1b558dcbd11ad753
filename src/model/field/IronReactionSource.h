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

// What the mesher takes of a design: its iron parts other than mu_r 1, its magnets whose recoil
// permeability is solved, every magnet's and coil's box, the labels and the unit for messages,
// and the design's refine.
IronMeshInput MeshInputOf(const Design& design);

class IronReactionSource final : public FieldSource {
public:
    // Solves at once; the mesh's element sizes are divided by the design's [solve] refine times
    // `refine`; with the design's iron_tol, refined by twos until two meshes' fields agree within
    // it (InputError when refine 16 does not). Iron of mu_r 1 is left out: with nothing else to
    // solve the reaction is zero. `log` (may be empty) takes the lines of the verbose report
    // (IronProblem::Log); `reuse` (may be null) carries the last solve of a sequence to this one
    // (IronReuse.h; not with iron_tol).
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
    int IronPartAt(double r, double z) const;
    double MuRAt(double r, double z) const { return m_solution ? m_solution->MuRAt(r, z) : 1; }
    // Whether there was anything to solve; Solution() throws InputError when not.
    bool Solved() const { return m_solution != nullptr; }
    const IronSolution& Solution() const;
    // With iron_tol: the largest change of the field (T) between the last two meshes.
    double EstimatedError() const { return m_estimate; }

private:
    std::shared_ptr<const IronSolution> m_solution;
    bool m_ironFree = false;  // the magnets' recoil alone ([solve] recoil without iron)
    double m_estimate = 0;
    std::vector<int> m_partIndex;  // the design's iron part of each solved one
};

// The factory of Sources.cpp: one source for all of the design's iron, if it has any.
void MakeIronReactionSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources);
