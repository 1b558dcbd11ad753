#include "model/field/FastFlux.h"

#include "model/exact/ExactFlux.h"
#include "model/slices/SlicesFlux.h"
#include "model/slices/CoilSolver.h"
#include "model/slices/LoopAxisSeries.h"

#include <algorithm>

#include <cmath>

namespace {

// Loops handed to the kernel at a time: both sheets of up to kChunk / 2 slices.
constexpr int kChunk = 64;

SimdLevel Widest(SimdLevel level)
{
    if (level != SimdLevel::Best && SimdSupported(level))
        return level;
    for (SimdLevel l : {SimdLevel::Avx512, SimdLevel::Avx2})
        if (SimdSupported(l))
            return l;
    return SimdLevel::Sse2;
}

// Whether the angle rule holds for every loop of the coil seen from (r, z), r > 0: the test grows
// with the height, so the farther end decides.
bool AngleRuleHolds(const FastFlux::Sheets& c, double r, double z)
{
    if (c.Nz < 1)
        return true;
    const double reach = std::max(std::fabs(z - c.Zmin), std::fabs(z - c.Zmax));
    return (c.Rmin == 0 || AngleRuleForAllFlux(r / c.Rmin, reach / c.Rmin)) &&
           (c.Rmax == 0 || AngleRuleForAllFlux(r / c.Rmax, reach / c.Rmax));
}

}  // namespace

FastFlux::FastFlux(const Magnet& magnet, SolverKind solver, SimdLevel simd) : m_magnet(magnet), m_solver(solver)
{
    switch (Widest(simd)) {
    case SimdLevel::Avx512:
        m_terms = fastkernel::FluxTermsAvx512, m_lanes = 8;
        break;
    case SimdLevel::Avx2:
        m_terms = fastkernel::FluxTermsAvx2, m_lanes = 4;
        break;
    default:
        m_terms = fastkernel::FluxTermsSse2, m_lanes = 2;
        break;
    }
    // The angles as the plain rule forms them: h/2 + i h.
    const double h = PI / fastkernel::kPhiSteps;
    m_phi.h = h;
    for (int i = 0; i < fastkernel::kPhiSteps; ++i)
        m_phi.cos[i] = std::cos(h / 2 + i * h);
    for (const Coil& coil : magnet.Coils) {
        Sheets c{};
        c.Zmin = coil.Zmin, c.Zmax = coil.Zmax, c.Nz = coil.Nz, c.Rmin = coil.Rmin, c.Rmax = coil.Rmax;
        if (c.Nz >= 1) {
            c.dz = (c.Zmax - c.Zmin) / static_cast<double>(c.Nz);
            if (c.Rmin != 0)
                c.kInner = -1.0 * (((c.dz * coil.NI) / c.Rmin) / 5);
            if (c.Rmax != 0)
                c.kOuter = +1.0 * (((c.dz * coil.NI) / c.Rmax) / 5);
        }
        m_coils.push_back(c);
    }
}

double FastFlux::CoilSum(const Sheets& c, double r, double z) const
{
    double sum = 0;
    if (c.Nz < 1)
        return sum;
    alignas(64) double zp[kChunk], R[kChunk], sk[kChunk], term[kChunk];
    fastkernel::FluxRun run;
    run.zp = zp, run.R = R, run.sk = sk, run.term = term;
    double z1 = c.Zmin + c.dz / 2;
    int j = 0;
    while (j < c.Nz && z1 < c.Zmax) {
        int n = 0;
        for (; n + 2 <= kChunk && j < c.Nz && z1 < c.Zmax; ++j, z1 += c.dz) {
            if (c.Rmin != 0)
                zp[n] = z1, R[n] = c.Rmin, sk[n] = c.kInner, ++n;
            if (c.Rmax != 0)
                zp[n] = z1, R[n] = c.Rmax, sk[n] = c.kOuter, ++n;
        }
        // Fill the last group of lanes with loops whose terms are not used.
        int padded = n;
        while (padded % m_lanes != 0)
            zp[padded] = z + 1, R[padded] = 1, sk[padded] = 0, ++padded;
        run.n = padded;
        m_terms(m_phi, run, r, z);
        for (int i = 0; i < n; ++i)
            sum += term[i];
    }
    return sum;
}

double FastFlux::At(double r, double z) const
{
    const double ra = std::abs(r);
    double psi = 0;
    if (ra == 0)
        return psi;
    for (std::size_t i = 0; i < m_coils.size(); ++i) {
        const Coil& c = m_magnet.Coils[i];
        if (m_solver == SolverKind::Exact)
            psi += ExactCoilFlux(ra, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.NI);
        else if (AngleRuleHolds(m_coils[i], ra, z))
            psi += CoilSum(m_coils[i], ra, z);
        else  // some loops take the series about the axis: the plain sum chooses loop by loop
            psi += CoilFlux(ra, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
    }
    return psi;
}

void FastFlux::Row(double z, const double* r, std::size_t n, double* out) const
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = At(r[i], z);
}
