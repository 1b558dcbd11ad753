/*
 * Turns magnets and coils into field sources built from their equivalent currents. The constructor
 * sorts the currents into discs, windings and cones, then makes one series of them all; from then
 * on the evaluators only read these. A point in the series' zone is answered by that series, any
 * other point by a sum over the elements. Rows and batches on the fast path gather the zone's
 * points into blocks for the SIMD kernel. A rectangular magnet at a slanted angle is instead the
 * sum of an axial and a radial source.
 */
#include "model/field/PartSources.h"

#include "model/field/AxialMagnetSource.h"

#include "model/data/FieldMagnitude.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"

#include <cmath>
#include <stdexcept>

namespace {

// Runs while the sources are being made, so a sliced solve of such a part ends with a message
// naming it and never falls back to the exact field unasked.
void RefuseSlices(const SourceSettings& settings, const std::string& label)
{
    if (settings.Solver == SolverKind::Slices)
        throw InputError(label + " has no sliced model: use the exact solver");
}

serieskernel::Kernel KernelFor(SimdLevel level)
{
    // Best accepts whatever level the processor supports, so the tests below must go from the
    // widest down. A level asked for by name matches itself alone: Avx512 on a processor without
    // it ends at Sse2, even where Avx2 is supported.
    const auto usable = [&](SimdLevel l) { return (level == l || level == SimdLevel::Best) && SimdSupported(l); };
    if (usable(SimdLevel::Avx512))
        return serieskernel::KernelAvx512();
    if (usable(SimdLevel::Avx2))
        return serieskernel::KernelAvx2();
    return serieskernel::KernelSse2();
}

}  // namespace

// Leaves the element lists empty and the series unmade: the constructor that delegates here has to
// fill the lists and then call Prepare.
CurrentPartSource::CurrentPartSource(std::string name, const SourceSettings& settings)
    : m_name(std::move(name)), m_path(settings.Path), m_kernel(KernelFor(settings.Simd))
{
}

sources::SourceValue CurrentPartSource::Value(double r, double z, bool withPsi) const
{
    // The zone is tested with |r|, as a negative r is the mirrored point at the same distance from
    // the axis; the evaluators still get the signed r.
    if (sources::InSeriesZone(m_series, std::abs(r), z))
        return sources::SeriesField(m_series, r, z, withPsi);
    sources::SourceValue sum;
    for (const auto& d : m_discs) {
        const auto v = sources::DiscField(d, r, z, withPsi);
        sum.Br += v.Br, sum.Bz += v.Bz, sum.Psi += v.Psi;
    }
    for (const auto& w : m_windings) {
        const auto v = sources::WindingField(w, r, z, withPsi);
        sum.Br += v.Br, sum.Bz += v.Bz, sum.Psi += v.Psi;
    }
    for (const auto& c : m_cones) {
        const auto v = sources::ConeField(c, r, z, withPsi);
        sum.Br += v.Br, sum.Bz += v.Bz, sum.Psi += v.Psi;
    }
    return sum;
}

FieldSample CurrentPartSource::At(double r, double z) const
{
    const auto v = Value(r, z, false);
    return {v.Br, v.Bz, FieldMagnitude(v.Br, v.Bz)};
}

// With z null the n points share the height zRow. Each result lands at its point's own index,
// whichever way it was computed.
void CurrentPartSource::Samples(const double* r, const double* z, double zRow, std::size_t n, FieldSample* out) const
{
    // Without a usable series no point can go to the kernel, so this case shares the plain path.
    if (m_path == EvalPath::Plain || !m_series.usable) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = CurrentPartSource::At(r[i], z ? z[i] : zRow);
        return;
    }
    // The points in the series' zone go to the kernel a block at a time, the others one by one.
    constexpr int kBlock = 64;
    // Padding adds at most lanes - 1 points, so the 8 spare entries are enough for kernels of up
    // to 8 lanes.
    double rho[kBlock + 8], zz[kBlock + 8], br[kBlock + 8], bz[kBlock + 8];
    std::size_t index[kBlock];
    int count = 0;
    const auto flush = [&] {
        if (count == 0)
            return;
        int padded = count;
        // The kernel takes whole groups of lanes. Repeating the last real point fills the group
        // with a point known to lie in the zone: 61 points at 8 lanes become 64. The copies'
        // results are dropped, as the loop below stops at count.
        while (padded % m_kernel.lanes != 0) {
            rho[padded] = rho[count - 1], zz[padded] = zz[count - 1];
            ++padded;
        }
        m_kernel.field(m_series, rho, zz, padded, br, bz);
        for (int k = 0; k < count; ++k) {
            const std::size_t i = index[k];
            // The kernel was given |r|. Br is odd in r and Bz even, so only Br takes its sign
            // back.
            const double b = r[i] < 0 ? -br[k] : br[k];
            out[i] = {b, bz[k], FieldMagnitude(b, bz[k])};
        }
        // Without this the next point would be written past the block and old points would be sent
        // again.
        count = 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double zi = z ? z[i] : zRow;
        const double ri = std::abs(r[i]);
        if (sources::InSeriesZone(m_series, ri, zi)) {
            rho[count] = ri, zz[count] = zi, index[count] = i;
            if (++count == kBlock)
                flush();
        } else {
            out[i] = CurrentPartSource::At(r[i], zi);
        }
    }
    // Sends the last, partly filled block; flush returns at once when nothing is waiting.
    flush();
}

