/*
 * Translates between the layers of a drawing and the parts of a design, with LayerRule as the form
 * both directions share. Coming in, a rule is taken from the layer's name, which yields nothing
 * when it fits no kind, or from a TOML mapping file, which throws InputError at the first entry it
 * refuses; PartOfRule then joins the rule to a cross-section. Going out, LayerOfPart fills a rule
 * from a part and picks the layer's name, and FormatLayerMap writes such rules in the keys
 * ReadLayerMap accepts. No state is kept between calls.
 */
#include "interop/LayerMap.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetDocument.h"
#include "model/data/Materials.h"
#include "model/data/Toml.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// These two stand in when no material is given. In a mapping file mu_r or br counts as giving one,
// and the rule's Material then stays empty.
constexpr const char* kIronCurve = "steel-1010";
constexpr const char* kMagnetGrade = "N42";

// Works byte by byte. The cast matters because toupper is undefined for a negative char, which a
// byte above 127 can be.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What follows a kind in a layer's name, its "-" or "_" taken off.
std::optional<std::string> After(const std::string& layer, const std::string& kind)
{
    // Only the comparison is made in capitals, so kind must be passed in capitals, while the text
    // returned keeps the layer's own letters. An empty result is still a match: IRON alone gives
    // an empty name, not nullopt.
    if (Upper(layer).rfind(kind, 0) != 0)
        return std::nullopt;
    std::string rest = layer.substr(kind.size());
    // Just one separator is taken off and none is required: IRON-cup and IRONcup both give cup,
    // and IRON--cup gives -cup.
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '_'))
        return rest.substr(1);
    return rest;
}

// These words serve twice: as they stand they are the magnetisation values of a mapping file, and
// in capitals they follow MAGNET or SPHERE in a layer's name. Changing one changes both formats.
const char* DirectionText(Direction d)
{
    switch (d) {
    case Direction::PlusZ: return "+z";
    case Direction::MinusZ: return "-z";
    case Direction::PlusR: return "+r";
    case Direction::MinusR: return "-r";
    }
    return "+z";
}

// Matches the whole text against the four words, whatever its case. Nothing is returned for a
// number, so callers can try degrees next.
std::optional<Direction> DirectionOfText(const std::string& text)
{
    for (const Direction d : {Direction::PlusZ, Direction::MinusZ, Direction::PlusR, Direction::MinusR})
        if (Upper(text) == Upper(DirectionText(d)))
            return d;
    return std::nullopt;
}

// A number of degrees as a layer's name gives it, the whole text: finite, nothing after it.
std::optional<double> AngleOfText(const std::string& text)
{
    char* end = nullptr;
    const double a = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so 30deg is refused by the test on end.
    // An empty text needs its own test, since end would equal its start and it would pass as 0.
    // strtod also reads inf and nan, which isfinite turns away.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(a))
        return std::nullopt;
    return a;
}

// Keeps the number and the nearest thing to it in words together. An angle that is none of the
// four directions leaves PlusR in Magnetisation as a filler, so code that reads a rule must look
// at Angle first.
void SetAngle(LayerRule& rule, double degrees)
{
    rule.Angle = degrees;
    rule.Magnetisation = DirectionOfMagnetAngle(degrees).value_or(Direction::PlusR);
}

// What follows a magnet's or a sphere's kind: a grade of the library, else the part's name.
void SetGradeOrName(LayerRule& rule, const std::string& rest)
{
    // A grade takes the library's own spelling and leaves the name empty. Any word the library
    // does not find becomes the part's name with the default grade, so a mistyped grade raises no
    // error here.
    if (const Material* grade = FindMaterial(rest)) {
        rule.Material = std::string(grade->Name);
    } else {
        rule.Material = kMagnetGrade;
        rule.Name = rest;
    }
}

