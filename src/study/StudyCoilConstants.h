#pragma once
// A moving coil's force constant kF = dFz/dI and back-EMF constant ke = dlambda/dz along its
// stroke, for every front end.
//
// Without iron both are in closed form (CoilCircuit.h: the force at 1 A, the linkage's difference
// between the coil's ends). With iron the force is not linear in the current (saturating iron bends
// it) and the iron's field has no closed form, so both are central differences of solves: kF of the
// forces (StudyForce, the iron solved again) at I -/+ dI with dI a hundredth of the coil's current
// (1 A at no current), ke of the coil's flux linkage with the moving parts at dz -/+ h, h the step of
// the stiffness with iron (StudyForce.h). The two are equal by reciprocity (both are the mixed
// derivative of the co-energy), so their difference measures the finite elements' error.

#include "analysis/CoilCircuit.h"
#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "model/data/SolverKind.h"

#include <string>
#include <vector>

struct CoilConstantsAnswer {
    std::vector<CoilConstants> K;  // one per offset
    bool Iron = false;             // by differences of solves
    double CurrentStep = 0;        // dI, A, with iron
    double ZStep = 0;              // h, the design's unit, with iron
};

// The refusals before any work, as InputError: the moving parts hold no coil or several; with
// iron, an offset at which the linkage's steps -/+ h overlap a fixed part (parts numbered from
// `first`, as ForceQuestion::First).
void CheckStudyCoilConstants(const Design& design, const std::vector<int>& moving,
                             const std::vector<double>& offsets, int first = 1);

// The constants at each offset of the moving parts (the design's unit); progress and cancel
// through control (answer is then incomplete).
RunOutcome StudyCoilConstants(const Design& design, SolverKind solver, const std::vector<int>& moving,
                              const std::vector<double>& offsets, const RunControl& control,
                              CoilConstantsAnswer& answer);

// A force CSV (a header and one row per offset) with the columns kF_N_per_A and ke_V_s_per_m
// added: force --constant's output, and the window's export.
std::string WithConstantColumns(const std::string& csv, const CoilConstantsAnswer& answer);
