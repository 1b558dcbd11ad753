/*
 * Computes the field of a set of coils at many points, packing points that need the same formula
 * together so that a kernel handles several per step. The constructor prepares each coil's two
 * sheets and far series once; Field then walks the points in chunks and has AddCoil add one coil
 * after another into the output, with the magnitude formed last. In AddCoil a point's course is
 * chosen first and decides where its inputs are packed and where its result is read. The work
 * arrays belong to the thread, not the object.
 */
#include "model/exact/ExactBatch.h"

#include "model/exact/ExactLanes.h"
#include "model/exact/ExactSolver.h"
#include "model/data/FieldMagnitude.h"

#include <algorithm>
#include <cmath>

namespace {

// Points handled at a time: bounds the scratch space.
constexpr std::size_t kChunk = 256;

// How a point is served for one coil.
enum class Course : unsigned char { Scalar, Far, Near };

}  // namespace

// Per call: the points' courses, the packed inputs of each kernel and its results.
struct ExactBatch::Scratch {
    std::vector<Course> course;
    std::vector<exactsheet::EndValue> ends;  // 4 per point: sheet (inner, outer) x end (lower, upper)
    std::vector<double> coilBr, coilBz;
    // The far series.
    std::vector<int> farIndex;
    std::vector<double> farRho, farZ, farBr, farBz;
    // The ends: the closed form and the series; each item's slot in `ends`.
    std::vector<int> celSlot, seriesSlot;
    std::vector<double> celQa, celRho, celZeta, celX, celT;
    std::vector<double> serQa, serK, serRho, serZeta, serBr, serBz;

    void Reserve(std::size_t points, int lanes)
    {
        // Up to four ends per point, plus room for the copies Pad appends.
        const std::size_t items = 4 * points + static_cast<std::size_t>(lanes);
        // The arrays grow together, so two sizes speak for all. celQa is tested too because its
        // size depends on the lane count, which may differ between objects that share a thread's
        // scratch.
        if (course.size() >= points && celQa.size() >= items)
            return;
        course.resize(points);
        farIndex.resize(points);
        celSlot.resize(4 * points);
        seriesSlot.resize(4 * points);
        ends.resize(4 * points);
        coilBr.resize(points);
        coilBz.resize(points);
        for (std::vector<double>* v : {&farRho, &farZ, &farBr, &farBz})
            v->resize(points + static_cast<std::size_t>(lanes));
        for (std::vector<double>* v :
             {&celQa, &celRho, &celZeta, &celX, &celT, &serQa, &serK, &serRho, &serZeta, &serBr, &serBz})
            v->resize(items);
    }
};

namespace {

// Pads `count` packed items to a whole number of lanes with copies of the first, in each array.
template <class... Arrays>
int Pad(int count, int lanes, Arrays&... arrays)
{
    // With 5 items and 4 lanes, three copies bring the count to 8. The copies keep leftovers of an
    // earlier call out of the last step; their results are never read back.
    int padded = count;
    while (padded % lanes != 0) {
        ((arrays[static_cast<std::size_t>(padded)] = arrays[0]), ...);
        ++padded;
    }
    return padded;
}

}  // namespace

// The coils are copied. Empty ones keep an entry as well, since AddCoil still adds zeros for them.
ExactBatch::ExactBatch(const std::vector<Coil>& coils, const exactkernel::Kernels& kernels) : m_kernels(kernels)
{
    for (const Coil& c : coils) {
        CoilData d;
        d.coil = c;
        // Written as a negation so that a NaN end also makes the coil empty.
        d.empty = !(c.Zmax > c.Zmin);
        if (!d.empty) {
            d.has[0] = c.Rmin != 0;
            d.has[1] = c.Rmax != 0;
            // The two sheets carry opposite currents, the inner one -NI and the outer one +NI, so
            // summing their fields gives the coil's.
            d.sheet[0] = exactsheet::MakeSheet(c.Zmin, c.Zmax, std::abs(c.Rmin), -c.NI);
            d.sheet[1] = exactsheet::MakeSheet(c.Zmin, c.Zmax, std::abs(c.Rmax), c.NI);
            d.far = MakeExactFarCoil(c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.NI);
        }
        m_coils.push_back(d);
    }
}

