// The class Design of the module `morvantm`: a design as a value, built part by part with the
// design file's checks, read, written, pickled and compared.

#include "infra/ParallelInOrder.h"
#include "Arguments.h"
#include "Bindings.h"

#include "infra/OutputFile.h"
#include "model/data/Design.h"
#include "model/data/DesignConversions.h"
#include "model/data/DesignFile.h"
#include "model/data/MagnetChecks.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/data/Materials.h"
#include "model/data/Units.h"
#include "model/iron/BHCurve.h"

#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace morvant_python {

using namespace pybind11::literals;

namespace {

// Expects finite numbers, as Pair returns them: a NaN makes each comparison false and would pass.
// Equal ends pass as well, so a caller that needs a section with an area must test for that
// itself, as MakeMagnet does.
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

// Indexed by Direction in both ways: ParseDirection casts a position here to the enum and PartDict
// casts the enum to a position. The order must stay that of the enumerators, or parts would be
// read and shown with the wrong direction.
const char* const kDirectionNames[] = {"+z", "-z", "+r", "-r"};

// The match is exact, with no trimming and no bare "z": the sign is part of the word.
Direction ParseDirection(const std::string& fn, const std::string& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == kDirectionNames[i])
            return static_cast<Direction>(i);
    throw InputError(fn + ": magnetisation: expected \"+z\", \"-z\", \"+r\" or \"-r\", found \"" + text + "\"");
}

// Declared ahead because MakeMagnet reads its outline with it before the definition further down.
std::vector<std::array<double, 2>> PairList(const std::string& fn, const py::object& list, const std::string& key);

// mu_r: None (the grade's), one recoil permeability, or (along, across) the magnetisation; each >= 1.
void ReadRecoil(const std::string& fn, const py::object& value, std::optional<double>& along,
                std::optional<double>& across)
{
    // None leaves both outputs as they came, which for a newly made part means empty.
    if (value.is_none())
        return;
    std::vector<double> v;
    if (py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value)) {
        v = {value.cast<double>()};
    } else {
        try {
            v = value.cast<std::vector<double>>();
        } catch (const py::cast_error&) {
            // A failed cast ends as an empty list, so it meets the same size test and message as a
            // list of the wrong length, such as [1.05] or [1, 2, 3].
            v.clear();
        }
        if (v.size() != 2)
            throw InputError(fn + ": mu_r: expected a number or a pair (along, across) the magnetisation, found " +
                             py::repr(value).cast<std::string>());
    }
    // The finite test is needed beside the bound, because NaN < 1 is false and would let a NaN
    // through.
    for (const double x : v)
        if (!std::isfinite(x) || x < 1)
            throw InputError(fn + ": mu_r: expected a recoil permeability >= 1, found " + Num(x));
    // v holds one or two values here. 1.05 sets along alone and leaves across empty; (1.05, 1.1)
    // sets both. across is thus never set without along, which RecoilValue counts on when it looks
    // at along first.
    along = v[0];
    if (v.size() == 2)
        across = v[1];
}

// The inverse of ReadRecoil: nothing, a single number or a pair comes out in the form that
// ReadRecoil accepts. Replace needs this, since it passes PartDict's mu_r back through MakeMagnet
// and MakeSphere.
py::object RecoilValue(const std::optional<double>& along, const std::optional<double>& across)
{
    if (!along)
        return py::none();
    return across ? py::object(py::make_tuple(*along, *across)) : py::object(py::float_(*along));
}

