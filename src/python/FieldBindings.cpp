// The field functions of the module `morvantm`: the field, flux, gradient, H, the field along a
// segment, the axial force and field maps of a design over numpy arrays.

#include "Arguments.h"
#include "Bindings.h"
#include "Interruptible.h"

#include "analysis/AxialForce.h"
#include "analysis/FieldAlongLine.h"
#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/field/AxialMagnetSource.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/Magnetisation.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace morvant_python {

using namespace pybind11::literals;

namespace {

// Points per piece of a parallel batch at most: enough to keep the SIMD kernels busy.
constexpr std::size_t kChunk = 256;

// Points per piece for this evaluator: fewer for costly points, so that a piece takes about a
// millisecond and Ctrl-C, which is seen between pieces, stops a call promptly. The cost is
// counted in loop evaluations of the sliced solver (20 per slice of a sheet); a sheet of the
// exact solver costs about as much as 60 of them. The parts computed by an integral over their
// radius (radial rings, thick windings, flat spirals) cost a few thousand sheets a point; the
// iron's interpolated reaction about ten.
std::size_t ChunkFor(const FieldEvaluator& ev)
{
    double cost = 1;
    for (const Coil& c : ev.GetMagnet().Coils) {
        const double sheets = c.Rmin > 0 ? 2 : 1;
        cost += sheets * (ev.Solver() == SolverKind::Slices ? 20.0 * std::max(c.Nz, 1) : 60.0);
    }
    for (const Part& part : ev.GetDesign().Parts) {
        if (const auto* m = std::get_if<MagnetPart>(&part))
            cost += m->Magnetisation == Direction::PlusR || m->Magnetisation == Direction::MinusR ? 2e5 : 0;
        else if (const auto* c = std::get_if<CoilPart>(&part))
            cost += c->ROuter > c->RInner ? 2e5 : 100;
        else
            cost += 600;
    }
    return static_cast<std::size_t>(std::clamp(6e5 / cost, 1.0, static_cast<double>(kChunk)));
}

// ---- the evaluator of a design

bool IsAxialMagnet(const Part& part)
{
    const auto* m = std::get_if<MagnetPart>(&part);
    return m && (m->Magnetisation == Direction::PlusZ || m->Magnetisation == Direction::MinusZ);
}

std::string PartName(const Design& design, std::size_t i)
{
    const std::string name = std::visit([](const auto& p) { return p.Name; }, design.Parts[i]);
    return "part " + std::to_string(i) + (name.empty() ? "" : " (\"" + name + "\")");
}

// The evaluator of every part. A part of a kind this build has no source for would add nothing to
// the field without a word: refused.
FieldEvaluator Evaluator(const Design& design, SolverKind solver)
{
    FieldEvaluator ev(design, solver);
    bool onlyAxial = true;
    for (const auto& s : ev.Sources())
        onlyAxial = onlyAxial && dynamic_cast<const AxialMagnetSource*>(s.get()) != nullptr;
    if (onlyAxial)
        for (std::size_t i = 0; i < design.Parts.size(); ++i)
            if (!IsAxialMagnet(design.Parts[i]))
                throw InputError(PartName(design, i) + ": this kind of part has no field in this build yet");
    return ev;
}

// ---- field, flux, gradient, H

// The frame every point-wise call shares: r and z broadcast, an output of their shape with
// `tail` appended, and `body(begin, end, r, z, out)` over pieces of the points on the program's
// threads, stopped by Ctrl-C between pieces. `out` points at the whole output array.
template <class Body>
py::array_t<double> OverPoints(const FieldEvaluator& ev, const py::object& r, const py::object& z,
                               std::initializer_list<py::ssize_t> tail, int threads, Body body)
{
    const Points p = Broadcast(r, z);
    py::array_t<double> out(With(p.shape, tail));
    const double* pr = p.r.data();
    const double* pz = p.z.data();
    double* po = out.mutable_data();
    CheckThreads(threads);
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        ParallelChunks(p.n, ChunkFor(ev), threads, cancel,
                       [&](std::size_t begin, std::size_t end) { body(begin, end, pr, pz, po); });
    });
    return out;
}

// The field in `unit` at the broadcast points, shape (..., 2).
py::array_t<double> Field(const Design& design, const py::object& r, const py::object& z, const std::string& solver,
                          const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    return OverPoints(ev, r, z, {2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        FieldSample buffer[kChunk];
        ev.Batch(pr + begin, pz + begin, end - begin, buffer);
        for (std::size_t i = begin; i < end; ++i) {
            const FieldSample& f = buffer[i - begin];
            po[2 * i] = FromGauss(f.Br, unit);
            po[2 * i + 1] = FromGauss(f.Bz, unit);
        }
    });
}

