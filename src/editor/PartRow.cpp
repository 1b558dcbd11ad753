/*
 * Turns parts into the texts and values that an editor row shows, and turns typed texts or chosen
 * kinds back into changed parts. The functions take a part and return an altered copy, except
 * NameGrades, which edits a design in place. A magnet's strength can come from a named grade, a
 * typed remanence or a stored NI, and the helpers clear the sources that would contradict a new
 * one. Kind changes go through WithKind, which carries over the bounding box and as much of the
 * material as the new kind can hold. NextIron and NextPart place a new part on top of what is
 * already there.
 */
#include "editor/PartRow.h"

#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"
#include "model/parts/Parts.h"
#include "model/iron/BHCurve.h"

#include <algorithm>
#include <cmath>

// A material name that the grade table does not know reads as custom, just as an empty one does.
std::string MaterialText(const MagnetPart& magnet)
{
    return FindMaterial(magnet.Material) ? magnet.Material : std::string(kCustomMaterial);
}

// The first source present wins: grade, then typed Br, then the remanence worked back from NI,
// then 0.
double ShownRemanence(const MagnetPart& magnet)
{
    if (const Material* grade = FindMaterial(magnet.Material))
        return grade->Br;
    if (magnet.Br)
        return *magnet.Br;
    return magnet.NI ? RemanenceOfNI(*magnet.NI) : 0.0;
}

// A stored NI comes before the material. An unknown material name with no NI gives NaN, since
// there is no remanence to work from.
double SignedNI(const MagnetPart& magnet, double designTemperature)
{
    const bool negative = magnet.Magnetisation == Direction::MinusZ || magnet.Magnetisation == Direction::MinusR;
    double ni = 0;
    if (magnet.NI)
        ni = *magnet.NI;
    else if (!magnet.Material.empty() && !FindMaterial(magnet.Material))
        return std::nan("");
    else
        ni = NIOfRemanence(PartRemanence(magnet, designTemperature), Direction::PlusZ);
    return negative ? -ni : ni;
}

// A known grade becomes the only source of strength. Any other name means custom, and is not
// itself stored.
MagnetPart WithMaterial(MagnetPart magnet, const std::string& name)
{
    if (FindMaterial(name)) {
        magnet.Material = name;
        magnet.Br.reset();
        magnet.NI.reset();
        return magnet;
    }
    // Custom: the remanence shown stays, now typed; a kept NI stays as it is.
    if (FindMaterial(magnet.Material)) {
        // Must run before Material is cleared, because ShownRemanence looks the grade up by that
        // name.
        magnet.Br = ShownRemanence(magnet);
        magnet.Material.clear();
    }
    return magnet;
}

// Grade and NI have to go: ShownRemanence would prefer the grade to the new Br, and SignedNI would
// prefer the NI.
MagnetPart WithRemanence(MagnetPart magnet, double br)
{
    magnet.Material.clear();
    magnet.NI.reset();
    magnet.Br = br;
    return magnet;
}

// An outline outranks an angle. An angle that matches one of the direction words falls through to
// the plain kind text.
std::string KindText(const Part& part)
{
    if (const auto* m = std::get_if<MagnetPart>(&part)) {
        if (!m->Outline.empty())
            return kPolygonMagnetText;
        if (m->Angle && !DirectionOfMagnetAngle(*m->Angle))
            return "magnet at " + RoundTripNumber(*m->Angle) + "\u00b0";
    }
    return KindInfo(part).Text;
}

std::vector<std::string> KindChoices()
{
    std::vector<std::string> out;
    for (const PartKindInfo& k : PartKinds()) {
        out.emplace_back(k.Text);
        // A polygon magnet is a magnet with an outline, not a PartKind of its own, so its text is
        // slipped in after the radial magnet's.
        if (k.Kind == PartKind::RadialMagnet)
            out.emplace_back(kPolygonMagnetText);
    }
    return out;
}

MagnetPart WithOutline(MagnetPart magnet, std::vector<std::array<double, 2>> corners)
{
    return WithCorners(std::move(magnet), std::move(corners));
}

MagnetPart AsRectangle(MagnetPart magnet)
{
    magnet.Outline.clear();
    return magnet;
}

