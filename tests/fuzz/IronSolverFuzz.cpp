// The iron mesher and solver: bytes become an outline of 3 to 10 points (any r and z, refused
// outlines included), a magnet beside it and either a mu_r or a B-H table (any values). Every
// input ends in InputError or in a solution whose field and flux are finite at a few points.
// Thousands of inputs a minute: the mesh is as coarse as the solver allows, a problem whose mesh
// or Newton's iterations grow past a small bound is cancelled through the solver's own flag once
// the verbose report says so (a test of cancelling too), and the linear algebra runs on one thread.

#include "FuzzCheck.h"

#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"

#include "model/data/Cancelled.h"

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