py::array_t<double> Flux(const Design& design, const py::object& r, const py::object& z, const std::string& solver,
                         const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    return OverPoints(ev, r, z, {}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        ev.FluxBatch(pr + begin, pz + begin, end - begin, po + begin);
        if (unit != FieldUnit::Gauss)
            for (std::size_t i = begin; i < end; ++i)
                po[i] = FromGauss(po[i], unit);
    });
}

py::array_t<double> Gradient(const Design& design, const py::object& r, const py::object& z,
                             const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator ev = Evaluator(design, SolverKind::Exact);
    return OverPoints(ev, r, z, {2, 2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        for (std::size_t i = begin; i < end; ++i) {
            const FieldGradient g = ev.Gradient(pr[i], pz[i]);
            po[4 * i] = FromGauss(g.dBr_dr, unit);
            po[4 * i + 1] = FromGauss(g.dBr_dz, unit);
            po[4 * i + 2] = FromGauss(g.dBz_dr, unit);
            po[4 * i + 3] = FromGauss(g.dBz_dz, unit);
        }
    });
}

py::array_t<double> HField(const Design& design, const py::object& r, const py::object& z, const std::string& solver,
                           int threads)
{
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    return OverPoints(ev, r, z, {2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        FieldSample buffer[kChunk];
        ev.Batch(pr + begin, pz + begin, end - begin, buffer);
        for (std::size_t i = begin; i < end; ++i) {
            // The core's H, as `field --h` gives it (half of M on a magnet's surface).
            const FieldStrength h = FieldStrengthOf(buffer[i - begin].Br, buffer[i - begin].Bz,
                                                    MagnetisationAt(ev.GetDesign(), pr[i], pz[i]));
            po[2 * i] = h.Hr;
            po[2 * i + 1] = h.Hz;
        }
    });
}

py::array_t<double> FieldMap(const Design& design, const py::object& r, const py::object& z,
                             const std::string& solver, const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    const py::module_ np = py::module_::import("numpy");
    const Array rs = Array::ensure(np.attr("ravel")(np.attr("asarray")(r, "dtype"_a = "float64")));
    const Array zs = Array::ensure(np.attr("ravel")(np.attr("asarray")(z, "dtype"_a = "float64")));
    if (!rs || !zs)
        throw py::error_already_set();
    const auto nr = static_cast<std::size_t>(rs.size());
    const auto nz = static_cast<std::size_t>(zs.size());
    py::array_t<double> out({static_cast<py::ssize_t>(nz), static_cast<py::ssize_t>(nr), py::ssize_t{2}});
    const double* pr = rs.data();
    const double* pz = zs.data();
    double* po = out.mutable_data();
    CheckThreads(threads);
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        ParallelChunks(nz, 1, threads, cancel, [&](std::size_t row, std::size_t) {
            std::vector<FieldSample> buffer(nr);
            ev.Row(pz[row], pr, nr, buffer.data());
            double* o = po + 2 * nr * row;
            for (std::size_t i = 0; i < nr; ++i) {
                o[2 * i] = FromGauss(buffer[i].Br, unit);
                o[2 * i + 1] = FromGauss(buffer[i].Bz, unit);
            }
        });
    });
    return out;
}

// ---- line and force

py::dict Line(const Design& design, const py::object& start, const py::object& end, int n,
              const std::string& solver, const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const auto a = Pair(start, "line: start"), b = Pair(end, "line: end");
    SegmentInput input{a[0], a[1], b[0], b[1], n};
    CheckSegment(input);
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    RunControl control;
    control.Threads = CheckThreads(threads);
    std::vector<LineSample> samples;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        control.Cancel = &cancel;
        FieldAlongSegment(ev, input, control, samples, static_cast<int>(ChunkFor(ev)));
    });
    const auto count = static_cast<py::ssize_t>(samples.size());
    py::array_t<double> s(count), rr(count), zz(count), br(count), bz(count), bm(count);
    for (py::ssize_t i = 0; i < count; ++i) {
        const LineSample& p = samples[static_cast<std::size_t>(i)];
        s.mutable_at(i) = p.S;
        rr.mutable_at(i) = p.R;
        zz.mutable_at(i) = p.Z;
        br.mutable_at(i) = FromGauss(p.B.Br, unit);
        bz.mutable_at(i) = FromGauss(p.B.Bz, unit);
        bm.mutable_at(i) = FromGauss(p.B.Bmag, unit);
    }
    return py::dict("s"_a = s, "r"_a = rr, "z"_a = zz, "Br"_a = br, "Bz"_a = bz, "B"_a = bm);
}