// Builds a magnet from Python arguments without touching a design; AddMagnet and Replace share it,
// and fn, the name of the calling function, leads the messages. It checks what can be judged from
// the part alone. What depends on the other parts or on the design's temperature is left to Place,
// which must therefore be the next step.
MagnetPart MakeMagnet(const std::string& fn, const py::object& r, const py::object& z,
                      std::optional<std::string> material, std::optional<double> br, const py::object& magnetisation,
                      int slices, std::optional<std::string> name, std::optional<double> temperature,
                      const py::object& outline = py::none(), const py::object& muR = py::none())
{
    MagnetPart m;
    m.Name = name.value_or("");
    if (!outline.is_none()) {
        // A polygon cross-section, checked as the design file's outline; r and z become its box.
        if (!r.is_none() || !z.is_none())
            throw InputError(fn + ": outline: give either outline or r and z, not both");
        m.Outline = PairList(fn, outline, "outline");
        // CheckOutline speaks of the outline alone, so its error is caught and thrown again with
        // the function and the key in front.
        try {
            CheckOutline(m.Name, m.Outline, "magnet");
        } catch (const InputError& e) {
            throw InputError(fn + ": outline: " + e.what());
        }
        // The box starts from the first corner, so the outline must hold at least one by now.
        // Corners (2, 0), (5, 0) and (4, 3) give r from 2 to 5 and z from 0 to 3. Starting from 0
        // instead would stretch the box of a ring to the axis.
        m.RInner = m.ROuter = m.Outline[0][0];
        m.ZBottom = m.ZTop = m.Outline[0][1];
        for (const auto& c : m.Outline) {
            m.RInner = std::min(m.RInner, c[0]), m.ROuter = std::max(m.ROuter, c[0]);
            m.ZBottom = std::min(m.ZBottom, c[1]), m.ZTop = std::max(m.ZTop, c[1]);
        }
    } else {
        // The first of the two that is absent is named, so a call with neither r nor z complains
        // of r.
        if (r.is_none() || z.is_none())
            throw InputError(fn + ": " + (r.is_none() ? "r" : "z") + ": missing (give r and z, or outline)");
        const auto rr = Pair(r, (fn + ": r").c_str()), zz = Pair(z, (fn + ": z").c_str());
        CheckSection(fn.c_str(), rr, zz);
        // CheckSection lets equal ends pass, but a magnet needs an area, so a zero width and a
        // zero height are refused here.
        if (rr[0] == rr[1])
            throw InputError(fn + ": r: the inner and outer radius are both " + Num(rr[0]));
        if (zz[0] == zz[1])
            throw InputError(fn + ": z: the bottom and the top are both " + Num(zz[0]));
        m.RInner = rr[0], m.ROuter = rr[1], m.ZBottom = zz[0], m.ZTop = zz[1];
    }
    ReadRecoil(fn, muR, m.MuR, m.MuRAcross);
    // The two flags are equal when both are given and when neither is, so this one test demands
    // exactly one of them.
    if (material.has_value() == br.has_value())
        throw InputError(fn + ": give either material or br (remanence in T)");
    if (material) {
        if (!FindMaterial(*material))
            throw InputError(fn + ": material: unknown grade \"" + *material + "\"");
        m.Material = *material;
    } else {
        // 0 T is allowed, and Replace depends on it: it passes a br of 0 for a magnet that carries
        // NI. The finite test catches NaN, for which *br < 0 is false.
        if (!std::isfinite(*br) || *br < 0)
            throw InputError(fn + ": br: expected a remanence of 0 T or more, found " + Num(*br));
        m.Br = *br;
    }
    if (py::isinstance<py::str>(magnetisation)) {
        m.Magnetisation = ParseDirection(fn, magnetisation.cast<std::string>());
    } else {
        // Degrees from +z toward +r; a word's angle exactly is that word.
        const double degrees = magnetisation.cast<double>();
        // Written as a negated <= so that NaN, which fails every comparison, is refused together
        // with angles out of range.
        if (!(std::abs(degrees) <= 360))
            throw InputError(fn + ": magnetisation: expected an angle from -360 to 360 degrees, found " + Num(degrees));
        // The angle is kept even when it equals a word's, so PartDict reports the number that was
        // given. Magnetisation must hold some direction too: it takes the matching word or, for a
        // slanted angle such as 30, PlusR, and then Angle alone tells the true direction.
        m.Angle = degrees;
        m.Magnetisation = DirectionOfMagnetAngle(degrees).value_or(Direction::PlusR);
    }
    if (slices < 1)
        throw InputError(fn + ": slices: expected 1 or more, found " + std::to_string(slices));
    m.Slices = slices;
    // An absent temperature is left empty, not filled with the design's, so the magnet goes on
    // following the design when that temperature changes.
    if (temperature && !std::isfinite(*temperature))
        throw InputError(fn + ": temperature: expected a finite number");
    m.Temperature = temperature;
    return m;
}

// The winding, checked with the design as the file's is: the wire's diameter (the design's unit)
// or its AWG gauge, the copper fraction, the metal and the temperature.
struct Winding {
    // AddCoil and Replace fill this struct by position: wire, fill, temperature, then gauge and
    // conductor. The first three share one type, so a change of their order here would still
    // compile and silently swap the values.
    std::optional<double> Wire, Fill, Temperature;
    std::optional<int> Awg;
    std::optional<std::string> Conductor;
};

// Builds a coil for AddCoil and Replace. Only the section, the turns, the current and the
// temperature are tested here, and the numbers just for being finite; wire, gauge, fill and
// conductor are copied as given, so a coil made here is not ready until Place has run the design's
// check on it.
CoilPart MakeCoil(const std::string& fn, const py::object& r, const py::object& z, double turns, double current,
                  std::optional<std::string> name, const Winding& winding = {})
{
    CoilPart c;
    const auto rr = Pair(r, (fn + ": r").c_str()), zz = Pair(z, (fn + ": z").c_str());
    CheckSection(fn.c_str(), rr, zz);
    if (!std::isfinite(turns) || !std::isfinite(current))
        throw InputError(fn + ": turns and current must be finite numbers");
    c.RInner = rr[0], c.ROuter = rr[1], c.ZBottom = zz[0], c.ZTop = zz[1];
    c.Turns = turns;
    c.Current = current;
    c.Name = name.value_or("");
    c.Wire = winding.Wire;
    c.Awg = winding.Awg;
    c.Fill = winding.Fill;
    c.Conductor = winding.Conductor.value_or("");
    if (winding.Temperature && !std::isfinite(*winding.Temperature))
        throw InputError(fn + ": temperature: expected a finite number");
    c.Temperature = winding.Temperature;
    return c;
}

