// The field functions of the module `morvantm`: the field, flux, gradient, H, the field along a
// segment, the axial force and field maps of a design over numpy arrays.

#include "Arguments.h"
#include "Bindings.h"
#include "CoilBindings.h"
#include "Interruptible.h"
#include "Solved.h"

#include "analysis/Demagnetisation.h"
#include "analysis/FieldAlongLine.h"
#include "infra/CsvText.h"
#include "study/StudyForce.h"
#include "model/data/Design.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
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

// ---- field, flux, gradient, H

// The frame every point-wise call shares: r and z broadcast, an output of their shape with
// `tail` appended, and `body(begin, end, r, z, out)` over pieces of the points on the program's
// threads, stopped by Ctrl-C between pieces. `r` and `z` hold the piece's points (r[0] is point
// `begin`); `out` points at the whole output array.
template <class Body>
py::array_t<double> OverPoints(const Solved& solved, const py::object& r, const py::object& z,
                               std::initializer_list<py::ssize_t> tail, int threads, Body body)
{
    // Points holds r and z already broadcast against each other, so p.Size() counts points, not
    // doubles: r of shape (3, 1) with z of shape (4,) gives 12 points.
    const Points p(r, z);
    // The tail goes after the broadcast shape, so those 12 points with a tail of {2} give an array
    // of shape (3, 4, 2), 24 doubles. An empty tail leaves one double per point.
    py::array_t<double> out(With(p.Shape(), tail));
    // The raw pointer is taken here, while the GIL is held. The pieces then write through it and
    // touch no Python object, which is what lets them run without the GIL.
    double* po = out.mutable_data();
    CheckThreads(threads);
    // The two stack buffers below have kChunk entries and Gather must never be asked for more than
    // kMaxGather. The first half is checked at compile time; solved.Chunk() must also stay at or
    // below kChunk, or a piece would overrun the buffers.
    static_assert(kChunk <= Points::kMaxGather);
    // The lambda refers to p, po and the other locals of this frame, so it needs a runner that
    // returns only once the work has ended. RunAbandonable would not do here; Force and Demag,
    // which use it, capture copies instead.
    const auto run = [&](const std::atomic<bool>& cancel) {
        ParallelChunks(p.Size(), solved.Chunk(), threads, cancel, [&](std::size_t begin, std::size_t end) {
            // The buffers belong to one piece, so threads share nothing here. Gather sets pr and
            // pz, and later code must read the points through these two pointers rather than
            // through the buffers.
            double rBuffer[kChunk], zBuffer[kChunk];
            const double* pr = nullptr;
            const double* pz = nullptr;
            p.Gather(begin, end, rBuffer, zBuffer, pr, pz);
            body(begin, end, pr, pz, po);
        });
    };
    // One piece (about a millisecond at most) runs here, on this thread.
    if (p.Size() <= solved.Chunk())
        RunReleased(run);
    else
        RunInterruptible(run);
    return out;
}

// The field in `unit` at the broadcast points, shape (..., 2).
py::array_t<double> Field(const Solved& solved, const py::object& r, const py::object& z, const std::string& bUnit,
                          int threads)
{
    // The unit is parsed before the points are read or an output is allocated, so a bad b_unit
    // fails at once. The workers then use the parsed value and never compare strings.
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator& ev = solved.Field();
    return OverPoints(solved, r, z, {2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        FieldSample buffer[kChunk];
        // Batch counts from the start of the piece while the output counts from the start of the
        // array, hence the two kinds of index in the loop below. In a piece that begins at point
        // 100, point 103 is buffer[3] and goes to po[206] and po[207].
        ev.Batch(pr, pz, end - begin, buffer);
        for (std::size_t i = begin; i < end; ++i) {
            const FieldSample& f = buffer[i - begin];
            po[2 * i] = FromGauss(f.Br, unit);
            po[2 * i + 1] = FromGauss(f.Bz, unit);
        }
    });
}

// The flux needs one double per point, so the evaluator writes straight into the output array with
// no buffer between, and the unit is then converted in place. Pieces cover separate ranges of po,
// so no locking is needed.
py::array_t<double> Flux(const Solved& solved, const py::object& r, const py::object& z, const std::string& bUnit,
                         int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator& ev = solved.Field();
    return OverPoints(solved, r, z, {}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        ev.FluxBatch(pr, pz, end - begin, po + begin);
        // The evaluator's values are in gauss times the length unit squared, so for gauss there is
        // nothing to convert. Only the field part is scaled; the squared length stays in the
        // design's unit.
        if (unit != FieldUnit::Gauss)
            for (std::size_t i = begin; i < end; ++i)
                po[i] = FromGauss(po[i], unit);
    });
}

