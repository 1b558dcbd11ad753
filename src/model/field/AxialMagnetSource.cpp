#include "model/field/AxialMagnetSource.h"

#include "model/field/FieldAtPoint.h"
#include "model/field/FluxAtPoint.h"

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

void MakeAxialMagnetSources(const Design& design, const SourceSettings& settings,
                            std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    Magnet coils = AxialCoils(design);
    if (!coils.Coils.empty())
        sources.push_back(std::make_shared<AxialMagnetSource>(std::move(coils), settings));
}
