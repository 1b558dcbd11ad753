#pragma once
// The field of the whole magnet at one point: the plain sum over the coils, in coil order. This
// is the reference path; runs and views evaluate through a FieldEvaluator.

#include "model/data/FieldSample.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"

// For each coil in order: Bz first, then Br, each added to its running sum, from the slices
// (CoilBz, CoilBr) or the closed form (ExactCoilField) as the solver says.
FieldSample FieldAtPoint(const Magnet& magnet, double r, double z, SolverKind solver = SolverKind::Slices);

// Adds one coil's field at (r, z) to f.Br and f.Bz (Bz first).
void AddCoilField(const Coil& c, double r, double z, SolverKind solver, FieldSample& f);