// Gives nullopt for a text that names no kind. Unchanged text returns the part as it is, which
// also covers texts KindChoices does not offer, such as a magnet at an angle.
std::optional<Part> WithKindText(const Part& part, const std::string& text)
{
    if (text == KindText(part))
        return part;
    if (text != kPolygonMagnetText) {
        const auto kind = KindOfText(text);
        if (!kind)
            return std::nullopt;
        if (const auto* m = std::get_if<MagnetPart>(&part); m && *kind == PartKind::Iron && !m->Outline.empty()) {
            // WithKind makes iron of the bounding box only, so the polygon's corners are put back
            // afterwards.
            IronPart iron = std::get<IronPart>(*WithKind(part, *kind));
            iron.Outline = m->Outline;
            return iron;
        }
        return WithKind(part, *kind);
    }
    if (const auto* m = std::get_if<MagnetPart>(&part))
        return WithOutline(*m, RectangleOutline(m->RInner, m->ROuter, m->ZBottom, m->ZTop));
    // Another kind through an axial magnet of its box; iron's outline stays the magnet's.
    MagnetPart m = std::get<MagnetPart>(*WithKind(part, PartKind::AxialMagnet));
    if (const auto* iron = std::get_if<IronPart>(&part); iron && !iron->Outline.empty())
        return WithOutline(m, iron->Outline);
    return WithOutline(m, RectangleOutline(m.RInner, m.ROuter, m.ZBottom, m.ZTop));
}

// A value across shows only beside one along; without the latter the text is blank.
std::string RecoilText(const std::optional<double>& along, const std::optional<double>& across)
{
    if (!along)
        return {};
    return across ? RoundTripNumber(*along) + ", " + RoundTripNumber(*across) : RoundTripNumber(*along);
}

// Both typed values are cleared on a copy, so the text is the permeability that applies when none
// is typed.
std::string DefaultRecoilText(const MagnetPart& magnet)
{
    MagnetPart grade = magnet;
    grade.MuR.reset();
    grade.MuRAcross.reset();
    return RoundTripNumber(PartRecoilPermeability(grade));
}

// Takes none, one or two numbers: "[1.05, 1.2]" gives along 1.05 and across 1.2, "1.05" resets
// across, and blank text resets both. The outputs are written only after every word has parsed, so
// a false return leaves them untouched.
bool ReadRecoilText(const std::string& text, std::optional<double>& along, std::optional<double>& across)
{
    std::string t = text;
    for (char& c : t)
        if (c == ',' || c == '[' || c == ']' || c == '\t')
            c = ' ';
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = t.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = t.find(' ', at);
        words.push_back(t.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word this is npos, and the next search then ends the loop.
        at = end;
    }
    if (words.size() > 2)
        return false;
    double v[2] = {0, 0};
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!ParseReal(words[i], v[i]))
            return false;
    along = words.empty() ? std::nullopt : std::optional<double>(v[0]);
    across = words.size() == 2 ? std::optional<double>(v[1]) : std::nullopt;
    return true;
}

// Lets code written for magnets work on a sphere's material; WithBody takes the result back and
// leaves the sphere's name, position and radius alone.
MagnetPart BodyMagnet(const SpherePart& sphere)
{
    MagnetPart m;
    m.Name = sphere.Name;
    m.Material = sphere.Material;
    m.Br = sphere.Br;
    m.Magnetisation = sphere.Magnetisation;
    m.Temperature = sphere.Temperature;
    m.MuR = sphere.MuR;
    m.MuRAcross = sphere.MuRAcross;
    return m;
}

SpherePart WithBody(SpherePart sphere, const MagnetPart& body)
{
    sphere.Material = body.Material;
    sphere.Br = body.Br;
    sphere.Magnetisation = body.Magnetisation;
    sphere.Temperature = body.Temperature;
    sphere.MuR = body.MuR;
    sphere.MuRAcross = body.MuRAcross;
    return sphere;
}

