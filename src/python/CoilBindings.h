#pragma once
// What the force binding asks of the coils' bindings: force(..., constant=True)'s columns kF and ke.

#include "model/data/Design.h"
#include "model/data/SolverKind.h"
#include "study/StudyCoilConstants.h"
#include "study/StudyForce.h"

namespace morvant_python {

// Refuses constant=True before any work (InputError, "force: constant: ...").
void CheckForceConstants(const Design& design, const ForceQuestion& question);
// kF and ke of the one moving coil at the question's offsets; Ctrl-C stops it (KeyboardInterrupt).
CoilConstantsAnswer ForceConstants(const Design& design, SolverKind solver, const ForceQuestion& question,
                                   int threads);

}  // namespace morvant_python
