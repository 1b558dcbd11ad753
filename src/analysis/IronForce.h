#pragma once
// The axial force on any set of a design's parts, iron among them, with the rest fixed: the
// weighted Maxwell stress of the solved field in the air around the set,
//   Fz = -integral of (T_zr dw/dr + T_zz dw/dz) dV,  T_zr = Br Bz / mu0,  T_zz = (Bz^2 - Br^2) / (2 mu0),
// where w is 1 on the moving set and falls to 0 within a shell of air about it. For the true
// field the stress is divergence-free in air and the integral is the same for every such w (the
// stress on any closed surface inside the shell); for the finite-element field it averages the
// surface integral over the shell, which converges over mesh levels where a single contour's
// value jumps with the elements it crosses (virtual work on the mesh, spread over a shell).
//
// w is linear on each triangle, its vertex values a smooth step of the distance to the moving
// set's outlines over the shell's depth: half the air gap between the moving set and the nearest
// fixed part (magnet, coil or iron), so that the shell holds neither currents nor iron, and at
// most the moving set's own extent. The moving set must not touch a fixed part.

#include "model/data/Design.h"
#include "model/field/FieldSource.h"
#include "model/iron/IronSolver.h"

#include <memory>
#include <vector>

// The air gap between two parts (design's unit): the least distance between their outlines, 0
// when they touch or overlap.
double PartGap(const Part& a, const Part& b);

// The force (N along +z) on the marked parts of `design` (as solved: the parts where the solve put
// them) from the total field: the drivers' exact field plus the iron's reaction in `solution`.
// Throws InputError when the moving set touches a fixed part (the shell has no air to lie in).
double IronStressForce(const Design& design, const std::vector<bool>& isMoving, const IronSolution& solution,
                       const std::vector<std::shared_ptr<const FieldSource>>& drivers);
