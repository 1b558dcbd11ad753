/*
 * Answers field and flux queries for one magnet by one of two routes chosen at construction. On
 * the plain route each query loops over single points; on the fast route fields go to m_fast and
 * flux to m_flux.
 */
#include "model/FieldEvaluator.h"

#include "model/FieldAtPoint.h"
#include "model/FluxAtPoint.h"

// The parameter is moved from first, so the two fast objects are built from m_magnet. This relies
// on m_magnet being declared before them.
FieldEvaluator::FieldEvaluator(Magnet magnet, SolverKind solver, EvalPath path, SimdLevel simd)
    : m_magnet(std::move(magnet)), m_solver(solver), m_path(path), m_fast(m_magnet, solver, simd),
      m_flux(m_magnet, solver, simd)
{
}

FieldSample FieldEvaluator::At(double r, double z) const
{
    if (m_path == EvalPath::Plain)
        return FieldAtPoint(m_magnet, r, z, m_solver);
    return m_fast.At(r, z);
}

void FieldEvaluator::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    if (m_path == EvalPath::Plain) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = At(r[i], z[i]);
        return;
    }
    m_fast.Batch(r, z, n, out);
}

void FieldEvaluator::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    if (m_path == EvalPath::Plain) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = At(r[i], z);
        return;
    }
    m_fast.Row(z, r, n, out);
}

double FieldEvaluator::Flux(double r, double z) const
{
    if (m_path == EvalPath::Plain)
        return FluxAtPoint(m_magnet, r, z, m_solver);
    return m_flux.At(r, z);
}

// Goes point by point on both routes; FluxRow is the one that hands m_flux a whole row.
void FieldEvaluator::FluxBatch(const double* r, const double* z, std::size_t n, double* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Flux(r[i], z[i]);
}

void FieldEvaluator::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    if (m_path == EvalPath::Plain) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = Flux(r[i], z);
        return;
    }
    m_flux.Row(z, r, n, out);
}
