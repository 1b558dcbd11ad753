#pragma once
// The axially magnetised magnets: each a coil of two current sheets (Magnet.h), computed by the
// sliced model or the exact sheets, one point at a time (the plain path) or by the SIMD kernels.
// All of a design's axial magnets form one source, so that their sheets are summed in coil order
// as the coil solvers sum them.

#include "model/data/Magnet.h"
#include "model/field/FastField.h"
#include "model/field/FastFlux.h"
#include "model/field/FieldSource.h"

class AxialMagnetSource final : public FieldSource {
public:
    AxialMagnetSource(Magnet magnet, const SourceSettings& settings);

    FieldSample At(double r, double z) const override;
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const override;
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const override;
    double Flux(double r, double z) const override;
    void FluxRow(double z, const double* r, std::size_t n, double* out) const override;
    // Exact solver only: the sum of the sheets' gradients (the slices have none).
    FieldGradient Gradient(double r, double z) const override;
    std::string Describe() const override { return "the axially magnetised magnets"; }

    const Magnet& Coils() const { return m_magnet; }
    SimdLevel Simd() const { return m_fast.Simd(); }

private:
    Magnet m_magnet;
    SolverKind m_solver;
    EvalPath m_path;
    FastField m_fast;
    FastFlux m_flux;
};

// The factory of Sources.cpp: one source for the design's axially magnetised magnets, if it has any.
void MakeAxialMagnetSources(const Design& design, const SourceSettings& settings,
                            std::vector<std::shared_ptr<const FieldSource>>& sources);
