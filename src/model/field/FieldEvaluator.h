#pragma once
// The field of a magnet assembly, made once and then asked for any number of points. Every run,
// view, probe and analysis evaluates the field through one of these; nothing else calls the
// solvers.
//
// The evaluator holds the sources of the design's parts (FieldSource.h) and sums them. With one
// source its values are that source's own, bit for bit. An evaluator holds no state that changes
// after construction: one object may serve several threads at once.

#include "model/data/Design.h"
#include "model/data/FieldSample.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"
#include "model/field/FieldSource.h"

#include <cstddef>
#include <memory>
#include <vector>

class FieldEvaluator {
public:
    // The coils of a magnet data file (lengths in `unit`).
    explicit FieldEvaluator(Magnet magnet, SolverKind solver = SolverKind::Slices, EvalPath path = EvalPath::Fast,
                            SimdLevel simd = SimdLevel::Best, LengthUnit unit = LengthUnit::Centimetre);
    // Every part of a design. Throws InputError for a part the solver cannot compute. Making the
    // sources of iron solves it (seconds on a fine mesh): `control` sees its progress, and its
    // flag stops it with Cancelled.
    explicit FieldEvaluator(Design design, SolverKind solver = SolverKind::Slices, EvalPath path = EvalPath::Fast,
                            SimdLevel simd = SimdLevel::Best, SourcesControl control = {});

    // The field at (r, z).
    FieldSample At(double r, double z) const;
    // The field at (r[i], z[i]) for i < n.
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const;
    // The field at (r[i], z) for i < n: one row of a map.
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const;

    // The flux function psi(r, z) = integral from 0 to r of Bz(rho, z) rho drho, of the same
    // sources, so that Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz of this evaluator's field.
    double Flux(double r, double z) const;
    void FluxBatch(const double* r, const double* z, std::size_t n, double* out) const;
    void FluxRow(double z, const double* r, std::size_t n, double* out) const;

    // The derivatives of the field at (r, z).
    FieldGradient Gradient(double r, double z) const;

    const Design& GetDesign() const { return m_design; }
    // The coil table of the axially magnetised magnets.
    const Magnet& GetMagnet() const { return m_magnet; }
    const std::vector<std::shared_ptr<const FieldSource>>& Sources() const { return m_sources; }
    SolverKind Solver() const { return m_settings.Solver; }
    EvalPath Path() const { return m_settings.Path; }
    SimdLevel Simd() const;

private:
    Design m_design;
    Magnet m_magnet;
    SourceSettings m_settings;
    std::vector<std::shared_ptr<const FieldSource>> m_sources;
};