int ExactBatch::Sheets() const
{
    int n = 0;
    for (const CoilData& c : m_coils)
        n += c.empty ? 0 : c.has[0] + c.has[1];
    return n;
}

void ExactBatch::Field(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    // AddCoil accumulates into out, so it has to start from zero.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = FieldSample{};
    // One scratch space per thread, kept from call to call.
    thread_local Scratch scratch;
    // Sized for a full chunk even when n is small, so later calls on this thread with the same
    // lane count allocate nothing.
    scratch.Reserve(kChunk, m_kernels.lanes);
    // 600 points run as chunks of 256, 256 and 88. Within a chunk the coils are added in their
    // stored order, which fixes the rounding of each sum.
    for (std::size_t base = 0; base < n; base += kChunk) {
        const std::size_t count = std::min(kChunk, n - base);
        for (const CoilData& c : m_coils)
            AddCoil(c, r + base, z + base, count, out + base, scratch);
    }
    // Magnitudes do not add up over coils, so this waits for the complete components.
    for (std::size_t i = 0; i < n; ++i)
        out[i].Bmag = FieldMagnitude(out[i].Br, out[i].Bz);  // as FieldAtPoint forms it
}

// Adds one coil's field to out. n must not exceed kChunk, the size the scratch was reserved for.
void ExactBatch::AddCoil(const CoilData& c, const double* r, const double* z, std::size_t n, FieldSample* out,
                         Scratch& s) const
{
    if (c.empty) {
        // ExactCoilField gives zeros, which FieldAtPoint adds.
        for (std::size_t j = 0; j < n; ++j) {
            // Not without effect: adding 0.0 turns a sum of -0 into +0, which matters for bit
            // equality.
            out[j].Bz += 0.0;
            out[j].Br += 0.0;
        }
        return;
    }
    const int lanes = m_kernels.lanes;
    int nFar = 0, nCel = 0, nSer = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const double rho = std::abs(r[j]);
        Course course = Course::Scalar;
        if (rho == 0) {
            course = Course::Scalar;  // the axis: the scalar closed form
        } else if (InExactFarZone(c.far, rho, z[j])) {
            course = Course::Far;
            // Packed item nFar belongs to point j; the index carries the result back after the
            // kernel has run.
            s.farIndex[static_cast<std::size_t>(nFar)] = static_cast<int>(j);
            s.farRho[static_cast<std::size_t>(nFar)] = rho;
            s.farZ[static_cast<std::size_t>(nFar)] = z[j];
            ++nFar;
        } else {
            course = Course::Near;
            exactsheet::EndValue* ends = &s.ends[4 * j];
            double zetas[4];
            // This pass only classifies. A single Special end sends the whole point to the scalar
            // code, so nothing is queued until every end of both sheets is known.
            for (int sh = 0; sh < 2 && course == Course::Near; ++sh) {
                const exactsheet::Sheet& sheet = c.sheet[sh];
                // A skipped sheet leaves its zetas and ends unset, so the later loops must repeat
                // this test before they read them.
                if (!c.has[sh] || sheet.qa == 0)
                    continue;
                for (int e = 0; e < 2; ++e) {
                    const double zeta = zetas[2 * sh + e] = 0.25 * z[j] - sheet.qz[e];
                    ends[2 * sh + e].kind = exactsheet::ClassifyEnd(sheet, rho, zeta);
                    if (ends[2 * sh + e].kind == exactsheet::EndKind::Special)
                        course = Course::Scalar;
                }
            }
            if (course == Course::Near) {
                for (int sh = 0; sh < 2; ++sh) {
                    const exactsheet::Sheet& sheet = c.sheet[sh];
                    if (!c.has[sh] || sheet.qa == 0)
                        continue;
                    for (int e = 0; e < 2; ++e) {
                        // Point 3, outer sheet, upper end gives 4 * 3 + 2 * 1 + 1 = 15.
                        const int slot = static_cast<int>(4 * j) + 2 * sh + e;
                        const double zeta = zetas[2 * sh + e];
                        if (ends[2 * sh + e].kind == exactsheet::EndKind::Cel) {
                            const std::size_t k = static_cast<std::size_t>(nCel++);
                            s.celSlot[k] = slot;
                            s.celQa[k] = sheet.qa, s.celRho[k] = rho, s.celZeta[k] = zeta;
                        } else {
                            const std::size_t k = static_cast<std::size_t>(nSer++);
                            s.seriesSlot[k] = slot;
                            s.serQa[k] = sheet.qa, s.serK[k] = sheet.kEnd, s.serRho[k] = rho, s.serZeta[k] = zeta;
                        }
                    }
                }
            }
        }
        s.course[j] = course;
    }

    if (nFar > 0) {
        exactkernel::FarItems it;
        it.n = Pad(nFar, lanes, s.farRho, s.farZ);
        it.rho = s.farRho.data(), it.z = s.farZ.data(), it.br = s.farBr.data(), it.bz = s.farBz.data();
        m_kernels.far(c.far, it);
        // Runs to nFar rather than it.n, which leaves out the padding.
        for (int k = 0; k < nFar; ++k) {
            const std::size_t j = static_cast<std::size_t>(s.farIndex[static_cast<std::size_t>(k)]);
            s.coilBr[j] = s.farBr[static_cast<std::size_t>(k)];
            s.coilBz[j] = s.farBz[static_cast<std::size_t>(k)];
        }
    }
    if (nCel > 0) {
        exactkernel::CelItems it;
        it.n = Pad(nCel, lanes, s.celQa, s.celRho, s.celZeta);
        it.qa = s.celQa.data(), it.rho = s.celRho.data(), it.zeta = s.celZeta.data();
        it.x = s.celX.data(), it.t = s.celT.data();
        m_kernels.cel(it);
        for (int k = 0; k < nCel; ++k) {
            exactsheet::EndValue& v = s.ends[static_cast<std::size_t>(s.celSlot[static_cast<std::size_t>(k)])];
            // first and second hold the closed form's x and t here but the series' br and bz
            // below; the kind stored during classification tells them apart.
            v.first = s.celX[static_cast<std::size_t>(k)];
            v.second = s.celT[static_cast<std::size_t>(k)];
        }
    }
    if (nSer > 0) {
        exactkernel::SeriesItems it;
        it.n = Pad(nSer, lanes, s.serQa, s.serK, s.serRho, s.serZeta);
        it.qa = s.serQa.data(), it.kEnd = s.serK.data(), it.rho = s.serRho.data(), it.zeta = s.serZeta.data();
        it.br = s.serBr.data(), it.bz = s.serBz.data();
        m_kernels.series(it);
        for (int k = 0; k < nSer; ++k) {
            exactsheet::EndValue& v = s.ends[static_cast<std::size_t>(s.seriesSlot[static_cast<std::size_t>(k)])];
            v.first = s.serBr[static_cast<std::size_t>(k)];
            v.second = s.serBz[static_cast<std::size_t>(k)];
        }
    }

    const Coil& k = c.coil;
    for (std::size_t j = 0; j < n; ++j) {
        BrBz f;
        switch (s.course[j]) {
        case Course::Scalar:
            // Gets the signed r, unlike the kernels, which were given |r|; hence the other two
            // courses turn Br for negative r themselves.
            f = ExactCoilField(r[j], z[j], k.Zmin, k.Zmax, k.Rmin, k.Rmax, k.NI);
            break;
        case Course::Far:
            f.Br = s.coilBr[j];
            f.Bz = s.coilBz[j];
            if (r[j] < 0)
                f.Br = -f.Br;
            break;
        case Course::Near: {
            // As ExactCoilField adds its sheets: inner first, then outer.
            const double rho = std::abs(r[j]);
            for (int sh = 0; sh < 2; ++sh) {
                if (!c.has[sh])
                    continue;
                BrBz sheet;
                // With qa zero no end was queued for this sheet, so its slots may hold values of
                // an earlier coil and must not be combined.
                if (c.sheet[sh].qa != 0) {
                    const exactsheet::EndValue* ends = &s.ends[4 * j + 2 * static_cast<std::size_t>(sh)];
                    exactsheet::CombineEnds(c.sheet[sh], rho, ends[0], ends[1], sheet.Br, sheet.Bz);
                }
                f.Br += sheet.Br;
                f.Bz += sheet.Bz;
            }
            if (r[j] < 0)
                f.Br = -f.Br;
            break;
        }
        }
        // The coil's sheets are summed in f before they reach out. Adding each sheet straight to
        // out would round differently and break the bit-for-bit match.
        out[j].Bz += f.Bz;
        out[j].Br += f.Br;
    }
}
