#pragma once
// The flux function of the whole magnet at one point: the plain sum over the coils, in coil
// order, of CoilFlux (slices) or ExactCoilFlux (exact). The reference the fast path is held to.

#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"

double FluxAtPoint(const Magnet& magnet, double r, double z, SolverKind solver = SolverKind::Slices);