// A TOML basic string: quotes and backslashes escaped, control characters as \uXXXX.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The escape takes six characters and its terminator, seven of the eight bytes. Bytes from
        // 0x80 up are copied unchanged, so UTF-8 text stays whole.
        if (u < 0x20 || u == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", u);
            out += escape;
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Characters a DXF layer's name may not hold.
std::string LayerSafe(const std::string& name)
{
    // Replaces one character by one underscore, so the length stays the same but different names
    // can meet: a/b and a:b both become a_b.
    std::string out;
    for (const char c : name)
        out += std::string("<>/\\\":;?*|=`,").find(c) != std::string::npos || std::iscntrl(static_cast<unsigned char>(c))
                   ? '_'
                   : c;
    return out;
}

}  // namespace

// Tries the kinds in turn and returns at the first that fits. The forms with a direction word come
// before the @ and colon forms, and a name that starts like a magnet but has no readable direction
// gives nothing rather than a default one.
std::optional<LayerRule> RuleOfLayerName(const std::string& layer)
{
    LayerRule rule;
    if (const auto rest = After(layer, "IRON")) {
        rule.Type = LayerRule::Iron;
        rule.Name = *rest;
        rule.Material = kIronCurve;
        return rule;
    }
    if (const auto rest = After(layer, "COIL")) {
        rule.Type = LayerRule::Coil;
        rule.Name = *rest;
        return rule;
    }
    // The direction is part of the prefix sought, SPHERE+Z or SPHERE-Z, so a layer named SPHERE
    // alone matches neither and is no part.
    for (const Direction d : {Direction::PlusZ, Direction::MinusZ})
        if (const auto rest = After(layer, std::string("SPHERE") + Upper(DirectionText(d)))) {
            rule.Type = LayerRule::Sphere;
            rule.Magnetisation = d;
            SetGradeOrName(rule, *rest);
            return rule;
        }
    // Set once for the three magnet forms below; when none fits, the half-filled rule is dropped
    // with the final nullopt.
    rule.Type = LayerRule::Magnet;
    for (const Direction d : {Direction::PlusZ, Direction::MinusZ, Direction::PlusR, Direction::MinusR})
        if (const auto rest = After(layer, std::string("MAGNET") + Upper(DirectionText(d)))) {
            rule.Magnetisation = d;
            SetGradeOrName(rule, *rest);
            return rule;
        }
    const std::string head = Upper(layer.substr(0, 7));
    if (head == "MAGNET@") {
        // The angle, then "-" or "_" and the grade or name: MAGNET@-22.5-N52.
        const char* start = layer.c_str() + 7;
        char* end = nullptr;
        // strtod takes a leading sign as part of the number and stops at the next separator: for
        // MAGNET@-22.5-N52 it reads -22.5 and leaves end at -N52. Splitting at the first dash
        // instead would break negative angles.
        const double degrees = std::strtod(start, &end);
        if (end == start || !std::isfinite(degrees) || (*end != '\0' && *end != '-' && *end != '_'))
            return std::nullopt;
        SetAngle(rule, degrees);
        // end + 1 steps over the separator, which is read only after the end of the text has been
        // ruled out.
        SetGradeOrName(rule, *end == '\0' ? std::string() : std::string(end + 1));
        return rule;
    }
    if (head == "MAGNET:") {
        // MAGNET:[grade or name:]direction, the direction a word or degrees.
        const std::string rest = layer.substr(7);
        // The last colon divides the text: N42:-z gives the direction -z and the name N42, while
        // 30 without a colon is all direction. A further colon in the name is refused below.
        const auto colon = rest.rfind(':');
        const std::string direction = colon == std::string::npos ? rest : rest.substr(colon + 1);
        const std::string named = colon == std::string::npos ? std::string() : rest.substr(0, colon);
        if (named.find(':') != std::string::npos)
            return std::nullopt;
        // Words are tried before numbers. A word leaves Angle unset; degrees set it, even when
        // they amount to one of the words.
        if (const auto d = DirectionOfText(direction))
            rule.Magnetisation = *d;
        else if (const auto degrees = AngleOfText(direction))
            SetAngle(rule, *degrees);
        else
            return std::nullopt;
        SetGradeOrName(rule, named);
        return rule;
    }
    return std::nullopt;
}

