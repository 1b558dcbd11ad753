/*
 * Presents a list of field sources as one field by superposition: Br, Bz, flux and gradient terms
 * are added source by source, in list order. The magnitude is formed last, from the summed
 * components. With a single source, the field calls, Flux and FluxRow pass straight through to it,
 * which avoids scratch buffers and a second summing. With an empty list the results stay zero.
 */
#include "model/field/FieldEvaluator.h"

#include "model/data/FieldMagnitude.h"
#include "model/field/AxialMagnetSource.h"

#include <algorithm>

// DesignOfMagnet must read magnet before it is moved into m_magnet. Members are initialised in the
// order of their declaration, so that order matters here.
FieldEvaluator::FieldEvaluator(Magnet magnet, SolverKind solver, EvalPath path, SimdLevel simd, LengthUnit unit)
    : m_design(DesignOfMagnet(magnet, unit)), m_magnet(std::move(magnet)), m_settings{solver, path, simd, {}}
{
    // The coils as they are: their NI, not the remanence a design part would carry.
    m_sources.push_back(std::make_shared<AxialMagnetSource>(m_magnet, m_settings));
}

// Each step feeds the next: m_magnet is taken from m_design, and MakeSources needs both m_design
// and m_settings, with Control still in place.
FieldEvaluator::FieldEvaluator(Design design, SolverKind solver, EvalPath path, SimdLevel simd,
                               SourcesControl control)
    : m_design(std::move(design)), m_magnet(AxialCoils(m_design)), m_settings{solver, path, simd, std::move(control)},
      m_sources(MakeSources(m_design, m_settings))
{
    // The evaluator outlives its maker's progress target and flag: they served the making only.
    m_settings.Control = {};
}

SimdLevel FieldEvaluator::Simd() const
{
    for (const auto& s : m_sources)
        if (const auto* axial = dynamic_cast<const AxialMagnetSource*>(s.get()))
            return axial->Simd();
    // With no axial source to ask, an empty FastField is built just to resolve the requested level
    // to one this processor runs.
    return FastField(Magnet{}, m_settings.Solver, m_settings.Simd).Simd();
}

namespace {

// Leaves Bmag alone; FinishMagnitudes must follow once the last source is in.
void Accumulate(FieldSample* sum, const FieldSample* part, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        sum[i].Br += part[i].Br;
        sum[i].Bz += part[i].Bz;
    }
}

void FinishMagnitudes(FieldSample* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i].Bmag = FieldMagnitude(out[i].Br, out[i].Bz);
}

}  // namespace

FieldSample FieldEvaluator::At(double r, double z) const
{
    if (m_sources.size() == 1)
        return m_sources.front()->At(r, z);
    FieldSample f;
    for (const auto& s : m_sources) {
        const FieldSample p = s->At(r, z);
        f.Br += p.Br;
        f.Bz += p.Bz;
    }
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}

void FieldEvaluator::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    if (m_sources.size() == 1)
        return m_sources.front()->Batch(r, z, n, out);
    // The caller's array may hold old values, so it is cleared before the sums. Each source writes
    // to part, because writing to out would overwrite the sources before it.
    std::fill(out, out + n, FieldSample{});
    std::vector<FieldSample> part(n);
    for (const auto& s : m_sources) {
        s->Batch(r, z, n, part.data());
        Accumulate(out, part.data(), n);
    }
    FinishMagnitudes(out, n);
}

void FieldEvaluator::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    if (m_sources.size() == 1)
        return m_sources.front()->Row(z, r, n, out);
    std::fill(out, out + n, FieldSample{});
    std::vector<FieldSample> part(n);
    for (const auto& s : m_sources) {
        s->Row(z, r, n, part.data());
        Accumulate(out, part.data(), n);
    }
    FinishMagnitudes(out, n);
}

double FieldEvaluator::Flux(double r, double z) const
{
    if (m_sources.size() == 1)
        return m_sources.front()->Flux(r, z);
    double psi = 0;
    for (const auto& s : m_sources)
        psi += s->Flux(r, z);
    return psi;
}

// Goes point by point through Flux, since neighbouring points may differ in z and FluxRow takes a
// single height.
void FieldEvaluator::FluxBatch(const double* r, const double* z, std::size_t n, double* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Flux(r[i], z[i]);
}

void FieldEvaluator::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    if (m_sources.size() == 1)
        return m_sources.front()->FluxRow(z, r, n, out);
    std::fill(out, out + n, 0.0);
    std::vector<double> part(n);
    for (const auto& s : m_sources) {
        s->FluxRow(z, r, n, part.data());
        for (std::size_t i = 0; i < n; ++i)
            out[i] += part[i];
    }
}

FieldGradient FieldEvaluator::Gradient(double r, double z) const
{
    // A source that cannot give a gradient throws, as the axial one does for the slices. The
    // exception passes through, so no partial sum is returned.
    FieldGradient g;
    for (const auto& s : m_sources) {
        const FieldGradient p = s->Gradient(r, z);
        g.dBr_dr += p.dBr_dr;
        g.dBr_dz += p.dBr_dz;
        g.dBz_dr += p.dBz_dr;
        g.dBz_dz += p.dBz_dz;
    }
    return g;
}
