// The coils as circuits in the Python module: coil_report, inductance (CoilCircuit.h) and
// coil_constants (StudyCoilConstants.h), each stopped by Ctrl-C.

#include "analysis/CoilCircuit.h"
#include "model/data/InputError.h"
#include "Arguments.h"
#include "CoilBindings.h"
#include "Interruptible.h"
#include "study/StudyCoilConstants.h"
#include "study/StudyForce.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <memory>

namespace py = pybind11;
using namespace py::literals;

namespace {

// The work owns its inputs and outputs: with iron a Ctrl-C may leave it inside a solve.
template <class Result, class Compute>
Result Interruptible(Compute compute)
{
    // The caller and the lambda's captured copy both hold the result, so whichever lets go last
    // frees it; a reference to a local here would dangle if the work outlived this call.
    const auto result = std::make_shared<Result>();
    RunAbandonable([result, compute](const std::atomic<bool>& cancel) {
        RunControl control;
        control.Cancel = &cancel;
        compute(control, *result);
    });
    // Reached only when the run returned without throwing. The move is spelt out because *result
    // is not a local variable, so a plain return would copy the whole result.
    return std::move(*result);
}

// Runs CoilCircuits on a copy of the design, then turns its rows into columns. The lambda holds no
// Python object: the arrays, the list and the dict are built here once the work is over.
py::dict CoilReport(const Design& design, bool incremental)
{
    std::vector<std::string> notes;
    const auto rows = Interruptible<std::vector<CoilCircuitRow>>(
        [design, incremental](const RunControl& control, std::vector<CoilCircuitRow>& out) {
            std::vector<std::string> unused;
            out = CoilCircuits(design, unused, incremental, control);
        });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds one float column with an entry per row. An empty optional becomes NaN, so the columns
    // keep one length and row i is the same coil in each; getters of plain numbers wrap them in an
    // optional for value_or's sake.
    auto column = [&](auto get) {
        py::array_t<double> a(static_cast<py::ssize_t>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            a.mutable_at(static_cast<py::ssize_t>(i)) = get(rows[i]).value_or(nan);
        return a;
    };
    using R = const CoilCircuitRow&;
    py::array_t<long long> part(static_cast<py::ssize_t>(rows.size()));
    py::list names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        part.mutable_at(static_cast<py::ssize_t>(i)) = rows[i].Part;
        names.append(rows[i].Name);
    }
    py::dict d;
    d["part"] = part;
    d["name"] = names;
    d["turns"] = column([](R r) { return std::optional<double>(r.Turns); });
    d["resistance_ohm"] = column([](R r) { return r.Winding.Resistance; });
    // The factor 1e3 brings the row's mass to the grams the key names: 0.05 becomes 50.
    d["mass_g"] = column([](R r) { return r.Winding.Mass ? std::optional<double>(*r.Winding.Mass * 1e3) : std::nullopt; });
    d["current_A"] = column([](R r) { return std::optional<double>(r.Current); });
    d["power_W"] = column([](R r) { return r.Winding.Power; });
    d["current_density_A_per_mm2"] = column([](R r) { return r.Winding.CurrentDensity; });
    d["flux_linkage_Wb"] = column([](R r) { return std::optional<double>(r.FluxLinkage); });
    d["self_inductance_H"] = column([](R r) { return r.SelfInductance; });
    if (incremental)
        d["incremental_inductance_H"] = column([](R r) { return r.IncrementalInductance; });
    return d;
}

// The matrix comes back as a vector of rows and is copied into an n by n array, so each row must
// hold at least n entries. No rows give an array of shape (0, 0).
py::array_t<double> Inductance(const Design& design)
{
    const auto m = Interruptible<std::vector<std::vector<double>>>(
        [design](const RunControl& control, std::vector<std::vector<double>>& out) {
            out = CoilInductances(design, control);
        });
    const auto n = static_cast<py::ssize_t>(m.size());
    py::array_t<double> out({n, n});
    for (py::ssize_t i = 0; i < n; ++i)
        for (py::ssize_t j = 0; j < n; ++j)
            out.mutable_at(i, j) = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return out;
}

// kF and ke of the one moving coil at each offset: dz's shape with a last axis of 2.
py::array_t<double> Constants(const Design& design, const py::object& moving, const py::object& dz, int threads)
{
    std::vector<int> parts;
    // A str is itself iterable, so it is tested first: "ring" is one name and not the four parts
    // r, i, n and g. Anything not iterable, such as an int, is one part too.
    if (py::isinstance<py::str>(moving) || !py::isinstance<py::iterable>(moving))
        parts.push_back(static_cast<int>(morvant_python::PartIndex(design, moving, "coil_constants: moving")));
    else
        for (const py::handle item : moving)
            parts.push_back(static_cast<int>(morvant_python::PartIndex(design, item, "coil_constants: moving")));
    // RealArray refuses unusable input and keeps the shape; ensure then gives dense C order, which
    // the plain read from data() below needs.
    const morvant_python::Array offsets = morvant_python::Array::ensure(morvant_python::RealArray(dz, "dz"));
    if (!offsets)
        throw py::error_already_set();
    // Kept for the output: a scalar dz has no axes, so the answer's shape is (2), while a dz of
    // shape (3, 4) gives (3, 4, 2).
    std::vector<py::ssize_t> shape(offsets.shape(), offsets.shape() + offsets.ndim());
    ForceQuestion question;
    question.First = 0;
    question.Moving = parts;
    question.Offsets.assign(offsets.data(), offsets.data() + offsets.size());
    try {
        CheckForceQuestion(design, SolverKind::Exact, question);
        CheckStudyCoilConstants(design, parts, question.Offsets, 0);
    } catch (const InputError& e) {
        throw InputError(std::string("coil_constants: ") + e.what());
    }
    threads = morvant_python::CheckThreads(threads);
    const auto answer = Interruptible<CoilConstantsAnswer>(
        [design, question, threads](const RunControl& control, CoilConstantsAnswer& out) {
            // The control passed in is const, so a copy takes the thread count; it keeps the
            // Cancel pointer, without which a stop would not reach the study.
            RunControl c = control;
            c.Threads = threads;
            StudyCoilConstants(design, SolverKind::Exact, question.Moving, question.Offsets, c, out);
        });
    shape.push_back(2);
    py::array_t<double> out(shape);
    double* o = out.mutable_data();
    // The last axis runs fastest, so the pair of offset i lies at 2i and 2i + 1: offset 5 fills
    // o[10] and o[11]. The answer must hold one entry per offset, in the order given, for each
    // pair to meet its dz.
    for (std::size_t i = 0; i < answer.K.size(); ++i) {
        o[2 * i] = answer.K[i].KF;
        o[2 * i + 1] = answer.K[i].KE;
    }
    return out;
}

}  // namespace

