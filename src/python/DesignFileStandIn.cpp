// TEMPORARY: a minimal reader and writer of the design file, standing in for model/data/DesignFile
// until that lands; delete this file (and its lines in CMakeLists.txt) then. It knows the keys
// the Python module's designs use ([[magnet]], [[coil]], unit, temperature, [lines]) and nothing
// more; the real reader does the full checks and messages.
#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "model/data/Units.h"
#include "infra/CsvText.h"

// This has to be defined before the toml++ header is included. With it on, toml::parse returns a
// plain table and throws toml::parse_error on bad text, which is what ParseDesign assigns and
// catches.
#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string Where(const std::string& file, const toml::node& node)
{
    return file + ":" + std::to_string(node.source().begin.line);
}

// A missing key gives `fallback`, and is an error when the caller passes std::nullopt. A key that
// is present but holds no number is an error either way, so a default does not hide a mistyped
// value.
double Number(const std::string& file, const toml::table& t, const char* key, std::optional<double> fallback)
{
    const toml::node* n = t.get(key);
    if (!n) {
        if (fallback)
            return *fallback;
        // With no node to point at, the message carries the line where the table begins.
        throw InputError(file + ":" + std::to_string(t.source().begin.line) + ": " + key + ": missing");
    }
    // value<double>() takes a TOML integer too, so `slices = 40` and `br = 1.2` both pass here.
    if (auto v = n->value<double>())
        return *v;
    throw InputError(Where(file, *n) + ": " + key + ": expected a number");
}

std::array<double, 2> Pair(const std::string& file, const toml::table& t, const char* key)
{
    // Null both when the key is absent and when it holds something other than an array, so one
    // test below covers both.
    const toml::array* a = t.get_as<toml::array>(key);
    // The order of the tests matters: the elements are dereferenced after the size is known to be
    // 2. The line reported is the array's when there is one, otherwise the table's.
    if (!a || a->size() != 2 || !a->get(0)->value<double>() || !a->get(1)->value<double>())
        throw InputError(file + ":" + std::to_string((a ? a->source() : t.source()).begin.line) + ": " + key +
                         ": expected two numbers");
    return {*a->get(0)->value<double>(), *a->get(1)->value<double>()};
}

// Writes a TOML basic string: a quote or a backslash gets a backslash before it, so a"b becomes
// "a\"b" and reads back as it was.
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The first character that is not white space decides: a digit, a sign or a point means magnet
// data. A design file opening with a key, a "[" or a "#" gives false, and so does blank or empty
// text.
bool LooksLikeMagnetData(std::string_view text)
{
    for (char c : text) {
        // The cast keeps isspace and isdigit defined for bytes above 127, which a signed char
        // holds as negative numbers.
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    return false;
}

// Turns the text into a Design with all magnets before all coils, whatever their order in the
// text; part indices follow that order. Parser errors are turned into InputError, so a caller has
// one type to catch for bad input.
Design ParseDesign(std::string_view text, const std::string& fileName)
{
    toml::table root;
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        throw InputError(fileName + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()));
    }
    Design d;
    const auto unit = root["unit"].value<std::string>();
    if (!unit)
        throw InputError(fileName + ":1: unit: missing");
    const auto parsed = ParseLengthUnit(*unit);
    // get("unit") cannot be null here, since a string has just been read from that key.
    if (!parsed)
        throw InputError(Where(fileName, *root.get("unit")) + ": unit: expected mm, cm, m or in");
    d.Unit = *parsed;
    d.Temperature = Number(fileName, root, "temperature", 20.0);
    if (const toml::array* magnets = root.get_as<toml::array>("magnet")) {
        for (const toml::node& n : *magnets) {
            const toml::table& t = *n.as_table();
            MagnetPart m;
            m.Name = t["name"].value_or(std::string());
            const auto r = Pair(fileName, t, "r"), z = Pair(fileName, t, "z");
            m.RInner = r[0], m.ROuter = r[1], m.ZBottom = z[0], m.ZTop = z[1];
            m.Material = t["material"].value_or(std::string());
            // The test tells "not given" from a given 0: without the key Br stays unset, and
            // FormatDesign then leaves it out.
            if (t.contains("br"))
                m.Br = Number(fileName, t, "br", std::nullopt);
            const std::string dir = t["magnetisation"].value_or(std::string("+z"));
            m.Magnetisation = dir == "-z" ? Direction::MinusZ
                              : dir == "+r" ? Direction::PlusR
                              : dir == "-r" ? Direction::MinusR
                                            : Direction::PlusZ;
            // FormatDesign omits nr when it is 1, so the default of 1 on the next line has to stay
            // the same as the value tested there.
            m.Slices = static_cast<int>(Number(fileName, t, "slices", 40.0));
            m.Nr = static_cast<int>(Number(fileName, t, "nr", 1.0));
            if (t.contains("temperature"))
                m.Temperature = Number(fileName, t, "temperature", std::nullopt);
            d.Parts.push_back(std::move(m));
        }
    }
    if (const toml::array* coils = root.get_as<toml::array>("coil")) {
        for (const toml::node& n : *coils) {
            const toml::table& t = *n.as_table();
            CoilPart c;
            c.Name = t["name"].value_or(std::string());
            const auto r = Pair(fileName, t, "r"), z = Pair(fileName, t, "z");
            c.RInner = r[0], c.ROuter = r[1], c.ZBottom = z[0], c.ZTop = z[1];
            c.Turns = Number(fileName, t, "turns", 1.0);
            c.Current = Number(fileName, t, "current", 0.0);
            d.Parts.push_back(std::move(c));
        }
    }
    return d;
}

