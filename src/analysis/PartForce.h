#pragma once
// The axial force and stiffness on any set of a design's parts (the moving ones) from the field of
// the others, with the moving parts shifted along z. Each moving part is its azimuthal currents:
// an axial magnet two cylindrical sheets (+M on its outer radius, -M on its inner one), a radial
// magnet two disc sheets (+M on its bottom face, -M on its top face for +r), a coil its winding
// (a sheet, a disc, a loop or a cross-section of uniform density). The Lorentz force on an
// azimuthal current density J in the field B is J x B, whose z part is -J Br:
//   Fz = -2 pi  integral of J Br r dr dz,   kz = -dFz/dz = 2 pi integral of J dBr/dz r dr dz
// (the shift moves the currents through the fixed field, so the derivative is the field's
// gradient at them: no differences). Over a winding's height r Br = -dpsi/dz, so its force is
// the flux function's difference between its top and bottom, integrated over its radius. kr = -kz / 2 is the radial stiffness of the coaxial
// position, since without iron the three stiffnesses sum to zero.
//
// Units: lengths in the design's unit (u metres), forces in N, stiffness in N per unit. The
// integrals are cut at every radius and height where a fixed part has an edge (its field may be
// singular there) and summed by the tanh-sinh rule; forces between moving parts cancel and are
// not computed.

#include "model/data/Design.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/Cancelled.h"

#include <atomic>
#include <memory>
#include <vector>

struct PartForce {
    double Fz = 0;  // N along +z
    double Kz = 0;  // N per length unit
};

// The parts listed in `moving` (indices into design.Parts) against the others. Throws InputError
// for an empty list, one that names every part or a part that does not exist; the stiffness
// needs the exact solver's gradient.
PartForce PartForceAt(const Design& design, const std::vector<int>& moving, double dz, bool stiffness,
                      SolverKind solver = SolverKind::Exact);

// The same with the fixed parts' field made once: `fixed` must be the field of the other parts.
PartForce PartForceAt(const FieldEvaluator& fixed, const Design& movingParts, double dz, bool stiffness);

// How closely the integrals are summed, and a flag that stops them part-way (Cancelled is
// thrown): a curve of slow parts checks it many times within one offset.
struct ForceIntegration {
    double Relative = 1e-13;  // of the integral of |J Br r|
    long Budget = 200000;     // evaluations of one integral before its pieces are no longer halved
    const std::atomic<bool>* Cancel = nullptr;
    // May be null: the fixed magnets and coils whose field `field` is. With them the stiffness at
    // contact is the one-sided limit from the side the moving parts can go (see PartForceIn).
    const Design* Fixed = nullptr;
};

// The force in the sum of `field` (any sources: the fixed parts' own, an iron reaction), whose
// integrands may be singular or kinked at the given radii and heights.
//
// Where a moving part touches a fixed one (how.Fixed given), the fixed field's gradient at the
// moving currents holds steps and edges that a shift by any amount moves off: a fixed disc
// sheet's Br steps across its plane, a fixed sheet's edge circle turns dBr/dz into a peak of
// vanishing width and finite area. The stiffness then is the limit from the side the parts can
// move (up when a moving part sits on a fixed one, down when under it), in forms that hold it:
// a sheet's is its Br's difference between its ends, a disc's r Bz at its rims less the integral
// of Bz over it (dBr/dz = dBz/dr off the currents), each with the one-sided steps of the fixed
// sheets at them. Where a moving current's edge meets a fixed one's edge (magnets of one radius
// face to face) the stiffness grows without bound: it is infinite, of the sign it takes just off
// contact.
PartForce PartForceIn(const std::vector<std::shared_ptr<const FieldSource>>& field, std::vector<double> radii,
                      std::vector<double> heights, const Design& movingParts, double dz, bool stiffness,
                      const ForceIntegration& how = {});

// The radii and heights of the edges of a design's magnets and coils (where their field is
// singular) and the corners of its iron outlines.
void PartEdges(const Design& design, std::vector<double>& radii, std::vector<double>& heights);
