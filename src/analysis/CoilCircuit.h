#pragma once
// A design's coils as circuits: each winding's resistance, mass, power and current density
// (CoilWinding.h), its flux linkage and self-inductance, and a moving coil's force constant and
// back-EMF constant. SI throughout (ohm, kg, W, A/mm^2, Wb, H, N/A, V s/m).
//
// The flux linkage of a coil of N turns is N times the mean of 2 pi psi over its cross-section,
// the field of every part its own included: the coils' share is exact, sum_i M_ij I_i
// (CoilInductance.h); the magnets' and the iron's reaction is the mean of the evaluator's psi by
// tanh-sinh rules cut at their parts' edges.
//
// Without iron the self-inductance is the matrix's diagonal; with iron it is (lambda(I) -
// lambda(0)) / I of the coil's own current from two solves, exact for linear iron and the
// apparent (chord) inductance of saturating iron, which needs a current; the incremental one,
// dlambda/dI, takes a central difference of two more solves.
//
// The force constant kF = dFz/dI is the force on the coil at 1 A from the other parts (the force is
// linear in its current without iron: no self-force), through PartForce.h; the back-EMF constant
// ke = dlambda/dz is its mutual linkage with the fixed parts differentiated along z, which over the
// height is the difference of their psi between its top and bottom, integrated over its radius:
//   ke = 2 pi N / (w h) integral_r0^r1 [psi(r, top) - psi(r, bottom)] dr.
// The two are equal (reciprocity); they come from separate integrals, which checks them.

#include "model/data/CoilWinding.h"
#include "infra/RunControl.h"
#include "model/data/Design.h"

#include <optional>
#include <string>
#include <vector>

struct CoilCircuitRow {
    int Part = 0;  // index into design.Parts
    std::string Name;
    double Turns = 0, Current = 0;
    WindingFigures Winding;
    double FluxLinkage = 0;                 // Wb
    std::optional<double> SelfInductance;   // H
    std::optional<double> IncrementalInductance;  // H, with iron and `incremental`
};

// One row per coil in part order. `notes` gets a sentence for each figure left empty (a winding
// without wire or fill, an iron design's coil without current). With iron the design is solved
// once, and twice more per coil (four times with `incremental`; without iron the incremental
// inductance is the self-inductance). The control's flag stops the work between pairs of the
// matrix and in the iron's solves, with Cancelled (model/data/Cancelled.h).
std::vector<CoilCircuitRow> CoilCircuits(const Design& design, std::vector<std::string>& notes,
                                         bool incremental = false, const RunControl& control = {});

// The flux linkages (Wb) of the coils in part order at the design's currents, the iron solved once.
std::vector<double> CoilFluxLinkages(const Design& design, const RunControl& control = {});

// The inductance matrix of the coils (H): exact without iron; with iron column i is (lambda(I_i) -
// lambda(0)) / I_i of coil i's current, which must not be 0.
std::vector<std::vector<double>> CoilInductances(const Design& design, const RunControl& control = {});

// kF (N/A) and ke (V s/m) of the one coil among the moving parts, with the moving parts shifted by
// dz (the design's unit), in closed form. Throws InputError when the moving parts hold no coil or
// several, and for a design with iron (StudyCoilConstants takes differences of solves there).
struct CoilConstants {
    double KF = 0, KE = 0;
};
CoilConstants CoilConstantsAt(const Design& design, const std::vector<int>& moving, double dz);
// The refusal of the moving parts, before any work (iron or not).
void CheckCoilConstants(const Design& design, const std::vector<int>& moving);
