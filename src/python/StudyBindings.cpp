// Design studies in the Python module: a design's parameters (Design.parameters,
// Design.with_params), the outputs of a study (outputs), a sweep and the optimiser, over the
// same core as the command line's sweep and optimise.

#include "infra/ParallelInOrder.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "Arguments.h"
#include "Interruptible.h"
#include "study/StudyOptimise.h"
#include "study/StudyOutputs.h"
#include "study/StudySweep.h"
#include "study/StudyTolerance.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>

namespace py = pybind11;
using namespace py::literals;

namespace {

// Writes the design out as text and parses it again with `values` set, so that whatever the file
// form works out from a parameter is worked out anew. The caller's design is left as it was.
// RowValues sets its parameters by the same parse.
Design WithParams(const Design& design, const ParameterValues& values)
{
    return ParseDesign(FormatDesign(design), "<design>", values);
}

// Keeps the order and any repeats of `names`, so that position k here is position k in the values
// computed. OptimiseDesign relies on this: its objective and constraints are stored as positions
// in the list of names.
std::vector<StudyOutput> OutputsOf(const std::vector<std::string>& names)
{
    std::vector<StudyOutput> outputs;
    for (const std::string& n : names)
        outputs.push_back(ParseStudyOutput(n, "outputs"));
    return outputs;
}

// Gathers what the outputs are asked about: the solver, the moving parts and their offset. The
// indices are not compared with the design's parts here, because no design is at hand; the callers
// pass the result to CheckStudyOutputs together with the design.
OutputQuestion QuestionOf(const py::object& moving, double dz, const std::string& solver)
{
    OutputQuestion q;
    q.Solver = morvant_python::ParseSolver(solver);
    if (!moving.is_none()) {
        // moving=2 gives {2} and moving=[0, 2] gives {0, 2}. None leaves the member at its
        // default, and a value that cannot become a list of ints ends in pybind11's cast error.
        if (py::isinstance<py::int_>(moving))
            q.Moving = {moving.cast<int>()};
        else
            q.Moving = moving.cast<std::vector<int>>();
    }
    q.Offset = dz;
    return q;
}

// One design's outputs, NaN where it is refused.
void RowValues(const std::string& text, const ParameterValues& set, const std::vector<StudyOutput>& outputs,
               const OutputQuestion& q, const std::atomic<bool>& cancel, std::vector<double>& values,
               double remanenceScale = 1)
{
    // The parse is inside the try as well, so settings that make the design itself invalid give a
    // row of NaN like a refused evaluation. Exceptions other than InputError still go up to the
    // caller.
    try {
        RunControl control;
        control.Cancel = &cancel;
        // Sweep and Tolerance already spread the rows over threads, so each row keeps to one.
        control.Threads = 1;
        EvaluateScaledOutputs(ParseDesign(text, "<design>", set), outputs, q, control, remanenceScale, values);
    } catch (const InputError&) {
        // Replaces whatever was written before the throw and gives one NaN per output. Callers
        // read values[i][k] for every output k, so the length must be right for a refused row too.
        values.assign(outputs.size(), std::nan(""));
    }
}

// Evaluates one design. Unlike RowValues it does not catch InputError, so a refused design raises
// in Python with its message and does not come back as NaN. It also leaves the thread count of
// RunControl at its default, there being no other rows to share the machine with.
py::array_t<double> Outputs(const Design& design, const std::vector<std::string>& names, const py::object& moving,
                            double dz, const std::string& solver)
{
    const std::vector<StudyOutput> outputs = OutputsOf(names);
    const OutputQuestion q = QuestionOf(moving, dz, solver);
    CheckStudyOutputs(design, outputs, q);
    std::vector<double> values;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        RunControl control;
        control.Cancel = &cancel;
        EvaluateStudyOutputs(design, outputs, q, control, values);
    });
    // No base object is given, so pybind11 copies the numbers and the array does not depend on the
    // local vector.
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Reads vary in the dict's order, which becomes the order of the columns and of each row's
// numbers. Only a tuple of exactly two is a range: (1, 3) means everything from 1 to 3, while [1,
// 3] means the two values 1 and 3, and a tuple of three is a list of values. With `bounds` set,
// anything but a range is refused.
std::vector<ParameterRange> RangesOf(const py::dict& vary, bool bounds)
{
    std::vector<ParameterRange> ranges;
    for (auto item : vary) {
        ParameterRange r;
        r.Name = item.first.cast<std::string>();
        if (py::isinstance<py::tuple>(item.second) && py::len(item.second) == 2) {
            const auto t = item.second.cast<std::pair<double, double>>();
            // The comparison is negated so that a NaN, which compares false with everything, is
            // refused too. Infinite ends can pass it, as 0 < inf does, and so need the tests for
            // finiteness. Equal ends are refused.
            if (!(t.first < t.second) || !std::isfinite(t.first) || !std::isfinite(t.second))
                throw InputError("vary: " + r.Name + ": (low, high) with low below high");
            r.Continuous = true;
            r.Low = t.first;
            r.High = t.second;
            // A range fills Values as well, because CheckNames takes the front of every entry's
            // Values and must not meet an empty one.
            r.Values = {t.first, t.second};
        } else if (bounds) {
            throw InputError("vary: " + r.Name + ": the optimiser takes bounds (low, high)");
        } else {
            r.Values = item.second.cast<std::vector<double>>();
            if (r.Values.empty())
                throw InputError("vary: " + r.Name + ": no values");
        }
        ranges.push_back(r);
    }
    if (ranges.empty())
        throw InputError("vary: give at least one parameter");
    return ranges;
}

