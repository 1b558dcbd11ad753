/*
 * Sums the magnet's field over the thin current loops its coils are sliced into, or hands the work
 * to the exact solver. The constructor settles the SIMD level, the cosine table and the coil
 * constants, then either packs the loops into flat arrays or builds the exact batch. For slices,
 * At makes one kernel call over the packed arrays where it can, and otherwise walks the coils
 * through AddCoil. Row and Batch reach the exact kernels directly, or fall back to At point by
 * point.
 */
#include "model/field/FastField.h"

#include "model/exact/CpuSimd.h"
#include "model/slices/CoilSolver.h"
#include "model/field/FieldAtPoint.h"
#include "model/data/FieldMagnitude.h"
#include "model/slices/LoopAxisSeries.h"

#include <algorithm>
#include <cmath>

namespace {

// Loops handed to the kernel at a time: both sheets of up to kChunk / 2 slices.
constexpr int kChunk = 64;

// The most loops a FastField holds packed for the kernel (3 MB); beyond, it walks them per point.
constexpr std::size_t kMaxPackedLoops = 1 << 17;

// SSE2 and Best both land in the default and count as present, so a true result for Best names no
// concrete level.
bool CpuHas(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Avx512:
        return CpuHasAvx512();
    case SimdLevel::Avx2:
        return CpuHasAvx2();
    default:
        return true;
    }
}

SimdLevel Resolve(SimdLevel level)
{
    // Best has to be excluded by name because CpuHas accepts it. Returned unresolved, it would
    // fall into the default of the switches below and run two lanes even on an AVX-512 processor.
    if (level != SimdLevel::Best && CpuHas(level))
        return level;
    if (CpuHas(SimdLevel::Avx512))
        return SimdLevel::Avx512;
    if (CpuHas(SimdLevel::Avx2))
        return SimdLevel::Avx2;
    return SimdLevel::Sse2;
}

// Doubles per register, for example 512 / 64 = 8. It must agree with the kernel KernelFor picks
// for the same level, since the loop runs are padded to this count.
int LanesOf(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Avx512:
        return 8;
    case SimdLevel::Avx2:
        return 4;
    default:
        return 2;
    }
}

exactkernel::Kernels ExactKernelsFor(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Avx512:
        return exactkernel::KernelsAvx512();
    case SimdLevel::Avx2:
        return exactkernel::KernelsAvx2();
    default:
        return exactkernel::KernelsSse2();
    }
}

fastkernel::TermsFn KernelFor(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Avx512:
        return fastkernel::TermsAvx512;
    case SimdLevel::Avx2:
        return fastkernel::TermsAvx2;
    default:
        return fastkernel::TermsSse2;
    }
}

// Where the angle rule does not hold for a loop, its terms as the plain solver forms them instead.
void ReplaceRuleTerms(double rho, double zeta, double pk, double& br, double& bz)
{
    // Takes rho and zeta in units of the loop's radius. The series terms are scaled by pk, which
    // carries the factor PI, whereas the kernel was given the plain k. In the AngleRule case the
    // kernel's values stay as they are.
    switch (ChooseLoopMethod(rho, zeta)) {
    case LoopMethod::AngleRule:
        break;
    case LoopMethod::AxisSeries: {
        const LoopTerms t = AxisSeriesTerms(rho, zeta);
        br = pk * t.Br;
        bz = pk * t.Bz;
        break;
    }
    case LoopMethod::Negligible:
        br = 0;
        bz = 0;
        break;
    }
}

}  // namespace

bool SimdSupported(SimdLevel level) { return CpuHas(level); }

const char* SimdName(SimdLevel level)
{
    switch (Resolve(level)) {
    case SimdLevel::Avx512:
        return "AVX-512";
    case SimdLevel::Avx2:
        return "AVX2";
    default:
        return "SSE2";
    }
}

