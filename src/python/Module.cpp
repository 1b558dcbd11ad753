// The Python module `morvantm`: designs as values, and the field, flux, gradient, H, the field
// along a segment, the axial force and field maps as functions of a design over numpy arrays.
// Every number comes from the evaluator and the analysis functions the command line uses, so a
// value here is the command line's to the last digit.

#include "Interruptible.h"

#include "MorvantVersion.h"

#include "analysis/AxialForce.h"
#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "analysis/FieldAlongLine.h"
#include "infra/OutputFile.h"
#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/data/Materials.h"
#include "model/data/Units.h"
#include "model/field/AxialMagnetSource.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/Magnetisation.h"
#include "model/iron/BHCurve.h"

#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/data/DesignFile.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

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

// ---- arguments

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

// r and z broadcast against each other, as float64 C-contiguous arrays (copied only when they are
// not that already).
struct Points {
    Array r, z;
    std::vector<py::ssize_t> shape;
    std::size_t n = 0;
};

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

// ---- Design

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

void CheckSection(const char* what, const std::array<double, 2>& r, const std::array<double, 2>& z)
{
    const std::string w = std::string(what) + ": ";
    if (r[0] < 0)
        throw InputError(w + "r: the inner radius " + Num(r[0]) + " is below 0");
    if (r[0] > r[1])
        throw InputError(w + "r: the inner radius " + Num(r[0]) + " is above the outer radius " + Num(r[1]));
    if (z[0] > z[1])
        throw InputError(w + "z: the bottom " + Num(z[0]) + " is above the top " + Num(z[1]));
}

const char* const kDirectionNames[] = {"+z", "-z", "+r", "-r"};

Direction ParseDirection(const std::string& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == kDirectionNames[i])
            return static_cast<Direction>(i);
    throw InputError("add_magnet: magnetisation: expected \"+z\", \"-z\", \"+r\" or \"-r\", found \"" + text + "\"");
}

std::size_t AddMagnet(Design& d, const py::object& r, const py::object& z, std::optional<std::string> material,
                      std::optional<double> br, const py::object& magnetisation, int slices,
                      std::optional<std::string> name, std::optional<double> temperature)
{
    MagnetPart m;
    const auto rr = Pair(r, "add_magnet: r"), zz = Pair(z, "add_magnet: z");
    CheckSection("add_magnet", rr, zz);
    if (rr[0] == rr[1])
        throw InputError("add_magnet: r: the inner and outer radius are both " + Num(rr[0]));
    if (zz[0] == zz[1])
        throw InputError("add_magnet: z: the bottom and the top are both " + Num(zz[0]));
    m.RInner = rr[0], m.ROuter = rr[1], m.ZBottom = zz[0], m.ZTop = zz[1];
    if (material.has_value() == br.has_value())
        throw InputError("add_magnet: give either material or br (remanence in T)");
    if (material) {
        if (!FindMaterial(*material))
            throw InputError("add_magnet: material: unknown grade \"" + *material + "\"");
        m.Material = *material;
    } else {
        if (!std::isfinite(*br) || *br < 0)
            throw InputError("add_magnet: br: expected a remanence of 0 T or more, found " + Num(*br));
        m.Br = *br;
    }
    if (py::isinstance<py::str>(magnetisation)) {
        m.Magnetisation = ParseDirection(magnetisation.cast<std::string>());
    } else {
        // Degrees from +z toward +r; a word's angle exactly is that word.
        const double degrees = magnetisation.cast<double>();
        if (!(std::abs(degrees) <= 360))
            throw InputError("add_magnet: magnetisation: expected an angle from -360 to 360 degrees, found " + Num(degrees));
        m.Angle = degrees;
        m.Magnetisation = DirectionOfAngle(degrees).value_or(Direction::PlusR);
    }
    if (slices < 1)
        throw InputError("add_magnet: slices: expected 1 or more, found " + std::to_string(slices));
    m.Slices = slices;
    m.Name = name.value_or("");
    if (temperature && !std::isfinite(*temperature))
        throw InputError("add_magnet: temperature: expected a finite number");
    m.Temperature = temperature;
    d.Parts.push_back(std::move(m));
    return d.Parts.size() - 1;
}

std::size_t AddCoil(Design& d, const py::object& r, const py::object& z, double turns, double current,
                    std::optional<std::string> name)
{
    CoilPart c;
    const auto rr = Pair(r, "add_coil: r"), zz = Pair(z, "add_coil: z");
    CheckSection("add_coil", rr, zz);
    if (!std::isfinite(turns) || !std::isfinite(current))
        throw InputError("add_coil: turns and current must be finite numbers");
    c.RInner = rr[0], c.ROuter = rr[1], c.ZBottom = zz[0], c.ZTop = zz[1];
    c.Turns = turns;
    c.Current = current;
    c.Name = name.value_or("");
    d.Parts.push_back(std::move(c));
    return d.Parts.size() - 1;
}

