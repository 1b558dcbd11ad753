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
// Threads from 0 (one per core) to 1024, else InputError naming the argument.
inline constexpr int kMaxThreads = 1024;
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

// A real array-like as float64 in its own shape (converted only when it is not that already):
// None, Python objects, complex numbers, strings, dates and masked arrays are refused (TypeError
// or ValueError naming `name`), and so is a value that is not finite.
py::array RealArray(const py::object& value, const char* name);

// r and z broadcast against each other without copying either to the broadcast shape: each a
// float64 view whose strides repeat its values along the broadcast axes.
class Points {
public:
    Points(const py::object& r, const py::object& z);

    const std::vector<py::ssize_t>& Shape() const { return m_shape; }
    std::size_t Size() const { return m_n; }
    // The points [begin, end) (end - begin <= kMaxGather) as two arrays: in place when both views
    // are contiguous, else copied into r and z. Safe on any thread without the GIL.
    static constexpr std::size_t kMaxGather = 256;
    void Gather(std::size_t begin, std::size_t end, double* r, double* z, const double*& outR,
                const double*& outZ) const;

private:
    py::array m_r, m_z;  // the broadcast views (they keep the data alive)
    std::vector<py::ssize_t> m_shape, m_rStrides, m_zStrides;  // strides in bytes
    const char* m_rData = nullptr;
    const char* m_zData = nullptr;
    std::size_t m_n = 0;
    bool m_contiguous = false;
};

std::vector<py::ssize_t> With(std::vector<py::ssize_t> shape, std::initializer_list<py::ssize_t> tail);

}  // namespace morvant_python