// Builds one rule per [layer."NAME"] table. The kind is settled first, then each key is checked
// against it, and the default material is filled in last. The first error ends the reading, so no
// partial map is returned.
std::map<std::string, LayerRule> ReadLayerMap(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw InputError(path + ": cannot be opened");
    std::stringstream text;
    text << file.rdbuf();
    toml::table root;
    try {
        root = toml::parse(text.str(), path);
    } catch (const toml::parse_error& e) {
        throw InputError(path + ":" + std::to_string(std::max<long long>(1, e.source().begin.line)) + ": " +
                         std::string(e.description()));
    }
    auto lineOf = [](const toml::node& n) { return std::to_string(std::max<long long>(1, n.source().begin.line)); };
    // Does not return. The code after each call counts on that, for instance when it uses a
    // pointer just tested for null.
    auto fail = [&](const toml::node& n, const std::string& key, const std::string& message) {
        throw InputError(path + ":" + lineOf(n) + ": " + key + ": " + message);
    };
    std::map<std::string, LayerRule> rules;
    for (auto&& [key, node] : root) {
        if (key.str() != "layer")
            fail(node, std::string(key.str()), "unknown key (a mapping file holds [layer.\"NAME\"] tables)");
        const toml::table* layers = node.as_table();
        if (!layers)
            fail(node, "layer", "expected tables [layer.\"NAME\"]");
        for (auto&& [layerKey, layerNode] : *layers) {
            const std::string layer(layerKey.str());
            const toml::table* t = layerNode.as_table();
            if (!t)
                fail(layerNode, layer, "expected a table");
            // Looked up ahead of the loop over the keys, because whether a key is allowed depends
            // on the kind, wherever the kind stands in the table.
            const toml::node* kindNode = t->get("kind");
            if (!kindNode || !kindNode->is_string())
                fail(layerNode, "layer." + layer + ".kind", "missing (iron, magnet or coil)");
            const std::string kind = kindNode->as_string()->get();
            LayerRule rule;
            if (kind == "iron")
                rule.Type = LayerRule::Iron;
            else if (kind == "magnet")
                rule.Type = LayerRule::Magnet;
            else if (kind == "coil")
                rule.Type = LayerRule::Coil;
            else if (kind == "sphere")
                rule.Type = LayerRule::Sphere;
            else
                fail(*kindNode, "layer." + layer + ".kind", "unknown kind \"" + kind + "\" (iron, magnet, coil or sphere)");
            // Only the part's name is borrowed from the layer's name, and only if both agree on
            // the kind: IRON-cup with kind iron is named cup, with kind coil it has no name. Grade
            // and direction are not borrowed, so a table for MAGNET-Z-N52 that gives neither is
            // N42 along +z.
            if (const auto byName = RuleOfLayerName(layer); byName && byName->Type == rule.Type)
                rule.Name = byName->Name;
            // Becomes true with material, mu_r or br, and decides after the loop whether the
            // default material applies.
            bool given = false;
            for (auto&& entry : *t) {
                // Named, not bound: a lambda cannot capture a structured binding everywhere yet.
                const auto& k = entry.first;
                auto& v = entry.second;
                const std::string name(k.str()), where = "layer." + layer + "." + name;
                auto number = [&]() {
                    // Whole numbers are accepted where a decimal is meant, so turns = 200 works.
                    // The 0.0 only gives the last branch a type, since fail throws.
                    const double x = v.is_integer() ? double(v.as_integer()->get())
                                     : v.is_floating_point() ? v.as_floating_point()->get()
                                                             : (fail(v, where, "expected a number"), 0.0);
                    // TOML has literals for inf and nan, so being a number is not enough.
                    if (!std::isfinite(x))
                        fail(v, where, "expected a finite number");
                    return x;
                };
                auto string = [&]() {
                    if (!v.is_string())
                        fail(v, where, "expected a string");
                    return v.as_string()->get();
                };
                auto only = [&](bool ok) {
                    if (!ok)
                        fail(v, where, "not a key of a layer of kind " + kind);
                };
                // Already handled above, but it must be accepted here or it would end up as an
                // unknown key.
                if (name == "kind") {
                } else if (name == "name") {
                    rule.Name = string();
                } else if (name == "material") {
                    only(rule.Type != LayerRule::Coil);
                    rule.Material = string();
                    given = true;
                } else if (name == "mu_r") {
                    only(rule.Type == LayerRule::Iron);
                    rule.MuR = number();
                    given = true;
                } else if (name == "br") {
                    only(rule.Type == LayerRule::Magnet || rule.Type == LayerRule::Sphere);
                    rule.Br = number();
                    given = true;
                } else if (name == "magnetisation" && rule.Type == LayerRule::Magnet && v.is_number()) {
                    // Must stay ahead of the later magnetisation branch, which takes strings only.
                    // A number for a sphere does not enter here and is refused there.
                    const double degrees = number();
                    // Both ends are allowed: 360 and -360 pass, 360.5 does not.
                    if (!(std::abs(degrees) <= 360))
                        fail(v, where, "expected an angle in degrees from -360 to 360 (from +z toward +r)");
                    SetAngle(rule, degrees);
                } else if (name == "outline") {
                    only(rule.Type == LayerRule::Magnet);
                    if (!v.is_boolean())
                        fail(v, where, "expected true or false");
                    rule.Polygon = v.as_boolean()->get();
                } else if (name == "magnetisation") {
                    only(rule.Type == LayerRule::Magnet || rule.Type == LayerRule::Sphere);
                    const auto d = DirectionOfText(string());
                    // A sphere is held to the axis, so +r and -r are refused for it although they
                    // are valid words for a magnet.
                    if (!d || (rule.Type == LayerRule::Sphere && *d != Direction::PlusZ && *d != Direction::MinusZ))
                        fail(v, where, rule.Type == LayerRule::Sphere ? "expected \"+z\" or \"-z\""
                                                                      : "expected \"+z\", \"-z\", \"+r\", \"-r\" or an angle in degrees");
                    if (!d)
                        fail(v, where, "expected \"+z\", \"-z\", \"+r\" or \"-r\"");
                    rule.Magnetisation = *d;
                    rule.Angle.reset();
                } else if (name == "slices") {
                    only(rule.Type == LayerRule::Magnet);
                    // The upper bound keeps the 64-bit TOML integer within an int before the cast
                    // below.
                    if (!v.is_integer() || v.as_integer()->get() < 1 || v.as_integer()->get() > 1000000000)
                        fail(v, where, "expected a whole number of at least 1");
                    rule.Slices = int(v.as_integer()->get());
                } else if (name == "turns") {
                    only(rule.Type == LayerRule::Coil);
                    rule.Turns = number();
                } else if (name == "current") {
                    only(rule.Type == LayerRule::Coil);
                    rule.Current = number();
                } else if (name == "temperature") {
                    only(rule.Type != LayerRule::Iron);
                    rule.Temperature = number();
                } else {
                    fail(v, where, "unknown key");
                }
            }
            // Waits until all keys are seen: with mu_r = 1000 the material must stay empty,
            // whichever order the keys come in.
            if (!given && rule.Type == LayerRule::Iron)
                rule.Material = kIronCurve;
            if (!given && (rule.Type == LayerRule::Magnet || rule.Type == LayerRule::Sphere))
                rule.Material = kMagnetGrade;
            rules[layer] = rule;
        }
    }
    return rules;
}

