#pragma once
// The axial force on the moving parts at one offset against the current of one coil: the design
// computed again at each current (with iron the iron solved again, so saturation bends the
// curve; without it the force is a straight line in the current, kF I for the moving coil).

#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "model/data/SolverKind.h"

#include <string>
#include <vector>

// Refuses, with InputError, a `coil` (index into the parts) that is no coil, a current that is
// not finite, more than 10000 currents, and what the force at `offset` refuses.
void CheckForceAgainstCurrent(const Design& design, SolverKind solver, const std::vector<int>& moving, int coil,
                              double offset, const std::vector<double>& currents);

// Fz (N) at each current; progress and cancel through control (fz is then incomplete).
RunOutcome StudyForceAgainstCurrent(const Design& design, SolverKind solver, const std::vector<int>& moving, int coil,
                                    double offset, const std::vector<double>& currents, const RunControl& control,
                                    std::vector<double>& fz);

// "I,Fz" and a row per current.
std::string ForceCurrentCsv(const std::vector<double>& currents, const std::vector<double>& fz);
