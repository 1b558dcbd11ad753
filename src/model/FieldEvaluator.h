#pragma once
// The field of a magnet, made once and then asked for any number of points. Every run, view,
// probe and analysis evaluates the field through one of these; nothing else calls the coil
// solvers.
//
// An evaluator holds no state that changes after construction: one object may serve several
// threads at once.

#include "model/FastField.h"
#include "model/FastFlux.h"
#include "model/FieldSample.h"
#include "model/Magnet.h"
#include "model/SolverKind.h"

#include <cstddef>

// How the evaluator computes: the fast path (SIMD kernels) or the plain reference path (the
// solvers one coil and one point at a time), which the fast one is tested and timed against.
enum class EvalPath { Fast, Plain };

class FieldEvaluator {
public:
    explicit FieldEvaluator(Magnet magnet, SolverKind solver = SolverKind::Slices, EvalPath path = EvalPath::Fast,
                            SimdLevel simd = SimdLevel::Best);

    // The field at (r, z).
    FieldSample At(double r, double z) const;
    // The field at (r[i], z[i]) for i < n.
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const;
    // The field at (r[i], z) for i < n: one row of a map.
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const;

    // The flux function psi(r, z) = integral from 0 to r of Bz(rho, z) rho drho (CoilFlux.h), of the
    // same solver, so that Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz of this evaluator's field.
    double Flux(double r, double z) const;
    void FluxBatch(const double* r, const double* z, std::size_t n, double* out) const;
    void FluxRow(double z, const double* r, std::size_t n, double* out) const;

    const Magnet& GetMagnet() const { return m_magnet; }
    SolverKind Solver() const { return m_solver; }
    EvalPath Path() const { return m_path; }
    SimdLevel Simd() const { return m_fast.Simd(); }

private:
    Magnet m_magnet;
    SolverKind m_solver;
    EvalPath m_path;
    FastField m_fast;
    FastFlux m_flux;
};