std::size_t AddSphere(Design& d, double z, double radius, std::optional<std::string> material,
                      std::optional<double> br, const std::string& magnetisation, std::optional<std::string> name,
                      std::optional<double> temperature)
{
    SpherePart s;
    if (!std::isfinite(z))
        throw InputError("add_sphere: z: expected a finite number");
    if (!(radius > 0) || !std::isfinite(radius))
        throw InputError("add_sphere: radius: expected a number above 0, found " + Num(radius));
    s.Z = z, s.Radius = radius;
    if (material.has_value() == br.has_value())
        throw InputError("add_sphere: give either material or br (remanence in T)");
    if (material) {
        if (!FindMaterial(*material))
            throw InputError("add_sphere: material: unknown grade \"" + *material + "\"");
        s.Material = *material;
    } else {
        if (!std::isfinite(*br) || *br < 0)
            throw InputError("add_sphere: br: expected a remanence of 0 T or more, found " + Num(*br));
        s.Br = *br;
    }
    if (magnetisation != "+z" && magnetisation != "-z")
        throw InputError("add_sphere: magnetisation: expected \"+z\" or \"-z\", found \"" + magnetisation + "\"");
    s.Magnetisation = magnetisation == "+z" ? Direction::PlusZ : Direction::MinusZ;
    s.Name = name.value_or("");
    if (temperature && !std::isfinite(*temperature))
        throw InputError("add_sphere: temperature: expected a finite number");
    s.Temperature = temperature;
    d.Parts.push_back(std::move(s));
    return d.Parts.size() - 1;
}

// A list of (a, b) pairs of finite numbers, as the design file's [[a, b], ...].
std::vector<std::array<double, 2>> PairList(const py::object& value, const std::string& key)
{
    const std::string where = "add_iron: " + key + ": ";
    if (py::isinstance<py::str>(value) || !py::isinstance<py::iterable>(value))
        throw InputError(where + "expected a list of pairs [[a, b], ...]");
    std::vector<std::array<double, 2>> out;
    for (const py::handle item : value) {
        std::vector<double> v;
        try {
            v = item.cast<std::vector<double>>();
        } catch (const py::cast_error&) {
        }
        if (v.size() != 2)
            throw InputError(where + "point " + std::to_string(out.size() + 1) + ": expected a pair [a, b]");
        for (double x : v)
            if (!std::isfinite(x))
                throw InputError(where + "point " + std::to_string(out.size() + 1) + ": expected finite numbers");
        out.push_back({v[0], v[1]});
    }
    return out;
}

// An iron part, checked as the design file's [[iron]] table is (IronPartReader), and its
// material or B-H table as the solver will take it.
std::size_t AddIron(Design& d, const py::object& outline, const py::object& r, const py::object& z,
                    std::optional<double> muR, std::optional<std::string> material, const py::object& bh,
                    std::optional<std::string> name)
{
    IronPart part;
    part.Name = name.value_or("");
    const std::string label = "[[iron]]" + (part.Name.empty() ? std::string() : " \"" + part.Name + "\"");
    const bool box = !r.is_none() || !z.is_none();
    if (!outline.is_none() && box)
        throw InputError("add_iron: outline: give either outline or r and z, not both");
    if (outline.is_none()) {
        if (r.is_none() || z.is_none())
            throw InputError(std::string("add_iron: ") + (r.is_none() ? "r" : "z") +
                             ": missing in " + label + " (give outline, or r and z)");
        const auto rr = Pair(r, "add_iron: r"), zz = Pair(z, "add_iron: z");
        if (!(rr[1] > rr[0]))
            throw InputError("add_iron: r: expected [inner, outer] with the second larger");
        if (!(zz[1] > zz[0]))
            throw InputError("add_iron: z: expected [bottom, top] with the second larger");
        part.Outline = {{rr[0], zz[0]}, {rr[1], zz[0]}, {rr[1], zz[1]}, {rr[0], zz[1]}};
    } else {
        part.Outline = PairList(outline, "outline");
    }
    const int kinds = int(muR.has_value()) + int(material.has_value()) + int(!bh.is_none());
    if (kinds != 1)
        throw InputError(kinds == 0 ? "add_iron: mu_r: missing in " + label + " (give mu_r, material or bh)"
                                    : "add_iron: mu_r: give only one of mu_r, material and bh");
    if (muR) {
        if (!std::isfinite(*muR) || *muR < 1)
            throw InputError("add_iron: mu_r: expected a relative permeability >= 1");
        part.MuR = muR;
    }
    try {
        if (material) {
            if (material->empty())
                throw InputError("expected the name of a B-H curve");
            part.Material = *material;
            BHCurve::Material(part.Name, part.Material);
        }
        if (!bh.is_none()) {
            part.BH = PairList(bh, "bh");
            if (part.BH.size() < 2)
                throw InputError("expected at least two [H, B] points");
            BHCurve::Table(part.Name, part.BH);
        }
    } catch (const InputError& e) {
        const std::string what = e.what();
        if (what.rfind("add_iron: ", 0) == 0)
            throw;
        throw InputError(std::string("add_iron: ") + (material ? "material" : "bh") + ": " + what);
    }
    try {
        CheckOutline(part.Name, part.Outline);
    } catch (const InputError& e) {
        throw InputError(std::string("add_iron: ") + (outline.is_none() ? "r" : "outline") + ": " + e.what());
    }
    d.Parts.push_back(std::move(part));
    return d.Parts.size() - 1;
}