// Builds a sphere for AddSphere and Replace. It follows MakeMagnet's rules for material, br and
// mu_r, but takes one centre height and a radius in place of a section.
SpherePart MakeSphere(const std::string& fn, double z, double radius, std::optional<std::string> material,
                      std::optional<double> br, const std::string& magnetisation, std::optional<std::string> name,
                      std::optional<double> temperature, const py::object& muR = py::none())
{
    SpherePart s;
    ReadRecoil(fn, muR, s.MuR, s.MuRAcross);
    if (!std::isfinite(z))
        throw InputError(fn + ": z: expected a finite number");
    // The negated comparison refuses NaN as well as 0 and below; the finite test is there for
    // infinity.
    if (!(radius > 0) || !std::isfinite(radius))
        throw InputError(fn + ": radius: expected a number above 0, found " + Num(radius));
    s.Z = z, s.Radius = radius;
    if (material.has_value() == br.has_value())
        throw InputError(fn + ": give either material or br (remanence in T)");
    if (material) {
        if (!FindMaterial(*material))
            throw InputError(fn + ": material: unknown grade \"" + *material + "\"");
        s.Material = *material;
    } else {
        if (!std::isfinite(*br) || *br < 0)
            throw InputError(fn + ": br: expected a remanence of 0 T or more, found " + Num(*br));
        s.Br = *br;
    }
    // magnetisation arrives as a string, so a sphere takes no angle, and of the four direction
    // words only the two along the axis are let through. The choice on the next statement can
    // therefore treat whatever is not "+z" as "-z".
    if (magnetisation != "+z" && magnetisation != "-z")
        throw InputError(fn + ": magnetisation: expected \"+z\" or \"-z\", found \"" + magnetisation + "\"");
    s.Magnetisation = magnetisation == "+z" ? Direction::PlusZ : Direction::MinusZ;
    s.Name = name.value_or("");
    if (temperature && !std::isfinite(*temperature))
        throw InputError(fn + ": temperature: expected a finite number");
    s.Temperature = temperature;
    return s;
}

