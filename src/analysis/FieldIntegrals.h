#pragma once
// Integrals of an axisymmetric field: the flux through the surface a segment of the r-z plane
// sweeps about the axis (a disc, a cylinder, a cone's side), the mean normal field over it, and
// the energy of the field.

#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "model/field/FieldEvaluator.h"

// The surface swept by the segment from (r1, z1) to (r2, z2), in the design's `unit`. Its
// normal is the segment's direction turned a quarter to the left in the (r, z) plane: +z for a
// segment along +r (a disc), -r for one along +z (a cylinder, inward).
struct SurfaceFlux {
    double Flux = 0;         // Wb: 2 pi (psi(r2, z2) - psi(r1, z1)), exact for the evaluator's field
    double Area = 0;         // m^2: pi (r1 + r2) times the length
    double FluxPerArea = 0;  // T: the normal field's mean over the surface (NaN for no area)
    double MeanBn = 0;       // T: the normal field's mean along the segment (by length)
};

// Throws InputError for a point that is not finite, r below 0, or a segment of no length.
// The mean along the segment takes `panels` panels of 8 Gauss-Legendre points between the
// points where it crosses a part's outline (the field's tangential part jumps there).
SurfaceFlux FluxThroughSegment(const FieldEvaluator& field, LengthUnit unit, double r1, double z1, double r2,
                               double z2, int panels = 32);

// The energy of the field, J: W = (mu0 / 2) times the integral of |H|^2 over all space, for a
// design without iron whose magnets are rigid. The magnets' H (curl-free) and the coils' B
// (divergence-free) are orthogonal over all space, so
//   W = -(mu0 / 2) int_magnets M . H_magnets dV + (1 / 2) int_coils J A_coils dV,
// the first the magnets' self-energy, the second (1/2) sum L_ij I_i I_j; both integrals are over
// the parts alone. For coils alone this is the energy of B, (1 / 2 mu0) int B^2 dV; for a
// magnet it is its stray-field energy, (mu0 / 2) N M^2 V for a body of demagnetising factor N.
// Throws InputError for iron, a solved recoil, or a magnet of a polygon cross-section.
// Cancelled through control's flag (between parts and panels).
double FieldEnergy(const Design& design, const RunControl& control = {});
