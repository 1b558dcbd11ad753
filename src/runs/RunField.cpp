#include "runs/RunField.h"

#include "model/data/Cancelled.h"
#include "model/parts/Parts.h"

bool HoldsOtherKinds(const Design& design)
{
    for (const Part& part : design.Parts) {
        if (KindOf(part) != PartKind::AxialMagnet)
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

std::optional<FieldEvaluator> RunField(const RunState& state, const RunControl& control)
{
    if (control.Cancelled())
        return std::nullopt;
    if (!state.DesignRead || !HoldsOtherKinds(*state.DesignRead))
        return RunField(state);
    // The run's progress is the map's or the lines': the solve shows none of its own.
    try {
        return FieldEvaluator(*state.DesignRead, state.Solver, EvalPath::Fast, SimdLevel::Best,
                              SourcesControl{{}, control.Cancel, control.Log});
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

Magnet SourceOutlines(const Design& design)
{
    Magnet outlines;
    for (const Part& part : design.Parts) {
        Coil c;
        c.Nz = 1;
        c.Nr = 1;
        if (KindOf(part) == PartKind::Iron)
            continue;
        const PartBox b = BoxOf(part);
        c.Zmin = b.ZBottom, c.Zmax = b.ZTop, c.Rmin = b.RInner, c.Rmax = b.ROuter;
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
    // The evaluator is asked, not the run state, so the drawing shows the parts that were
    // computed.
    return HoldsOtherKinds(field.GetDesign()) ? SourceOutlines(field.GetDesign()) : field.GetMagnet();
}