// A list of (a, b) pairs of finite numbers, as the design file's [[a, b], ...].
std::vector<std::array<double, 2>> PairList(const std::string& fn, const py::object& value, const std::string& key)
{
    const std::string where = fn + ": " + key + ": ";
    // A str can be iterated, so it is refused by name; otherwise its characters would be tried as
    // points and the message would blame point 1.
    if (py::isinstance<py::str>(value) || !py::isinstance<py::iterable>(value))
        throw InputError(where + "expected a list of pairs [[a, b], ...]");
    std::vector<std::array<double, 2>> out;
    for (const py::handle item : value) {
        std::vector<double> v;
        // A failed cast is swallowed because v is then still empty, and the size test below
        // refuses it with the point's number. That number is one more than the points already
        // read: after two good pairs a bad one is called point 3.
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
    // An empty list comes back as an empty vector without complaint, so a caller that needs a
    // least number of points has to ask for it, as MakeIron does for bh.
    return out;
}

// An iron part, checked as the design file's [[iron]] table is (IronPartReader), and its
// material or B-H table as the solver will take it.
IronPart MakeIron(const std::string& fn, const py::object& outline, const py::object& r, const py::object& z,
                  std::optional<double> muR, std::optional<std::string> material, const py::object& bh,
                  std::optional<std::string> name)
{
    // Builds an iron part for AddIron and Replace in this order: the cross-section, then exactly
    // one kind of magnetic data, then the curve or table, and last the outline's own check. A call
    // with several mistakes reports the first of them in that order.
    IronPart part;
    part.Name = name.value_or("");
    const std::string label = "[[iron]]" + (part.Name.empty() ? std::string() : " \"" + part.Name + "\"");
    // Either of r and z counts as a rectangle here, so an outline given with z alone is refused
    // too. Without an outline both are required, and the test below names the one that is absent.
    const bool box = !r.is_none() || !z.is_none();
    if (!outline.is_none() && box)
        throw InputError(fn + ": outline: give either outline or r and z, not both");
    if (outline.is_none()) {
        if (r.is_none() || z.is_none())
            throw InputError((fn + ": ") + (r.is_none() ? "r" : "z") +
                             ": missing in " + label + " (give outline, or r and z)");
        const auto rr = Pair(r, (fn + ": r").c_str()), zz = Pair(z, (fn + ": z").c_str());
        // A strict comparison, so the rectangle has an area: equal radii are refused here without
        // a separate test, and so are equal heights below.
        if (!(rr[1] > rr[0]))
            throw InputError(fn + ": r: expected [inner, outer] with the second larger");
        if (!(zz[1] > zz[0]))
            throw InputError(fn + ": z: expected [bottom, top] with the second larger");
        // The rectangle is stored as its four corners, starting at the inner bottom and going
        // round by the outer side: r = (1, 3) and z = (0, 5) become (1, 0), (3, 0), (3, 5), (1,
        // 5). Nothing records that it was given as r and z, so PartDict shows an outline.
        part.Outline = {{rr[0], zz[0]}, {rr[1], zz[0]}, {rr[1], zz[1]}, {rr[0], zz[1]}};
    } else {
        part.Outline = PairList(fn, outline, "outline");
    }
    // Counts the kinds given, so that none and several can be told apart: 0 asks for one of the
    // three, 2 or 3 asks for only one.
    const int kinds = int(muR.has_value()) + int(material.has_value()) + int(!bh.is_none());
    if (kinds != 1)
        throw InputError(kinds == 0 ? fn + ": mu_r: missing in " + label + " (give mu_r, material or bh)"
                                    : fn + ": mu_r: give only one of mu_r, material and bh");
    if (muR) {
        if (!std::isfinite(*muR) || *muR < 1)
            throw InputError(fn + ": mu_r: expected a relative permeability >= 1");
        part.MuR = muR;
    }
    try {
        if (material) {
            if (material->empty())
                throw InputError("expected the name of a B-H curve");
            part.Material = *material;
            // Called only for the error it may throw: the curve is dropped, and the part keeps
            // just the name. A refusal thus reaches the caller now and not when the design is
            // solved.
            BHCurve::Material(part.Name, part.Material);
        }
        if (!bh.is_none()) {
            part.BH = PairList(fn, bh, "bh");
            if (part.BH.size() < 2)
                throw InputError("expected at least two [H, B] points");
            // As with a named curve, the result is dropped; the part keeps the raw points.
            BHCurve::Table(part.Name, part.BH);
        }
    } catch (const InputError& e) {
        // PairList's messages already begin with the function's name and the key, so they pass
        // unchanged; the others get both put in front. Without this test a bad point would read
        // "add_iron: bh: add_iron: bh: ...". Only one of material and bh can be set here, so the
        // choice of key is never in doubt.
        const std::string what = e.what();
        if (what.rfind(fn + ": ", 0) == 0)
            throw;
        throw InputError((fn + ": ") + (material ? "material" : "bh") + ": " + what);
    }
    try {
        CheckOutline(part.Name, part.Outline);
    } catch (const InputError& e) {
        // A rectangle goes through the same outline check, but its error is put under r, since the
        // caller never gave an outline.
        throw InputError((fn + ": ") + (outline.is_none() ? "r" : "outline") + ": " + e.what());
    }
    return part;
}

// Turns a part into a dict whose keys, apart from kind, are the argument names of its add_
// function. Replace relies on this: it lays the changes over such a dict and passes the values
// back through the Make functions, so each value must come out in a form those accept. A new field
// of a part has to be added here too, or a replace would lose it.
py::dict PartDict(const Part& part)
{
    py::dict out;
    if (const auto* m = std::get_if<MagnetPart>(&part)) {
        out["kind"] = "magnet";
        out["name"] = m->Name;
        out["r"] = py::make_tuple(m->RInner, m->ROuter);
        out["z"] = py::make_tuple(m->ZBottom, m->ZTop);
        // An empty grade is shown as None and not as "". Opt then reads it as not given, which the
        // test for exactly one of material and br needs when Replace passes the dict back.
        out["material"] = m->Material.empty() ? py::object(py::none()) : py::object(py::str(m->Material));
        out["br"] = m->Br ? py::object(py::float_(*m->Br)) : py::object(py::none());
        // The angle goes first because Magnetisation may be only the fallback direction when an
        // angle is set.
        out["magnetisation"] = m->Angle ? py::object(py::float_(*m->Angle))
                                        : py::object(py::str(kDirectionNames[static_cast<int>(m->Magnetisation)]));
        out["slices"] = m->Slices;
        out["temperature"] = m->Temperature ? py::object(py::float_(*m->Temperature)) : py::object(py::none());
        py::list outline;
        for (const auto& p : m->Outline)
            outline.append(py::make_tuple(p[0], p[1]));
        // A magnet with an outline shows it beside r and z, which are then its box. MakeMagnet
        // refuses the three together, so Replace has to clear one side first.
        out["outline"] = m->Outline.empty() ? py::object(py::none()) : py::object(py::tuple(outline));
        out["mu_r"] = RecoilValue(m->MuR, m->MuRAcross);
    } else if (const auto* c = std::get_if<CoilPart>(&part)) {
        out["kind"] = "coil";
        out["name"] = c->Name;
        out["r"] = py::make_tuple(c->RInner, c->ROuter);
        out["z"] = py::make_tuple(c->ZBottom, c->ZTop);
        out["turns"] = c->Turns;
        out["current"] = c->Current;
        // One helper for floats and ints alike: py::cast picks the Python type from the value, so
        // awg comes out as an int and wire as a float, and an empty optional as None.
        const auto opt = [](const auto& v) { return v ? py::object(py::cast(*v)) : py::object(py::none()); };
        out["wire"] = opt(c->Wire);
        out["awg"] = opt(c->Awg);
        out["fill"] = opt(c->Fill);
        out["conductor"] = c->Conductor.empty() ? py::object(py::none()) : py::object(py::str(c->Conductor));
        out["temperature"] = opt(c->Temperature);
    } else if (const auto* i = std::get_if<IronPart>(&part)) {
        out["kind"] = "iron";
        out["name"] = i->Name;
        py::list outline, bh;
        for (const auto& p : i->Outline)
            outline.append(py::make_tuple(p[0], p[1]));
        for (const auto& p : i->BH)
            bh.append(py::make_tuple(p[0], p[1]));
        // Iron has no r and z entries, because only the outline is stored; Replace adds both keys
        // itself.
        out["outline"] = py::tuple(outline);
        out["mu_r"] = i->MuR ? py::object(py::float_(*i->MuR)) : py::object(py::none());
        out["material"] = i->Material.empty() ? py::object(py::none()) : py::object(py::str(i->Material));
        // An absent table is None and not an empty tuple, since MakeIron counts whatever is not
        // None as a kind that was given.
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
        out["mu_r"] = RecoilValue(s->MuR, s->MuRAcross);
    }
    return out;
}

// The path of os.fspath(path): a str, bytes or any path-like (pathlib.Path).
std::string FsPath(const py::object& path)
{
    // fsdecode also turns bytes into str, which fspath would hand back as bytes.
    return py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
}

void Save(const Design& d, const py::object& where)
{
    const std::string path = FsPath(where);
    // The text is made before the file is opened, so a design that cannot be formatted never gets
    // as far as the file. Commit comes last: an exception from Write skips it.
    const std::string text = FormatDesign(d);
    OutputFile out;  // whole or not at all
    out.Open(path, "design file");
    out.Write(text);
    out.Commit();
}


// Refuses, with the design file's words after `where`, what would make the design's file
// unreadable (CheckDesign): a temperature below absolute zero, no turns, overlapping parts, ...
void CheckAsTheFile(const Design& design, const std::string& where)
{
    const auto problem = CheckDesign(design);
    if (!problem)
        return;
    // A problem that names a part but no key is taken for an overlap. The overlaps are then
    // searched again, only to learn which two parts to name.
    if (problem->Key.empty() && problem->Part) {
        // Two parts overlap: named here as Python numbers them (the reader's words number from 1).
        Magnet rectangles;
        // Runs parallel to rectangles.Coils: entry k is the design's index of rectangle k. Parts
        // other than magnets and coils are skipped, so the two numberings differ: iron, magnet,
        // coil gives {1, 2}, and an overlap of rectangles 0 and 1 is reported as part 2
        // overlapping part 1.
        std::vector<std::size_t> partOf;
        for (std::size_t i = 0; i < design.Parts.size(); ++i) {
            const Part& part = design.Parts[i];
            // A magnet with an outline enters as its box.
            if (const auto* m = std::get_if<MagnetPart>(&part))
                rectangles.Coils.push_back(Coil{m->ZBottom, m->ZTop, m->RInner, m->ROuter, 1, 1, 0});
            else if (const auto* c = std::get_if<CoilPart>(&part))
                rectangles.Coils.push_back(Coil{c->ZBottom, c->ZTop, c->RInner, c->ROuter, 1, 1, 0});
            else
                continue;
            partOf.push_back(i);
        }
        // Only the first overlap is reported. When the search finds none, control falls through to
        // the problem's own message below.
        const std::vector<Overlap> overlaps = FindOverlaps(rectangles, 1);
        if (!overlaps.empty())
            throw InputError(where + PartLabel0(design, partOf[overlaps[0].Second]) + " overlaps " +
                             PartLabel0(design, partOf[overlaps[0].First]) + ": their cross-sections share an area");
    }
    throw InputError(where + (problem->Key.empty() ? std::string() : problem->Key + ": ") + problem->Message);
}

// The design file's warnings (a magnet above its grade's highest working temperature) as Python
// warnings, for one part or for all, naming parts from 0. A warning turned into an error by the
// warnings filter raises.
void WarnTemperatures(const Design& design, std::optional<std::size_t> only)
{
    // The warnings come as plain text, tied to a part only by the label they start with. Each
    // part's label is therefore rebuilt and compared with the start of each text, which works only
    // while DesignWarnings writes the same label and ": ".
    const std::vector<std::string> warnings = DesignWarnings(design);
    if (warnings.empty())
        return;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        // With an index given, the other parts stay silent, so adding a part does not repeat the
        // warnings about those already there.
        if (only && i != *only)
            continue;
        const std::string prefix = PartLabel(design, i) + ": ";
        for (const std::string& w : warnings)
            if (w.rfind(prefix, 0) == 0) {
                // The label counted from 1 is cut off and the one counted from 0 put in its place;
                // the rest of the text stays as it is.
                const std::string text = PartLabel0(design, i) + ": " + w.substr(prefix.size());
                // A negative result means that a Python exception is already set, so it is passed
                // on as it stands. Place and SetTemperature depend on this throw to stop before
                // they store the change.
                if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) < 0)
                    throw py::error_already_set();
            }
    }
}

