#pragma once
// The parts whose fields are computed only exactly, one source per part: radially magnetised
// magnets (their equivalent currents are two disc sheets on the end faces) and coils (a winding
// of uniform current density). The slices solver has no model of them: their factories refuse a
// design that holds one when it is asked for, naming the part.

#include "model/field/FieldSource.h"
#include "model/parts/PartShape.h"
#include "model/sources/AxialSeries.h"
#include "model/sources/ConeSheet.h"
#include "model/sources/SeriesKernel.h"
#include "model/sources/SourceFields.h"

#include <string>
#include <vector>

// The common part: a set of disc sheets and windings, summed point by point; far from them the
// series of all together, on the fast path by the SIMD kernel for the points of a row or batch
// that lie there.
class CurrentPartSource : public FieldSource {
public:
    // The source of a part's equivalent currents (disc sheets and windings; a sheet as a winding
    // without width).
    CurrentPartSource(const EquivalentCurrents& currents, std::string name, const SourceSettings& settings);

    FieldSample At(double r, double z) const override;
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const override;
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const override;
    double Flux(double r, double z) const override;
    void FluxRow(double z, const double* r, std::size_t n, double* out) const override;
    FieldGradient Gradient(double r, double z) const override;
    std::string Describe() const override { return m_name; }

protected:
    CurrentPartSource(std::string name, const SourceSettings& settings);
    sources::SourceValue Value(double r, double z, bool withPsi) const;
    // Makes the series of the far zone: the constructors call it once their parts are in.
    void Prepare() { m_series = sources::MakeAxialSeries(m_discs, m_windings, m_cones); }

    std::vector<sources::DiscSheet> m_discs;
    std::vector<sources::Winding> m_windings;
    std::vector<sources::ConeSheet> m_cones;
    sources::AxialSeries m_series;

private:
    // The samples of points (r[i], z[i] or z) for i < n.
    void Samples(const double* r, const double* z, double zRow, std::size_t n, FieldSample* out) const;

    std::string m_name;
    EvalPath m_path;
    serieskernel::Kernel m_kernel;
};

// A rectangular magnet magnetised at an angle: the axial magnet of M cos (its sheets computed as
// the axially magnetised magnets are, on the same path) and the disc sheets of M sin, summed.
class AngledMagnetSource final : public FieldSource {
public:
    AngledMagnetSource(const MagnetPart& part, const PartContext& context, std::string name,
                       const SourceSettings& settings);

    FieldSample At(double r, double z) const override;
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const override;
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const override;
    double Flux(double r, double z) const override;
    void FluxRow(double z, const double* r, std::size_t n, double* out) const override;
    FieldGradient Gradient(double r, double z) const override;
    std::string Describe() const override { return m_name; }

private:
    std::string m_name;
    std::unique_ptr<const FieldSource> m_axial, m_radial;
};

// The factories of Sources.cpp: a source of its currents (model/parts) for each radially
// magnetised magnet (two disc sheets; its field does not depend on the length unit) and for each
// coil (a winding whose field scales as 1 / size: the current density is taken per cm of the
// design's unit).
void MakeRadialMagnetSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources);
void MakeCoilSources(const Design& design, const SourceSettings& settings,
                     std::vector<std::shared_ptr<const FieldSource>>& sources);
