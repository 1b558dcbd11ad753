/*
 * Checks and converts what Python callers pass: names become enums, objects become finite double
 * arrays, and part references become indexes. For coordinates, Points joins the steps: RealArray
 * validates r and z, numpy broadcasts them to one shape, and Gather then hands out ranges of
 * points through raw pointers without calling Python. Those pointers stay valid because Points
 * holds the arrays. Data of the wrong kind for an array raises a Python TypeError, and unusable
 * values raise InputError, with the argument named in the message.
 */
#include "Arguments.h"

#include "model/data/InputError.h"

#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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
    // As the command line's --threads: more threads than that only wait on each other.
    if (threads > kMaxThreads)
        throw InputError("threads: expected at most " + std::to_string(kMaxThreads) + " (0: one per core), found " +
                         std::to_string(threads));
    return threads;
}

// Returns a float64 array, possibly empty, whose elements are all finite. None and masked arrays
// are refused before asarray, which would wrap the one as an object array and drop the other's
// mask.
py::array RealArray(const py::object& value, const char* name)
{
    const std::string key = std::string(name) + ": ";
    const py::module_ np = py::module_::import("numpy");
    if (value.is_none())
        throw py::type_error(key + "expected real numbers, found None");
    if (py::isinstance(value, np.attr("ma").attr("MaskedArray")))
        throw py::type_error(key + "expected real numbers, found a masked array (its mask would be lost: fill or "
                                   "compress it first)");
    const py::array a = np.attr("asarray")(value);
    const char kind = a.dtype().kind();
    if (kind == 'O')
        throw py::type_error(key + "expected real numbers, found Python objects (" +
                             py::repr(value).cast<std::string>().substr(0, 60) + ")");
    if (kind == 'c')
        throw py::type_error(key + "expected real numbers, found complex values");
    if (kind == 'U' || kind == 'S')
        throw py::type_error(key + "expected real numbers, could not convert text (" +
                             py::repr(value).cast<std::string>().substr(0, 60) + ")");
    // Floats, signed and unsigned integers and booleans pass. Dates and time spans, for example,
    // stop here instead of becoming plain counts.
    if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
        throw py::type_error(key + "expected real numbers, found values of dtype " +
                             py::str(a.dtype()).cast<std::string>());
    // Without a forced copy, an array that is float64 already comes back as it is, so the result
    // can share the caller's memory.
    const py::array out = a.attr("astype")("float64", "copy"_a = false);
    // Checked after the conversion, so a wider float that overflows to infinity in float64 is
    // caught too.
    if (!np.attr("isfinite")(out).attr("all")().cast<bool>()) {
        // False sorts below True, so argmin gives the flat position of the first bad element. In a
        // 2 x 3 array, position 4 unravels to [1, 1].
        const py::tuple where = np.attr("unravel_index")(np.attr("argmin")(np.attr("isfinite")(out)), out.attr("shape"));
        const py::object bad = out.attr("__getitem__")(where);
        std::string index;
        for (const py::handle i : where)
            index += (index.empty() ? "" : ", ") + py::str(i).cast<std::string>();
        throw InputError(key + "expected finite numbers, found " + py::repr(bad.attr("item")()).cast<std::string>() +
                         (out.ndim() == 0 ? std::string() : " at index [" + index + "]"));
    }
    return out;
}

Points::Points(const py::object& r, const py::object& z)
{
    const py::module_ np = py::module_::import("numpy");
    // Shapes (3, 1) and (4) both become (3, 4). Repeated axes get a stride of 0 instead of copied
    // data, which is why Gather works with strides.
    const py::sequence both = np.attr("broadcast_arrays")(RealArray(r, "r"), RealArray(z, "z"));
    m_r = both[0];
    m_z = both[1];
    // Shape, strides and data pointers are copied out so that Gather needs no Python object.
    m_shape.assign(m_r.shape(), m_r.shape() + m_r.ndim());
    m_rStrides.assign(m_r.strides(), m_r.strides() + m_r.ndim());
    m_zStrides.assign(m_z.strides(), m_z.strides() + m_z.ndim());
    m_rData = static_cast<const char*>(m_r.data());
    m_zData = static_cast<const char*>(m_z.data());
    m_n = static_cast<std::size_t>(m_r.size());
    // A numpy array may start at an address that is not a multiple of a double's alignment, so
    // contiguity alone does not allow reading it through a double pointer.
    const auto cContiguous = [](const py::array& a) {
        return (a.flags() & py::array::c_style) != 0 && (reinterpret_cast<std::uintptr_t>(a.data()) % alignof(double)) == 0;
    };
    m_contiguous = cContiguous(m_r) && cContiguous(m_z);
}

