#pragma once
// The one way from a force question to its curve, for every front end: which integral computes
// it (the sheet integral of AxialForce.h for a design of axial magnets alone, whose curves the
// golden files hold; the integrals of PartForceCurve.h for any other, the iron solved again at
// each offset), the checks of the moving parts and of the offsets, and the stiffness.
//
// The stiffness kz = -dFz/dz comes from the fixed field's gradient over the moving currents
// where there is no iron. The iron's reaction is a finite-element field with no gradient, so with
// iron kz is the central difference of forces solved again at dz - h and dz + h, with h a
// thirty-second of the smallest moving part (a few of the mesh's finest elements there: shorter,
// the mesh's noise would swamp the difference), and its error the difference of the steps h and 2h. The radial
// stiffness kr = -kz / 2 holds only in free space (the three stiffnesses sum to zero there), so it
// is given only without iron.

#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/data/SolverKind.h"

#include <optional>
#include <string>
#include <vector>

struct ForceQuestion {
    std::vector<int> Moving;      // indices into the design's parts
    std::vector<double> Offsets;  // shifts of the moving parts along z, in the design's unit
    bool Stiffness = false;
    // Messages number parts from First: the command line's 1, Python's 0. A design of axial
    // magnets alone numbered from 1 keeps the coil table's words ("coil 2 overlaps coil 1").
    int First = 1;
};

struct ForceAnswer {
    std::vector<double> Fz;       // N along +z, one per offset
    std::vector<double> Kz;       // N per length unit, with the stiffness
    std::vector<double> KzError;  // with iron: |kz(h) - kz(2h)|; empty otherwise
    double KzStep = 0;            // with iron: h, in the design's unit
    bool HasKr = false;           // kr = -kz / 2 holds (no iron)
    std::string KrNote;           // why kr is not given, when it is not
};

// The most offsets of one curve: with iron each offset solves it again (seconds each).
inline constexpr std::size_t kMaxForceOffsets = 10000000;
inline constexpr std::size_t kMaxIronForceOffsets = 10000;

// Which input a refusal is about, so that a front end can name its own option or box.
enum class ForceInput { Moving, Offsets };

class ForceRefused : public InputError {
public:
    ForceRefused(ForceInput input, const std::string& message) : InputError(message), Input(input) {}
    ForceInput Input;
};

// Refuses the question with ForceRefused before any work: more offsets than the caps above, a
// moving list that is empty, names a part that does not exist or every part; an offset that is
// not finite or at which a moving part overlaps a fixed one (naming the offset and both parts);
// with iron and the stiffness, an offset whose difference steps overlap. Throws InputError when
// the solver cannot compute a part.
void CheckForceQuestion(const Design& design, SolverKind solver, const ForceQuestion& question);

// Checks, then the curve, its offsets spread over control.Threads; progress and cancel through
// control (answer is then incomplete).
RunOutcome StudyForce(const Design& design, SolverKind solver, const ForceQuestion& question,
                      const RunControl& control, ForceAnswer& answer);

// The difference step h of the stiffness with iron (the design's unit): a thirty-second of the
// smallest extent of a moving part.
double StiffnessStep(const Design& design, const std::vector<int>& moving);

// Whether a design is axial magnets alone (the coil table's force).
bool OnlyAxialMagnets(const Design& design);