// Refuses names the design does not have before any row is computed. Within a row it would be too
// late: RowValues turns an InputError into NaN, and the caller would get numbers missing without a
// message. Each entry needs at least one value, which RangesOf ensures.
void CheckNames(const Design& design, const std::vector<ParameterRange>& ranges)
{
    ParameterValues set;
    for (const ParameterRange& r : ranges)
        set[r.Name] = r.Values.front();
    for (const auto& [name, value] : set) {
        bool known = false;
        for (const auto& p : design.Parameters)
            known = known || p.first == name;
        if (!known)
            throw InputError("vary: the design has no parameter \"" + name + "\"");
    }
}

// Works in three stages: every argument is converted and checked, then the rows are computed in
// parallel from plain C++ data, then the results are copied into numpy arrays. Keeping Python
// objects out of the middle stage matters, since worker threads may not touch them without the
// GIL.
py::dict Sweep(const Design& design, const py::dict& vary, const std::vector<std::string>& names,
               const py::object& moving, double dz, int samples, std::uint64_t seed, int threads,
               const std::string& solver)
{
    threads = morvant_python::CheckThreads(threads);
    const std::vector<ParameterRange> ranges = RangesOf(vary, false);
    for (const ParameterRange& r : ranges)
        if (r.Continuous && samples <= 0)
            throw InputError("vary: " + r.Name + ": (low, high) has no grid: give a list of values, or samples=N");
    CheckNames(design, ranges);
    const std::vector<StudyOutput> outputs = OutputsOf(names);
    const OutputQuestion q = QuestionOf(moving, dz, solver);
    CheckStudyOutputs(design, outputs, q);
    // Written once and only read by the workers. Each row parses its own design from it, so no
    // thread sees another's settings.
    const std::string text = FormatDesign(design);
    const std::vector<std::vector<double>> rows = SweepPoints(ranges, samples, seed);
    // Sized before the threads start: each row writes only its own element, which needs no lock
    // and keeps the rows in order whichever finishes first.
    std::vector<std::vector<double>> values(rows.size());
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        ParallelChunks(rows.size(), 16, threads, cancel, [&](std::size_t begin, std::size_t end) {
            // The flag is looked at before each row, so a cancelled piece does not run to its end.
            // Rows skipped this way stay empty, so values[i][k] below may be read only after a run
            // that was not cancelled.
            for (std::size_t i = begin; i < end && !cancel.load(); ++i)
                RowValues(text, RowSettings(ranges, rows[i]), outputs, q, cancel, values[i]);
        });
    });
    // Turns rows into columns. With vary = {a: [1, 2], b: [5, 6, 7]} there are six rows: column a
    // is 1, 1, 1, 2, 2, 2 and column b is 5, 6, 7, 5, 6, 7.
    py::dict columns;
    for (std::size_t j = 0; j < ranges.size(); ++j) {
        py::array_t<double> a(static_cast<py::ssize_t>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            a.mutable_at(static_cast<py::ssize_t>(i)) = rows[i][j];
        columns[py::str(ranges[j].Name)] = a;
    }
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        py::array_t<double> a(static_cast<py::ssize_t>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            a.mutable_at(static_cast<py::ssize_t>(i)) = values[i][k];
        columns[py::str(outputs[k].Text)] = a;
    }
    return columns;
}

