#pragma once
// The field a page run computes. A file of axially magnetised magnets only is computed from its
// coil table, exactly as before the other kinds existed (so its files stay the same to the byte);
// a design holding radial rings, coils or iron is computed whole, which only the exact solver can.

#include "model/data/Design.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"
#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"
#include "runs/RunState.h"

#include <optional>

// Whether the design holds a part that is not an axially magnetised magnet.
bool HoldsOtherKinds(const Design& design);

// Throws the InputError the evaluator would (naming the part) when `solver` cannot compute a part
// of the design; cheap (no iron is solved), so a run can refuse before it opens any file.
void CheckRunSolver(const Design& design, SolverKind solver);

// The field of the state's file with the state's solver (the whole design when it holds other
// kinds: building it solves the iron, which may take seconds). Throws InputError as the evaluator does.
FieldEvaluator RunField(const RunState& state);
// The same under a run's control: its flag stops the iron's solve (and its mesher) part-way, and
// then there is no field (nullopt); the run ends as cancelled.
std::optional<FieldEvaluator> RunField(const RunState& state, const RunControl& control);

// The cross-sections of the design's magnets (either magnetisation) and coils as rectangles in
// part order, for the default start points of traced lines and for drawings; NI is 0.
Magnet SourceOutlines(const Design& design);
// Those of the state's file: its coil table when it has no design.
Magnet SourceOutlines(const RunState& state);
// The parts a run's picture draws as rectangles: the evaluator's coil table, or with other kinds
// every magnet and coil of its design.
Magnet DrawnParts(const FieldEvaluator& field);