// Writes the tables in the order given, while the reader returns them sorted by layer. Optional
// values that are unset are left out, and each kind gets only keys that the reader allows for it.
std::string FormatLayerMap(const std::vector<std::pair<std::string, LayerRule>>& rules)
{
    std::string out = "# What each layer of the drawing holds (morvantm-cli import-dxf --map).\n";
    for (const auto& [layer, rule] : rules) {
        out += "\n[layer." + Quoted(layer) + "]\n";
        // Indexed by LayerRule::Kind, so the words must keep the order of that enum.
        const char* kinds[] = {"iron", "magnet", "coil", "sphere"};
        out += std::string("kind = \"") + kinds[rule.Type] + "\"\n";
        // Written even when empty. An unnamed second magnet lies on MAGNET+Z-2, and without this
        // line reading the file back would name it 2.
        out += "name = " + Quoted(rule.Name) + "\n";
        if (!rule.Material.empty())
            out += "material = " + Quoted(rule.Material) + "\n";
        if (rule.MuR)
            out += "mu_r = " + RoundTripNumber(*rule.MuR) + "\n";
        if (rule.Br)
            out += "br = " + RoundTripNumber(*rule.Br) + "\n";
        if (rule.Type == LayerRule::Magnet) {
            // The angle goes out as a bare number and the direction as a quoted word; the reader
            // tells them apart by that type. Angle wins, since Magnetisation may be a mere filler
            // beside it.
            if (rule.Angle)
                out += "magnetisation = " + RoundTripNumber(*rule.Angle) + "\n";
            else
                out += std::string("magnetisation = \"") + DirectionText(rule.Magnetisation) + "\"\n";
            if (rule.Polygon)
                out += "outline = true\n";
            out += "slices = " + std::to_string(rule.Slices) + "\n";
        }
        if (rule.Type == LayerRule::Sphere)
            out += std::string("magnetisation = \"") + DirectionText(rule.Magnetisation) + "\"\n";
        if (rule.Type == LayerRule::Coil) {
            out += "turns = " + RoundTripNumber(rule.Turns) + "\n";
            out += "current = " + RoundTripNumber(rule.Current) + "\n";
        }
        if (rule.Temperature)
            out += "temperature = " + RoundTripNumber(*rule.Temperature) + "\n";
    }
    return out;
}