void CurrentPartSource::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    Samples(r, z, 0, n, out);
}

void CurrentPartSource::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    Samples(r, nullptr, z, n, out);
}

double CurrentPartSource::Flux(double r, double z) const { return Value(r, z, true).Psi; }

// Goes point by point on either path, since the kernel is called for Br and Bz alone and psi has
// to come from Value.
void CurrentPartSource::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Value(r[i], z, true).Psi;
}

FieldGradient CurrentPartSource::Gradient(double r, double z) const
{
    FieldGradient g;
    // The same test as in Value, so the field and its gradient at a point come from the same
    // model, series or sum.
    if (sources::InSeriesZone(m_series, std::abs(r), z)) {
        const auto s = sources::SeriesGradient(m_series, r, z);
        return {s.dBr_dr, s.dBr_dz, s.dBz_dr, s.dBz_dz};
    }
    auto add = [&](const sources::SourceGradient& p) {
        g.dBr_dr += p.dBr_dr, g.dBr_dz += p.dBr_dz, g.dBz_dr += p.dBz_dr, g.dBz_dz += p.dBz_dz;
    };
    for (const auto& d : m_discs)
        add(sources::DiscGradient(d, r, z));
    for (const auto& w : m_windings)
        add(sources::WindingGradient(w, r, z));
    for (const auto& c : m_cones)
        add(sources::ConeGradient(c, r, z));
    return g;
}

CurrentPartSource::CurrentPartSource(const EquivalentCurrents& currents, std::string name,
                                     const SourceSettings& settings)
    : CurrentPartSource(std::move(name), settings)
{
    for (const CurrentElement& e : currents) {
        switch (e.Type) {
        case CurrentElement::Disc: m_discs.push_back({e.R1, e.R2, e.Z1, e.Value}); break;
        case CurrentElement::Winding: m_windings.push_back({e.R1, e.R2, e.Z1, e.Z2, e.Value}); break;
        // For example, a Value of 50 between Z1 = 1 and Z2 = 3 becomes a winding of 100
        // ampere-turns with both radii at R1.
        case CurrentElement::Sheet:
            // A sheet is a winding without width: its ampere-turns are K times its height.
            m_windings.push_back({e.R1, e.R1, e.Z1, e.Z2, e.Value * (e.Z2 - e.Z1)});
            break;
        case CurrentElement::Cone: m_cones.push_back({e.R1, e.Z1, e.R2, e.Z2, e.Value}); break;
        case CurrentElement::Shell:
            // A sphere's field has a closed form of its own (SphereSource).
            throw std::logic_error("a spherical shell is not a current part");
        }
    }
    // Has to come after the loop: the series is made from the lists as they stand, and an element
    // added later would be missing from the far field.
    Prepare();
}