// The gradient is evaluated point by point, as the evaluator is asked for one gradient at a time,
// and each point fills four doubles in the row order of its 2 x 2 matrix: first the derivatives of
// Br, then those of Bz.
py::array_t<double> Gradient(const Solved& solved, const py::object& r, const py::object& z,
                             const std::string& bUnit, int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator& ev = solved.Field();
    return OverPoints(solved, r, z, {2, 2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        for (std::size_t i = begin; i < end; ++i) {
            const FieldGradient g = ev.Gradient(pr[i - begin], pz[i - begin]);
            // Point 3 fills po[12] to po[15], which numpy sees as [3, 0, 0], [3, 0, 1], [3, 1, 0]
            // and [3, 1, 1]. Changing the order of these four lines would swap matrix entries
            // without any error. Only the field is converted, so the result is per length unit of
            // the design.
            po[4 * i] = FromGauss(g.dBr_dr, unit);
            po[4 * i + 1] = FromGauss(g.dBr_dz, unit);
            po[4 * i + 2] = FromGauss(g.dBz_dr, unit);
            po[4 * i + 3] = FromGauss(g.dBz_dz, unit);
        }
    });
}

// H is found in two steps for each piece: B for all its points in one batch, then the study turns
// each B into H from the point's position. The position is needed because the relation between B
// and H depends on the material there.
py::array_t<double> HField(const Solved& solved, const py::object& r, const py::object& z, const std::string& hUnit,
                           int threads)
{
    // The match is exact, including case: "ka/m" is refused. The check comes before any point is
    // read.
    if (hUnit != "kA/m" && hUnit != "A/m")
        throw InputError("h_unit: expected kA/m or A/m, found \"" + hUnit + "\"");
    const bool amperes = hUnit == "A/m";
    const Study& study = solved.GetStudy();
    return OverPoints(solved, r, z, {2}, threads, [&](std::size_t begin, std::size_t end, const double* pr,
                                                  const double* pz, double* po) {
        FieldSample buffer[kChunk];
        // The sample passed to study.H below stays in gauss as the evaluator gives it; no unit
        // conversion may be put between the two calls.
        study.Field().Batch(pr, pz, end - begin, buffer);
        for (std::size_t i = begin; i < end; ++i) {
            // The study's H: B / mu0 - M (half of M on a magnet's surface), B / (mu0 mu_r) in iron.
            const FieldStrength h = study.H(pr[i - begin], pz[i - begin], buffer[i - begin]);
            // The study gives H in kA/m, so only A/m needs a factor: 2.5 kA/m is returned as 2500.
            po[2 * i] = amperes ? h.Hr * 1e3 : h.Hr;
            po[2 * i + 1] = amperes ? h.Hz * 1e3 : h.Hz;
        }
    });
}

