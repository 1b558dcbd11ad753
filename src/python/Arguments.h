#pragma once
// The arguments every binding reads alike: solver, units and thread names, pairs of numbers, and
// the points r and z broadcast against each other.

#include "model/data/Design.h"
#include "model/data/SolverKind.h"
#include "model/data/Units.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace morvant_python {

namespace py = pybind11;

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

SolverKind ParseSolver(const std::string& name);
FieldUnit ParseBUnit(const std::string& name);
LengthUnit ParseUnit(const std::string& name);
int CheckThreads(int threads);

// Two finite numbers (a tuple, a list, an array of two), else InputError naming `key`.
std::array<double, 2> Pair(const py::object& value, const char* key);
// A number with all the digits that give it back.
std::string Num(double v);

// "part 2" or "part 2 (\"ring\")": a part as messages name it here, numbered from 0 as Python's
// indices are.
std::string PartLabel0(const Design& design, std::size_t index);
// A part addressed by its index from 0 or by its name (which one part must have); `what` leads
// the messages ("force: moving").
std::size_t PartIndex(const Design& design, const py::handle& item, const std::string& what);

// r and z broadcast against each other, as float64 C-contiguous arrays (copied only when they are
// not that already).
struct Points {
    Array r, z;
    std::vector<py::ssize_t> shape;
    std::size_t n = 0;
};
Points Broadcast(const py::object& r, const py::object& z);

std::vector<py::ssize_t> With(std::vector<py::ssize_t> shape, std::initializer_list<py::ssize_t> tail);

}  // namespace morvant_python