namespace {

// Each kind's layer and rule, one overload per kind: a kind without one does not build.
struct LayerOfKind {
    // Each overload fills Rule through this reference and returns the layer's name, so the
    // caller's rule is complete only after the visit. Rule.Name is left as the caller set it.
    const Design& Owner;
    std::size_t Index;
    LayerRule& Rule;
    std::string Tag;

    std::string operator()(const MagnetPart& m) const
    {
        Rule.Type = LayerRule::Magnet;
        Rule.Material = m.Material;
        Rule.Br = m.Br;
        // A rule has no field for NI, so it is turned into the equivalent remanence. A Br of the
        // part's own takes precedence.
        if (m.NI && !m.Br)
            Rule.Br = RemanenceOfNI(*m.NI);
        Rule.Magnetisation = m.Magnetisation;
        Rule.Angle = m.Angle;
        Rule.Polygon = !m.Outline.empty();
        Rule.Slices = m.Slices;
        Rule.Temperature = m.Temperature;
        // An angle that is a word's is drawn as the word; the map keeps the number.
        if (m.Angle && !DirectionOfMagnetAngle(*m.Angle))
            return "MAGNET@" + RoundTripNumber(*m.Angle) + "-" + Tag;
        return std::string("MAGNET") + Upper(DirectionText(m.Magnetisation)) + "-" + Tag;
    }
    std::string operator()(const CoilPart& c) const
    {
        // Thrown before any value is copied: a rule holds only turns, current and temperature for
        // a coil, and the winding would otherwise be lost without notice.
        if (c.Wire || c.Awg || c.Fill || !c.Conductor.empty())
            throw InputError(PartLabel(Owner, Index) + ": a layer cannot carry a coil's winding (wire, awg, fill, "
                             "conductor): leave them out of the design to export it");
        Rule.Type = LayerRule::Coil;
        Rule.Turns = c.Turns;
        Rule.Current = c.Current;
        Rule.Temperature = c.Temperature;
        return "COIL-" + Tag;
    }
    std::string operator()(const IronPart& i) const
    {
        // A rule can name a curve or hold mu_r but has no place for points, so the export stops
        // instead of dropping them.
        if (!i.BH.empty())
            throw InputError(PartLabel(Owner, Index) + ": a layer cannot carry a B-H table of the part's own: "
                             "name a curve or give mu_r to export it");
        Rule.Type = LayerRule::Iron;
        Rule.Material = i.Material;
        Rule.MuR = i.MuR;
        return "IRON-" + Tag;
    }
    std::string operator()(const SpherePart& b) const
    {
        Rule.Type = LayerRule::Sphere;
        Rule.Material = b.Material;
        Rule.Br = b.Br;
        Rule.Magnetisation = b.Magnetisation;
        Rule.Temperature = b.Temperature;
        return std::string("SPHERE") + Upper(DirectionText(b.Magnetisation)) + "-" + Tag;
    }
};

}  // namespace

