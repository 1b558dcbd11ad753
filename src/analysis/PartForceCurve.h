#pragma once
// The force curve of any set of a design's parts (the moving ones) against the others: the
// moving parts shifted along z by each offset, the force (and stiffness) of PartForce.h at each.
//
// Soft iron is magnetised by every magnet and coil where they are, so with iron the reaction is
// solved again at each offset for the whole shifted design, and the moving parts feel the fixed
// parts' exact field plus that reaction (their own field exerts no net force on them). The
// reaction is a finite-element field, continuous but not smooth across its elements, so its
// share of the integrals is summed to a looser tolerance than the exact fields' (the solve itself
// is good to about 1e-4). When every iron part moves, the force on the moving set is minus the
// force on the fixed magnets and coils (the whole assembly feels no net force), in the moving
// sources' field and the reaction. When iron moves while other iron stays, it is the weighted
// Maxwell stress in the air about the moving set (IronForce.h), which needs an air gap.
// With the magnets' recoil solved and no iron (SolvesRecoil), the whole shifted design is solved at
// each offset and the force is Maxwell's stress on a box of air around the moving parts: the
// induced magnetisation of the moving magnets and the fixed ones' answer to them count too.

#include "analysis/PartForce.h"
#include "infra/RunControl.h"

#include <vector>

// Refuses, with InputError, a moving list that is empty, names a part that does not exist or
// names every part, and the stiffness of a design with iron or with the recoil solved (their
// fields have no gradient). Messages number parts from `first` (the command line's 1, Python's 0).
void CheckMovingParts(const Design& design, const std::vector<int>& moving, bool stiffness, int first = 1);

// Refuses, with InputError, an offset that is not finite or carries a moving part's ends beyond
// the finite numbers, and an offset at which a moving part's cross-section overlaps a fixed
// part's (a magnet's or a coil's rectangle, an iron outline) in a positive area, naming the
// offset and both parts. Touching is allowed (within 1e-12 of the sizes, as the axial magnets'),
// but for iron moving while other iron stays (ByStress), which needs air between the sides.
void CheckPartOffsets(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                      int first = 1);

// The force at each offset into `out` (resized to the offsets' count), the offsets spread over
// control.Threads (with iron each solves the iron). Progress is reported after each offset (and
// through each iron solve on one thread); a raised cancel flag stops the run within one integral
// or solve step (out is then incomplete). With iron and `reuse`, consecutive offsets move the
// last mesh and start Newton from the last potential (IronReuse.h): the numbers agree with the
// cold solves' on the same meshes within the solver's tolerance; without, each offset is meshed
// and solved afresh.
RunOutcome ComputePartForce(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                            bool stiffness, SolverKind solver, const RunControl& control,
                            std::vector<PartForce>& out, bool reuse = true);

// Whether the design holds iron.
bool HasIron(const Design& design);

// Whether the force on the marked parts is the stress in the air about them: iron on both sides.
bool ByStress(const Design& design, const std::vector<bool>& isMoving);