// Unlike the point-wise calls, r and z are not broadcast here: each is flattened and the grid is
// their product. With 100 values of r and 50 of z the result has shape (50, 100, 2). The work is
// split by rows of constant z, so that the evaluator can take a whole row in one call.
py::array_t<double> FieldMap(const Solved& solved, const py::object& r, const py::object& z, const std::string& bUnit,
                             int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const FieldEvaluator& ev = solved.Field();
    const py::module_ np = py::module_::import("numpy");
    // After ravel the input's own shape is gone and only its number of values counts, so a scalar
    // becomes a grid of one column or one row.
    const Array rs = Array::ensure(np.attr("ravel")(RealArray(r, "r")));
    const Array zs = Array::ensure(np.attr("ravel")(RealArray(z, "z")));
    if (!rs || !zs)
        throw py::error_already_set();
    const auto nr = static_cast<std::size_t>(rs.size());
    const auto nz = static_cast<std::size_t>(zs.size());
    py::array_t<double> out({static_cast<py::ssize_t>(nz), static_cast<py::ssize_t>(nr), py::ssize_t{2}});
    // These pointers borrow from rs and zs, which must therefore stay alive until the run below
    // has ended.
    const double* pr = rs.data();
    const double* pz = zs.data();
    double* po = out.mutable_data();
    CheckThreads(threads);
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        // The piece size is 1, so a piece is exactly one row and its end, row + 1, can be ignored.
        // A Ctrl-C is thus seen between rows. With a larger piece size this body would skip rows.
        ParallelChunks(nz, 1, threads, cancel, [&](std::size_t row, std::size_t) {
            // The buffer is on the heap because a row is as long as the caller's r, with no bound
            // such as kChunk. Each row has its own, so rows can run at the same time.
            std::vector<FieldSample> buffer(nr);
            // Row takes the single z first and then the r values, the other way round from Batch.
            ev.Row(pz[row], pr, nr, buffer.data());
            // Each row takes 2 * nr doubles. With nr = 100, row 3 starts at po + 600 and its point
            // i = 2 goes to po[604] and po[605].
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

py::dict Line(const Solved& solved, const py::object& start, const py::object& end, int n, const std::string& bUnit,
              int threads)
{
    const FieldUnit unit = ParseBUnit(bUnit);
    const auto a = Pair(start, "line: start"), b = Pair(end, "line: end");
    // The upper limit is tested before any sample is allocated, so a mistyped huge n gives an
    // error message instead of a huge allocation.
    if (n > kMaxLinePoints)
        throw InputError("line: n: at most " + std::to_string(kMaxLinePoints) + " points, found " + std::to_string(n));
    SegmentInput input{a[0], a[1], b[0], b[1], n};
    CheckSegment(input);
    RunControl control;
    control.Threads = CheckThreads(threads);
    std::vector<LineSample> samples;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        // The flag exists only as this callback's argument, so the pointer can be set only here.
        // The control must not be used again after the run.
        control.Cancel = &cancel;
        solved.GetStudy().Line(input, control, samples, static_cast<int>(solved.Chunk()));
    });
    // The arrays are sized by what the study returned, not by n, so the loop below cannot read
    // past the samples.
    const auto count = static_cast<py::ssize_t>(samples.size());
    // The arrays are made only after the run, on the calling thread, because creating Python
    // objects needs the GIL. The samples are split into six separate columns, and S, R and Z are
    // passed on without conversion.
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
    return PartIndex(design, item, "force: moving");
}

// The force through the study's one dispatch (StudyForce.h), parts numbered from 0. With a
// Solved, its study asks; with a design, nothing is solved at rest first (with iron, the iron is
// solved again at each offset). An array of dz's shape, with a last axis of 2 (Fz, kz) with the
// stiffness.
py::array_t<double> Force(const Design& design, SolverKind kind, const std::shared_ptr<const Study>& study,
                          const py::object& moving, const py::object& dz, bool stiffness, int threads,
                          bool constant = false, bool kzError = false)
{
    // The estimate is a column that follows kz, so without stiffness it would have nothing to
    // refer to. This is refused before the parts or offsets are looked at.
    if (kzError && !stiffness)
        throw InputError("force: kz_error=True needs stiffness=True");
    ForceQuestion question;
    question.First = 0;
    question.Stiffness = stiffness;
    // PyIndex_Check accepts whatever can serve as an index, numpy integers included, not just int.
    // A float is none of the three kinds and is refused here with its type and value in the
    // message.
    if (!py::isinstance<py::str>(moving) && !PyIndex_Check(moving.ptr()) && !py::isinstance<py::iterable>(moving))
        throw InputError("force: moving: expected a part's index (an int from 0), its name (a str) or a list of "
                         "them, found " + py::str(py::type::of(moving).attr("__name__")).cast<std::string>() + " " +
                         py::repr(moving).cast<std::string>());
    // A str is itself iterable, so it must be tested first: without that, the name "coil" would be
    // read as a list of four parts called c, o, i and l.
    if (py::isinstance<py::str>(moving) || !py::isinstance<py::iterable>(moving))
        question.Moving.push_back(static_cast<int>(MovingIndex(design, moving)));
    else
        for (const py::handle item : moving)
            question.Moving.push_back(static_cast<int>(MovingIndex(design, item)));
    const Array offsets = Array::ensure(RealArray(dz, "dz"));
    if (!offsets)
        throw py::error_already_set();
    // The question holds the offsets as a flat list, so the shape is kept here to shape the
    // answer. The default dz = 0.0 is an array with no axes and one value: shape is empty and
    // there is one offset.
    std::vector<py::ssize_t> shape(offsets.shape(), offsets.shape() + offsets.ndim());
    question.Offsets.assign(offsets.data(), offsets.data() + offsets.size());
    try {
        // The check runs on the calling thread before any solve. Its message is given the prefix
        // "force: " by throwing a new InputError, as is done for a refusal by the run itself
        // further down.
        CheckForceQuestion(design, kind, question);
    } catch (const InputError& e) {
        throw InputError(std::string("force: ") + e.what());
    }
    // The constants are computed only after the forces, which can take long with iron. Checking
    // them here makes a question that has no constants fail first.
    if (constant)
        CheckForceConstants(design, question);
    CheckThreads(threads);
    // The worker owns its inputs and its answer: with iron, each offset's solve may take a while
    // to see a Ctrl-C, and the call does not wait for it.
    const auto answer = std::make_shared<ForceAnswer>();
    // The capture by value is essential: design, question and the two shared pointers are copied,
    // because after a Ctrl-C the worker may still be running when this function has returned. With
    // a capture by reference it would then read and write a dead stack frame.
    const auto ask = [=](const std::atomic<bool>& cancel) {
        RunControl control;
        control.Threads = threads;
        control.Cancel = &cancel;
        // A null study means the caller passed a plain design. That path goes through StudyForce
        // with the worker's own copy of the design.
        if (study)
            study->Force(question, control, *answer);
        else
            StudyForce(design, kind, question, control, *answer);
    };
    try {
        RunAbandonable(ask);
    } catch (const ForceRefused& e) {
        throw InputError(std::string("force: ") + e.what());
    }
    // An infinite kz is the true value (a current edge on another at contact), returned as inf
    // with a warning that says why rather than refused.
    if (stiffness) {
        // The increment is reached only for an infinite value, so first is set once, at the first
        // of them. For Kz = {3, inf, inf} this ends with first = 1 and infinite = 2. Infinities of
        // both signs count; NaN does not.
        std::size_t infinite = 0, first = 0;
        for (std::size_t i = 0; i < answer->Kz.size(); ++i)
            if (std::isinf(answer->Kz[i]) && infinite++ == 0)
                first = i;
        if (infinite > 0) {
            // One infinite value names its offset alone, two add "and 1 more offset", three add
            // "and 2 more offsets". The offset shown is in the design's length unit, as the caller
            // gave it.
            const std::string text =
                "force: kz is infinite at dz " + ShortestNumber(question.Offsets[first]) +
                (infinite > 1 ? " and " + std::to_string(infinite - 1) + " more offset" + (infinite > 2 ? "s" : "")
                              : std::string()) +
                ": a moving part's current edge meets a fixed part's (magnets of one radius face to face); the "
                "stiffness grows as the logarithm of the gap and is infinite at contact";
            // PyErr_WarnEx returns a negative value when the caller's warning filters turn the
            // warning into an exception. That exception is then already set and must be thrown on,
            // and no array is returned.
            if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) < 0)
                throw py::error_already_set();
        }
    }
    // With constant=True, kF and ke after Fz (and kz), as force --constant's columns.
    const CoilConstantsAnswer k = constant ? ForceConstants(design, kind, question, threads) : CoilConstantsAnswer{};
    // The width counts the columns per offset: Fz alone gives 1, stiffness with its error and the
    // constants gives 1 + 1 + 1 + 2 = 5. A width of 1 adds no axis, so a plain force has exactly
    // dz's shape; four offsets with only the constants give (4, 3).
    const std::size_t width = 1 + (stiffness ? 1 : 0) + (kzError ? 1 : 0) + (constant ? 2 : 0);
    if (width > 1)
        shape.push_back(static_cast<py::ssize_t>(width));
    py::array_t<double> out(shape);
    double* o = out.mutable_data();
    for (std::size_t i = 0; i < answer->Fz.size(); ++i) {
        // The pointer moves on by one with each value written, so the tests below must use the
        // same flags as the width above, and their order is the column order seen from Python: Fz,
        // kz, its error, kF, ke. A column added in one place only would shift or overrun the rows.
        double* row = o + width * i;
        *row++ = answer->Fz[i];
        if (stiffness)
            *row++ = answer->Kz[i];
        // The estimate exists where kz is a difference of solves (iron); the gradient's kz has none.
        if (kzError)
            *row++ = answer->KzError.empty() ? std::nan("") : answer->KzError[i];
        // The constants are indexed by offset like the forces, so they need one entry for each
        // offset of the question.
        if (constant) {
            *row++ = k.K[i].KF;
            *row++ = k.K[i].KE;
        }
    }
    return out;
}