// The bytes are read unchanged, and the path serves as the file name in messages. An empty file
// gives empty text, which ParseDesign refuses for its missing unit.
Design ReadDesignFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseDesign(text.str(), path);
}

std::string FormatDesign(const Design& d)
{
    // These keys must come before the first [[magnet]] or [[coil]] header, because TOML assigns
    // each key after a header to that header's table.
    std::string out = "format = 1\nunit = \"" + std::string(Label(d.Unit)) + "\"\n";
    out += "temperature = " + ShortestNumber(d.Temperature) + "\n";
    auto pair = [](double a, double b) { return "[" + ShortestNumber(a) + ", " + ShortestNumber(b) + "]"; };
    // Magnets first, then coils: the order the reader gives them back in.
    for (const Part& p : d.Parts) {
        if (const auto* m = std::get_if<MagnetPart>(&p)) {
            out += "\n[[magnet]]\n";
            if (!m->Name.empty())
                out += "name = " + Quoted(m->Name) + "\n";
            out += "r = " + pair(m->RInner, m->ROuter) + "\nz = " + pair(m->ZBottom, m->ZTop) + "\n";
            if (!m->Material.empty())
                out += "material = " + Quoted(m->Material) + "\n";
            if (m->Br)
                out += "br = " + ShortestNumber(*m->Br) + "\n";
            // Indexed by the value of the Direction enumerator, so the order here must stay in
            // step with that enum.
            static const char* const kDirections[] = {"+z", "-z", "+r", "-r"};
            out += "magnetisation = \"" + std::string(kDirections[static_cast<int>(m->Magnetisation)]) + "\"\n";
            out += "slices = " + std::to_string(m->Slices) + "\n";
            if (m->Nr != 1)
                out += "nr = " + std::to_string(m->Nr) + "\n";
            if (m->Temperature)
                out += "temperature = " + ShortestNumber(*m->Temperature) + "\n";
        }
    }
    for (const Part& p : d.Parts) {
        if (const auto* c = std::get_if<CoilPart>(&p)) {
            out += "\n[[coil]]\n";
            if (!c->Name.empty())
                out += "name = " + Quoted(c->Name) + "\n";
            out += "r = " + pair(c->RInner, c->ROuter) + "\nz = " + pair(c->ZBottom, c->ZTop) + "\n";
            out += "turns = " + ShortestNumber(c->Turns) + "\ncurrent = " + ShortestNumber(c->Current) + "\n";
        }
    }
    return out;
}

// Reads the file once to tell the two formats apart. Magnet data is then read again from the path
// by ReadMagnetFile, with centimetres when no unit is given; a design file is parsed from the text
// already in memory.
Design LoadDesignOrMagnetFile(const std::string& path, std::optional<LengthUnit> unit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (LooksLikeMagnetData(text.str()))
        return DesignOfMagnet(ReadMagnetFile(path).magnet, unit.value_or(LengthUnit::Centimetre));
    if (unit)
        throw InputError(path + ": a design file gives its own unit; no unit may be given with it");
    return ParseDesign(text.str(), path);
}