// Translates the Python arguments into an OptimiseProblem, then lets Optimise call back for the
// outputs at each point it tries. The objective and the constraints refer to outputs by position
// in one shared list, so that list has to be complete before it is parsed.
py::dict OptimiseDesign(const Design& design, const py::dict& vary, const py::object& maximise,
                        const py::object& minimise, const std::vector<std::string>& subjectTo,
                        const py::object& moving, double dz, const std::string& algorithm, double xtol, int maxEvals,
                        int stall, const std::string& solver)
{
    // The two tests are equal both when neither is given and when both are, so exactly one gets
    // through.
    if (maximise.is_none() == minimise.is_none())
        throw InputError("give one of maximise and minimise");
    std::vector<std::string> names;
    // Gives the position of an output's text in `names`, adding it the first time, so an output
    // used twice is computed once. Maximising "force" subject to "mass <= 50" and "force <= 9"
    // gives names {force, mass}, objective 0 and constraint outputs 1 and 0.
    auto index = [&](const std::string& t) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == t)
                return i;
        names.push_back(t);
        return names.size() - 1;
    };
    OptimiseProblem p;
    p.Maximise = !maximise.is_none();
    p.Objective = index((p.Maximise ? maximise : minimise).cast<std::string>());
    for (const std::string& c : subjectTo) {
        OptimiseConstraint constraint;
        std::string output;
        ParseConstraint(c, output, constraint.AtMost, constraint.Bound);
        constraint.Text = c;
        constraint.Output = index(output);
        p.Constraints.push_back(constraint);
    }
    const std::vector<ParameterRange> ranges = RangesOf(vary, true);
    CheckNames(design, ranges);
    for (const ParameterRange& r : ranges) {
        // The search starts from the design's own value if it lies within the bounds, ends
        // included, and otherwise from the middle. For bounds (2, 6), a design value of 3 starts
        // at 3 and a value of 8 starts at 4.
        OptimiseBound b{r.Name, r.Low, r.High, (r.Low + r.High) / 2};
        for (const auto& [name, value] : design.Parameters)
            if (name == r.Name && value >= r.Low && value <= r.High)
                b.Start = value;
        p.Parameters.push_back(b);
    }
    p.Algorithm = algorithm;
    p.XTolerance = xtol;
    p.MaxEvaluations = maxEvals;
    p.Stall = stall;
    const std::vector<StudyOutput> outputs = OutputsOf(names);
    const OutputQuestion q = QuestionOf(moving, dz, solver);
    CheckStudyOutputs(design, outputs, q);
    const std::string text = FormatDesign(design);
    OptimiseResult result;
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        // False means the run was cancelled. The flag is read again after the evaluation because a
        // cancel during it may have left the values unfinished. A refused design is not a cancel:
        // it returns true with NaN values.
        result = Optimise(p, [&](const std::vector<double>& x, std::vector<double>& values) {
            if (cancel.load())
                return false;
            RowValues(text, RowSettings(ranges, x), outputs, q, cancel, values);
            return !cancel.load();
        });
    });
    py::dict out;
    out["stop"] = result.Stop;
    out["evaluations"] = result.Evaluations;
    out["found"] = result.Found;
    // Both stay empty dicts when nothing was found, and design is then None, so the keys of the
    // result are the same in either case.
    py::dict best, values;
    if (result.Found) {
        for (std::size_t j = 0; j < ranges.size(); ++j)
            best[py::str(ranges[j].Name)] = result.Best[j];
        for (std::size_t k = 0; k < outputs.size(); ++k)
            values[py::str(outputs[k].Text)] = result.BestValues[k];
        // Parsed from the same text and settings as the rows were, so it is the design that the
        // best values belong to.
        out["design"] = ParseDesign(text, "<design>", RowSettings(ranges, result.Best));
    } else {
        out["design"] = py::none();
    }
    out["best"] = best;
    out["values"] = values;
    return out;
}