namespace morvant_python {

// Runs the coil constants' check alone; unlike Constants it does not call CheckForceQuestion. The
// question's own First goes along, where Constants passes 0.
void CheckForceConstants(const Design& design, const ForceQuestion& question)
{
    try {
        CheckStudyCoilConstants(design, question.Moving, question.Offsets, question.First);
    } catch (const InputError& e) {
        throw InputError(std::string("force: constant: ") + e.what());
    }
}

// Hands back the C++ answer and leaves its layout to the caller. threads is used as given:
// Constants runs CheckThreads first, this does not.
CoilConstantsAnswer ForceConstants(const Design& design, SolverKind solver, const ForceQuestion& question,
                                   int threads)
{
    return Interruptible<CoilConstantsAnswer>(
        [design, solver, question, threads](const RunControl& control, CoilConstantsAnswer& out) {
            RunControl c = control;
            c.Threads = threads;
            StudyCoilConstants(design, solver, question.Moving, question.Offsets, c, out);
        });
}

}  // namespace morvant_python

void RegisterCoilBindings(py::module_& m)
{
    m.def("coil_report", &CoilReport, "design"_a, py::kw_only(), "incremental"_a = false,
          "The coils as circuits, one entry per coil in part order: a dict of arrays part (index from 0), name "
          "(a list), turns, resistance_ohm, mass_g, current_A, power_W, current_density_A_per_mm2, "
          "flux_linkage_Wb, self_inductance_H (NaN where the winding gives no wire or fill, or, with iron, "
          "the coil no current); with incremental=True also incremental_inductance_H, dlambda/dI at the coil's "
          "current (with iron a central difference of two more solves; without iron the self-inductance). "
          "Ctrl-C stops it (KeyboardInterrupt).");
    m.def("inductance", &Inductance, "design"_a,
          "The inductance matrix of the coils in H, shape (n, n), symmetric without iron; with iron column i "
          "is the change of the linkages with coil i's current (which must not be 0). Ctrl-C stops it.");
    m.def("coil_constants", &Constants, "design"_a, "moving"_a, "dz"_a = 0.0, py::kw_only(), "threads"_a = 0,
          "The force constant kF = dFz/dI (N/A) and back-EMF constant ke = dlambda/dz (V s/m) of the one coil "
          "among the moving parts (an index from 0, a name, or a list of them) at each offset of dz (length "
          "unit): an array of dz's shape with a last axis of 2 (kF, ke), force --constant's columns. Without "
          "iron in closed form; with iron central differences of solves (the forces in the current, the flux "
          "linkage in z), equal within the finite elements' error. Ctrl-C stops it.");
}