py::dict PartDict(const Part& part)
{
    py::dict out;
    if (const auto* m = std::get_if<MagnetPart>(&part)) {
        out["kind"] = "magnet";
        out["name"] = m->Name;
        out["r"] = py::make_tuple(m->RInner, m->ROuter);
        out["z"] = py::make_tuple(m->ZBottom, m->ZTop);
        out["material"] = m->Material.empty() ? py::object(py::none()) : py::object(py::str(m->Material));
        out["br"] = m->Br ? py::object(py::float_(*m->Br)) : py::object(py::none());
        out["magnetisation"] = m->Angle ? py::object(py::float_(*m->Angle))
                                        : py::object(py::str(kDirectionNames[static_cast<int>(m->Magnetisation)]));
        out["slices"] = m->Slices;
        out["temperature"] = m->Temperature ? py::object(py::float_(*m->Temperature)) : py::object(py::none());
    } else if (const auto* c = std::get_if<CoilPart>(&part)) {
        out["kind"] = "coil";
        out["name"] = c->Name;
        out["r"] = py::make_tuple(c->RInner, c->ROuter);
        out["z"] = py::make_tuple(c->ZBottom, c->ZTop);
        out["turns"] = c->Turns;
        out["current"] = c->Current;
    } else if (const auto* i = std::get_if<IronPart>(&part)) {
        out["kind"] = "iron";
        out["name"] = i->Name;
        py::list outline, bh;
        for (const auto& p : i->Outline)
            outline.append(py::make_tuple(p[0], p[1]));
        for (const auto& p : i->BH)
            bh.append(py::make_tuple(p[0], p[1]));
        out["outline"] = py::tuple(outline);
        out["mu_r"] = i->MuR ? py::object(py::float_(*i->MuR)) : py::object(py::none());
        out["material"] = i->Material.empty() ? py::object(py::none()) : py::object(py::str(i->Material));
        out["bh"] = i->BH.empty() ? py::object(py::none()) : py::object(py::tuple(bh));
    } else if (const auto* s = std::get_if<SpherePart>(&part)) {
        out["kind"] = "sphere";
        out["name"] = s->Name;
        out["z"] = s->Z;
        out["radius"] = s->Radius;
        out["material"] = s->Material.empty() ? py::object(py::none()) : py::object(py::str(s->Material));
        out["br"] = s->Br ? py::object(py::float_(*s->Br)) : py::object(py::none());
        out["magnetisation"] = kDirectionNames[static_cast<int>(s->Magnetisation)];
        out["temperature"] = s->Temperature ? py::object(py::float_(*s->Temperature)) : py::object(py::none());
    }
    return out;
}