// The evaluator's own batch over the same points on the same threads, timed in C++: what the
// benchmark compares a call of `field` against.
double BatchSeconds(const Design& design, const Array& r, const Array& z, const std::string& solver, int threads)
{
    // The solve is done before the clock starts, as is the allocation of the output, so the time
    // covers the evaluation alone.
    const std::shared_ptr<Solved> solved = Solved::Solve(design, ParseSolver(solver));
    const FieldEvaluator& ev = solved->Field();
    if (r.size() != z.size())
        throw InputError("r and z must have the same size");
    const auto n = static_cast<std::size_t>(r.size());
    std::vector<FieldSample> out(n);
    // The flag is never set, so this run cannot be cancelled: a Ctrl-C is not seen until it has
    // returned.
    const std::atomic<bool> never{false};
    // The GIL is released before the clock starts and taken back when the function returns, after
    // the time has been computed, so waiting for it is not counted. From here on only raw array
    // data may be touched.
    py::gil_scoped_release release;
    const auto t0 = std::chrono::steady_clock::now();
    // The pieces here are kChunk points long, not solved->Chunk() as in OverPoints, and the
    // evaluator reads the arrays directly with no gathering step.
    ParallelChunks(n, kChunk, threads, never, [&](std::size_t begin, std::size_t end) {
        ev.Batch(r.data() + begin, z.data() + begin, end - begin, out.data() + begin);
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace


namespace {

// Each magnet's worst demagnetisation margin over an n x n grid of cells, as `demag` gives it:
// a list of dicts, one per magnet in part order.
py::list Demag(const Solved& solved, int n)
{
    // The cost grows with the square of n: the limit of 4096 already means 16,777,216 cells for
    // each magnet.
    if (n < 1 || n > 4096)
        throw InputError("n: a grid of 1 to 4096 cells a side, found " + std::to_string(n));
    // The rows are shared with the worker, and the study is captured as a shared pointer, because
    // the run may be abandoned on a Ctrl-C while the worker is still busy. Both then live until
    // the worker lets go of them.
    const auto rowsOut = std::make_shared<std::vector<DemagRow>>();
    RunAbandonable([rowsOut, study = solved.SharedStudy(), n](const std::atomic<bool>&) {
        *rowsOut = study->Demag(n);
    });
    const std::vector<DemagRow>& rows = *rowsOut;
    const Design& design = solved.GetDesign();
    // The rows come one per magnet, while the index reported to Python counts all the parts. This
    // list translates: with parts coil, magnet, iron, magnet it holds {1, 3}, so the second row is
    // reported as index 3.
    std::vector<std::size_t> magnets;
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (std::holds_alternative<MagnetPart>(design.Parts[i]))
            magnets.push_back(i);
    const auto orNone = [](const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::object(py::none()); };
    py::list out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const DemagRow& row = rows[k];
        const std::size_t index = k < magnets.size() ? magnets[k] : k;
        const std::string name = std::get<MagnetPart>(design.Parts[index]).Name;
        // Without a coercivity there is nothing to measure a margin against, so Margin and
        // NegativeFraction are not passed on as numbers but become None, as hcj does.
        const std::optional<double> margin = row.HcJ ? std::optional<double>(row.Margin) : std::nullopt;
        const std::optional<double> fraction = row.HcJ ? std::optional<double>(row.NegativeFraction) : std::nullopt;
        out.append(py::dict("index"_a = index, "name"_a = name.empty() ? py::object(py::none()) : py::object(py::str(name)),
                            "r"_a = row.R, "z"_a = row.Z, "h_along_m"_a = row.HAlongM, "hcj"_a = orNone(row.HcJ),
                            "margin"_a = orNone(margin), "negative_fraction"_a = orNone(fraction)));
    }
    return out;
}

// These strings are also what a pickle stores and what ParseSolver reads back, so the two must
// keep to the same spelling. A new solver kind would be named "slices" here until it gets its own
// case.
const char* SolverName(SolverKind kind) { return kind == SolverKind::Exact ? "exact" : "slices"; }

// The solved design a module function works on: a Solved as it is (a solver, when given, must be
// its own), or a Design solved here with `solver` (exact when None).
std::shared_ptr<Solved> SolvedOf(const py::object& design, const std::optional<std::string>& solver)
{
    if (py::isinstance<Solved>(design)) {
        auto solved = design.cast<std::shared_ptr<Solved>>();
        // A solved design cannot change its solver, so a different one is refused rather than
        // solved again in silence. Naming the solver it already has is allowed.
        if (solver && ParseSolver(*solver) != solved->Solver())
            throw InputError("solver: \"" + *solver + "\" given for a design solved with \"" +
                             SolverName(solved->Solver()) + "\" (solve(design, solver=\"" + *solver +
                             "\") solves it with that one)");
        return solved;
    }
    // The type is tested before the cast so that the caller gets a TypeError naming the type that
    // was passed.
    if (!py::isinstance<Design>(design))
        throw py::type_error("design: expected a morvantm.Design or a morvantm.Solved, found " +
                             py::str(py::type::of(design).attr("__name__")).cast<std::string>());
    // A Design is passed to Solved::Solve on each call, and nothing is kept here for the next one.
    // Repeated calls on one design should pass a Solved instead.
    return Solved::Solve(design.cast<Design>(), solver ? ParseSolver(*solver) : SolverKind::Exact);
}

// The design and the solver of a force: a force solves the iron at each offset itself, so a
// design is not solved at rest first.
std::pair<Design, SolverKind> ForceDesign(const py::object& design, const std::optional<std::string>& solver)
{
    if (py::isinstance<Solved>(design)) {
        const auto solved = SolvedOf(design, solver);
        // The design is returned as a copy, so the pair does not depend on the Solved staying
        // alive.
        return {solved->GetDesign(), solved->Solver()};
    }
    if (!py::isinstance<Design>(design))
        throw py::type_error("design: expected a morvantm.Design or a morvantm.Solved, found " +
                             py::str(py::type::of(design).attr("__name__")).cast<std::string>());
    return {design.cast<Design>(), solver ? ParseSolver(*solver) : SolverKind::Exact};
}

// The text gives the number of parts, with "1 part" in the singular and "0 parts" or "3 parts"
// otherwise, then the length unit and the solver.
std::string SolvedRepr(const Solved& s)
{
    const Design& d = s.GetDesign();
    return "<morvantm.Solved: " + std::to_string(d.Parts.size()) + " part" + (d.Parts.size() == 1 ? "" : "s") +
           ", unit " + std::string(Label(d.Unit)) + ", solver " + SolverName(s.Solver()) + ">";
}

// The docstrings the methods and the module functions share (the functions add the design and
// the solver).
const char* const kFieldDoc =
    "The flux density at (r, z) (lengths in the design's unit, broadcast against each other): an array of shape "
    "broadcast(r, z).shape + (2,) holding (Br, Bz) in b_unit (T, mT, G, kG). threads: 0 for one per core.";
const char* const kFluxDoc =
    "The flux function psi(r, z): the flux of B through the disc of radius r at height z over 2 pi, in b_unit "
    "times the length unit squared (T mm^2 for a mm design), shape broadcast(r, z).shape.";
const char* const kGradientDoc =
    "The derivatives of the field, shape broadcast(r, z).shape + (2, 2): [[dBr/dr, dBr/dz], [dBz/dr, dBz/dz]] in "
    "b_unit per length unit. ValueError for a kind of part or a solver without one.";
const char* const kHFieldDoc =
    "H in h_unit (kA/m or A/m), shape broadcast(r, z).shape + (2,) holding (Hr, Hz): B / mu0 - M outside iron, M that of the "
    "magnet holding the point, half of it on a magnet's surface (the mean of the two sides, as the field there), "
    "0 outside magnets, as field --h; B / (mu0 mu_r) inside iron, mu_r the solved iron's there.";
const char* const kMapDoc =
    "The field on the grid of the values of r and z (each flattened): shape (len(z), len(r), 2), row i at z[i], "
    "holding (Br, Bz) in b_unit.";
const char* const kLineDoc =
    "The field at n evenly spaced points from start = (r, z) to end, both included: a dict of arrays s (distance "
    "from start), r, z (length unit), Br, Bz, B (b_unit).";
const char* const kForceDoc =
    "The axial force Fz in N on the moving parts (an index from 0, a name, or a list of them) from the others, "
    "with the moving parts shifted along z by each offset of dz (length unit): an array of dz's shape. With "
    "stiffness=True the array has a last axis of 2: Fz (N) and kz = -dFz/dz (N per length unit, from the field's "
    "gradient; with iron, the difference of forces solved again a small step either side). With iron, the iron "
    "is solved again at each offset. With constant=True the last axis also holds the one moving coil's kF = dFz/dI "
    "(N/A) and ke = dlambda/dz (V s/m), as force --constant (coil_constants). With kz_error=True (and "
    "stiffness=True) kz's error estimate follows kz, as force --stiffness's kz_error column: with iron the "
    "difference of the steps h and 2h, NaN without iron (kz is then the exact gradient's). Where a moving "
    "magnet meets a fixed one of the same radius face to face kz is inf, with a RuntimeWarning.";
const char* const kDemagDoc =
    "Each magnet's worst demagnetisation margin over an n x n grid of cells over its cross-section, as demag: "
    "a list of dicts, one per magnet in part order, with index (from 0), name (None when it has none), r, z "
    "(the worst point), h_along_m (H.M/|M| there, kA/m), hcj, margin (HcJ + H.M/|M|, kA/m) and "
    "negative_fraction (of the volume where the margin is below 0); the last three None for a magnet without a "
    "grade.";

// The result is a temporary string whose c_str() is handed to m.def. That works because the
// temporary lives to the end of the call and pybind11 keeps its own copy of a docstring.
std::string WithSolver(const char* doc)
{
    return std::string(doc) + " design: a Design or a Solved; solver: \"exact\" or \"slices\" (None: exact for a "
                              "Design, a Solved's own for a Solved).";
}

}  // namespace

// Each calculation is offered twice: as a method of Solved and as a module function that also
// accepts a Design. Both end in the same function above; the module versions first turn their
// argument into a Solved through SolvedOf, except force, which leaves a Design unsolved.
void BindFields(py::module_& m)
{
    // No constructor is bound, so Python gets a Solved only from solve() or from a pickle. The
    // shared_ptr holder is required by SolvedOf, which casts a Python object back to a shared_ptr.
    // The free functions serve as methods because their first parameter is the Solved.
    py::class_<Solved, std::shared_ptr<Solved>>(
        m, "Solved",
        "A design solved once for one solver (made by solve()): its sources made and its iron meshed and solved, "
        "kept for any number of calls. Immutable; one object serves any number of threads. Pickles as its design "
        "and solver (solved again when unpickled).")
        .def_property_readonly("design", [](const Solved& s) { return s.GetDesign(); },
                               "The design (a copy).")
        .def_property_readonly("solver", [](const Solved& s) { return std::string(SolverName(s.Solver())); },
                               "The solver it was solved with: \"exact\" or \"slices\".")
        .def("field", &Field, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0, kFieldDoc)
        .def("flux", &Flux, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0, kFluxDoc)
        .def("gradient", &Gradient, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0, kGradientDoc)
        .def("hfield", &HField, "r"_a, "z"_a, "h_unit"_a = "kA/m", py::kw_only(), "threads"_a = 0, kHFieldDoc)
        .def("field_map", &FieldMap, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0, kMapDoc)
        .def("line", &Line, "start"_a, "end"_a, "n"_a = 101, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
             kLineDoc)
        .def(
            "force",
            [](const Solved& s, const py::object& moving, const py::object& dz, bool stiffness, int threads,
               bool constant, bool kzError) {
                // The shared study is passed along with the design so that the worker in Force can
                // hold its own reference to it, even if the Solved is dropped meanwhile.
                return Force(s.GetDesign(), s.Solver(), s.SharedStudy(), moving, dz, stiffness, threads, constant,
                             kzError);
            },
            "moving"_a, "dz"_a = 0.0, "stiffness"_a = false, py::kw_only(), "threads"_a = 0, "constant"_a = false,
            "kz_error"_a = false,
            kForceDoc)
        .def("demag", &Demag, "n"_a = 64, kDemagDoc)
        .def("__repr__", &SolvedRepr)
        .def(py::pickle(
            [](const Solved& s) { return py::make_tuple(FormatDesign(s.GetDesign()), SolverName(s.Solver())); },
            [](const py::tuple& state) {
                // The state must match the pair made just above, the design text first and then
                // the solver's name. Changing one side alone would make existing pickles
                // unreadable.
                if (state.size() != 2)
                    throw InputError("Solved: a pickle of (design text, solver) expected");
                return Solved::Solve(ParseDesign(state[0].cast<std::string>(), "<pickle>"),
                                     ParseSolver(state[1].cast<std::string>()));
            }));

    m.def(
        "solve",
        [](const Design& design, const std::string& solver, std::optional<double> refine, std::optional<double> tol) {
            // The overrides go into a copy, since the caller's Design is passed by reference and
            // must not change.
            Design d = design;
            if (refine) {
                // The test is written as a negated range so that NaN, for which every comparison
                // is false, is refused too. The message spells out the limits in digits and must
                // be changed together with kMinRefine and kMaxRefine.
                if (!(*refine >= kMinRefine && *refine <= kMaxRefine))
                    throw py::value_error("refine: expected a factor from 0.25 to 16, found " + std::to_string(*refine));
                d.Refine = *refine;
            }
            if (tol) {
                // Again negated so that NaN is refused along with zero and negative values.
                if (!(*tol > 0))
                    throw py::value_error("iron_tol: expected a field in T above 0, found " + std::to_string(*tol));
                d.IronTolerance = *tol;
            }
            return Solved::Solve(d, ParseSolver(solver));
        },
        "design"_a, "solver"_a = "exact", py::kw_only(), "refine"_a = py::none(), "iron_tol"_a = py::none(),
        "The design solved once for `solver` (\"exact\" or \"slices\"), its iron mesh refined by `refine` and to "
        "`iron_tol` (T) when given (else the design's refine and iron_tol): a Solved, whose methods field, flux, "
        "hfield, gradient, line, field_map, force and demag reuse its sources and its solved iron. Without the GIL; "
        "Ctrl-C stops it (KeyboardInterrupt), also inside the iron's meshing and solve.");

    using Opt = std::optional<std::string>;
    // The lambda's parameters must stand in the same order as the named arguments below. The
    // solver comes before b_unit here, so the fourth positional argument is the solver, while the
    // third of Solved.field is the unit. The shared_ptr returned by SolvedOf is a temporary that
    // lives until Field has returned, which keeps the reference valid.
    m.def(
        "field",
        [](const py::object& d, const py::object& r, const py::object& z, const Opt& solver, const std::string& bUnit,
           int threads) { return Field(*SolvedOf(d, solver), r, z, bUnit, threads); },
        "design"_a, "r"_a, "z"_a, "solver"_a = py::none(), "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
        WithSolver(kFieldDoc).c_str());
    m.def(
        "flux",
        [](const py::object& d, const py::object& r, const py::object& z, const Opt& solver, const std::string& bUnit,
           int threads) { return Flux(*SolvedOf(d, solver), r, z, bUnit, threads); },
        "design"_a, "r"_a, "z"_a, "solver"_a = py::none(), "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
        WithSolver(kFluxDoc).c_str());
    m.def(
        "gradient",
        [](const py::object& d, const py::object& r, const py::object& z, const std::string& bUnit, int threads) {
            // No solver can be chosen here: nullopt makes SolvedOf solve a Design with the exact
            // solver and take a Solved with whichever solver it has.
            return Gradient(*SolvedOf(d, std::nullopt), r, z, bUnit, threads);
        },
        "design"_a, "r"_a, "z"_a, "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
        (std::string(kGradientDoc) + " design: a Design (solved with the exact solver) or a Solved.").c_str());
    m.def(
        "hfield",
        [](const py::object& d, const py::object& r, const py::object& z, const Opt& solver, const std::string& hUnit,
           int threads) { return HField(*SolvedOf(d, solver), r, z, hUnit, threads); },
        "design"_a, "r"_a, "z"_a, "solver"_a = py::none(), "h_unit"_a = "kA/m", py::kw_only(), "threads"_a = 0,
        WithSolver(kHFieldDoc).c_str());
    m.def(
        "field_map",
        [](const py::object& d, const py::object& r, const py::object& z, const Opt& solver, const std::string& bUnit,
           int threads) { return FieldMap(*SolvedOf(d, solver), r, z, bUnit, threads); },
        "design"_a, "r"_a, "z"_a, "solver"_a = py::none(), "b_unit"_a = "T", py::kw_only(), "threads"_a = 0,
        WithSolver(kMapDoc).c_str());
    m.def(
        "line",
        [](const py::object& d, const py::object& start, const py::object& end, int n, const Opt& solver,
           const std::string& bUnit, int threads) {
            // The segment is checked before the design is solved.
            const auto a = Pair(start, "line: start"), b = Pair(end, "line: end");
            // A bad segment thus costs no solve. Line makes the same check again because
            // Solved.line reaches it directly.
            CheckSegment(SegmentInput{a[0], a[1], b[0], b[1], n});
            return Line(*SolvedOf(d, solver), start, end, n, bUnit, threads);
        },
        "design"_a, "start"_a, "end"_a, "n"_a = 101, "solver"_a = py::none(), "b_unit"_a = "T", py::kw_only(),
        "threads"_a = 0, WithSolver(kLineDoc).c_str());
    m.def(
        "force",
        [](const py::object& d, const py::object& moving, const py::object& dz, bool stiffness, const Opt& solver,
           int threads, bool constant, bool kzError) {
            // A Solved must be caught here rather than in ForceDesign, which returns only the
            // design and the solver: its study would be lost and Force would take the path for a
            // plain design.
            if (py::isinstance<Solved>(d)) {
                const auto s = SolvedOf(d, solver);
                return Force(s->GetDesign(), s->Solver(), s->SharedStudy(), moving, dz, stiffness, threads, constant,
                             kzError);
            }
            // The null study tells Force that nothing has been solved yet. Both names are copies
            // owned by this call, and Force copies the design again for its worker.
            const auto [design, kind] = ForceDesign(d, solver);
            return Force(design, kind, nullptr, moving, dz, stiffness, threads, constant, kzError);
        },
        "design"_a, "moving"_a, "dz"_a = 0.0, "stiffness"_a = false, "solver"_a = py::none(), py::kw_only(),
        "threads"_a = 0, "constant"_a = false, "kz_error"_a = false, WithSolver(kForceDoc).c_str());
    m.def(
        "demag",
        [](const py::object& d, int n, const Opt& solver) { return Demag(*SolvedOf(d, solver), n); }, "design"_a,
        "n"_a = 64, "solver"_a = py::none(), WithSolver(kDemagDoc).c_str());
    m.def("_batch_seconds", &BatchSeconds, "design"_a, "r"_a, "z"_a, "solver"_a = "exact", "threads"_a = 0,
          "Benchmark aid: the seconds the evaluator's batch takes over the points, timed in C++.");
    m.def("_solve_count", &Solved::SolveCount, "Test aid: how many designs this process has solved.");
}

}  // namespace morvant_python
