// The magnet reader and the solvers: any text is read or refused with InputError; for a magnet
// whose lengths and NI are 0 or of size 1e-50 to 1e50, every solver gives finite values at the
// test points (those of its line-data section, the axis, the sheets, the ends, tiny radii), and
// every SIMD level of the fast path gives the same bits.

#include "FuzzCheck.h"

#include "model/field/FastField.h"
#include "model/field/FieldAtPoint.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool InDomain(double v)
{
    const double a = std::fabs(v);
    return a == 0 || (a >= 1e-50 && a <= 1e50);
}

bool MagnetInDomain(const Magnet& m)
{
    for (const Coil& c : m.Coils)
        if (!InDomain(c.Zmin) || !InDomain(c.Zmax) || !InDomain(c.Rmin) || !InDomain(c.Rmax) || !InDomain(c.NI))
            return false;
    return true;
}

// The solvers' work grows with the slices; the fuzzer wants many inputs a second.
bool Small(const Magnet& m)
{
    long long loops = 0;
    for (const Coil& c : m.Coils)
        loops += c.Nz;
    return m.Coils.size() <= 8 && loops <= 400;
}

bool Finite(const FieldSample& f) { return std::isfinite(f.Br) && std::isfinite(f.Bz) && std::isfinite(f.Bmag); }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    MagnetFile file;
    try {
        file = ReadMagnet(in, "fuzz.txt");
    } catch (const InputError&) {
        return 0;
    }
    Require(file.Report == FormatCoilReport(file.magnet), "the report is the report of the coils read");
    const Magnet& magnet = file.magnet;

    struct Point {
        double r, z;
    };
    std::vector<Point> points = {{0, 0}, {1e-310, 0.1}, {3.9e-16, 0.1}, {1e-8, -1}};
    try {
        const LineStarts starts = ReadLineStarts(file.Tail);
        for (std::size_t k = 0; k < starts.R.size() && k < 12; ++k)
            points.push_back({starts.R[k], starts.Z[k]});
    } catch (const InputError&) {
    }
    for (std::size_t i = 0; i < magnet.Coils.size() && i < 2; ++i) {
        const Coil& c = magnet.Coils[i];
        points.push_back({c.Rmin, c.Zmin});
        points.push_back({c.Rmax, c.Zmax});
        points.push_back({c.Rmax, c.Zmin / 2 + c.Zmax / 2});
        points.push_back({c.Rmax * 1e-9, c.Zmax * 3});
    }
    if (!Small(magnet))
        return 0;

    const bool promised = MagnetInDomain(magnet);
    const SimdLevel levels[] = {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512};
    std::vector<FastField> fast, exactBatch;
    for (SimdLevel level : levels)
        if (SimdSupported(level)) {
            fast.emplace_back(magnet, SolverKind::Slices, level);
            exactBatch.emplace_back(magnet, SolverKind::Exact, level);
        }

    for (const Point& p : points) {
        if (!std::isfinite(p.r) || !std::isfinite(p.z))
            continue;
        const bool inside = promised && std::fabs(p.r) <= 1e50 && std::fabs(p.z) <= 1e50;
        const FieldSample plain = FieldAtPoint(magnet, p.r, p.z, SolverKind::Slices);
        const FieldSample exact = FieldAtPoint(magnet, p.r, p.z, SolverKind::Exact);
        if (inside) {
            Require(Finite(plain), "the slices give finite values");
            Require(Finite(exact), "the exact solver gives finite values");
        }
        const FieldSample first = fast.front().At(p.r, p.z);
        if (inside)
            Require(Finite(first), "the fast path gives finite values");
        for (const FastField& f : fast) {
            const FieldSample s = f.At(p.r, p.z);
            Require(SameBits(s.Br, first.Br) && SameBits(s.Bz, first.Bz), "every SIMD level gives the same bits");
        }
    }
    // The exact solver's batch path gives the scalar solver's bits at every SIMD level.
    std::vector<double> rs, zs;
    for (const Point& p : points)
        if (std::isfinite(p.r) && std::isfinite(p.z))
            rs.push_back(p.r), zs.push_back(p.z);
    std::vector<FieldSample> batch(rs.size());
    for (const FastField& f : exactBatch) {
        f.Batch(rs.data(), zs.data(), rs.size(), batch.data());
        for (std::size_t i = 0; i < rs.size(); ++i) {
            const FieldSample one = FieldAtPoint(magnet, rs[i], zs[i], SolverKind::Exact);
            Require(SameBits(batch[i].Br, one.Br) && SameBits(batch[i].Bz, one.Bz),
                    "the exact batch path gives the scalar path's bits");
        }
    }
    return 0;
}