// The spreads as the tolerance command's --spread takes them: {name: "normal:SIGMA"} or
// {name: ("uniform", HALF)}.
std::vector<Spread> SpreadsOf(const Design& design, const py::dict& spread)
{
    std::vector<Spread> spreads;
    for (auto item : spread) {
        const std::string name = py::str(item.first).cast<std::string>();
        std::string value;
        if (py::isinstance<py::str>(item.second)) {
            value = item.second.cast<std::string>();
        } else if (py::isinstance<py::tuple>(item.second) && py::len(item.second) == 2 &&
                   py::isinstance<py::str>(item.second.cast<py::tuple>()[0])) {
            const py::tuple t = item.second.cast<py::tuple>();
            // A tuple is rewritten as text so that ParseSpread judges both forms alike. Python's
            // repr keeps every digit needed to read the same double back: ("normal", 1e-7) becomes
            // "normal:1e-07", where std::to_string would give 0.000000.
            value = t[0].cast<std::string>() + ":" + py::repr(py::float_(t[1])).cast<std::string>();
        } else {
            throw InputError("spread: " + name + ": give \"normal:SIGMA\", \"uniform:HALF\" or a tuple "
                             "(\"normal\", SIGMA), found " + py::repr(item.second).cast<std::string>());
        }
        try {
            spreads.push_back(ParseSpread(name + "=" + value));
        } catch (const InputError& e) {
            // Thrown again only to name the argument at fault, as the other messages here do.
            throw InputError(std::string("spread: ") + e.what());
        }
        bool known = name == "br";
        for (const auto& p : design.Parameters)
            known = known || p.first == name;
        if (!known)
            throw InputError("spread: the design has no parameter \"" + name + "\" (\"br\" spreads the remanence)");
    }
    if (spreads.empty())
        throw InputError("spread: give at least one parameter (or \"br\")");
    return spreads;
}

// Computes the design as it stands, then the spread designs in parallel, and reduces each output's
// column to statistics. As in Sweep, all arguments are checked first and the Python objects are
// built after the threads have finished.
py::dict Tolerance(const Design& design, const py::dict& spread, const std::vector<std::string>& names,
                   int samples, std::uint64_t seed, const py::object& moving, double dz, int threads,
                   const std::string& solver)
{
    if (samples < 2 || samples > 100000000)
        throw InputError("samples: expected 2 to 100000000 designs, found " + std::to_string(samples));
    threads = morvant_python::CheckThreads(threads);
    const TolerancePlan plan = PlanTolerance(SpreadsOf(design, spread), design.Parameters, samples, seed);
    const std::vector<StudyOutput> outputs = OutputsOf(names);
    const OutputQuestion q = QuestionOf(moving, dz, solver);
    CheckStudyOutputs(design, outputs, q);
    const std::string text = FormatDesign(design);
    std::vector<double> nominal;
    std::vector<std::vector<double>> values(plan.Samples());
    RunInterruptible([&](const std::atomic<bool>& cancel) {
        // The nominal row has no settings and the default remanence scale of 1. It goes through
        // RowValues too, so a refused nominal design gives NaN and the samples still run. It is
        // kept apart from the samples and does not enter their statistics.
        RowValues(text, {}, outputs, q, cancel, nominal);
        ParallelChunks(plan.Samples(), 16, threads, cancel, [&](std::size_t begin, std::size_t end) {
            // Each row asks the plan for its draw by its index, so which thread takes it does not
            // matter.
            for (std::size_t i = begin; i < end && !cancel.load(); ++i)
                RowValues(text, plan.Settings(i), outputs, q, cancel, values[i], plan.RemanenceScale(i));
        });
    });
    py::dict rows;
    for (std::size_t j = 0; j < plan.Spreads.size(); ++j) {
        py::array_t<double> a(static_cast<py::ssize_t>(plan.Samples()));
        for (std::size_t i = 0; i < plan.Samples(); ++i)
            a.mutable_at(static_cast<py::ssize_t>(i)) = plan.Values(i)[j];
        rows[py::str(plan.Spreads[j].Name)] = a;
    }
    py::dict statistics;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        py::array_t<double> a(static_cast<py::ssize_t>(plan.Samples()));
        // The same numbers as the array, in the form Statistics takes, with the NaN of refused
        // designs still among them.
        std::vector<double> column;
        for (std::size_t i = 0; i < plan.Samples(); ++i) {
            a.mutable_at(static_cast<py::ssize_t>(i)) = values[i][k];
            column.push_back(values[i][k]);
        }
        rows[py::str(outputs[k].Text)] = a;
        const OutputStatistics st = Statistics(column);
        const double none = std::nan("");
        // Where too few designs were computed the figure is NaN: with a count of 0 all of them
        // are, and with a count of 1 only the standard deviation is, the mean, percentiles and
        // extremes being given.
        statistics[py::str(outputs[k].Text)] =
            py::dict("unit"_a = OutputUnit(outputs[k], design.Unit), "nominal"_a = nominal[k],
                     "mean"_a = st.Count ? st.Mean : none, "std"_a = st.Count > 1 ? st.StdDev : none,
                     "p1"_a = st.Count ? st.P1 : none, "p99"_a = st.Count ? st.P99 : none,
                     "min"_a = st.Count ? st.Min : none, "max"_a = st.Count ? st.Max : none, "n"_a = st.Count);
    }
    return py::dict("rows"_a = rows, "statistics"_a = statistics);
}

}  // namespace

