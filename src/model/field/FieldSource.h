#pragma once
// One kind of part as a source of field. The evaluator holds a list of sources and sums them;
// each kind of part (axially magnetised magnets, and every kind added later) is one class that
// gives what the runs, views and analyses ask of a field, and one factory registered in
// Sources.cpp.
//
// Lengths are in the design's unit and fields in gauss, as everywhere in the model. A source is
// immutable after construction and may serve several threads at once.

#include "model/data/Design.h"
#include "model/data/FieldSample.h"
#include "model/data/SolverKind.h"
#include "model/data/Cancelled.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The instruction set of the SIMD kernels. Best is the widest one the processor supports.
enum class SimdLevel { Best, Sse2, Avx2, Avx512 };
// Whether this processor can run `level` (Best always can).
bool SimdSupported(SimdLevel level);
// "SSE2", "AVX2", "AVX-512"; Best names the level it stands for on this processor.
const char* SimdName(SimdLevel level);

// How the evaluator computes: the fast path (SIMD kernels) or the plain reference path (the
// solvers one part and one point at a time), which the fast one is tested and timed against.
enum class EvalPath { Fast, Plain };

// The four derivatives of the field, in gauss per length unit.
struct FieldGradient {
    double dBr_dr = 0, dBr_dz = 0, dBz_dr = 0, dBz_dz = 0;
};

class FieldSource {
public:
    virtual ~FieldSource() = default;

    // The field at (r, z). Bmag is that of this source alone.
    virtual FieldSample At(double r, double z) const = 0;
    // The field at (r[i], z[i]) for i < n, and along one row of a map; both equal At's values.
    virtual void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const;
    virtual void Row(double z, const double* r, std::size_t n, FieldSample* out) const;

    // The flux function psi(r, z) = integral from 0 to r of Bz(rho, z) rho drho, in gauss times
    // length unit squared, so that Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz.
    virtual double Flux(double r, double z) const = 0;
    virtual void FluxRow(double z, const double* r, std::size_t n, double* out) const;

    // The derivatives of the field at (r, z). A kind that has none yet throws InputError naming
    // itself.
    virtual FieldGradient Gradient(double r, double z) const;

    // What the source is, for messages: "axial magnets", "coil \"drive\"", ...
    virtual std::string Describe() const = 0;
};

// What every source is built with.
// Where the making of a slow source (the iron's solve, seconds on a fine mesh) reports how far it
// is (0 to 1), and a flag that stops it: the factory then throws Cancelled. Either may be
// empty; the fast sources do not look at them.
struct SourcesControl {
    std::function<void(double fraction)> Progress;
    const std::atomic<bool>* Cancel = nullptr;
    // May be empty: the lines of a verbose report of the making (the iron's mesh and Newton steps).
    std::function<void(const std::string& line)> Log;
};

struct SourceSettings {
    SolverKind Solver = SolverKind::Slices;
    EvalPath Path = EvalPath::Fast;
    SimdLevel Simd = SimdLevel::Best;
    SourcesControl Control;
};

// Makes the sources of the parts of `design` that one kind handles, appending them to `sources`
// (which holds the sources of the kinds registered before it, for a kind whose field is the
// reaction to the others). Throws InputError, naming the part, for a part the solver cannot
// compute.
using SourceFactory = void (*)(const Design& design, const SourceSettings& settings,
                               std::vector<std::shared_ptr<const FieldSource>>& sources);

// The sources of every part of a design, kind by kind in the order of registration.
std::vector<std::shared_ptr<const FieldSource>> MakeSources(const Design& design, const SourceSettings& settings);
