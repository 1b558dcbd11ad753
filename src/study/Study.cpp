/*
 * Turns a design into one immutable field evaluator and answers questions from it. Prepare comes
 * first: it makes the evaluator, and the constructor then keeps the iron flag and the permeability
 * function that MuR and H read. Line and Demag work on the prepared field, while Force passes the
 * design and solver on, to be computed at the shifted positions.
 */
#include "study/Study.h"

#include "analysis/MapQuantities.h"
#include "analysis/PartForceCurve.h"

#include <utility>

// The iron flag is read through m_field because the parameter has been moved from by then; m_field
// must stay declared before m_hasIron.
Study::Study(std::shared_ptr<const FieldEvaluator> field, const StudyOptions& options)
    : m_field(std::move(field)), m_options(options), m_hasIron(::HasIron(m_field->GetDesign()))
{
    const PermeabilityAt muR = IronPermeability(*m_field);
    if (muR)
        m_muR = muR;
}

std::shared_ptr<const Study> Study::Prepare(Design design, const StudyOptions& options, const SourcesControl& control)
{
    auto field = std::make_shared<const FieldEvaluator>(std::move(design), options.Solver, options.Path, options.Simd,
                                                        control);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const Study>(new Study(std::move(field), options));
}

double Study::MuR(double r, double z) const { return m_muR ? m_muR(r, z) : 1.0; }

FieldStrength Study::H(double r, double z) const { return H(r, z, At(r, z)); }

FieldStrength Study::H(double r, double z, const FieldSample& b) const
{
    // As the |H| map takes it: B / mu_r in iron (no magnet is there, so M is 0).
    const double muR = MuR(r, z);
    return FieldStrengthOf(b.Br / muR, b.Bz / muR, MagnetisationAt(GetDesign(), r, z));
}

RunOutcome Study::Line(const SegmentInput& input, const RunControl& control, std::vector<LineSample>& samples,
                       int blockPoints) const
{
    return FieldAlongSegment(*m_field, input, control, samples, blockPoints);
}

std::vector<DemagRow> Study::Demag(int n) const { return Demagnetisation(*m_field, n); }

RunOutcome Study::Force(const ForceQuestion& question, const RunControl& control, ForceAnswer& answer) const
{
    return StudyForce(GetDesign(), m_options.Solver, question, control, answer);
}