// The index must be within design.Parts; it is not checked here.
std::pair<std::string, LayerRule> LayerOfPart(const Design& design, std::size_t index)
{
    const Part& part = design.Parts[index];
    LayerRule rule;
    rule.Name = NameOf(part);
    // Only the layer's name gets the cleaned text, while the rule keeps the part's name as it is.
    // Unnamed parts are numbered from 1, so index 1 gives the tag 2.
    const std::string tag = rule.Name.empty() ? std::to_string(index + 1) : LayerSafe(rule.Name);
    std::string layer = std::visit(LayerOfKind{design, index, rule, tag}, part);
    return {std::move(layer), rule};
}

// The outline holds {r, z} points and must have at least one, as the first is read to start the
// box. Whether a magnet keeps its outline is decided by the polygon argument; rule.Polygon is not
// consulted here, so the caller has to pass it on.
Part PartOfRule(const LayerRule& rule, const std::vector<std::array<double, 2>>& outline, bool polygon)
{
    double r0 = outline[0][0], r1 = r0, z0 = outline[0][1], z1 = z0;
    for (const auto& p : outline) {
        r0 = std::min(r0, p[0]), r1 = std::max(r1, p[0]);
        z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
    }
    switch (rule.Type) {
    case LayerRule::Iron: {
        IronPart iron;
        iron.Name = rule.Name;
        iron.Outline = outline;
        iron.MuR = rule.MuR;
        iron.Material = rule.Material;
        return iron;
    }
    case LayerRule::Magnet: {
        MagnetPart magnet;
        magnet.Name = rule.Name;
        magnet.RInner = r0, magnet.ROuter = r1, magnet.ZBottom = z0, magnet.ZTop = z1;
        // A remanence replaces the grade, so the part never carries both from a rule.
        magnet.Material = rule.Br ? std::string() : rule.Material;
        magnet.Br = rule.Br;
        magnet.Magnetisation = rule.Magnetisation;
        magnet.Angle = rule.Angle;
        // The box is filled in either case; the outline comes on top of it only for a polygon
        // magnet.
        if (polygon)
            magnet.Outline = outline;
        magnet.Slices = rule.Slices;
        magnet.Temperature = rule.Temperature;
        return magnet;
    }
    case LayerRule::Sphere: {
        SpherePart sphere;
        sphere.Name = rule.Name;
        // Only the extent in z counts: a half-disc from z = -2 to 4 gives the centre 1 and the
        // radius 3. Its r values are not compared with that radius.
        sphere.Z = (z0 + z1) / 2;
        sphere.Radius = (z1 - z0) / 2;
        sphere.Material = rule.Br ? std::string() : rule.Material;
        sphere.Br = rule.Br;
        sphere.Magnetisation = rule.Magnetisation;
        sphere.Temperature = rule.Temperature;
        return sphere;
    }
    case LayerRule::Coil: {
        CoilPart coil;
        coil.Name = rule.Name;
        coil.RInner = r0, coil.ROuter = r1, coil.ZBottom = z0, coil.ZTop = z1;
        coil.Turns = rule.Turns;
        coil.Current = rule.Current;
        coil.Temperature = rule.Temperature;
        return coil;
    }
    }
    return IronPart{};
}
