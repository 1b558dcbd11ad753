/*
 * Answers field, flux and gradient queries for a set of coils along one of two routes, chosen by
 * m_path at each call. The plain route works point by point from m_magnet, its batch and row calls
 * going through the base class. The other hands the query to m_fast or m_flux, both built once in
 * the constructor. The gradient ignores the path and sums the sheets directly.
 */
#include "model/field/AxialMagnetSource.h"

#include "model/field/FieldAtPoint.h"
#include "model/field/FluxAtPoint.h"

#include "model/data/InputError.h"
#include "model/sources/SourceFields.h"

#include <cmath>

// m_fast and m_flux are built from m_magnet, since the parameter has been moved from by then, so
// m_magnet must stay declared before them.
AxialMagnetSource::AxialMagnetSource(Magnet magnet, const SourceSettings& settings)
    : m_magnet(std::move(magnet)), m_solver(settings.Solver), m_path(settings.Path),
      m_fast(m_magnet, settings.Solver, settings.Simd), m_flux(m_magnet, settings.Solver, settings.Simd)
{
}

FieldSample AxialMagnetSource::At(double r, double z) const
{
    if (m_path == EvalPath::Plain)
        return FieldAtPoint(m_magnet, r, z, m_solver);
    return m_fast.At(r, z);
}

void AxialMagnetSource::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    if (m_path == EvalPath::Plain)
        return FieldSource::Batch(r, z, n, out);
    m_fast.Batch(r, z, n, out);
}

void AxialMagnetSource::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    if (m_path == EvalPath::Plain)
        return FieldSource::Row(z, r, n, out);
    m_fast.Row(z, r, n, out);
}

double AxialMagnetSource::Flux(double r, double z) const
{
    if (m_path == EvalPath::Plain)
        return FluxAtPoint(m_magnet, r, z, m_solver);
    return m_flux.At(r, z);
}

void AxialMagnetSource::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    if (m_path == EvalPath::Plain)
        return FieldSource::FluxRow(z, r, n, out);
    m_flux.Row(z, r, n, out);
}

FieldGradient AxialMagnetSource::Gradient(double r, double z) const
{
    if (m_solver != SolverKind::Exact)
        throw InputError("the field gradient needs the exact solver: the slices have none");
    FieldGradient g;
    for (const Coil& c : m_magnet.Coils) {
        // -NI on the inner sheet, +NI on the outer one, as the field.
        const double radii[2] = {c.Rmin, c.Rmax};
        // With NI = 100 the first pass adds the sheet at Rmin with -100, the second the sheet at
        // Rmax with +100.
        for (int s = 0; s < 2; ++s) {
            const double k = s == 0 ? -c.NI : c.NI;
            const auto p = sources::SheetGradient(std::abs(radii[s]), c.Zmin, c.Zmax, k, r, z);
            g.dBr_dr += p.dBr_dr, g.dBr_dz += p.dBr_dz, g.dBz_dr += p.dBz_dr, g.dBz_dz += p.dBz_dz;
        }
    }
    return g;
}

void MakeAxialMagnetSources(const Design& design, const SourceSettings& settings,
                            std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    // A design without axial coils leaves the list of sources as it was.
    Magnet coils = AxialCoils(design);
    if (!coils.Coils.empty())
        sources.push_back(std::make_shared<AxialMagnetSource>(std::move(coils), settings));
}