// Adds two members to the Python class Design and four functions to the module. Design must have
// been registered on `m` before this is called, or looking it up raises.
void RegisterStudyBindings(py::module_& m)
{
    py::object cls = m.attr("Design");
    // The function is made by hand and not by class_::def, so it has to be told its name and that
    // it is a method; without is_method it would not bind the instance as its first argument.
    cls.attr("with_params") = py::cpp_function(
        [](const Design& d, const py::kwargs& kwargs) {
            ParameterValues values;
            for (auto item : kwargs)
                values[item.first.cast<std::string>()] = item.second.cast<double>();
            return WithParams(d, values);
        },
        py::name("with_params"), py::is_method(cls),
        "A copy of the design with some of its [parameters] set (with_params(gap=3)), its expressions "
        "evaluated again. ValueError for a name the design has no parameter of.");
    // A property with a getter but no setter or deleter, so assigning to it raises AttributeError.
    // The dict is built at each access, and changing it does not change the design.
    cls.attr("parameters") = py::module_::import("builtins").attr("property")(py::cpp_function(
        [](const Design& d) {
            py::dict p;
            for (const auto& [name, value] : d.Parameters)
                p[py::str(name)] = value;
            return p;
        },
        py::is_method(cls)), py::none(), py::none(), "The design's [parameters] and their values, as a dict (a copy).");

    m.def("outputs", &Outputs, "design"_a, "outputs"_a, "moving"_a = py::none(), "dz"_a = 0.0, py::kw_only(),
          "solver"_a = "exact",
          "The study outputs of the design (names as the command line's --output: force, stiffness, "
          "Bz@r,z, B_uniformity@r0,z0,r1,z1, flux@r,z, demag_margin, kF, L, R, volume, mass, ...), an "
          "array in their order. moving: the moving parts' indices from 0, for force, stiffness and kF; "
          "dz their offset. solver: \"exact\" (the default) or \"slices\", as the commands' --solver.");
    // With samples left at 0 the sweep is a grid, and Sweep refuses a (low, high) entry.
    m.def("sweep", &Sweep, "design"_a, "vary"_a, "outputs"_a, "moving"_a = py::none(), "dz"_a = 0.0,
          "samples"_a = 0, "seed"_a = 1, "threads"_a = 0, py::kw_only(), "solver"_a = "exact",
          "The outputs over the design's parameters: vary = {name: [values]} (every combination, the first "
          "slowest) or, with samples=N, {name: (low, high) or [values]} as a Latin hypercube. A dict of "
          "arrays: each parameter, then each output (NaN where a design is refused), as the sweep "
          "command's columns.");
    // Both maximise and minimise default to None so that either can be left out; OptimiseDesign
    // refuses a call that gives neither.
    m.def("optimise", &OptimiseDesign, "design"_a, "vary"_a, "maximise"_a = py::none(), "minimise"_a = py::none(),
          "subject_to"_a = std::vector<std::string>{}, "moving"_a = py::none(), "dz"_a = 0.0, "algorithm"_a = "",
          "xtol"_a = 1e-10, "max_evals"_a = 500, "stall"_a = 100, py::kw_only(), "solver"_a = "exact",
          "Maximises or minimises an output over parameters within bounds vary = {name: (low, high)}, "
          "subject to constraints [\"mass <= 50\"], as the optimise command: a dict with stop (how it "
          "stopped), evaluations, found, best (the parameters), values (the outputs) and design (the "
          "design at the optimum).");
    // pybind11 pairs these names with the C++ parameters by position, so the list must follow
    // Tolerance's own order. Here samples and seed come before moving, whereas in sweep they
    // follow dz, which matters to callers passing them by position.
    m.def("tolerance", &Tolerance, "design"_a, "spread"_a, "outputs"_a, "samples"_a = 1000, "seed"_a = 1,
          "moving"_a = py::none(), "dz"_a = 0.0, "threads"_a = 0, py::kw_only(), "solver"_a = "exact",
          "The outputs over `samples` designs whose parameters are spread about their values, as the "
          "tolerance command: spread = {name: \"normal:SIGMA\" or \"uniform:HALF\", or a tuple (\"normal\", "
          "SIGMA)}, absolute in the parameter's unit; \"br\" (unless a parameter has that name) spreads every "
          "magnet's remanence by a fraction. The draws are fixed by seed on every machine. A dict: rows (each "
          "spread's values, then each output's, NaN where a design is refused) and statistics (per output: "
          "unit, nominal, mean, std, p1, p99, min, max and n, the count of designs computed).");
}