// Gives the points [begin, end) in C order. Callers must read through outR and outZ: for
// contiguous arrays these point into the arrays and r and z stay untouched, otherwise they point
// to r and z, which need room for end - begin doubles each.
void Points::Gather(std::size_t begin, std::size_t end, double* r, double* z, const double*& outR,
                    const double*& outZ) const
{
    if (m_contiguous) {
        outR = reinterpret_cast<const double*>(m_rData) + begin;
        outZ = reinterpret_cast<const double*>(m_zData) + begin;
        return;
    }
    // The multi-index of `begin`, then an odometer over the broadcast shape.
    const std::size_t nd = m_shape.size();
    py::ssize_t index[32] = {};
    std::ptrdiff_t atR = 0, atZ = 0;
    std::size_t rest = begin;
    // The last axis varies fastest. For shape (3, 4) and begin 6, the last index is 6 % 4 = 2 and
    // the remaining 1 is the first index; the byte offsets add up alongside.
    for (std::size_t d = nd; d-- > 0;) {
        index[d] = static_cast<py::ssize_t>(rest % static_cast<std::size_t>(m_shape[d]));
        rest /= static_cast<std::size_t>(m_shape[d]);
        atR += index[d] * m_rStrides[d];
        atZ += index[d] * m_zStrides[d];
    }
    for (std::size_t k = 0; k < end - begin; ++k) {
        // memcpy, because a strided element need not be aligned for a double.
        std::memcpy(r + k, m_rData + atR, sizeof(double));
        std::memcpy(z + k, m_zData + atZ, sizeof(double));
        for (std::size_t d = nd; d-- > 0;) {
            atR += m_rStrides[d];
            atZ += m_zStrides[d];
            if (++index[d] < m_shape[d])
                break;
            // This axis is full: step back over its whole length, set it to 0 and let the loop
            // carry into the axis before it. In shape (3, 4), [1, 3] is followed by [2, 0].
            atR -= m_shape[d] * m_rStrides[d];
            atZ -= m_shape[d] * m_zStrides[d];
            index[d] = 0;
        }
    }
    outR = r;
    outZ = z;
}

// `shape` is taken by value, so the caller's copy is not extended: (3, 4) with tail {2} gives (3,
// 4, 2).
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
    // A failed cast leaves `v` empty, so this one test reports both a wrong type and a wrong
    // count.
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
    // 17 significant digits are enough to read the same double back, at the price of 0.1 showing
    // as 0.10000000000000001.
    s.precision(17);
    s << v;
    return s.str();
}

std::string PartLabel0(const Design& design, std::size_t index)
{
    // The lambda's explicit return type keeps this a reference into the design; without it the
    // name would be copied.
    const std::string& name =
        std::visit([](const auto& p) -> const std::string& { return p.Name; }, design.Parts[index]);
    return "part " + std::to_string(index) + (name.empty() ? "" : " (\"" + name + "\")");
}

// Resolves a str by exact name and anything else as an index from 0. A name shared by several
// parts is refused, not settled by order, and negative indexes do not count from the end as they
// do in Python.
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
    // PyNumber_Index returns a new reference, which the object takes over. On null the Python
    // error is already set and is passed on as it is.
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(item.ptr()));
    if (!index)
        throw py::error_already_set();
    long long i = 0;
    try {
        i = index.cast<long long>();
    } catch (const py::cast_error&) {
        // An integer too large for long long takes the same path as a negative one, and the
        // message still shows the number given.
        i = -1;
    }
    // The sign is tested first, since a negative value cast to size_t would wrap to a huge one.
    if (i < 0 || static_cast<std::size_t>(i) >= design.Parts.size())
        throw InputError(what + ": no part " + py::repr(index).cast<std::string>() + " (the design has " +
                         std::to_string(design.Parts.size()) + ", numbered from 0)");
    return static_cast<std::size_t>(i);
}

}  // namespace morvant_python
