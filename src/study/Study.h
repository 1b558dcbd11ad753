#pragma once
// A design prepared once for every question a front end asks of it: its sources made and its
// iron meshed and solved, then immutable and shared by threads. The window, the command line and
// the Python module ask here and only translate their input and output, so one design and one
// question give one number in all three.

#include "analysis/Demagnetisation.h"
#include "analysis/FieldAlongLine.h"
#include "model/data/Design.h"
#include "model/data/SolverKind.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/Magnetisation.h"
#include "study/StudyForce.h"

#include <functional>
#include <memory>
#include <vector>

struct StudyOptions {
    SolverKind Solver = SolverKind::Exact;
    EvalPath Path = EvalPath::Fast;
    SimdLevel Simd = SimdLevel::Best;
};

class Study {
public:
    // Makes the sources of every part and solves the iron. Throws InputError for a part the solver
    // cannot compute (naming it) and Cancelled when control's flag stops the iron solve.
    static std::shared_ptr<const Study> Prepare(Design design, const StudyOptions& options = {},
                                                const SourcesControl& control = {});

    const Design& GetDesign() const { return m_field->GetDesign(); }
    const FieldEvaluator& Field() const { return *m_field; }
    std::shared_ptr<const FieldEvaluator> SharedField() const { return m_field; }
    SolverKind Solver() const { return m_options.Solver; }
    const StudyOptions& Options() const { return m_options; }
    bool HasIron() const { return m_hasIron; }

    FieldSample At(double r, double z) const { return m_field->At(r, z); }
    double Flux(double r, double z) const { return m_field->Flux(r, z); }
    FieldGradient Gradient(double r, double z) const { return m_field->Gradient(r, z); }
    // The relative permeability at (r, z): the solved iron's inside iron, 1 elsewhere.
    double MuR(double r, double z) const;
    // H in kA/m: B / (mu0 mu_r) in iron, B / mu0 - M elsewhere (M of the magnet the point is in).
    FieldStrength H(double r, double z) const;
    FieldStrength H(double r, double z, const FieldSample& b) const;
    // The field along a segment (FieldAlongLine.h).
    RunOutcome Line(const SegmentInput& input, const RunControl& control, std::vector<LineSample>& samples,
                    int blockPoints = 64) const;
    // Each magnet's worst demagnetisation margin over an n x n grid (Demagnetisation.h).
    std::vector<DemagRow> Demag(int n) const;
    // The force curve of the moving parts against the others (StudyForce.h): the design's own
    // fixed field where it can serve, the iron solved again at each offset.
    RunOutcome Force(const ForceQuestion& question, const RunControl& control, ForceAnswer& answer) const;

private:
    Study(std::shared_ptr<const FieldEvaluator> field, const StudyOptions& options);
    std::shared_ptr<const FieldEvaluator> m_field;
    StudyOptions m_options;
    bool m_hasIron = false;
    std::function<double(double, double)> m_muR;
};