// The kernel and lane count are initialised from m_simd, so m_simd must stay declared before them
// in the class.
FastField::FastField(const Magnet& magnet, SolverKind solver, SimdLevel simd)
    : m_solver(solver), m_simd(Resolve(simd)), m_terms(KernelFor(m_simd)), m_lanes(LanesOf(m_simd)), m_magnet(magnet)
{
    // The angles as the plain rule forms them: h/2 + i h.
    const double h = PI / fastkernel::kPhiSteps;
    m_phi.h = h;
    for (int i = 0; i < fastkernel::kPhiSteps; ++i) {
        const double c = std::cos(h / 2 + i * h);
        m_phi.cos[i] = c;
        m_phi.cos2[i] = c * c;
    }
    for (const Coil& coil : magnet.Coils) {
        // Value-initialised, so a coil with Nz below 1 keeps zero constants; the Nz tests further
        // down skip it.
        PreparedCoil c{};
        c.Zmin = coil.Zmin;
        c.Zmax = coil.Zmax;
        c.Nz = coil.Nz;
        c.Rmin = coil.Rmin;
        c.Rmax = coil.Rmax;
        c.inner = c.Rmin != 0;
        c.outer = c.Rmax != 0;
        if (c.Nz >= 1) {
            c.dz = (c.Zmax - c.Zmin) / static_cast<double>(c.Nz);
            // k and its signed forms exactly as the plain solver forms them.
            const double NI = coil.NI;
            // With dz = 2, NI = 100 and Rmin = 4, k is 200 / 4 / 5 = 10, so kInner is -10 and
            // pkInner is -10 PI. The inner flag also keeps a zero radius out of the division.
            if (c.inner) {
                const double k = ((c.dz * NI) / c.Rmin) / 5;
                c.kInner = -1.0 * k;
                c.pkInner = (-1.0 * PI) * k;
            }
            if (c.outer) {
                const double k = ((c.dz * NI) / c.Rmax) / 5;
                c.kOuter = +1.0 * k;
                c.pkOuter = (+1.0 * PI) * k;
            }
        }
        // Coils without slices are stored too, so that indices here match those of coilEnd.
        m_coils.push_back(c);
    }
    if (solver == SolverKind::Exact)
        m_exact = ExactBatch(magnet.Coils, ExactKernelsFor(m_simd));
    else
        PackLoops();
}

void FastField::PackLoops()
{
    PackedLoops p;
    for (const PreparedCoil& c : m_coils) {
        if (c.Nz >= 1) {
            // The mid-heights by repeated addition, as AddCoil walks them.
            double z1 = c.Zmin + c.dz / 2;
            // From 0 to 10 with Nz = 5, dz is 2 and the heights are 1, 3, 5, 7, 9. The test
            // against Zmax also yields no loops when Zmax is not above Zmin.
            for (int j = 0; j < c.Nz && z1 < c.Zmax; ++j, z1 += c.dz) {
                if (p.zp.size() + 2 > kMaxPackedLoops)
                    return;  // too many to hold: AddCoil walks them per point
                if (c.inner)
                    p.zp.push_back(z1), p.R.push_back(c.Rmin), p.sk.push_back(c.kInner);
                if (c.outer)
                    p.zp.push_back(z1), p.R.push_back(c.Rmax), p.sk.push_back(c.kOuter);
            }
        }
        // Recorded for an empty coil as well, which then repeats the previous end. Taken before
        // the padding, so the filler loops belong to no coil.
        p.coilEnd.push_back(p.zp.size());
    }
    // Harmless loops fill the last group of lanes; their terms are not used.
    while (p.zp.size() % static_cast<std::size_t>(m_lanes) != 0)
        p.zp.push_back(0), p.R.push_back(1), p.sk.push_back(0);
    // Assigned only once complete: after the early return m_packed stays empty, and At recognises
    // that by the size of coilEnd.
    m_packed = std::move(p);
}

// On the axis a loop needs no angle integral: its term is pk (zeta^2 + 1)^-1.5, with zeta the
// height difference in loop radii. In the loop's own plane that is pk itself.
double FastField::AxisBz(const PreparedCoil& c, double z) const
{
    double sum = 0;
    if (c.Nz < 1)
        return sum;
    double zp = c.Zmin + c.dz / 2;
    for (int j = 0; j < c.Nz && zp < c.Zmax; ++j, zp += c.dz) {
        if (c.inner) {
            const double zeta = (z - zp) / c.Rmin;
            sum += c.pkInner * std::pow(zeta * zeta + 1, -1.5);
        }
        if (c.outer) {
            const double zeta = (z - zp) / c.Rmax;
            sum += c.pkOuter * std::pow(zeta * zeta + 1, -1.5);
        }
    }
    return sum;
}

// For a coil from 0 to 10 and z = 4 the reach is 6. The flags are tested first so that a sheet of
// radius 0 is never divided by.
bool FastField::AngleRuleHolds(const PreparedCoil& c, double r, double z)
{
    // Every loop lies between the coil's ends: when the rule holds for the farther end, it
    // holds for all of them and no loop needs to be looked at.
    const double reach = std::max(std::fabs(z - c.Zmin), std::fabs(z - c.Zmax));
    return (!c.inner || AngleRuleForAll(r / c.Rmin, reach / c.Rmin)) &&
           (!c.outer || AngleRuleForAll(r / c.Rmax, reach / c.Rmax));
}

bool FastField::AngleRuleHoldsForAll(double r, double z) const
{
    for (const PreparedCoil& c : m_coils)
        if (c.Nz >= 1 && !AngleRuleHolds(c, r, z))
            return false;
    return true;
}