// Every path returns a part, and WithKindText dereferences the result relying on that. Spheres and
// iron are first turned into a magnet or a coil and passed in again; that intermediate is neither
// sphere nor iron, so the recursion goes one level deep.
std::optional<Part> WithKind(const Part& part, PartKind kind)
{
    if (KindOf(part) == kind)
        return part;
    if (kind == PartKind::Sphere) {
        // The largest sphere in the section's box, an N42 toward +z.
        const PartBox b = BoxOf(part);
        SpherePart s;
        s.Name = NameOf(part);
        s.Z = (b.ZBottom + b.ZTop) / 2;
        // A box with outer radius 1 and z from 0 to 4 gives min(1, 2) = 1, centred at z = 2.
        s.Radius = std::min(b.ROuter, (b.ZTop - b.ZBottom) / 2);
        // Written as a negation so that NaN also falls back to 1.
        if (!(s.Radius > 0))
            s.Radius = 1;
        s.Material = "N42";
        return s;
    }
    if (KindOf(part) == PartKind::Sphere) {
        // Through an axial magnet of the sphere's box and material.
        const auto& s = std::get<SpherePart>(part);
        const PartBox b = BoxOf(part);
        MagnetPart m;
        m.Name = s.Name;
        m.ROuter = b.ROuter;
        m.ZBottom = b.ZBottom;
        m.ZTop = b.ZTop;
        m.Material = s.Material;
        m.Br = s.Br;
        m.Magnetisation = s.Magnetisation;
        m.Temperature = s.Temperature;
        m.MuR = s.MuR;
        m.MuRAcross = s.MuRAcross;
        return WithKind(m, kind);
    }
    if (kind == PartKind::Iron) {
        const PartBox b = BoxOf(part);
        IronPart iron;
        iron.Name = std::visit([](const auto& p) { return p.Name; }, part);
        iron.Outline = RectangleOutline(b.RInner, b.ROuter, b.ZBottom, b.ZTop);
        iron.MuR = 1000;
        return iron;
    }
    if (const auto* iron = std::get_if<IronPart>(&part)) {
        // Through a coil, which has no material to carry over.
        const PartBox b = BoxOf(part);
        CoilPart c;
        c.Name = iron->Name;
        c.RInner = b.RInner;
        c.ROuter = b.ROuter;
        c.ZBottom = b.ZBottom;
        c.ZTop = b.ZTop;
        c.Turns = 100;
        c.Current = 1;
        return WithKind(c, kind);
    }
    if (const auto* m = std::get_if<MagnetPart>(&part)) {
        if (kind == PartKind::Coil) {
            CoilPart c;
            c.Name = m->Name;
            c.RInner = m->RInner;
            c.ROuter = m->ROuter;
            c.ZBottom = m->ZBottom;
            c.ZTop = m->ZTop;
            c.Turns = 100;
            c.Current = 1;
            return c;
        }
        // Between axial and radial the sense is kept: + stays +.
        MagnetPart out = *m;
        // A magnet toward -r made axial points toward -z.
        const bool plus = m->Magnetisation == Direction::PlusZ || m->Magnetisation == Direction::PlusR;
        out.Magnetisation = kind == PartKind::RadialMagnet ? (plus ? Direction::PlusR : Direction::MinusR)
                                                          : (plus ? Direction::PlusZ : Direction::MinusZ);
        // A word's kind is a word's rectangle: the angle and the outline (its box stays) go.
        out.Angle.reset();
        out.Outline.clear();
        return out;
    }
    // Same-kind, sphere, iron and magnet parts have all returned by now, so the part is taken as a
    // coil and the target as a magnet.
    const auto& c = std::get<CoilPart>(part);
    MagnetPart m;
    m.Name = c.Name;
    m.RInner = c.RInner;
    m.ROuter = c.ROuter;
    m.ZBottom = c.ZBottom;
    m.ZTop = c.ZTop;
    m.Material = "N42";
    m.Magnetisation = kind == PartKind::RadialMagnet ? Direction::PlusR : Direction::PlusZ;
    return m;
}

// Corners run from inner bottom to outer bottom, outer top and inner top. IsRectangle depends on
// this order.
Outline RectangleOutline(double rInner, double rOuter, double zBottom, double zTop)
{
    return {{rInner, zBottom}, {rOuter, zBottom}, {rOuter, zTop}, {rInner, zTop}};
}

// Rebuilds the rectangle from three corners and compares exactly. The same shape started at
// another corner does not count, nor does one of zero width or height. The size test comes first
// because the indexing needs four points.
bool IsRectangle(const Outline& o)
{
    return o.size() == 4 && o == RectangleOutline(o[0][0], o[1][0], o[0][1], o[2][1]) && o[0][0] < o[1][0] &&
           o[0][1] < o[2][1];
}

// Named curve first, then table, then permeability; blank when the iron has none of them.
std::string IronMaterialText(const IronPart& iron)
{
    if (!iron.Material.empty())
        return iron.Material;
    if (!iron.BH.empty())
        return kBHTableText;
    return iron.MuR ? "\u03bcr " + RoundTripNumber(*iron.MuR) : std::string();
}