// Puts `part` at `at` (appended when none) after the design file's checks, warning as it would;
// the design is unchanged when either raises. Returns the part's index.
std::size_t Place(Design& design, Part part, std::optional<std::size_t> at, const std::string& fn)
{
    // The checks look at a whole design, overlaps between parts included, so the part must already
    // be in its place when they run; the copy makes that possible without touching the real one.
    Design candidate = design;
    std::size_t index = candidate.Parts.size();
    // at is used as an index without a test, so it must come from PartIndex or be otherwise known
    // to exist. When it is empty, index keeps the old number of parts, which is where push_back
    // puts the new one: with three parts, 3.
    if (at)
        candidate.Parts[index = *at] = std::move(part);
    else
        candidate.Parts.push_back(std::move(part));
    CheckAsTheFile(candidate, fn + ": ");
    // Comes before the assignment on purpose, since a warning may be turned into an exception and
    // must then leave the design as it was.
    WarnTemperatures(candidate, index);
    design = std::move(candidate);
    return index;
}

// Like the other add functions, this passes its own Python name twice: once for the part's own
// messages and once for those of the whole design's check. The empty index makes Place append.
std::size_t AddMagnet(Design& d, const py::object& r, const py::object& z, std::optional<std::string> material,
                      std::optional<double> br, const py::object& magnetisation, int slices,
                      std::optional<std::string> name, std::optional<double> temperature, const py::object& outline,
                      const py::object& muR)
{
    return Place(d,
                 MakeMagnet("add_magnet", r, z, material, br, magnetisation, slices, name, temperature, outline, muR),
                 std::nullopt, "add_magnet");
}

std::size_t AddCoil(Design& d, const py::object& r, const py::object& z, double turns, double current,
                    std::optional<std::string> name, std::optional<double> wire, std::optional<int> awg,
                    std::optional<double> fill, std::optional<std::string> conductor,
                    std::optional<double> temperature)
{
    // The braces follow the order of Winding's fields, not that of this function's parameters:
    // fill and temperature come before awg.
    return Place(d, MakeCoil("add_coil", r, z, turns, current, name, {wire, fill, temperature, awg, conductor}),
                 std::nullopt, "add_coil");
}

std::size_t AddSphere(Design& d, double z, double radius, std::optional<std::string> material,
                      std::optional<double> br, const std::string& magnetisation, std::optional<std::string> name,
                      std::optional<double> temperature, const py::object& muR)
{
    return Place(d, MakeSphere("add_sphere", z, radius, material, br, magnetisation, name, temperature, muR),
                 std::nullopt, "add_sphere");
}

