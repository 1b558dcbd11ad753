#pragma once
// The quantities a study asks of a design, each by a short name with its unit, as the sweep, the
// optimiser and the tolerance run take them (--output NAME, NAME@POINT or NAME@BOX):
//
//   force, stiffness        Fz (N) and kz = -dFz/dz (N per length unit) of the moving parts at the offset
//   B, Br, Bz @r,z          the field at a point (T)
//   B_mean, B_uniformity @r0,z0,r1,z1
//                           the mean of |B| (T) over a box (21 x 21 points) or, when the corners
//                           share an r or a z, a segment (101 points); the uniformity is the
//                           largest |B| - mean over the mean
//   flux @r,z               the flux through the disc of radius r at height z, 2 pi psi (Wb)
//   demag_margin            the worst magnet's demagnetisation margin (kA/m, a 64 x 64 grid as demag takes)
//   kF                      the force constant of the one moving coil (N/A)
//   L, R [@N]               the self-inductance (H) and resistance (ohm) of coil part N (from 1), or
//                           of the design's one coil
//   volume, mass            of the magnets (length unit^3, g): densities of NdFeB 7500, SmCo 8400,
//                           hard ferrite 4900 kg/m^3, the typical values of the producers'
//                           standard tables (e.g. MMPA 0100-00) and datasheets
//
// Points and boxes are in the design's length unit.

#include "infra/RunControl.h"
#include "model/data/Design.h"
#include "model/data/SolverKind.h"

#include <string>
#include <vector>

class Study;

enum class OutputKind { Force, Stiffness, B, Br, Bz, BMean, BUniformity, Flux, DemagMargin, KF, L, R, Volume, Mass };

struct StudyOutput {
    std::string Text;  // as typed: the CSV's column
    OutputKind Kind = OutputKind::Force;
    std::vector<double> At;  // the point, box or coil number after '@'
};

// Reads "NAME" or "NAME@a,b[,c,d]"; InputError "what: ..." naming the known outputs otherwise.
StudyOutput ParseStudyOutput(const std::string& text, const std::string& what = "--output");
// The unit of an output's values, as its column header shows it: "N", "T", "mm^3", "1", ...
std::string OutputUnit(const StudyOutput& output, LengthUnit unit);
// "Bz@0,10 [T]".
std::string OutputHeader(const StudyOutput& output, LengthUnit unit);

// What a design's outputs are asked of: the moving parts (indices from 0) and their offset along z.
struct OutputQuestion {
    std::vector<int> Moving;
    double Offset = 0;
    SolverKind Solver = SolverKind::Exact;
};

// Refuses an output the design cannot give (force without moving parts, L of a part that is no
// coil, mass of a magnet given by Br alone) before any work: InputError naming the output.
void CheckStudyOutputs(const Design& design, const std::vector<StudyOutput>& outputs, const OutputQuestion& question);

// The outputs' values for `design`, in order. The design is prepared as a Study (its iron solved)
// only when an output needs its field; `control` stops the iron's solve and the force curve
// (RunOutcome::Cancelled, values incomplete).
RunOutcome EvaluateStudyOutputs(const Design& design, const std::vector<StudyOutput>& outputs,
                                const OutputQuestion& question, const RunControl& control, std::vector<double>& values);
// The same over a design already prepared.
RunOutcome EvaluateStudyOutputs(const Study& study, const std::vector<StudyOutput>& outputs,
                                const OutputQuestion& question, const RunControl& control, std::vector<double>& values);

// The magnets' volume (length unit^3) and mass (kg); InputError for a magnet whose material is
// not named when `mass` is wanted.
double MagnetVolume(const Design& design);
double MagnetMass(const Design& design);
// The density (kg/m^3) of a grade's family; 0 for none known.
double MaterialDensity(const Material& material);
