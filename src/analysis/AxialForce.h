#pragma once
// The axial force on a group of coils (the moving ones) from every other coil of the magnet (the
// fixed ones), with the moving group shifted along z by a list of offsets.
//
// Each current sheet of a moving coil (K = +NI on Rmax, -NI on Rmin, radius a > 0, shifted by dz)
// feels the force of the fixed coils' Br on its azimuthal current:
//   Fz = -2 pi 1e-2 u^2 a K  integral over the sheet's height of Br(a, z) dz   [N]
// with lengths in the file's unit, u metres per unit, NI in A/cm and Br in gauss (the field does
// not depend on the length unit). The group's force is the sum over its sheets; forces between
// moving coils cancel and are not computed. Along +z: a pair stacked and magnetised alike
// attracts, so the upper one feels a negative force.
//
// Br has a logarithmic singularity on a fixed sheet's edge circle, which a moving sheet of the
// same radius meets when the two magnets touch or their ends align. The integral is cut at every
// end of the fixed coils inside the sheet's height and summed by a rule that crowds its nodes
// towards the cuts (see Quadrature.h), to about 1e-13 of the integral of |Br|.
//
// A caller checks the input against the magnet (CheckAxialForce), splits the magnet into the
// fixed and the moving coils (SplitMoving), makes an evaluator of the fixed ones with the solver
// asked for, and computes the curve (ComputeAxialForce) on any thread.

#include "model/field/FieldEvaluator.h"
#include "model/data/Magnet.h"
#include "infra/RunControl.h"

#include <string>
#include <vector>

struct AxialForceInput {
    std::vector<int> Moving;      // indices into the magnet's coils, from 0
    std::vector<double> Offsets;  // shifts of the moving coils along z, in the file's unit
    double MetresPerUnit = 0.01;  // the file's length unit: 0.01 for cm
};

// Refuses, with InputError, a moving list that is empty, names a coil that does not exist or
// names every coil. Messages number coils from 1.
// N + 1 evenly spaced offsets from `from` to `to`, both ends exact (steps >= 1).
std::vector<double> EvenOffsets(double from, double to, int steps);

void CheckMovingCoils(const Magnet& magnet, const std::vector<int>& moving);
// Refuses, with InputError, an offset that is not finite or carries a moving coil's ends beyond
// the finite numbers, and an offset at which a moving coil's cross-section (Rmin..Rmax by
// Zmin..Zmax in the r-z half-plane) overlaps a fixed coil's in a positive area, naming the offset
// and the two coils. Touching is allowed; an overlap within the rounding of the shifted ends
// (1e-12 of their size) counts as touching. The moving list must have passed CheckMovingCoils.
void CheckOffsets(const Magnet& magnet, const std::vector<int>& moving, const std::vector<double>& offsets);
// Both, and a unit that is not a positive number of metres.
void CheckAxialForce(const Magnet& magnet, const AxialForceInput& input);

struct SplitCoils {
    Magnet Fixed;              // the coils that stay, in file order: make their evaluator from it
    std::vector<Coil> Moving;  // in file order
};
// The magnet's coils split by a moving list that passed CheckMovingCoils.
SplitCoils SplitMoving(const Magnet& magnet, const std::vector<int>& moving);

// The force on `moving` (coils shifted by dz) from the field `fixed`, which must be the field of
// the other coils: one point of the curve. `metresPerUnit` as in AxialForceInput.
double AxialForceAt(const FieldEvaluator& fixed, const std::vector<Coil>& moving, double dz, double metresPerUnit);

// AxialForceAt for each offset, in newtons, into fz (resized to the offsets' count). The offsets
// are spread over control.Threads; progress is reported after each one, and a raised cancel flag
// stops the run between offsets (fz is then incomplete).
RunOutcome ComputeAxialForce(const FieldEvaluator& fixed, const std::vector<Coil>& moving,
                             const std::vector<double>& offsets, double metresPerUnit, const RunControl& control,
                             std::vector<double>& fz);