std::size_t AddIron(Design& d, const py::object& outline, const py::object& r, const py::object& z,
                    std::optional<double> muR, std::optional<std::string> material, const py::object& bh,
                    std::optional<std::string> name)
{
    return Place(d, MakeIron("add_iron", outline, r, z, muR, material, bh, name), std::nullopt, "add_iron");
}

// Reads a value of the merged dict in Replace, with None as not given. The key must exist, because
// looking up an absent one raises KeyError; PartDict and the defaults set in Replace see to that.
template <class T>
std::optional<T> Opt(const py::dict& args, const char* key)
{
    const py::object v = args[key];
    return v.is_none() ? std::nullopt : std::optional<T>(v.cast<T>());
}

// The part changed in the keys given, the others as they were; checked as the add_ functions
// check a new part. A key that sets how the part is typed (material or br; mu_r, material or bh;
// outline or r and z) drops the others unless they are given too.
std::size_t Replace(Design& d, const py::object& which, const py::kwargs& changes)
{
    const std::size_t i = PartIndex(d, which, "replace: part");
    const Part& old = d.Parts[i];
    py::dict args = PartDict(old);
    const std::string kind = args.contains("kind") ? args["kind"].cast<std::string>() : std::string("part");
    // kind is taken out before the keys are gathered, so it is neither accepted as a change nor
    // listed among the known keys.
    args.attr("pop")("kind");
    const bool iron = kind == "iron";
    std::vector<std::string> keys;
    for (const auto& item : args)
        keys.push_back(item.first.cast<std::string>());
    // An iron part's dict has no r and z, yet both may be given to replace its outline. They go in
    // after the first key, name, so the message lists them early: name, r, z, outline and so on.
    if (iron)
        keys.insert(keys.begin() + 1, {"r", "z"});
    const auto given = [&](const char* key) { return changes.contains(key); };
    // All the keys are checked before anything is merged, so a misspelt one is refused with the
    // list of valid keys and not silently ignored.
    for (const auto& item : changes) {
        const std::string key = item.first.cast<std::string>();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            std::string known;
            for (const std::string& k : keys)
                known += (known.empty() ? "" : ", ") + k;
            throw InputError("replace: " + key + ": " + PartLabel0(d, i) + " is " + (kind == "iron" ? "an " : "a ") +
                             kind + ", which has no " + key + " (its keys: " + known + ")");
        }
    }
    // When a key of the group is given with a value, the members that were not given are set to
    // None. On a magnet with br 1.2, material alone clears br, so MakeMagnet sees one of the two.
    // If both are given, neither is cleared and MakeMagnet refuses them; a key given as None
    // clears nothing.
    const auto exclusive = [&](std::initializer_list<const char*> group) {
        for (const char* key : group)
            if (given(key) && !py::object(changes[key]).is_none())
                for (const char* other : group)
                    if (!given(other))
                        args[other] = py::none();
    };
    if (iron) {
        // Both entries must exist, since MakeIron's call below looks them up whether or not they
        // were given.
        args["r"] = py::none();
        args["z"] = py::none();
        exclusive({"mu_r", "material", "bh"});
        // The stored outline gives way to the rectangle. Iron keeps no box to fill in the rest, so
        // r alone is not enough: z stays None and MakeIron asks for it.
        if (given("r") || given("z"))
            args["outline"] = py::none();
    } else if (kind == "magnet" || kind == "sphere") {
        exclusive({"material", "br"});
        // A magnet's cross-section: an outline, or r and z (from the outline's box when not given).
        if (kind == "magnet" && (given("outline") && !py::object(changes["outline"]).is_none())) {
            args["r"] = py::none();
            args["z"] = py::none();
        } else if (kind == "magnet" && (given("r") || given("z"))) {
            // Here the box completes what was not given: a magnet whose outline spans r 2 to 5 and
            // z 0 to 3, changed with z = (0, 4), becomes the rectangle r 2 to 5 by z 0 to 4.
            args["outline"] = py::none();
        } else if (kind == "magnet" && !args["outline"].is_none()) {
            // The cross-section was not mentioned and is an outline: it stays, and only its box is
            // cleared. Without this, a change of the name alone would be refused.
            args["r"] = py::none();
            args["z"] = py::none();
        }
    }
    // Merged last, so that a value that was given wins over each None set above. Doing it earlier
    // would let those defaults wipe out the caller's own values.
    for (const auto& item : changes)
        args[item.first] = item.second;

    Part part;
    if (kind == "magnet") {
        const auto& m = std::get<MagnetPart>(old);
        // A magnet of a magnet data file carries its NI: kept while neither material nor br is given.
        const bool keepNI = m.NI && !given("material") && !given("br");
        // MakeMagnet wants exactly one of material and br. A magnet that keeps its NI is given a
        // br of 0 just to meet that test.
        MagnetPart made = MakeMagnet("replace", args["r"], args["z"], Opt<std::string>(args, "material"),
                                     keepNI ? std::optional<double>(0.0) : Opt<double>(args, "br"),
                                     args["magnetisation"], args["slices"].cast<int>(),
                                     Opt<std::string>(args, "name"), Opt<double>(args, "temperature"),
                                     args["outline"], args["mu_r"]);
        if (keepNI) {
            // The 0 T is taken out again, so the magnet ends with its NI and no remanence, as
            // before the change.
            made.Br.reset();
            made.NI = m.NI;
        }
        part = std::move(made);
    } else if (kind == "coil") {
        // No key of a coil drops another: awg given for a coil that has a wire leaves the wire in
        // place too, unless wire=None is given with it.
        part = MakeCoil("replace", args["r"], args["z"], args["turns"].cast<double>(), args["current"].cast<double>(),
                        Opt<std::string>(args, "name"),
                        {Opt<double>(args, "wire"), Opt<double>(args, "fill"), Opt<double>(args, "temperature"),
                         Opt<int>(args, "awg"), Opt<std::string>(args, "conductor")});
    } else if (kind == "sphere") {
        part = MakeSphere("replace", args["z"].cast<double>(), args["radius"].cast<double>(),
                          Opt<std::string>(args, "material"), Opt<double>(args, "br"),
                          args["magnetisation"].cast<std::string>(), Opt<std::string>(args, "name"),
                          Opt<double>(args, "temperature"), args["mu_r"]);
    } else if (iron) {
        // With a rectangle r and z are set and outline is None, otherwise the reverse; MakeIron
        // tells the two apart by that.
        part = MakeIron("replace", args["outline"], args["r"], args["z"], Opt<double>(args, "mu_r"),
                        Opt<std::string>(args, "material"), args["bh"], Opt<std::string>(args, "name"));
    } else {
        throw InputError("replace: " + PartLabel0(d, i) + " is a " + kind + ", which replace does not change yet");
    }
    // The part goes back to its own position, so the indices of the other parts do not shift and
    // the returned index is the one that was addressed.
    return Place(d, std::move(part), i, "replace");
}

