#include "Arguments.h"

#include "model/data/InputError.h"

#include <pybind11/stl.h>

#include <cmath>
#include <variant>
#include <sstream>

using namespace pybind11::literals;

namespace morvant_python {

SolverKind ParseSolver(const std::string& name)
{
    if (name == "exact")
        return SolverKind::Exact;
    if (name == "slices")
        return SolverKind::Slices;
    throw InputError("solver: expected \"exact\" or \"slices\", found \"" + name + "\"");
}

FieldUnit ParseBUnit(const std::string& name)
{
    if (const auto unit = ParseFieldUnit(name))
        return *unit;
    throw InputError("b_unit: expected T, mT, G or kG, found \"" + name + "\"");
}

LengthUnit ParseUnit(const std::string& name)
{
    if (const auto unit = ParseLengthUnit(name))
        return *unit;
    throw InputError("unit: expected mm, cm, m or in, found \"" + name + "\"");
}

int CheckThreads(int threads)
{
    if (threads < 0)
        throw InputError("threads: expected 0 (one per core) or more, found " + std::to_string(threads));
    return threads;
}

Points Broadcast(const py::object& r, const py::object& z)
{
    const py::module_ np = py::module_::import("numpy");
    // Broadcast first (views), then one conversion each where the dtype or the layout asks for it.
    // asarray keeps a 0-d array 0-d (ascontiguousarray would make it 1-d).
    const py::sequence both = np.attr("broadcast_arrays")(np.attr("asarray")(r), np.attr("asarray")(z));
    Points p;
    p.r = Array::ensure(np.attr("asarray")(both[0], "dtype"_a = "float64", "order"_a = "C"));
    p.z = Array::ensure(np.attr("asarray")(both[1], "dtype"_a = "float64", "order"_a = "C"));
    if (!p.r || !p.z)
        throw py::error_already_set();
    p.shape.assign(p.r.shape(), p.r.shape() + p.r.ndim());
    p.n = static_cast<std::size_t>(p.r.size());
    return p;
}

std::vector<py::ssize_t> With(std::vector<py::ssize_t> shape, std::initializer_list<py::ssize_t> tail)
{
    shape.insert(shape.end(), tail);
    return shape;
}

std::array<double, 2> Pair(const py::object& value, const char* key)
{
    std::vector<double> v;
    try {
        v = value.cast<std::vector<double>>();
    } catch (const py::cast_error&) {
    }
    if (v.size() != 2)
        throw InputError(std::string(key) + ": expected two numbers, found " + py::repr(value).cast<std::string>());
    for (double x : v)
        if (!std::isfinite(x))
            throw InputError(std::string(key) + ": expected finite numbers, found " +
                             py::repr(value).cast<std::string>());
    return {v[0], v[1]};
}

std::string Num(double v)
{
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

std::string PartLabel0(const Design& design, std::size_t index)
{
    const std::string& name =
        std::visit([](const auto& p) -> const std::string& { return p.Name; }, design.Parts[index]);
    return "part " + std::to_string(index) + (name.empty() ? "" : " (\"" + name + "\")");
}

std::size_t PartIndex(const Design& design, const py::handle& item, const std::string& what)
{
    if (py::isinstance<py::str>(item)) {
        const std::string name = item.cast<std::string>();
        std::vector<std::size_t> named;
        for (std::size_t i = 0; i < design.Parts.size(); ++i)
            if (std::visit([](const auto& p) { return p.Name; }, design.Parts[i]) == name)
                named.push_back(i);
        if (named.empty())
            throw InputError(what + ": no part is named \"" + name + "\"");
        if (named.size() > 1)
            throw InputError(what + ": " + std::to_string(named.size()) + " parts are named \"" + name +
                             "\" (parts " + std::to_string(named[0]) + " and " + std::to_string(named[1]) +
                             "): give the index of the one you mean");
        return named[0];
    }
    // An int or anything with __index__ (numpy's integers), but not a bool.
    if (PyBool_Check(item.ptr()) || !PyIndex_Check(item.ptr()))
        throw InputError(what + ": expected a part's index (an int from 0) or name (a str), found " +
                         py::str(py::type::of(item).attr("__name__")).cast<std::string>() + " " +
                         py::repr(item).cast<std::string>());
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
    if (!index)
        throw py::error_already_set();
    long long i = 0;
    try {
        i = index.cast<long long>();
    } catch (const py::cast_error&) {
        i = -1;
    }
    if (i < 0 || static_cast<std::size_t>(i) >= design.Parts.size())
        throw InputError(what + ": no part " + py::repr(index).cast<std::string>() + " (the design has " +
                         std::to_string(design.Parts.size()) + ", numbered from 0)");
    return static_cast<std::size_t>(i);
}

}  // namespace morvant_python