// Each accepted choice clears the other two sources, so that IronMaterialText reads back the one
// just set. Text that is no curve, table or number gives nullopt.
std::optional<IronPart> WithIronMaterial(IronPart iron, const std::string& text)
{
    if (text == IronMaterialText(iron))
        return iron;
    const std::vector<std::string> curves = BuiltInIronMaterials();
    if (std::find(curves.begin(), curves.end(), text) != curves.end()) {
        iron.Material = text;
        iron.MuR.reset();
        iron.BH.clear();
        return iron;
    }
    if (text == kBHTableText) {
        iron.Material.clear();
        iron.MuR.reset();
        // An existing table is kept; only an empty one gets starting points.
        if (iron.BH.empty())
            iron.BH = {{100, 0.5}, {300, 1.2}, {1000, 1.45}, {10000, 1.8}};
        return iron;
    }
    std::string number = text;
    for (const std::string prefix : {"\u03bcr", "mu_r", "mur"})
        if (number.rfind(prefix, 0) == 0) {
            number = number.substr(prefix.size());
            break;
        }
    // Skips what may stand between prefix and number: "mur = 500" leaves " = 500", then "500". A
    // prefix with nothing after it is refused.
    const auto first = number.find_first_not_of(" =\t");
    double v = 0;
    if (first == std::string::npos || !ParseReal(number.substr(first), v))
        return std::nullopt;
    iron.MuR = v;
    iron.Material.clear();
    iron.BH.clear();
    return iron;
}

IronPart NextIron(const std::vector<Part>& parts)
{
    double rOuter = 0, zTop = 0;
    for (const Part& p : parts) {
        const PartBox b = BoxOf(p);
        rOuter = std::max(rOuter, b.ROuter);
        // The first part sets the top outright, since starting from 0 would be wrong for a design
        // wholly below z = 0. Tops at -5 and -3 give -3, and the iron spans -3 to -2.
        zTop = &p == &parts.front() ? b.ZTop : std::max(zTop, b.ZTop);
    }
    IronPart iron;
    iron.Outline = RectangleOutline(0, rOuter > 0 ? rOuter : 1, zTop, zTop + 1);
    iron.MuR = 1000;
    return iron;
}

// With no last part this is a unit magnet from z = 0; after iron, a new magnet 1 high on its top
// rather than more iron. Otherwise the last part is copied and moved up.
Part NextPart(const Part* last)
{
    if (last == nullptr || std::holds_alternative<IronPart>(*last)) {
        MagnetPart m;
        m.ROuter = 1;
        m.ZTop = 1;
        m.Material = "N42";
        if (last != nullptr) {
            const PartBox box = BoxOf(*last);
            m.ZBottom = box.ZTop;
            m.ZTop = box.ZTop + 1;
        }
        return m;
    }
    Part next = *last;
    if (KindOf(next) == PartKind::Sphere) {
        const PartBox box = BoxOf(next);
        // Moving by its own height makes the copy touch the original: a sphere over z 0 to 2 is
        // followed by one over 2 to 4.
        ShiftZ(next, box.ZTop - box.ZBottom);
        return next;
    }
    std::visit(
        [](auto& p) {
            using P = std::decay_t<decltype(p)>;
            // The visitor is compiled for every alternative of the variant, so the early returns
            // above are not enough to keep iron and spheres out of this branch.
            if constexpr (!std::is_same_v<P, IronPart> && !std::is_same_v<P, SpherePart>) {
                // Works for ends given in either order: 3 and 1 give a copy from 3 to 5. A height
                // of zero becomes 1.
                const double bottom = std::max(p.ZBottom, p.ZTop);
                const double height = std::abs(p.ZTop - p.ZBottom);
                p.ZBottom = bottom;
                p.ZTop = bottom + (height > 0 ? height : 1);
            }
        },
        next);
    return next;
}

// Replaces a bare NI or Br by the grade whose NI it matches, NI being tried first. Magnets that
// already have a material name, and those matching no grade, keep their values.
void NameGrades(Design& design)
{
    for (Part& part : design.Parts) {
        auto* m = std::get_if<MagnetPart>(&part);
        if (!m || !m->Material.empty())
            continue;
        const double ni = m->NI ? *m->NI : m->Br ? NIOfRemanence(*m->Br, Direction::PlusZ) : std::nan("");
        if (const Material* grade = MaterialOfNI(ni)) {
            m->Material = std::string(grade->Name);
            m->Br.reset();
            m->NI.reset();
        }
    }
}