void Save(const Design& d, const std::string& path)
{
    const std::string text = FormatDesign(d);
    OutputFile out;  // whole or not at all
    out.Open(path, "design file");
    out.Write(text);
    out.Commit();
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

void RegisterCoilBindings(py::module_& m);  // CoilBindings.cpp

PYBIND11_MODULE(morvantm, m)
{
    m.doc() = "Fields of axisymmetric magnet assemblies.\n\n"
              "Lengths are in the design's unit (mm, cm, m or in), fields in T unless b_unit says otherwise "
              "(T, mT, G, kG), forces in N. Arrays of r and z broadcast against each other like numpy's.";

    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const InputError& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });

    py::class_<Design>(m, "Design",
                       "An assembly of axisymmetric parts in one length unit at one temperature (degrees C).")
        .def(py::init([](const std::string& unit, double temperature) {
                 if (!std::isfinite(temperature))
                     throw InputError("temperature: expected a finite number of degrees C");
                 Design d;
                 d.Unit = ParseUnit(unit);
                 d.Temperature = temperature;
                 return d;
             }),
             "unit"_a = "mm", "temperature"_a = 20.0,
             "An empty design. unit: the length unit of every length (mm, cm, m, in); temperature: degrees C.")
        .def_static(
            "load",
            [](const std::string& path, std::optional<std::string> unit) {
                std::optional<LengthUnit> u;
                if (unit)
                    u = ParseUnit(*unit);
                return LoadDesignOrMagnetFile(path, u);
            },
            "path"_a, "unit"_a = py::none(),
            "Reads a design file or a magnet data file (told apart by their content). unit: the length unit of "
            "a magnet data file (default \"cm\"); a design file gives its own and refuses one.")
        .def("add_magnet", &AddMagnet, "r"_a, "z"_a, "material"_a = py::none(), "br"_a = py::none(),
             "magnetisation"_a = "+z", "slices"_a = 40, "name"_a = py::none(), "temperature"_a = py::none(),
             "Adds a ring (r[0] > 0) or cylinder magnet and returns its index. r = (inner, outer) and "
             "z = (bottom, top) in the design's unit; material: a grade of the built-in library, or br: the "
             "remanence in T (one of the two); magnetisation: \"+z\", \"-z\", \"+r\", \"-r\" or degrees from +z "
             "toward +r; slices: the "
             "sliced solver's slice count; temperature: degrees C, the design's when None.")
        .def("add_coil", &AddCoil, "r"_a, "z"_a, "turns"_a = 1.0, "current"_a = 0.0,
             "name"_a = py::none(),
             "Adds a winding of `turns` turns carrying `current` A (positive: right-handed about +z) and "
             "returns its index. r = (inner, outer), z = (bottom, top) in the design's unit.")
        .def("add_sphere", &AddSphere, "z"_a, "radius"_a, "material"_a = py::none(), "br"_a = py::none(),
             "magnetisation"_a = "+z", "name"_a = py::none(), "temperature"_a = py::none(),
             "Adds a uniformly magnetised sphere centred on the axis at z, of the given radius (the design's "
             "unit), and returns its index; material or br as for add_magnet; magnetisation: \"+z\" or \"-z\".")
        .def("add_iron", &AddIron, "outline"_a = py::none(), "r"_a = py::none(), "z"_a = py::none(),
             "mu_r"_a = py::none(), "material"_a = py::none(), "bh"_a = py::none(), "name"_a = py::none(),
             "Adds a soft iron part and returns its index: its cross-section as an outline [(r, z), ...] (a "
             "closed polygon at r >= 0) or the rectangle r = (inner, outer) by z = (bottom, top), in the design's "
             "unit; and one of mu_r (a linear relative permeability >= 1), material (a built-in B-H curve: "
             "pure-iron, steel-1010, silicon-steel, cobalt-iron, stainless-430) or bh (a B-H table [(H in A/m, "
             "B in T), ...], both rising).")
        .def("save", &Save, "path"_a, "Writes the design file (whole or not at all).")
        .def_property_readonly("unit", [](const Design& d) { return std::string(Label(d.Unit)); },
                               "The length unit: mm, cm, m or in.")
        .def_property_readonly("temperature", [](const Design& d) { return d.Temperature; },
                               "The temperature in degrees C.")
        .def_property_readonly(
            "parts",
            [](const Design& d) {
                py::list parts;
                for (const Part& p : d.Parts)
                    parts.append(PartDict(p));
                return py::tuple(parts);
            },
            "The parts, in order, as a tuple of dicts (copies: change a design through its methods). Lengths "
            "in the design's unit, br in T, current in A.")
        .def("__str__", [](const Design& d) { return FormatDesign(d); })
        .def("__repr__",
             [](const Design& d) {
                 return "<morvantm.Design: " + std::to_string(d.Parts.size()) + " part" +
                        (d.Parts.size() == 1 ? "" : "s") + ", unit " + std::string(Label(d.Unit)) + ">";
             })
        .def("__len__", [](const Design& d) { return d.Parts.size(); })
        .def(py::self == py::self)
        .def(py::pickle([](const Design& d) { return FormatDesign(d); },
                        [](const std::string& text) { return ParseDesign(text, "<pickle>"); }));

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
    RegisterCoilBindings(m);
    m.attr("__version__") = MORVANT_VERSION;
}
