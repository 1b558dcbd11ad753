#pragma once
// A design solved once for one solver: its study (study/Study.h: the sources made, the iron meshed
// and solved) kept, so that any number of calls of the field, flux, H, line, map, force or
// demagnetisation reuse it, and give the command line's and the window's numbers. A Solved never
// changes after it is made: one object serves any number of threads.

#include "model/data/Design.h"
#include "model/data/SolverKind.h"
#include "model/field/FieldEvaluator.h"
#include "study/Study.h"

#include <cstddef>
#include <memory>

namespace morvant_python {

class Solved {
public:
    // Makes the sources of `design` with `solver`. Called with the GIL held; the work runs
    // without it, and Ctrl-C stops it (KeyboardInterrupt) inside the meshing and the iron solve.
    // A part of a kind this build has no source for is refused (it would add nothing to the field
    // without a word).
    static std::shared_ptr<Solved> Solve(Design design, SolverKind solver);

    const Design& GetDesign() const { return m_study->GetDesign(); }
    SolverKind Solver() const { return m_study->Solver(); }
    const Study& GetStudy() const { return *m_study; }
    const std::shared_ptr<const Study>& SharedStudy() const { return m_study; }
    const FieldEvaluator& Field() const { return m_study->Field(); }
    // Points per piece of a parallel batch: about a millisecond of work, so that Ctrl-C, seen
    // between pieces, stops a call promptly.
    std::size_t Chunk() const { return m_chunk; }

    // How many designs were solved in this process: the tests count solves with it.
    static std::size_t SolveCount();

private:
    explicit Solved(std::shared_ptr<const Study> study);

    std::shared_ptr<const Study> m_study;
    std::size_t m_chunk = 1;
};

// Whether the part is a magnet magnetised along z (the coils of the axial solvers).
bool IsAxialMagnet(const Part& part);

// Points per piece of a parallel batch at most: enough to keep the SIMD kernels busy.
constexpr std::size_t kChunk = 256;

}  // namespace morvant_python