// Depends on the order of CurrentsOf: elements 0 and 1 are the sheets, 2 and 3 the discs, so at
// least four must come back. A change of that order has to be made here too.
AngledMagnetSource::AngledMagnetSource(const MagnetPart& part, const PartContext& context, std::string name,
                                       const SourceSettings& settings)
    : m_name(std::move(name))
{
    const EquivalentCurrents all = CurrentsOf(part, context);
    // The two sheets (inner, outer) are the axial coil's; the discs the radial part's.
    Coil coil;
    coil.Zmin = part.ZBottom, coil.Zmax = part.ZTop, coil.Rmin = part.RInner, coil.Rmax = part.ROuter;
    coil.Nz = part.Slices, coil.Nr = part.Nr;
    coil.NI = all[1].Value;
    m_axial = std::make_unique<AxialMagnetSource>(Magnet{{coil}}, settings);
    m_radial = std::make_unique<CurrentPartSource>(EquivalentCurrents{all[2], all[3]}, m_name, settings);
}

FieldSample AngledMagnetSource::At(double r, double z) const
{
    const FieldSample a = m_axial->At(r, z), b = m_radial->At(r, z);
    // The magnitude is taken from the summed components, as magnitudes do not add: (3, 0) and (0,
    // 4) give 5, not 7.
    return {a.Br + b.Br, a.Bz + b.Bz, FieldMagnitude(a.Br + b.Br, a.Bz + b.Bz)};
}

void AngledMagnetSource::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    // The axial source writes straight into out and only the radial one needs a buffer. Each sum
    // is built in full before it is assigned, so it reads the axial values of out[i] throughout.
    std::vector<FieldSample> b(n);
    m_axial->Batch(r, z, n, out);
    m_radial->Batch(r, z, n, b.data());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {out[i].Br + b[i].Br, out[i].Bz + b[i].Bz, FieldMagnitude(out[i].Br + b[i].Br, out[i].Bz + b[i].Bz)};
}

void AngledMagnetSource::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    // Calls Row on both halves, not Batch, so that each can use what it gains from a shared z.
    std::vector<FieldSample> b(n);
    m_axial->Row(z, r, n, out);
    m_radial->Row(z, r, n, b.data());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {out[i].Br + b[i].Br, out[i].Bz + b[i].Bz, FieldMagnitude(out[i].Br + b[i].Br, out[i].Bz + b[i].Bz)};
}

double AngledMagnetSource::Flux(double r, double z) const { return m_axial->Flux(r, z) + m_radial->Flux(r, z); }

void AngledMagnetSource::FluxRow(double z, const double* r, std::size_t n, double* out) const
{
    // Psi is linear in the currents, so the two halves simply add, as do the gradients below.
    std::vector<double> b(n);
    m_axial->FluxRow(z, r, n, out);
    m_radial->FluxRow(z, r, n, b.data());
    for (std::size_t i = 0; i < n; ++i)
        out[i] += b[i];
}

FieldGradient AngledMagnetSource::Gradient(double r, double z) const
{
    const FieldGradient a = m_axial->Gradient(r, z), b = m_radial->Gradient(r, z);
    return {a.dBr_dr + b.dBr_dr, a.dBr_dz + b.dBr_dz, a.dBz_dr + b.dBz_dr, a.dBz_dz + b.dBz_dz};
}

namespace {

// One source per part of `kind`, made of the part's equivalent currents.
void MakeCurrentSources(PartKind kind, const Design& design, const SourceSettings& settings,
                        std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    const PartContext context = ContextOf(design);
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        if (KindOf(design.Parts[i]) != kind)
            continue;
        const std::string label = KindLabel(design, i);
        // Comes after the test of the kind, so a design without such parts still passes with the
        // slices solver.
        RefuseSlices(settings, label);
        const auto* magnet = std::get_if<MagnetPart>(&design.Parts[i]);
        // Only a rectangle whose angle matches no plain direction is split into two sources. The
        // order of the tests matters: a coil gives a null magnet, and Angle may be read only once
        // it is known to be set.
        if (magnet && magnet->Outline.empty() && magnet->Angle && !DirectionOfMagnetAngle(*magnet->Angle))
            sources.push_back(std::make_shared<AngledMagnetSource>(*magnet, context, label, settings));
        else
            sources.push_back(std::make_shared<CurrentPartSource>(CurrentsOf(design.Parts[i], context), label, settings));
    }
}

}  // namespace

void MakeRadialMagnetSources(const Design& design, const SourceSettings& settings,
                             std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    MakeCurrentSources(PartKind::RadialMagnet, design, settings, sources);
}

void MakeCoilSources(const Design& design, const SourceSettings& settings,
                     std::vector<std::shared_ptr<const FieldSource>>& sources)
{
    MakeCurrentSources(PartKind::Coil, design, settings, sources);
}
