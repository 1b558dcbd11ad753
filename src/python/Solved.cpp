#include "Solved.h"

#include "Interruptible.h"

#include "model/data/InputError.h"
#include "model/field/AxialMagnetSource.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <variant>

namespace morvant_python {

namespace {

std::atomic<std::size_t> solveCount{0};

std::string PartName(const Design& design, std::size_t i)
{
    const std::string name = std::visit([](const auto& p) { return p.Name; }, design.Parts[i]);
    return "part " + std::to_string(i) + (name.empty() ? "" : " (\"" + name + "\")");
}

// Points per piece for this evaluator: fewer for costly points, so that a piece takes about a
// millisecond. The cost is counted in loop evaluations of the sliced solver (20 per slice of a
// sheet); a sheet of the exact solver costs about as much as 60 of them. The parts computed by an
// integral over their radius (radial rings, thick windings, flat spirals) cost a few thousand
// sheets a point; the iron's interpolated reaction about ten.
std::size_t ChunkFor(const FieldEvaluator& ev)
{
    double cost = 1;
    for (const Coil& c : ev.GetMagnet().Coils) {
        const double sheets = c.Rmin > 0 ? 2 : 1;
        cost += sheets * (ev.Solver() == SolverKind::Slices ? 20.0 * std::max(c.Nz, 1) : 60.0);
    }
    for (const Part& part : ev.GetDesign().Parts) {
        if (const auto* m = std::get_if<MagnetPart>(&part))
            cost += m->Magnetisation == Direction::PlusR || m->Magnetisation == Direction::MinusR ? 2e5 : 0;
        else if (const auto* c = std::get_if<CoilPart>(&part))
            cost += c->ROuter > c->RInner ? 2e5 : 100;
        else
            cost += 600;
    }
    return static_cast<std::size_t>(std::clamp(6e5 / cost, 1.0, static_cast<double>(kChunk)));
}

}  // namespace

bool IsAxialMagnet(const Part& part)
{
    const auto* m = std::get_if<MagnetPart>(&part);
    return m && (m->Magnetisation == Direction::PlusZ || m->Magnetisation == Direction::MinusZ);
}

Solved::Solved(std::shared_ptr<const Study> study) : m_study(std::move(study)), m_chunk(ChunkFor(m_study->Field()))
{
}

std::shared_ptr<Solved> Solved::Solve(Design design, SolverKind solver)
{
    // The worker owns the design and the result: on Ctrl-C it is left to stop by itself, at the
    // iron solve's next look at the flag.
    const auto made = std::make_shared<std::shared_ptr<const Study>>();
    RunAbandonable([made, design = std::move(design), solver](const std::atomic<bool>& cancel) mutable {
        *made = Study::Prepare(std::move(design), StudyOptions{solver, EvalPath::Fast, SimdLevel::Best},
                               SourcesControl{{}, &cancel});
    });
    ++solveCount;
    bool onlyAxial = true;
    for (const auto& s : (*made)->Field().Sources())
        onlyAxial = onlyAxial && dynamic_cast<const AxialMagnetSource*>(s.get()) != nullptr;
    const Design& d = (*made)->GetDesign();
    if (onlyAxial)
        for (std::size_t i = 0; i < d.Parts.size(); ++i)
            if (!IsAxialMagnet(d.Parts[i]))
                throw InputError(PartName(d, i) + ": this kind of part has no field in this build yet");
    return std::shared_ptr<Solved>(new Solved(std::move(*made)));
}

std::size_t Solved::SolveCount() { return solveCount.load(); }

}  // namespace morvant_python