// Sums the coil's loops apart and adds the total once, so the rounding follows the same order as
// the packed branch of At.
void FastField::AddCoil(const PreparedCoil& c, double r, double z, double& br, double& bz) const
{
    if (r == 0) {
        bz += AxisBz(c, z);
        br += 0.0;
        return;
    }
    double sumBr = 0, sumBz = 0;
    if (c.Nz >= 1) {
        const bool ruleHolds = AngleRuleHolds(c, r, z);
        alignas(64) double zp[kChunk], R[kChunk], sk[kChunk], pk[kChunk], tBr[kChunk], tBz[kChunk];
        fastkernel::LoopRun run;
        run.zp = zp, run.R = R, run.sk = sk, run.brTerm = tBr, run.bzTerm = tBz;
        double z1 = c.Zmin + c.dz / 2;
        int j = 0;
        while (j < c.Nz && z1 < c.Zmax) {
            int n = 0;
            // Room for two loops is required before a slice is taken, so its sheets are never
            // split between chunks. With both sheets present a full chunk is 32 slices.
            for (; n + 2 <= kChunk && j < c.Nz && z1 < c.Zmax; ++j, z1 += c.dz) {
                if (c.inner)
                    zp[n] = z1, R[n] = c.Rmin, sk[n] = c.kInner, pk[n] = c.pkInner, ++n;
                if (c.outer)
                    zp[n] = z1, R[n] = c.Rmax, sk[n] = c.kOuter, pk[n] = c.pkOuter, ++n;
            }
            // Fill the last group of lanes with harmless loops whose terms are not used.
            int padded = n;
            // Cannot overrun the arrays, as kChunk = 64 is a multiple of 2, 4 and 8.
            while (padded % m_lanes != 0)
                zp[padded] = z + 1, R[padded] = 1, sk[padded] = 0, ++padded;
            run.n = padded;
            m_terms(m_phi, run, r, z);
            // Runs to n, not padded, which leaves the filler out. A term must be replaced before
            // it is added.
            for (int i = 0; i < n; ++i) {
                if (!ruleHolds)
                    ReplaceRuleTerms(r / R[i], (z - zp[i]) / R[i], pk[i], tBr[i], tBz[i]);
                sumBr += tBr[i];
                sumBz += tBz[i];
            }
        }
    }
    bz += sumBz;
    br += sumBr;
}

FieldSample FastField::At(double r, double z) const
{
    if (m_solver != SolverKind::Slices)
        return FieldAtPoint(m_magnet, r, z, m_solver);
    FieldSample f;
    // The packed run has no step that replaces terms, so one coil where the angle rule fails sends
    // the whole point through AddCoil, as do the axis and an unpacked magnet.
    if (r == 0 || m_packed.coilEnd.size() != m_coils.size() || !AngleRuleHoldsForAll(r, z)) {
        for (const PreparedCoil& c : m_coils)
            AddCoil(c, r, z, f.Br, f.Bz);
    } else {
        // One kernel call for the loops of all coils, then each coil's terms summed in order
        // and added as AddCoil adds them.
        thread_local std::vector<double> tBr, tBz, sumBr, sumBz;
        tBr.resize(m_packed.zp.size());
        tBz.resize(m_packed.zp.size());
        // Cleared on each call because the thread's buffers keep the previous point's values; with
        // no loops the kernel is skipped and these zeros are the result.
        sumBr.assign(m_coils.size(), 0.0);
        sumBz.assign(m_coils.size(), 0.0);
        fastkernel::LoopRun run;
        run.n = static_cast<int>(m_packed.zp.size());
        run.zp = m_packed.zp.data(), run.R = m_packed.R.data(), run.sk = m_packed.sk.data();
        run.brTerm = tBr.data(), run.bzTerm = tBz.data();
        run.groups = static_cast<int>(m_coils.size());
        run.ends = m_packed.coilEnd.data(), run.sumBr = sumBr.data(), run.sumBz = sumBz.data();
        if (run.n > 0)
            m_terms(m_phi, run, r, z);
        for (std::size_t c = 0; c < m_coils.size(); ++c) {
            f.Bz += sumBz[c];
            f.Br += sumBr[c];
        }
    }
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}

void FastField::Row(double z, const double* r, std::size_t n, FieldSample* out) const
{
    if (m_solver == SolverKind::Exact) {
        thread_local std::vector<double> zs;
        // The batch takes a height per point, so the row's z is repeated n times; the buffer is
        // per thread, which lets threads share one FastField.
        zs.assign(n, z);
        m_exact.Field(r, zs.data(), n, out);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = At(r[i], z);
}

void FastField::Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const
{
    if (m_solver == SolverKind::Exact) {
        m_exact.Field(r, z, n, out);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = At(r[i], z[i]);
}
