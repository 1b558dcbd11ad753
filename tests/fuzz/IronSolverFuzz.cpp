// The iron mesher and solver: bytes become an outline of 3 to 10 points (any r and z, refused
// outlines included), a magnet beside it and either a mu_r or a B-H table (any values). Every
// input ends in InputError or in a solution whose field and flux are finite at a few points.
// Thousands of inputs a minute: the mesh is as coarse as the solver allows, a problem of a detail
// far finer than its extent is left out before meshing, one whose mesh or Newton's iterations
// still grow past a small bound is cancelled through the solver's own flag once the verbose report
// says so (a test of cancelling too), and the linear algebra runs on one thread.

#include "FuzzCheck.h"

#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"

#include "model/data/Cancelled.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A signed value in [-32, 32) in steps of 1/1024.
    double Coordinate() { return (double((Byte() << 8) | Byte()) - 32768) / 1024; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size, m_at = 0;
};

// Past these a problem is not worth its time here: the small ones reach the same code.
constexpr long kMaxTriangles = 2500;
constexpr int kMaxNewton = 12;

// The smallest feature of the problem over its extent, as the mesher sizes its elements by it:
// the iron's thickness (its area over its longest side), the magnet's size and the gap between
// them. A problem finer than kMinDetail would only be cancelled once Gmsh had meshed it.
constexpr double kMinDetail = 1.0 / 64;

double Distance(const std::array<double, 2>& p, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1], len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((p[0] - a[0]) * dr + (p[1] - a[1]) * dz) / len2, 0.0, 1.0) : 0;
    return std::hypot(p[0] - a[0] - t * dr, p[1] - a[1] - t * dz);
}

double Detail(const Outline& o, const MagnetPart& m)
{
    double r0 = m.RInner, r1 = m.ROuter, z0 = m.ZBottom, z1 = m.ZTop;
    double i0 = INFINITY, i1 = -INFINITY, j0 = INFINITY, j1 = -INFINITY;
    for (const auto& p : o) {
        i0 = std::min(i0, p[0]), i1 = std::max(i1, p[0]), j0 = std::min(j0, p[1]), j1 = std::max(j1, p[1]);
        r0 = std::min(r0, p[0]), r1 = std::max(r1, p[0]), z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
    }
    const double side = std::max(i1 - i0, j1 - j0);
    double fine = std::min({side, std::abs(OutlineArea(o)) / side, std::max(m.ROuter - m.RInner, m.ZTop - m.ZBottom)});
    if (!OutlineOverlapsBox(o, m.RInner, m.ROuter, m.ZBottom, m.ZTop)) {
        const std::array<double, 2> corners[4] = {
            {m.RInner, m.ZBottom}, {m.ROuter, m.ZBottom}, {m.ROuter, m.ZTop}, {m.RInner, m.ZTop}};
        for (std::size_t i = 0; i < o.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                fine = std::min(fine, Distance(corners[k], o[i], o[(i + 1) % o.size()]));
                fine = std::min(fine, Distance(o[i], corners[k], corners[(k + 1) % 4]));
            }
    }
    return fine / std::hypot(r1 - r0, z1 - z0);
}

// Sets `cancel` when the report shows a mesh or a Newton count past the bounds.
void Watch(const std::string& line, std::atomic<bool>& cancel)
{
    const char* mesh = "iron: mesh ";
    const char* newton = "iron: Newton ";
    if (line.rfind(mesh, 0) == 0 && std::atol(line.c_str() + std::strlen(mesh)) > kMaxTriangles)
        cancel = true;
    if (line.rfind(newton, 0) == 0 && std::atoi(line.c_str() + std::strlen(newton)) >= kMaxNewton)
        cancel = true;
}

}  // namespace

// The sparse factorisation's BLAS would start its threads for every small solve and spin them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using SetThreads = void (*)(int);
    if (const auto set = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "openblas_set_num_threads")))
        set(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    IronPart iron;
    iron.Name = "fuzz";
    const int points = 3 + in.Byte() % 8;
    for (int i = 0; i < points; ++i) {
        const double r = in.Coordinate(), z = in.Coordinate();
        iron.Outline.push_back({r, z});
    }
    const int kind = in.Byte() % 3;
    if (kind == 0) {
        iron.MuR = std::pow(10.0, (in.Byte() - 32) / 16.0);
    } else if (kind == 1) {
        const int rows = 1 + in.Byte() % 6;
        for (int i = 0; i < rows; ++i)
            iron.BH.push_back({std::pow(10.0, in.Byte() / 32.0), in.Byte() / 64.0});
    } else {
        iron.Material = BuiltInIronMaterials()[in.Byte() % BuiltInIronMaterials().size()];
    }
    MagnetPart magnet;
    magnet.Name = "m";
    magnet.RInner = std::fabs(in.Coordinate()) / 4;
    magnet.ROuter = magnet.RInner + 0.1 + std::fabs(in.Coordinate()) / 4;
    magnet.ZBottom = in.Coordinate();
    magnet.ZTop = magnet.ZBottom + 0.1 + std::fabs(in.Coordinate()) / 4;
    magnet.Br = 1.4;
    Design design;
    design.Parts = {magnet, iron};
    // Outlines the solver refuses (no area, crossing themselves) still go on to be refused.
    if (OutlineArea(iron.Outline) != 0 && Detail(iron.Outline, magnet) < kMinDetail)
        return 0;
    try {
        const FieldEvaluator alone(Design{LengthUnit::Centimetre, 20, {magnet}, std::nullopt}, SolverKind::Exact);
        std::atomic<bool> cancel = false;
        const IronReactionSource source(design, alone.Sources(), 0.05, {}, &cancel,
                                        [&cancel](const std::string& line) { Watch(line, cancel); });
        for (const double p : {0.0, 0.5, 3.0, 100.0}) {
            const FieldSample f = source.At(p, p - 1);
            Require(std::isfinite(f.Br) && std::isfinite(f.Bz), "the reaction field is finite");
            Require(std::isfinite(source.Flux(p, 1 - p)), "the reaction flux is finite");
            Require(source.MuRAt(p, p) >= 1, "mu_r is at least 1");
        }
    } catch (const InputError&) {
    } catch (const Cancelled&) {
    }
    return 0;
}