// A moving part: its index from 0, or its name.
std::size_t MovingIndex(const Design& design, const py::handle& item)
{
    if (py::isinstance<py::str>(item)) {
        const std::string name = item.cast<std::string>();
        for (std::size_t i = 0; i < design.Parts.size(); ++i)
            if (std::visit([](const auto& p) { return p.Name; }, design.Parts[i]) == name)
                return i;
        throw InputError("force: moving: no part is named \"" + name + "\"");
    }
    const auto index = item.cast<long long>();
    if (index < 0 || static_cast<std::size_t>(index) >= design.Parts.size())
        throw InputError("force: moving: no part " + std::to_string(index) + " (the design has " +
                         std::to_string(design.Parts.size()) + ", numbered from 0)");
    return static_cast<std::size_t>(index);
}

// The force of a design with other kinds than axial magnets (PartForceCurve.h), shape `shape`
// (+ (2,) with the stiffness).
py::array_t<double> PartsForce(const Design& design, const std::vector<int>& moving, const std::vector<double>& offsets,
                               std::vector<py::ssize_t> shape, bool stiffness, SolverKind solver, int threads)
{
    try {
        CheckMovingParts(design, moving, stiffness, 0);
        CheckPartOffsets(design, moving, offsets, 0);
    } catch (const InputError& e) {
        throw InputError(std::string("force: ") + e.what());
    }
    RunControl control;
    control.Threads = CheckThreads(threads);
    std::vector<PartForce> forces;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        control.Cancel = &cancel;
        ComputePartForce(design, moving, offsets, stiffness, solver, control, forces);
    });
    if (stiffness)
        shape.push_back(2);
    py::array_t<double> out(shape);
    double* o = out.mutable_data();
    for (std::size_t i = 0; i < forces.size(); ++i) {
        if (stiffness) {
            o[2 * i] = forces[i].Fz;
            o[2 * i + 1] = forces[i].Kz;
        } else {
            o[i] = forces[i].Fz;
        }
    }
    return out;
}

py::array_t<double> Force(const Design& design, const py::object& moving, const py::object& dz, bool stiffness,
                          const std::string& solver, int threads)
{
    const SolverKind kind = ParseSolver(solver);
    std::vector<int> coils;
    if (py::isinstance<py::str>(moving) || !py::isinstance<py::iterable>(moving))
        coils.push_back(static_cast<int>(MovingIndex(design, moving)));
    else
        for (const py::handle item : moving)
            coils.push_back(static_cast<int>(MovingIndex(design, item)));

    const py::module_ np = py::module_::import("numpy");
    const Array offsets = Array::ensure(np.attr("asarray")(dz, "dtype"_a = "float64"));
    if (!offsets)
        throw py::error_already_set();
    const std::vector<py::ssize_t> shape(offsets.shape(), offsets.shape() + offsets.ndim());
    if (!std::all_of(design.Parts.begin(), design.Parts.end(), IsAxialMagnet))
        return PartsForce(design, coils, std::vector<double>(offsets.data(), offsets.data() + offsets.size()), shape,
                          stiffness, kind, threads);
    // Part indices are coil indices: every part is an axial magnet.
    AxialForceInput input;
    input.Offsets.assign(offsets.data(), offsets.data() + offsets.size());
    input.Moving = coils;
    input.MetresPerUnit = MetresPer(design.Unit);
    const Magnet magnet = AxialCoils(design);
    try {
        CheckMovingCoils(magnet, input.Moving);
        CheckOffsets(magnet, input.Moving, input.Offsets);
    } catch (const InputError& e) {
        throw InputError(std::string("force: ") + e.what());
    }
    const SplitCoils split = SplitMoving(magnet, input.Moving);
    const FieldEvaluator fixed(split.Fixed, kind, EvalPath::Fast, SimdLevel::Best, design.Unit);
    RunControl control;
    control.Threads = CheckThreads(threads);
    std::vector<double> fz;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        control.Cancel = &cancel;
        ComputeAxialForce(fixed, split.Moving, input.Offsets, input.MetresPerUnit, control, fz);
    });
    if (!stiffness) {
        py::array_t<double> out(shape);
        std::copy(fz.begin(), fz.end(), out.mutable_data());
        return out;
    }
    // kz = -dFz/dz from the fixed field's gradient over the moving currents, as force --stiffness.
    fixed.Gradient(0, 0);  // refused before any work when the solver has none
    Design movingParts = design;
    movingParts.Parts.clear();
    for (int i : input.Moving)
        movingParts.Parts.push_back(design.Parts[static_cast<std::size_t>(i)]);
    std::vector<double> kz(fz.size());
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        for (std::size_t i = 0; i < kz.size() && !cancel.load(); ++i)
            kz[i] = PartForceAt(fixed, movingParts, input.Offsets[i], true).Kz;
    });
    std::vector<py::ssize_t> pairShape = shape;
    pairShape.push_back(2);
    py::array_t<double> out(pairShape);
    double* o = out.mutable_data();
    for (std::size_t i = 0; i < fz.size(); ++i) {
        o[2 * i] = fz[i];
        o[2 * i + 1] = kz[i];
    }
    return out;
}