// Both the constructor and the temperature property come through here, so they share the same
// checks. As in Place, the change is tried on a copy, checked, warned about, and only then stored.
void SetTemperature(Design& d, double temperature)
{
    if (!std::isfinite(temperature))
        throw InputError("temperature: expected a finite number of degrees C");
    Design candidate = d;
    candidate.Temperature = temperature;
    CheckAsTheFile(candidate, "");
    // All the parts are looked at, not just one, because the design's temperature counts for each
    // magnet that has none of its own.
    WarnTemperatures(candidate, std::nullopt);
    d = std::move(candidate);
}

py::list MaterialList()
{
    py::list out;
    for (const Material& m : Materials())
        out.append(py::dict("name"_a = std::string(m.Name), "family"_a = std::string(m.Family), "br"_a = m.Br,
                            "hcj"_a = m.HcJ, "max_temperature"_a = m.MaxTemperature, "alpha_br"_a = m.AlphaBr,
                            "beta_hcj"_a = m.BetaHcJ));
    return out;
}

}  // namespace

void BindDesign(py::module_& m)
{
    m.def("default_threads", [] { return RunThreadCount(0); },
          "The threads a computation takes when threads=0: one per core this process may run on (its CPU "
          "affinity).");
    m.def("materials", &MaterialList,
          "The built-in magnet grades, in the library's order: a list of dicts with name, family, br (T), hcj "
          "(kA/m), max_temperature (the usual highest working temperature, degrees C), alpha_br and beta_hcj "
          "(reversible temperature coefficients of Br and HcJ, %/K).");

    py::class_<Design>(m, "Design",
                       "An assembly of axisymmetric parts in one length unit at one temperature (degrees C).")
        .def(py::init([](const std::string& unit, double temperature) {
                 Design d;
                 d.Unit = ParseUnit(unit);
                 // Goes through SetTemperature and not a plain assignment, so a bad temperature is
                 // refused when the object is built, just as when it is set later.
                 SetTemperature(d, temperature);
                 return d;
             }),
             "unit"_a = "mm", "temperature"_a = 20.0,
             "An empty design. unit: the length unit of every length (mm, cm, m, in); temperature: degrees C.")
        .def_static(
            "load",
            [](const py::object& path, std::optional<std::string> unit) {
                // Stays empty when no unit was given, so that the loader can tell that case from a
                // unit chosen by the caller; filling in a default here would make the two look
                // alike.
                std::optional<LengthUnit> u;
                if (unit)
                    u = ParseUnit(*unit);
                Design d = LoadDesignOrMagnetFile(FsPath(path), u);
                // Warns before the design is returned, so when the warnings filter raises, the
                // caller gets the exception and no design.
                WarnTemperatures(d, std::nullopt);
                return d;
            },
            "path"_a, "unit"_a = py::none(),
            "Reads a design file or a magnet data file (told apart by their content). unit: the length unit of "
            "a magnet data file (default \"cm\"); a design file gives its own and refuses one.")
        .def("add_magnet", &AddMagnet, "r"_a = py::none(), "z"_a = py::none(), "material"_a = py::none(),
             "br"_a = py::none(), "magnetisation"_a = "+z", "slices"_a = 40, "name"_a = py::none(),
             "temperature"_a = py::none(), "outline"_a = py::none(), "mu_r"_a = py::none(),
             "Adds a ring (r[0] > 0) or cylinder magnet and returns its index. r = (inner, outer) and "
             "z = (bottom, top) in the design's unit; material: a grade of the built-in library, or br: the "
             "remanence in T (one of the two); magnetisation: \"+z\", \"-z\", \"+r\", \"-r\" or degrees from +z "
             "toward +r; slices: the "
             "sliced solver's slice count; temperature: degrees C, the design's when None; outline: a polygon "
             "cross-section [(r, z), ...] in place of r and z (a chamfered, conical or stepped magnet); mu_r: "
             "the recoil permeability (>= 1), or a pair (along, across) the magnetisation; the grade's when None.")
        .def("add_coil", &AddCoil, "r"_a, "z"_a, "turns"_a = 1.0, "current"_a = 0.0,
             "name"_a = py::none(), "wire"_a = py::none(), "awg"_a = py::none(), "fill"_a = py::none(),
             "conductor"_a = py::none(), "temperature"_a = py::none(),
             "Adds a winding of `turns` turns carrying `current` A (positive: right-handed about +z) and "
             "returns its index. r = (inner, outer), z = (bottom, top) in the design's unit. The winding, as "
             "the design file's [[coil]] keys, for its resistance and mass (coil_report): wire, the bare "
             "wire's diameter in the design's unit, or awg, its gauge; fill, the copper fraction of the "
             "cross-section; conductor, \"copper\" (the default) or another metal of the library; "
             "temperature in degrees C (the design's when None).")
        .def("add_sphere", &AddSphere, "z"_a, "radius"_a, "material"_a = py::none(), "br"_a = py::none(),
             "magnetisation"_a = "+z", "name"_a = py::none(), "temperature"_a = py::none(), "mu_r"_a = py::none(),
             "Adds a uniformly magnetised sphere centred on the axis at z, of the given radius (the design's "
             "unit), and returns its index; material or br as for add_magnet; magnetisation: \"+z\" or \"-z\"; mu_r: the "
             "recoil permeability (>= 1), the grade's when None.")
        .def("add_iron", &AddIron, "outline"_a = py::none(), "r"_a = py::none(), "z"_a = py::none(),
             "mu_r"_a = py::none(), "material"_a = py::none(), "bh"_a = py::none(), "name"_a = py::none(),
             "Adds a soft iron part and returns its index: its cross-section as an outline [(r, z), ...] (a "
             "closed polygon at r >= 0) or the rectangle r = (inner, outer) by z = (bottom, top), in the design's "
             "unit; and one of mu_r (a linear relative permeability >= 1), material (a built-in B-H curve: "
             "pure-iron, steel-1010, silicon-steel, cobalt-iron, stainless-430) or bh (a B-H table [(H in A/m, "
             "B in T), ...], both rising).")
        .def("remove",
             [](Design& d, const py::object& part) {
                 // PartIndex raises for a part that does not exist, so erase gets a valid
                 // position. Neither the design's check nor the warnings are run after a removal.
                 d.Parts.erase(d.Parts.begin() + static_cast<std::ptrdiff_t>(PartIndex(d, part, "remove: part")));
             },
             "part"_a, "Removes a part (its index from 0 or its name); the parts after it move up one.")
        .def("replace", &Replace, "part"_a,
             "Changes a part (its index from 0 or its name) in the keys given (those of its add_ function), the "
             "others as they were, and returns its index. A key that types the part (a magnet's material or br; "
             "iron's mu_r, material or bh; iron's outline, or r and z) drops the others unless they are given too.")
        .def("save", &Save, "path"_a, "Writes the design file (whole or not at all) at path (a str or any path-like).")
        .def_property(
            "unit", [](const Design& d) { return std::string(Label(d.Unit)); },
            [](Design& d, const std::string& unit) { d = DesignInUnit(d, ParseUnit(unit)); },
            "The length unit: mm, cm, m or in. Setting it converts every length (the same physical design).")
        .def_property("temperature", [](const Design& d) { return d.Temperature; }, &SetTemperature,
                      "The temperature in degrees C (a magnet's own, when it has one, comes first).")
        .def_property("recoil", [](const Design& d) { return d.Recoil; }, [](Design& d, bool on) { d.Recoil = on; },
                      "[solve] recoil: the magnets' recoil permeability solved by finite elements without iron too.")
        .def_property(
            "refine", [](const Design& d) { return d.Refine; },
            [](Design& d, double k) {
                // The negated range also refuses NaN. The bounds come from constants, but the
                // message and the property's description spell them out as 0.25 and 16, so a
                // change of the constants must reach both texts.
                if (!(k >= kMinRefine && k <= kMaxRefine))
                    throw py::value_error("refine: expected a factor from 0.25 to 16, found " + std::to_string(k));
                d.Refine = k;
            },
            "[solve] refine: the iron mesh's element sizes are divided by it (0.25 to 16; 2 takes about four "
            "times the triangles).")
        .def_property(
            "iron_tol", [](const Design& d) -> std::optional<double> {
                // Inside the design 0 stands for no tolerance, and Python sees that as None; the
                // setter makes the opposite step.
                return d.IronTolerance > 0 ? std::optional<double>(d.IronTolerance) : std::nullopt; },
            [](Design& d, std::optional<double> t) {
                // None skips the test and clears the tolerance. A number must be above 0, since a
                // stored 0 would read back as None; the negated comparison refuses NaN too.
                if (t && !(*t > 0))
                    throw py::value_error("iron_tol: expected a field in T above 0, found " + std::to_string(*t));
                d.IronTolerance = t ? *t : 0;
            },
            "[solve] iron_tol in T, or None: the iron mesh is refined by twos until two meshes' fields agree "
            "within it.")
        .def_property_readonly(
            "parts",
            [](const Design& d) {
                // Built anew on each read, so indexing design.parts inside a loop converts all the
                // parts every time; code that goes over many parts should fetch the tuple once.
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
                 // The plural s is left off for exactly one part: 0 parts, 1 part, 2 parts.
                 return "<morvantm.Design: " + std::to_string(d.Parts.size()) + " part" +
                        (d.Parts.size() == 1 ? "" : "s") + ", unit " + std::string(Label(d.Unit)) + ">";
             })
        .def("__len__", [](const Design& d) { return d.Parts.size(); })
        .def(py::self == py::self)
        .def(py::pickle([](const Design& d) { return FormatDesign(d); },
                        [](const std::string& text) { return ParseDesign(text, "<pickle>"); }));
}

}  // namespace morvant_python
