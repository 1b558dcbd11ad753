#pragma once
// The field of the whole magnet at one point: the plain sum over the coils, in coil order.

#include "model/FieldSample.h"
#include "model/RunState.h"

// For each coil 1..NCoil: Bz first, then Br, each added to its running sum, from the slices
// (CoilBz, CoilBr) or the closed form (ExactCoilField) as the solver says.
FieldSample FieldAtPoint(const CoilTable& coils, double r, double z, SolverKind solver = SolverKind::Slices);
