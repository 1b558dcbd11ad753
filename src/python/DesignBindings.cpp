// The class Design of the module `morvantm`: a design as a value, built part by part with the
// design file's checks, read, written, pickled and compared.

#include "Arguments.h"
#include "Bindings.h"

#include "infra/OutputFile.h"
#include "model/data/Design.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/data/Materials.h"
#include "model/data/Units.h"
#include "model/iron/BHCurve.h"

#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace morvant_python {

using namespace pybind11::literals;

namespace {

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
                      std::optional<double> br, const std::string& magnetisation, int slices,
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
    m.Magnetisation = ParseDirection(magnetisation);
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
        out["magnetisation"] = kDirectionNames[static_cast<int>(m->Magnetisation)];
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

}  // namespace

void BindDesign(py::module_& m)
{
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
             "remanence in T (one of the two); magnetisation: \"+z\", \"-z\", \"+r\" or \"-r\"; slices: the "
             "sliced solver's slice count; temperature: degrees C, the design's when None.")
        .def("add_coil", &AddCoil, "r"_a, "z"_a, "turns"_a = 1.0, "current"_a = 0.0,
             "name"_a = py::none(),
             "Adds a winding of `turns` turns carrying `current` A (positive: right-handed about +z) and "
             "returns its index. r = (inner, outer), z = (bottom, top) in the design's unit.")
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
}

}  // namespace morvant_python
