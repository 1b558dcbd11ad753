// The coils as circuits in the Python module: coil_report and inductance (CoilCircuit.h).

#include "analysis/CoilCircuit.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>

namespace py = pybind11;
using namespace py::literals;

namespace {

py::dict CoilReport(const Design& design)
{
    std::vector<std::string> notes;
    std::vector<CoilCircuitRow> rows;
    {
        py::gil_scoped_release release;
        rows = CoilCircuits(design, notes);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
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
    d["mass_g"] = column([](R r) { return r.Winding.Mass ? std::optional<double>(*r.Winding.Mass * 1e3) : std::nullopt; });
    d["current_A"] = column([](R r) { return std::optional<double>(r.Current); });
    d["power_W"] = column([](R r) { return r.Winding.Power; });
    d["current_density_A_per_mm2"] = column([](R r) { return r.Winding.CurrentDensity; });
    d["flux_linkage_Wb"] = column([](R r) { return std::optional<double>(r.FluxLinkage); });
    d["self_inductance_H"] = column([](R r) { return r.SelfInductance; });
    return d;
}

py::array_t<double> Inductance(const Design& design)
{
    std::vector<std::vector<double>> m;
    {
        py::gil_scoped_release release;
        m = CoilInductances(design);
    }
    const auto n = static_cast<py::ssize_t>(m.size());
    py::array_t<double> out({n, n});
    for (py::ssize_t i = 0; i < n; ++i)
        for (py::ssize_t j = 0; j < n; ++j)
            out.mutable_at(i, j) = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return out;
}

}  // namespace

void RegisterCoilBindings(py::module_& m)
{
    m.def("coil_report", &CoilReport, "design"_a,
          "The coils as circuits, one entry per coil in part order: a dict of arrays part (index from 0), name "
          "(a list), turns, resistance_ohm, mass_g, current_A, power_W, current_density_A_per_mm2, "
          "flux_linkage_Wb, self_inductance_H (NaN where the winding gives no wire or fill, or, with iron, "
          "the coil no current).");
    m.def("inductance", &Inductance, "design"_a,
          "The inductance matrix of the coils in H, shape (n, n), symmetric without iron; with iron column i "
          "is the change of the linkages with coil i's current (which must not be 0).");
}