// The evaluator's own batch over the same points on the same threads, timed in C++: what the
// benchmark compares a call of `field` against.
double BatchSeconds(const Design& design, const Array& r, const Array& z, const std::string& solver, int threads)
{
    const FieldEvaluator ev = Evaluator(design, ParseSolver(solver));
    if (r.size() != z.size())
        throw InputError("r and z must have the same size");
    const auto n = static_cast<std::size_t>(r.size());
    std::vector<FieldSample> out(n);
    const std::atomic<bool> never{false};
    py::gil_scoped_release release;
    const auto t0 = std::chrono::steady_clock::now();
    ParallelChunks(n, kChunk, threads, never, [&](std::size_t begin, std::size_t end) {
        ev.Batch(r.data() + begin, z.data() + begin, end - begin, out.data() + begin);
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

void BindFields(py::module_& m)
{
    m.def("field", &Field, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", "b_unit"_a = "T",
          py::kw_only(), "threads"_a = 0,
          "The flux density at (r, z) (lengths in the design's unit, broadcast against each other): an array "
          "of shape broadcast(r, z).shape + (2,) holding (Br, Bz) in b_unit (T, mT, G, kG). solver: \"exact\" "
          "or \"slices\"; threads: 0 for one per core.");
    m.def("flux", &Flux, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", "b_unit"_a = "T",
          py::kw_only(), "threads"_a = 0,
          "The flux function psi(r, z): the flux of B through the disc of radius r at height z over 2 pi, in "
          "b_unit times the length unit squared (T mm^2 for a mm design), shape broadcast(r, z).shape.");
    m.def("gradient", &Gradient, "design"_a, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
          "The derivatives of the field, shape broadcast(r, z).shape + (2, 2): [[dBr/dr, dBr/dz], [dBz/dr, "
          "dBz/dz]] in b_unit per length unit. ValueError for a kind of part without one.");
    m.def("hfield", &HField, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", py::kw_only(), "threads"_a = 0,
          "H = B / mu0 - M in kA/m, shape broadcast(r, z).shape + (2,) holding (Hr, Hz); M is that of the "
          "magnet holding the point, half of it on a magnet's surface (the mean of the two sides, as the "
          "field there), 0 outside magnets; as field --h.");
    m.def("field_map", &FieldMap, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", "b_unit"_a = "T",
          py::kw_only(), "threads"_a = 0,
          "The field on the grid of the values of r and z (each flattened): shape (len(z), len(r), 2), row i "
          "at z[i], holding (Br, Bz) in b_unit.");
    m.def("line", &Line, "design"_a, "start"_a, "end"_a, "n"_a = 101, "solver"_a = "exact",
          "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
          "The field at n evenly spaced points from start = (r, z) to end, both included: a dict of arrays "
          "s (distance from start), r, z (length unit), Br, Bz, B (b_unit).");
    m.def("force", &Force, "design"_a, "moving"_a, "dz"_a = 0.0, "stiffness"_a = false,
          "solver"_a = "exact", py::kw_only(), "threads"_a = 0,
          "The axial force Fz in N on the moving parts (an index from 0, a name, or a list of them) from the "
          "others, with the moving parts shifted along z by each offset of dz (length unit): an array of "
          "dz's shape. With stiffness=True the array has a last axis of 2: Fz (N) and kz = -dFz/dz (N per length "
          "unit, from the field's gradient; exact solver only).");
    m.def("_batch_seconds", &BatchSeconds, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", "threads"_a = 0,
          "Benchmark aid: the seconds the evaluator's batch takes over the points, timed in C++.");
}

}  // namespace morvant_python
