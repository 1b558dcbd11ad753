#include "runs/RunField.h"

#include <variant>

bool HoldsOtherKinds(const Design& design)
{
    for (const Part& part : design.Parts) {
        const auto* m = std::get_if<MagnetPart>(&part);
        if (!m || (m->Magnetisation != Direction::PlusZ && m->Magnetisation != Direction::MinusZ))
            return true;
    }
    return false;
}

void CheckRunSolver(const Design& design, SolverKind solver)
{
    if (solver == SolverKind::Exact || !HoldsOtherKinds(design))
        return;
    // The same refusal the whole design's evaluator makes: the slices refuse every part but the
    // axial magnets before any work, iron before its solve.
    const FieldEvaluator check(design, solver);
}

FieldEvaluator RunField(const RunState& state)
{
    if (state.DesignRead && HoldsOtherKinds(*state.DesignRead))
        return FieldEvaluator(*state.DesignRead, state.Solver);
    return FieldEvaluator(ToMagnet(state.Coils), state.Solver);
}

Magnet SourceOutlines(const Design& design)
{
    Magnet outlines;
    for (const Part& part : design.Parts) {
        Coil c;
        c.Nz = 1;
        c.Nr = 1;
        if (const auto* m = std::get_if<MagnetPart>(&part))
            c.Zmin = m->ZBottom, c.Zmax = m->ZTop, c.Rmin = m->RInner, c.Rmax = m->ROuter;
        else if (const auto* coil = std::get_if<CoilPart>(&part))
            c.Zmin = coil->ZBottom, c.Zmax = coil->ZTop, c.Rmin = coil->RInner, c.Rmax = coil->ROuter;
        else
            continue;
        outlines.Coils.push_back(c);
    }
    return outlines;
}

Magnet SourceOutlines(const RunState& state)
{
    return state.DesignRead ? SourceOutlines(*state.DesignRead) : ToMagnet(state.Coils);
}

Magnet DrawnParts(const FieldEvaluator& field)
{
    return HoldsOtherKinds(field.GetDesign()) ? SourceOutlines(field.GetDesign()) : field.GetMagnet();
}
