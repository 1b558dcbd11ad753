/*
 * Turns TOML text into a checked design, writes a design back as such text, and tells it from a
 * magnet data file. ParseDesign reads the parameters first, then walks the root keys; each part's
 * table goes through its kind's row in kKinds, which also notes the line of each key in a
 * PartPlace. CheckDesign knows parts and keys but no lines, so ParseDesign looks its answer up in
 * those places to say where a problem stands. Expressions travel beside the values, keyed by part,
 * key and element, until FormatDesign writes them again where they still give the same number.
 * LoadDesignOrMagnetFile chooses the reader from the first characters of the text.
 */
#include "model/data/DesignFile.h"

#include "model/data/CoilWinding.h"
#include "model/data/DesignLimits.h"
#include "model/data/IronMaterials.h"
#include "model/data/PartOverlaps.h"

#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/data/MagnetChecks.h"
#include "model/data/MagnetDocument.h"
#include "model/data/MagnetReader.h"

#include "model/data/Toml.h"

#include "model/data/IronPartReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace {

// The lowest temperature CheckTemperature accepts; exactly this value still passes.
constexpr double kAbsoluteZero = -273.15;  // degrees C

// For messages: nothing inside the text is escaped. Text that goes into a design file needs
// TomlString instead.
std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// One number format for messages and for the file: TomlNumber builds on this text, so a number
// quoted in an error has the same digits as in a written design.
std::string Number(double value) { return RoundTripNumber(value); }

// Where a part's table and its keys stand in the file, for messages.
struct PartPlace {
    // The line of the part's table header. Errors about a key the part does not have are reported
    // here.
    long long Line = 1;
    // Key name to its line. ParseDesign looks up the key of a DesignProblem here, so a key must be
    // entered under the name the checks use.
    std::map<std::string, long long> Keys;
    // The numbers given as expressions: (key, element) to the expression's text.
    std::map<std::pair<std::string, int>, std::string> Expressions;
};

// One parse: the file name for messages and the places of the parts read so far.
class Reader {
public:
    // The name only goes into messages; the reader never opens the file.
    explicit Reader(std::string fileName) : m_file(std::move(fileName)) {}
    const std::string& File() const { return m_file; }
    // The parameters expressions are evaluated over, and where the expressions read go.
    void SetParameters(const ParameterList& parameters) { m_parameters = parameters; }
    // Directs the expressions read from now on into `place`; null turns expressions off, and a
    // string is then not a number. The pointer is borrowed and may outlive its PartPlace, so code
    // about to read numbers must first set its own place. Const, as the key functions get a const
    // Reader.
    void SetPlace(PartPlace* place) const { m_place = place; }

    // The way errors leave the reader: always throws, as "file:line: key: message". Being
    // noreturn, it lets callers use a pointer or value right after the check that calls it.
    [[noreturn]] void Fail(long long line, std::string_view key, const std::string& message) const
    {
        throw InputError(m_file + ":" + std::to_string(line) + ": " + std::string(key) + ": " + message);
    }

    static long long LineOf(const toml::node& node) { return std::max<long long>(1, node.source().begin.line); }
    static long long LineOf(const toml::key& key) { return std::max<long long>(1, key.source().begin.line); }

    // The found type in the words of a person writing the file, for "expected ..., found ..."
    // messages. The TOML date and time types share the default.
    static std::string TypeName(const toml::node& node)
    {
        switch (node.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "a whole number";
        case toml::node_type::floating_point: return "a number";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::array: return "a list";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
        }
    }

    // Accepts a whole number, a float or, while a place is set, a string evaluated as an
    // expression. `element` is the number's index in its list, 0 for a single value, and becomes
    // part of the key its expression is kept under.
    double ReadNumber(const toml::node& node, std::string_view key, int element = 0) const
    {
        double value = 0;
        if (const auto* s = node.as_string(); s && m_place) {
            // Made once and then kept for the whole parse, so SetParameters has to be called
            // before the first expression is read.
            if (!m_evaluator)
                m_evaluator = std::make_unique<ExpressionEvaluator>(m_parameters);
            std::string error;
            if (!m_evaluator->Evaluate(s->get(), value, error))
                Fail(LineOf(node), key, error);
            // Keeps the text beside the value for writing it back later. With r = [5, "5 + w"] the
            // only entry is ("r", 1), as the plain 5 needs none.
            m_place->Expressions[{std::string(key), element}] = s->get();
            return value;
        }
        if (const auto* i = node.as_integer())
            value = static_cast<double>(i->get());
        else if (const auto* f = node.as_floating_point())
            value = f->get();
        else
            Fail(LineOf(node), key, "expected a number, found " + TypeName(node));
        // TOML has inf and nan as ordinary floats, so a number of the right type can still be
        // unusable as a length or a field.
        if (!std::isfinite(value))
            Fail(LineOf(node), key, "expected a finite number, found " + Number(value));
        return value;
    }

    // Strict about the type: 3.0 is a float in TOML and is refused, and so is an expression
    // string.
    int ReadInt(const toml::node& node, std::string_view key) const
    {
        const auto* i = node.as_integer();
        if (!i)
            Fail(LineOf(node), key, "expected a whole number, found " + TypeName(node));
        // TOML integers have 64 bits. The range is tested before the cast, which would otherwise
        // change the value silently.
        if (i->get() < INT_MIN || i->get() > INT_MAX)
            Fail(LineOf(node), key, "the value " + std::to_string(i->get()) + " is out of range");
        return static_cast<int>(i->get());
    }

    std::string ReadString(const toml::node& node, std::string_view key) const
    {
        const auto* s = node.as_string();
        if (!s)
            Fail(LineOf(node), key, "expected a string, found " + TypeName(node));
        return s->get();
    }

    // Each element goes through ReadNumber, so a list may mix numbers and expressions. An empty
    // list gives an empty vector; how many values are right is for the caller to check.
    std::vector<double> ReadNumbers(const toml::node& node, std::string_view key) const
    {
        const auto* a = node.as_array();
        if (!a)
            Fail(LineOf(node), key, "expected a list of numbers, found " + TypeName(node));
        std::vector<double> values;
        values.reserve(a->size());
        // The size before the push is the element's index, from 0. NumberWriter counts the same
        // way when it looks for the expression again.
        for (const toml::node& element : *a)
            values.push_back(ReadNumber(element, key, static_cast<int>(values.size())));
        return values;
    }

    // [first, second]: r = [inner, outer] or z = [bottom, top].
    std::array<double, 2> ReadPair(const toml::node& node, std::string_view key, const char* what) const
    {
        const std::vector<double> values = ReadNumbers(node, key);
        // Only the count is checked here. A reversed pair such as [10, 5] passes and is refused by
        // CheckRectangle once the whole design is read.
        if (values.size() != 2)
            Fail(LineOf(node), key,
                 std::string("expected two numbers [") + what + "], found " + std::to_string(values.size()));
        return {values[0], values[1]};
    }

private:
    std::string m_file;
    ParameterList m_parameters;
    // Mutable, with the place below, because reading through a const Reader creates the one and
    // fills the other.
    mutable std::unique_ptr<ExpressionEvaluator> m_evaluator;  // made at the first expression
    // Null at the start, so numbers read before the first SetPlace, those of [parameters], cannot
    // be expressions.
    mutable PartPlace* m_place = nullptr;
};

// Matches the four words exactly, case included. No return follows the last line, as Fail does not
// come back.
Direction ReadDirection(const Reader& in, const toml::node& node)
{
    const std::string text = in.ReadString(node, "magnetisation");
    if (text == "+z")
        return Direction::PlusZ;
    if (text == "-z")
        return Direction::MinusZ;
    if (text == "+r")
        return Direction::PlusR;
    if (text == "-r")
        return Direction::MinusR;
    in.Fail(Reader::LineOf(node), "magnetisation", "expected \"+z\", \"-z\", \"+r\" or \"-r\", found " + Quote(text));
}

// A magnet's magnetisation: a word, or a number of degrees from +z toward +r (the angle a word
// is exactly takes that word's path).
void ReadMagnetisation(const Reader& in, const toml::node& node, MagnetPart& p)
{
    // Anything that is not a TOML number is taken as a word, so a string here is a direction and
    // never an expression; a list or a table ends in ReadString's type error.
    if (!node.is_number()) {
        p.Magnetisation = ReadDirection(in, node);
        return;
    }
    const double degrees = in.ReadNumber(node, "magnetisation");
    if (!(std::abs(degrees) <= 360))
        in.Fail(Reader::LineOf(node), "magnetisation",
                "expected an angle in degrees from -360 to 360 (from +z toward +r), found " + Number(degrees));
    // The number is kept even when a word names the same angle, so that WritePart gives back what
    // the file had.
    p.Angle = degrees;
    // For an angle no word names, the direction is set to +r and only Angle tells the real one.
    // Code that needs the direction must look at Angle first.
    p.Magnetisation = DirectionOfMagnetAngle(degrees).value_or(Direction::PlusR);
}

// outline = [[r, z], ...]: the corners of a polygon magnet, checked as iron's outline; r and z
// become its box.
void ReadMagnetOutline(const Reader& in, const toml::node& node, MagnetPart& p)
{
    const auto* list = node.as_array();
    if (!list)
        in.Fail(Reader::LineOf(node), "outline", "expected a list of pairs [[r, z], ...], found " + Reader::TypeName(node));
    // The size of the outline so far numbers the next point in a message, so it has to start from
    // empty.
    p.Outline.clear();
    for (const toml::node& item : *list) {
        const std::vector<double> v = in.ReadNumbers(item, "outline");
        if (v.size() != 2)
            in.Fail(Reader::LineOf(item), "outline",
                    "point " + std::to_string(p.Outline.size() + 1) + ": expected a pair [r, z]");
        p.Outline.push_back({v[0], v[1]});
    }
    // CheckOutline knows no file position; its message is caught and thrown again with the file
    // and the line of the outline key. CheckPart repeats the check on the finished design.
    try {
        CheckOutline(p.Name, p.Outline, "magnet");
    } catch (const InputError& e) {
        in.Fail(Reader::LineOf(node), "outline", e.what());
    }
    // The box starts as the first corner and grows over all of them, so there has to be a corner
    // by now. Corners (5, 0), (10, 0) and (5, 4) give radii 5 to 10 and heights 0 to 4.
    p.RInner = p.ROuter = p.Outline[0][0];
    p.ZBottom = p.ZTop = p.Outline[0][1];
    for (const auto& c : p.Outline) {
        p.RInner = std::min(p.RInner, c[0]), p.ROuter = std::max(p.ROuter, c[0]);
        p.ZBottom = std::min(p.ZBottom, c[1]), p.ZTop = std::max(p.ZTop, c[1]);
    }
}

// mu_r = 1.05, or [along, across] the magnetisation; checked (each at least 1) with the part.
void ReadRecoil(const Reader& in, const toml::node& node, std::optional<double>& along, std::optional<double>& across)
{
    // A single number must leave `across` empty: that is how WritePart knows to write one number
    // and not a pair, and how CheckRecoil words its message.
    across.reset();
    if (!node.is_array()) {
        along = in.ReadNumber(node, "mu_r");
        return;
    }
    const std::vector<double> v = in.ReadNumbers(node, "mu_r");
    if (v.size() != 2)
        in.Fail(Reader::LineOf(node), "mu_r",
                "expected a number or two [along, across] the magnetisation, found " + std::to_string(v.size()));
    along = v[0], across = v[1];
}

// The inverse of ReadDirection, so a written word reads back as the same direction. The return
// after the switch is only reached by a value outside the four.
std::string_view DirectionText(Direction d)
{
    switch (d) {
    case Direction::PlusZ: return "+z";
    case Direction::MinusZ: return "-z";
    case Direction::PlusR: return "+r";
    case Direction::MinusR: return "-r";
    }
    return "+z";
}

// The keys of one part's table, each read by its own function; a key outside the list is an error
// naming the known ones, a required key missing is an error at the table's line.
template <class PartT>
struct KeyReader {
    // The name as it stands in the file, which is also how the message for an unknown key lists
    // it.
    const char* Key;
    // True only for a key each part of the kind needs. A key that another one can replace is false
    // here and is checked where the alternatives are known.
    bool Required;
    // A plain function pointer, so the lambdas in the tables below cannot capture; what they need
    // comes in as arguments.
    void (*Read)(const Reader&, const toml::node&, PartT&);
};

// Reads one part by looking up each key of the table in `keys`, whose length the template deduces.
// What is not given keeps PartT's own default. Missing keys are looked for after the loop, so an
// unknown key, often the misspelling of a required one, is reported first.
template <class PartT, std::size_t N>
PartT ReadTable(const Reader& in, const toml::table& table, const char* kind, const KeyReader<PartT> (&keys)[N],
                PartPlace& place)
{
    PartT part;
    // Set before the first key is read. `place` belongs to the caller and has to live until the
    // part's expressions are taken over.
    place.Line = Reader::LineOf(table);
    in.SetPlace(&place);
    for (auto&& [key, node] : table) {
        const KeyReader<PartT>* found = nullptr;
        for (const KeyReader<PartT>& k : keys)
            if (key.str() == k.Key)
                found = &k;
        if (!found) {
            std::string known;
            for (const KeyReader<PartT>& k : keys)
                known += (known.empty() ? "" : ", ") + std::string(k.Key);
            in.Fail(Reader::LineOf(key), key.str(),
                    std::string("unknown key in [[") + kind + "]] (known: " + known + ")");
        }
        // Every accepted key gets its line, whatever its value, since a check on the finished
        // design may still object to it.
        place.Keys[std::string(key.str())] = Reader::LineOf(key);
        found->Read(in, node, part);
    }
    for (const KeyReader<PartT>& k : keys)
        if (k.Required && !table.contains(k.Key))
            in.Fail(place.Line, k.Key, std::string("missing in this [[") + kind + "]]");
    return part;
}

// r and z are optional here because an outline can replace them; kKinds makes that check. One of
// material, br and ni is needed, which CheckPart decides.
const KeyReader<MagnetPart> kMagnetKeys[] = {
    {"name", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Name = in.ReadString(n, "name"); }},
    {"r", false,
     [](const Reader& in, const toml::node& n, MagnetPart& p) {
         const auto v = in.ReadPair(n, "r", "inner, outer");
         p.RInner = v[0];
         p.ROuter = v[1];
     }},
    {"z", false,
     [](const Reader& in, const toml::node& n, MagnetPart& p) {
         const auto v = in.ReadPair(n, "z", "bottom, top");
         p.ZBottom = v[0];
         p.ZTop = v[1];
     }},
    {"material", false,
     [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Material = in.ReadString(n, "material"); }},
    {"br", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Br = in.ReadNumber(n, "br"); }},
    {"ni", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { p.NI = in.ReadNumber(n, "ni"); }},
    {"magnetisation", true, [](const Reader& in, const toml::node& n, MagnetPart& p) { ReadMagnetisation(in, n, p); }},
    {"slices", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Slices = in.ReadInt(n, "slices"); }},
    {"nr", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Nr = in.ReadInt(n, "nr"); }},
    {"temperature", false,
     [](const Reader& in, const toml::node& n, MagnetPart& p) { p.Temperature = in.ReadNumber(n, "temperature"); }},
    // The recoil permeability, checked with the part.
    {"mu_r", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { ReadRecoil(in, n, p.MuR, p.MuRAcross); }},
    // A polygon cross-section instead of r and z.
    {"outline", false, [](const Reader& in, const toml::node& n, MagnetPart& p) { ReadMagnetOutline(in, n, p); }},
};

// z is one number here, not a pair. material and br are each optional, but CheckPart wants exactly
// one of them.
const KeyReader<SpherePart> kSphereKeys[] = {
    {"name", false, [](const Reader& in, const toml::node& n, SpherePart& p) { p.Name = in.ReadString(n, "name"); }},
    {"z", true, [](const Reader& in, const toml::node& n, SpherePart& p) { p.Z = in.ReadNumber(n, "z"); }},
    {"radius", true,
     [](const Reader& in, const toml::node& n, SpherePart& p) { p.Radius = in.ReadNumber(n, "radius"); }},
    {"material", false,
     [](const Reader& in, const toml::node& n, SpherePart& p) { p.Material = in.ReadString(n, "material"); }},
    {"br", false, [](const Reader& in, const toml::node& n, SpherePart& p) { p.Br = in.ReadNumber(n, "br"); }},
    {"magnetisation", true,
     [](const Reader& in, const toml::node& n, SpherePart& p) {
         // Refused while the word and its line are at hand. ReadDirection has already accepted the
         // node as a string, so reading it again for the message cannot fail.
         p.Magnetisation = ReadDirection(in, n);
         if (p.Magnetisation != Direction::PlusZ && p.Magnetisation != Direction::MinusZ)
             in.Fail(Reader::LineOf(n), "magnetisation",
                     "a sphere is magnetised along the axis: expected \"+z\" or \"-z\", found " +
                         Quote(in.ReadString(n, "magnetisation")));
     }},
    {"temperature", false,
     [](const Reader& in, const toml::node& n, SpherePart& p) { p.Temperature = in.ReadNumber(n, "temperature"); }},
    {"mu_r", false, [](const Reader& in, const toml::node& n, SpherePart& p) { ReadRecoil(in, n, p.MuR, p.MuRAcross); }},
};

// turns is read as a number, not as a whole number, so fractions and expressions are allowed; awg
// has to be whole.
const KeyReader<CoilPart> kCoilKeys[] = {
    {"name", false, [](const Reader& in, const toml::node& n, CoilPart& p) { p.Name = in.ReadString(n, "name"); }},
    {"r", true,
     [](const Reader& in, const toml::node& n, CoilPart& p) {
         const auto v = in.ReadPair(n, "r", "inner, outer");
         p.RInner = v[0];
         p.ROuter = v[1];
     }},
    {"z", true,
     [](const Reader& in, const toml::node& n, CoilPart& p) {
         const auto v = in.ReadPair(n, "z", "bottom, top");
         p.ZBottom = v[0];
         p.ZTop = v[1];
     }},
    {"turns", true, [](const Reader& in, const toml::node& n, CoilPart& p) { p.Turns = in.ReadNumber(n, "turns"); }},
    {"current", true,
     [](const Reader& in, const toml::node& n, CoilPart& p) { p.Current = in.ReadNumber(n, "current"); }},
    // The winding as a conductor (CoilWinding.h), checked with the design.
    {"wire", false, [](const Reader& in, const toml::node& n, CoilPart& p) { p.Wire = in.ReadNumber(n, "wire"); }},
    {"awg", false, [](const Reader& in, const toml::node& n, CoilPart& p) { p.Awg = in.ReadInt(n, "awg"); }},
    {"fill", false, [](const Reader& in, const toml::node& n, CoilPart& p) { p.Fill = in.ReadNumber(n, "fill"); }},
    {"conductor", false,
     [](const Reader& in, const toml::node& n, CoilPart& p) { p.Conductor = in.ReadString(n, "conductor"); }},
    {"temperature", false,
     [](const Reader& in, const toml::node& n, CoilPart& p) { p.Temperature = in.ReadNumber(n, "temperature"); }},
};

// The kinds of part a design file holds: the table array's name and its reader. A new kind is
// one more row.
struct KindReader {
    // Compared with the root key in ParseDesign and shown by KnownKinds, so a new row is
    // recognised and listed without further changes.
    const char* Name;
    // Fills the place as well as returning the part: ParseDesign needs its line for the order of
    // the parts and its keys for messages.
    Part (*Read)(const Reader&, const toml::table&, PartPlace&);
};

const KindReader kKinds[] = {
    {"magnet", [](const Reader& in, const toml::table& t, PartPlace& place) -> Part {
         // ReadTable judges keys one by one; rules between keys follow here, while the table can
         // still tell a key that was left out from one that was given.
         MagnetPart m = ReadTable(in, t, "magnet", kMagnetKeys, place);
         // The cross-section: r and z, or an outline.
         if (t.contains("outline") && (t.contains("r") || t.contains("z")))
             in.Fail(place.Line, "outline", "give either outline or r and z, not both");
         // Names the first key that is lacking: r when both are absent, z when only r was given.
         if (!t.contains("outline") && !(t.contains("r") && t.contains("z")))
             in.Fail(place.Line, t.contains("r") ? "z" : "r", "missing in this [[magnet]]");
         return m;
     }},
    {"coil", [](const Reader& in, const toml::table& t, PartPlace& place) -> Part {
         return ReadTable(in, t, "coil", kCoilKeys, place);
     }},
    {"iron", [](const Reader& in, const toml::table& t, PartPlace& place) -> Part {
         // ReadIronPart reads the whole table itself, so the lines of the header and the keys are
         // noted here; without them a problem CheckDesign finds in an iron part would have no
         // place. No expressions are recorded for iron.
         place.Line = Reader::LineOf(t);
         for (auto&& [key, node] : t)
             place.Keys[std::string(key.str())] = Reader::LineOf(key);
         return ReadIronPart(t, in.File());
     }},
    {"sphere", [](const Reader& in, const toml::table& t, PartPlace& place) -> Part {
         return ReadTable(in, t, "sphere", kSphereKeys, place);
     }},
};

// Gives "[[magnet]], [[coil]], [[iron]], [[sphere]]", in the order of the rows above.
std::string KnownKinds()
{
    std::string known;
    for (const KindReader& k : kKinds)
        known += (known.empty() ? "" : ", ") + std::string("[[") + k.Name + "]]";
    return known;
}

// Joins two lists of equal length into points: r = [1, 2] with z = [0, 5] gives (1, 0) and (2, 5).
// Two empty lists are accepted and give no points, which ParseDesign still stores as a given
// [lines].
std::vector<std::array<double, 2>> ReadLines(const Reader& in, const toml::node& node)
{
    const auto* table = node.as_table();
    if (!table)
        in.Fail(Reader::LineOf(node), "lines", "expected a table [lines] with r and z, found " + Reader::TypeName(node));
    std::vector<double> r, z;
    for (auto&& [key, value] : *table) {
        if (key.str() == "r")
            r = in.ReadNumbers(value, "r");
        else if (key.str() == "z")
            z = in.ReadNumbers(value, "z");
        else
            in.Fail(Reader::LineOf(key), key.str(), "unknown key in [lines] (known: r, z)");
    }
    // Both keys have to be there before the lengths are compared, as the message below takes its
    // line from the z node.
    if (!table->contains("r") || !table->contains("z"))
        in.Fail(Reader::LineOf(*table), table->contains("r") ? "z" : "r", "missing in [lines]");
    if (r.size() != z.size())
        in.Fail(Reader::LineOf(*table->get("z")), "z",
                std::to_string(z.size()) + " values for " + std::to_string(r.size()) + " r values");
    std::vector<std::array<double, 2>> points;
    for (std::size_t k = 0; k < r.size(); ++k)
        points.push_back({r[k], z[k]});
    return points;
}

// [solve]: how the field is computed. recoil = true solves the magnets' recoil permeability by
// finite elements even without iron; refine divides the iron mesh's element sizes; iron_tol (T)
// refines the mesh by twos until two meshes' fields agree within it.
void ReadSolve(const Reader& in, const toml::node& node, Design& design)
{
    const auto* table = node.as_table();
    if (!table)
        in.Fail(Reader::LineOf(node), "solve", "expected a table [solve], found " + Reader::TypeName(node));
    // Numbers in [solve] are written back as plain numbers, so an expression would be lost on
    // saving; with no place set, a string is refused here instead.
    in.SetPlace(nullptr);
    for (auto&& [key, value] : *table) {
        if (key.str() == "recoil") {
            const auto* b = value.as_boolean();
            if (!b)
                in.Fail(Reader::LineOf(value), "recoil", "expected true or false, found " + Reader::TypeName(value));
            design.Recoil = b->get();
        } else if (key.str() == "refine") {
            const double refine = in.ReadNumber(value, "refine");
            // Both limits are allowed. The test is written as "not inside", which is also true for
            // a NaN.
            if (!(refine >= kMinRefine && refine <= kMaxRefine))
                in.Fail(Reader::LineOf(value), "refine",
                        "expected a factor from " + Number(kMinRefine) + " to " + Number(kMaxRefine) + ", found " +
                            Number(refine));
            design.Refine = refine;
        } else if (key.str() == "iron_tol") {
            const double tol = in.ReadNumber(value, "iron_tol");
            // Zero is refused rather than taken as "off"; leaving the key out is the way to have
            // no tolerance, and FormatDesign leaves it out at 0.
            if (!(tol > 0))
                in.Fail(Reader::LineOf(value), "iron_tol", "expected a field in T above 0, found " + Number(tol));
            design.IronTolerance = tol;
        } else {
            in.Fail(Reader::LineOf(key), key.str(), "unknown key in [solve] (known: recoil, refine, iron_tol)");
        }
    }
}

// The shortest text that reads back to `value` as a TOML number: integers stay integers where
// the reader's 64-bit integers hold them, -0 keeps its sign as a float.
std::string TomlNumber(double value)
{
    std::string text = Number(value);
    // True for text without a point or an exponent, which TOML would read as an integer.
    const bool digitsOnly = text.find_first_not_of("-0123456789") == std::string::npos;
    // TOML's integer -0 is plain 0, so only a float can carry the sign.
    if (digitsOnly && (std::signbit(value) && value == 0))
        return "-0.0";
    // The largest 64-bit integer, 9223372036854775807, has 19 digits. Up to 18 characters fit for
    // certain; longer text becomes a float and is not refused as out of range.
    if (digitsOnly && text.size() > 18)
        text += ".0";
    return text;
}

// Writes a basic TOML string that reads back to the same bytes: quotes and backslashes get a
// backslash, control characters a code, and UTF-8 text passes through as it is.
std::string TomlString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // A plain char may be signed, and the bytes of UTF-8 text would then be negative and count
        // as control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string TomlPair(double a, double b) { return "[" + TomlNumber(a) + ", " + TomlNumber(b) + "]"; }

// The numbers of one part (or of the design's own keys) as the file writes them: the expression
// that gave a number, quoted, where there is one and it still gives that number (a value changed
// since, in an editor, is written as the number).
class NumberWriter {
public:
    // Keeps a reference to the design and a borrowed evaluator, so both must outlive the writer.
    // `part` is the index in Parts, or -1 for the design's own keys. A null evaluator means that
    // there are no expressions to look for.
    NumberWriter(const Design& design, int part, const ExpressionEvaluator* evaluator)
        : m_design(design), m_part(part), m_evaluator(evaluator)
    {
    }
    std::string operator()(std::string_view key, double value, int element = 0) const
    {
        if (m_evaluator) {
            // The key has to be the one KeepExpressions stored, prefix included, or the expression
            // is not found and the plain number is written.
            const auto e = m_design.Expressions.find(ExpressionPlace{m_part, std::string(key), element});
            double given = 0;
            std::string error;
            // Compared exactly, as the same expression over the same parameters gives the same
            // double. If "2 * w" with w = 5 gave 10 and the value is now 12, the file gets 12; if
            // w changed and the value did not, it gets 10.
            if (e != m_design.Expressions.end() && m_evaluator->Evaluate(e->second, given, error) && given == value)
                return TomlString(e->second);
        }
        return TomlNumber(value);
    }
    // Elements 0 and 1, as ReadNumbers counted them, so one side of a pair can be an expression
    // and the other a number.
    std::string Pair(std::string_view key, double a, double b) const
    {
        return "[" + (*this)(key, a, 0) + ", " + (*this)(key, b, 1) + "]";
    }

private:
    const Design& m_design;
    int m_part;
    const ExpressionEvaluator* m_evaluator;
};


// Splits the points back into the two lists ReadLines joined: column 0 is r, column 1 is z. The
// index goes along, so each element can find its own expression.
std::string TomlList(const std::vector<std::array<double, 2>>& points, std::size_t column, const NumberWriter& n,
                     std::string_view key)
{
    std::string text = "[";
    for (std::size_t k = 0; k < points.size(); ++k)
        text += (k == 0 ? "" : ", ") + n(key, points[k][column], static_cast<int>(k));
    return text + "]";
}

// Declared ahead because the magnet's WritePart below needs it before its definition.
std::string TomlPoints(const std::vector<std::array<double, 2>>& points);

void WritePart(std::string& out, const MagnetPart& m, const NumberWriter& n)
{
    out += "\n[[magnet]]\n";
    if (!m.Name.empty())
        out += "name = " + TomlString(m.Name) + "\n";
    // Either form, never both: the reader refuses a table with an outline and r or z. A polygon's
    // box follows from its corners and is worked out again on reading.
    if (m.Outline.empty()) {
        out += "r = " + n.Pair("r", m.RInner, m.ROuter) + "\n";
        out += "z = " + n.Pair("z", m.ZBottom, m.ZTop) + "\n";
    } else {
        out += "outline = " + TomlPoints(m.Outline) + "\n";
    }
    if (!m.Material.empty())
        out += "material = " + TomlString(m.Material) + "\n";
    if (m.Br)
        out += "br = " + n("br", *m.Br) + "\n";
    if (m.NI)
        out += "ni = " + n("ni", *m.NI) + "\n";
    // The angle wins over the word: Magnetisation may be just +r beside an angle that has no word.
    if (m.Angle)
        out += "magnetisation = " + TomlNumber(*m.Angle) + "\n";
    else
        out += "magnetisation = \"" + std::string(DirectionText(m.Magnetisation)) + "\"\n";
    // slices is written in any case, nr only when it is not 1.
    out += "slices = " + std::to_string(m.Slices) + "\n";
    if (m.Nr != 1)
        out += "nr = " + std::to_string(m.Nr) + "\n";
    if (m.Temperature)
        out += "temperature = " + n("temperature", *m.Temperature) + "\n";
    // A pair only when the value across the magnetisation was given, the same two forms ReadRecoil
    // takes.
    if (m.MuR)
        out += "mu_r = " + (m.MuRAcross ? n.Pair("mu_r", *m.MuR, *m.MuRAcross) : n("mu_r", *m.MuR)) + "\n";
}

// Only the winding keys that are set are written, so a coil given by turns and current alone does
// not gain a conductor by being saved.
void WritePart(std::string& out, const CoilPart& c, const NumberWriter& n)
{
    out += "\n[[coil]]\n";
    if (!c.Name.empty())
        out += "name = " + TomlString(c.Name) + "\n";
    out += "r = " + n.Pair("r", c.RInner, c.ROuter) + "\n";
    out += "z = " + n.Pair("z", c.ZBottom, c.ZTop) + "\n";
    out += "turns = " + n("turns", c.Turns) + "\n";
    out += "current = " + n("current", c.Current) + "\n";
    // The winding as a conductor, the keys that were given.
    if (c.Wire)
        out += "wire = " + n("wire", *c.Wire) + "\n";
    if (c.Awg)
        out += "awg = " + std::to_string(*c.Awg) + "\n";
    if (c.Fill)
        out += "fill = " + n("fill", *c.Fill) + "\n";
    if (!c.Conductor.empty())
        out += "conductor = " + TomlString(c.Conductor) + "\n";
    if (c.Temperature)
        out += "temperature = " + n("temperature", *c.Temperature) + "\n";
}

// A sphere has no angle, so its magnetisation is written as a word, which its own reader accepts
// only as +z or -z.
void WritePart(std::string& out, const SpherePart& s, const NumberWriter& n)
{
    out += "\n[[sphere]]\n";
    if (!s.Name.empty())
        out += "name = " + TomlString(s.Name) + "\n";
    out += "z = " + n("z", s.Z) + "\n";
    out += "radius = " + n("radius", s.Radius) + "\n";
    if (!s.Material.empty())
        out += "material = " + TomlString(s.Material) + "\n";
    if (s.Br)
        out += "br = " + n("br", *s.Br) + "\n";
    out += "magnetisation = \"" + std::string(DirectionText(s.Magnetisation)) + "\"\n";
    if (s.Temperature)
        out += "temperature = " + n("temperature", *s.Temperature) + "\n";
    if (s.MuR)
        out += "mu_r = " + (s.MuRAcross ? n.Pair("mu_r", *s.MuR, *s.MuRAcross) : n("mu_r", *s.MuR)) + "\n";
}

std::string TomlPoints(const std::vector<std::array<double, 2>>& points)
{
    std::string text = "[";
    for (std::size_t i = 0; i < points.size(); ++i)
        text += (i ? ", " : "") + TomlPair(points[i][0], points[i][1]);
    return text + "]";
}

// ReadIronPart leaves no expressions, so the number writer is only here to give all the overloads
// one signature for the visit in FormatDesign.
void WritePart(std::string& out, const IronPart& iron, const NumberWriter& /*n: an outline is plain numbers*/)
{
    out += "\n[[iron]]\n";
    if (!iron.Name.empty())
        out += "name = " + TomlString(iron.Name) + "\n";
    // A rectangle as r and z are read into an outline goes back as r and z, as it was written.
    const auto& o = iron.Outline;
    // True for corners that run from the inner bottom to the outer bottom, outer top and inner
    // top: (2, 0), (5, 0), (5, 3), (2, 3) is written as r = [2, 5] and z = [0, 3]. The same
    // rectangle begun at another corner stays an outline, so its corners keep their order.
    if (o.size() == 4 && o[1][1] == o[0][1] && o[2][0] == o[1][0] && o[3][0] == o[0][0] && o[3][1] == o[2][1] &&
        o[0][0] < o[1][0] && o[0][1] < o[2][1]) {
        out += "r = " + TomlPair(o[0][0], o[1][0]) + "\n";
        out += "z = " + TomlPair(o[0][1], o[2][1]) + "\n";
    } else {
        out += "outline = " + TomlPoints(o) + "\n";
    }
    if (iron.MuR)
        out += "mu_r = " + TomlNumber(*iron.MuR) + "\n";
    if (!iron.Material.empty())
        out += "material = " + TomlString(iron.Material) + "\n";
    if (!iron.BH.empty())
        out += "bh = " + TomlPoints(iron.BH) + "\n";
}

// Returns the first problem, in the order the numbers stand in the file. Equal radii or equal
// heights pass here.
std::optional<DesignProblem> CheckRectangle(std::size_t i, double rIn, double rOut, double zBottom, double zTop)
{
    if (rIn < 0)
        return DesignProblem{i, "r", "the inner radius " + Number(rIn) + " is below 0"};
    // With a sound inner radius, a negative outer one would also fail the next test; this one
    // names the real cause.
    if (rOut < 0)
        return DesignProblem{i, "r", "the outer radius " + Number(rOut) + " is below 0"};
    if (rIn > rOut)
        return DesignProblem{i, "r", "the inner radius " + Number(rIn) + " is above the outer " + Number(rOut)};
    if (zBottom > zTop)
        return DesignProblem{i, "z", "the bottom " + Number(zBottom) + " is above the top " + Number(zTop)};
    return std::nullopt;
}

// Serves the parts and the design: without an index the problem belongs to the design's own
// temperature key.
std::optional<DesignProblem> CheckTemperature(std::optional<std::size_t> i, double t)
{
    if (!std::isfinite(t) || t < kAbsoluteZero)
        return DesignProblem{i, "temperature", Number(t) + " degrees C is below absolute zero"};
    return std::nullopt;
}

std::optional<DesignProblem> CheckRecoil(std::size_t i, const std::optional<double>& muR,
                                         const std::optional<double>& across = std::nullopt)
{
    // The words "along the magnetisation" are added only when there are two values to tell apart.
    // Each may be exactly 1.
    const char* which = across ? " along the magnetisation" : "";
    if (muR && !(*muR >= 1 && std::isfinite(*muR)))
        return DesignProblem{i, "mu_r", std::string("the recoil permeability") + which + " must be at least 1, found " + Number(*muR)};
    if (across && !(*across >= 1 && std::isfinite(*across)))
        return DesignProblem{i, "mu_r", "the recoil permeability across the magnetisation must be at least 1, found " + Number(*across)};
    return std::nullopt;
}

// Reports the first problem only, under the key it belongs to, so ParseDesign can point at that
// key's line. It depends on nothing but the part itself, so it holds for a design however it was
// put together.
std::optional<DesignProblem> CheckPart(std::size_t i, const MagnetPart& m)
{
    if (m.Outline.empty()) {
        if (auto p = CheckRectangle(i, m.RInner, m.ROuter, m.ZBottom, m.ZTop))
            return p;
    } else {
        try {
            CheckOutline(m.Name, m.Outline, "magnet");
        } catch (const InputError& e) {
            return DesignProblem{i, "outline", e.what()};
        }
    }
    if (m.Angle && !(std::abs(*m.Angle) <= 360))
        return DesignProblem{i, "magnetisation", "the angle must be from -360 to 360 degrees, found " + Number(*m.Angle)};
    // Counts the ways the strength was given, each true adding 1; exactly one is allowed.
    const int given = !m.Material.empty() + m.Br.has_value() + m.NI.has_value();
    if (given == 0)
        return DesignProblem{i, "material", "give a material or br (the remanence in T)"};
    // With two or more given, at least one of br and ni is among them, so the key named is one the
    // part really has and its line can be found. material with ni is reported at ni; material with
    // br, or all three, at br.
    if (given > 1)
        return DesignProblem{i, m.Br ? "br" : "ni", "give one of material, br and ni, not more"};
    if (!m.Material.empty() && !FindMaterial(m.Material)) {
        // The nearest names are only worked out for an unknown material, as that compares the name
        // with the whole list.
        std::string near;
        for (const std::string& name : NearestMaterials(m.Material))
            near += (near.empty() ? "" : ", ") + Quote(name);
        return DesignProblem{i, "material", "unknown material " + Quote(m.Material) + " (nearest: " + near + ")"};
    }
    // Zero is allowed. A sign would be a second way to turn the magnet round, beside its
    // magnetisation.
    if (m.Br && !(*m.Br >= 0 && std::isfinite(*m.Br)))
        return DesignProblem{i, "br", "the remanence must not be negative (the magnetisation gives the direction)"};
    if (m.NI && !(*m.NI >= 0 && std::isfinite(*m.NI)))
        return DesignProblem{i, "ni", "ni must not be negative (the magnetisation gives the direction)"};
    if (m.Slices < 1)
        return DesignProblem{i, "slices", "the slice count must be at least 1, found " + std::to_string(m.Slices)};
    if (auto p = CheckRecoil(i, m.MuR, m.MuRAcross))
        return p;
    if (m.Temperature)
        return CheckTemperature(i, *m.Temperature);
    return std::nullopt;
}

// Covers the rectangle, turns and current. The current may be negative or zero; the wire keys are
// left to CheckWinding, which needs the design's unit.
std::optional<DesignProblem> CheckPart(std::size_t i, const CoilPart& c)
{
    if (auto p = CheckRectangle(i, c.RInner, c.ROuter, c.ZBottom, c.ZTop))
        return p;
    if (!(c.Turns > 0 && std::isfinite(c.Turns)))
        return DesignProblem{i, "turns", "the number of turns must be above 0, found " + Number(c.Turns)};
    if (!std::isfinite(c.Current))
        return DesignProblem{i, "current", "the current must be a finite number"};
    return std::nullopt;
}

std::optional<DesignProblem> CheckPart(std::size_t i, const IronPart& iron)
{
    try {
        // An iron part without a name is called "iron" in the outline's messages.
        CheckOutline(iron.Name.empty() ? "iron" : iron.Name, iron.Outline);
    } catch (const InputError& e) {
        return DesignProblem{i, "outline", e.what()};
    }
    // Exactly one source of permeability: a constant, a named material or a table. With none
    // given, the problem is put under mu_r, and its line becomes that of the part's header.
    const int given = int(iron.MuR.has_value()) + int(!iron.Material.empty()) + int(!iron.BH.empty());
    if (given != 1)
        return DesignProblem{i, "mu_r", given == 0 ? "give mu_r, material or bh" : "give only one of mu_r, material and bh"};
    // Both ends are allowed; the test is also false for a NaN, which is then refused.
    if (iron.MuR && !(*iron.MuR >= 1 && *iron.MuR <= kMaxRelativePermeability))
        return DesignProblem{i, "mu_r", "the relative permeability must be from 1 to 1e6, found " + Number(*iron.MuR)};
    if (!iron.Material.empty() && !FindIronMaterial(iron.Material))
        return DesignProblem{i, "material",
                             "unknown material " + Quote(iron.Material) + " (known: " + IronMaterialList() + ")"};
    // The table's own check gives the message; only its text is used, under the key bh.
    if (!iron.BH.empty())
        if (const auto problem = CheckBHTable(iron.BH))
            return DesignProblem{i, "bh", problem->Message};
    return std::nullopt;
}

std::optional<DesignProblem> CheckPart(std::size_t i, const SpherePart& s)
{
    if (!(s.Radius > 0))
        return DesignProblem{i, "radius", "the radius must be above 0, found " + Number(s.Radius)};
    // Two ways of giving the strength here, as a sphere has no ni.
    const int given = !s.Material.empty() + s.Br.has_value();
    if (given == 0)
        return DesignProblem{i, "material", "give a material or br (the remanence in T)"};
    if (given > 1)
        return DesignProblem{i, "br", "give one of material and br, not both"};
    if (!s.Material.empty() && !FindMaterial(s.Material)) {
        std::string near;
        for (const std::string& name : NearestMaterials(s.Material))
            near += (near.empty() ? "" : ", ") + Quote(name);
        return DesignProblem{i, "material", "unknown material " + Quote(s.Material) + " (nearest: " + near + ")"};
    }
    if (s.Br && !(*s.Br >= 0 && std::isfinite(*s.Br)))
        return DesignProblem{i, "br", "the remanence must not be negative (the magnetisation gives the direction)"};
    // The same rule as at reading, repeated for a sphere whose direction was set without going
    // through the file.
    if (s.Magnetisation != Direction::PlusZ && s.Magnetisation != Direction::MinusZ)
        return DesignProblem{i, "magnetisation", "a sphere is magnetised along the axis: +z or -z"};
    if (auto p = CheckRecoil(i, s.MuR, s.MuRAcross))
        return p;
    if (s.Temperature)
        return CheckTemperature(i, *s.Temperature);
    return std::nullopt;
}

// The cast matters: std::tolower is undefined for a negative char, which a byte of non-English
// text can be.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits between two names, a swap of neighbours counting as one (the usual slip in "N24SH").
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    // A table with one row for each length of `a` and one column for each length of `b`: d[i * w +
    // j] is the distance between the first i and the first j letters. Against an empty name, the
    // distance is the other one's length.
    const std::size_t w = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i * w] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a letter, adding one, and matching or replacing one.
            std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                                         d[(i - 1) * w + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The last two letters are the same pair the other way round, so one edit on top of
            // the distance before both: "n24sh" to "n42sh" costs 1, where two replacements would
            // cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    return d[a.size() * w + b.size()];
}

// Why `text` is not UTF-8 text, if it is not: a UTF-16 byte-order mark, a NUL byte (a binary or
// UTF-16 file) or a byte sequence UTF-8 does not have, with its offset.
std::optional<std::string> NotUtf8Text(std::string_view text)
{
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        return "it starts with a UTF-16 byte-order mark";
    // Offsets are counted from 1 in messages.
    const auto at = [](std::size_t i) { return " at byte " + std::to_string(i + 1); };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return "a NUL byte" + at(i);
        // The continuation bytes the lead byte announces (4: not a lead byte).
        const std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // C0 and C1 could only begin overlong forms, and leads above F4 lie beyond the last
        // Unicode character. The last test catches a sequence cut off by the end of the text and
        // keeps the loop below inside it: E2 82 at the end announces two more bytes but has one.
        if (n == 4 || c == 0xC0 || c == 0xC1 || c > 0xF4 || (n > 0 && i + n >= text.size()))
            return "a byte UTF-8 does not have" + at(i);
        // Continuation bytes begin with the bits 10. The offset reported is that of the lead byte,
        // where the sequence starts.
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return "a byte UTF-8 does not have" + at(i);
        i += n + 1;
    }
    return std::nullopt;
}

// Opened as binary, so the bytes reach the parser as they are on disk. An empty file gives an
// empty string, not an error; `what` only names the file's role in the message.
std::string ReadWholeFile(const std::string& path, const char* what)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot open the " + what + ": " + std::strerror(errno));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Ranks all materials by edit distance, ignoring case, and returns the first `count`, or fewer if
// the list is shorter. Meant for hints in messages: even a name like none of them gets its nearest
// ones.
std::vector<std::string> NearestMaterials(std::string_view name, std::size_t count)
{
    // A bounded name: the distance costs its length times each grade's.
    const std::string wanted = Lower(name.substr(0, 64));
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const Material& m : Materials())
        ranked.emplace_back(EditDistance(wanted, Lower(m.Name)), std::string(m.Name));
    // Stable, so names at the same distance keep the order of the material list and the hint is
    // the same on each run.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t k = 0; k < ranked.size() && k < count; ++k)
        names.push_back(ranked[k].second);
    return names;
}

// Gives `part 2 ("drive")`, or just `part 2` without a name. The index counts from 0 and the label
// from 1; the index must be one of the design's parts.
std::string PartLabel(const Design& design, std::size_t index)
{
    std::string label = "part " + std::to_string(index + 1);
    const std::string& name = std::visit([](const auto& p) -> const std::string& { return p.Name; }, design.Parts[index]);
    return name.empty() ? label : label + " (" + Quote(name) + ")";
}

// Returns the first problem, or nothing for a sound design. Each problem carries the part's index,
// if it has one, and the file's key, which ParseDesign turns into a line; a key spelt differently
// from the file's would lose its place.
std::optional<DesignProblem> CheckDesign(const Design& design)
{
    if (auto p = CheckTemperature(std::nullopt, design.Temperature))
        return p;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        // A part's own rules come before its limits, so a plain mistake gets the plainer message.
        if (auto p = std::visit([i](const auto& part) { return CheckPart(i, part); }, design.Parts[i]))
            return p;
        if (auto p = CheckPartLimits(design, i))
            return p;
    }
    if (auto p = CheckTemperatures(design))
        return p;
    // A coil's winding as a conductor (its wire's fit needs the unit).
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (const auto* c = std::get_if<CoilPart>(&design.Parts[i]))
            if (const auto w = CheckWinding(*c, design.Unit))
                return DesignProblem{i, w->Key, w->Message};
    if (design.Lines) {
        // The limit is in metres and is turned into the design's unit before comparing: 1e6 m is
        // 1e9 in a design in mm.
        const double far = kMaxCoordinateMetres / MetresPer(design.Unit);
        for (const auto& point : *design.Lines) {
            if (!std::isfinite(point[0]) || !std::isfinite(point[1]))
                return DesignProblem{std::nullopt, "lines", "a start point is not finite"};
            if (!(std::abs(point[0]) <= far && std::abs(point[1]) <= far))
                return DesignProblem{std::nullopt, "lines",
                                     "the start point (" + Number(point[0]) + ", " + Number(point[1]) +
                                         ") is out of range: lengths are at most 1e6 m from the origin"};
        }
    }
    // Last, when every cross-section has passed its own checks. The problem is put on the second
    // part with an empty key, as no single key is at fault; ParseDesign then shows the kind of
    // part instead.
    if (const auto overlap = FindPartOverlap(design)) {
        const auto [first, second] = *overlap;
        return DesignProblem{second, "",
                             PartLabel(design, second) + " overlaps " + PartLabel(design, first) +
                                 ": their cross-sections share an area"};
    }
    return std::nullopt;
}

// Remarks on a design that is still valid, so unlike CheckDesign it collects them all. Only
// magnets whose material is a known grade have a limit to compare with; the rest are skipped.
std::vector<std::string> DesignWarnings(const Design& design)
{
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const auto* m = std::get_if<MagnetPart>(&design.Parts[i]);
        const Material* grade = m ? FindMaterial(m->Material) : nullptr;
        if (!grade)
            continue;
        // The magnet's own temperature goes before the design's. Exactly the maximum gives no
        // warning.
        const double t = m->Temperature.value_or(design.Temperature);
        if (t > grade->MaxTemperature)
            warnings.push_back(PartLabel(design, i) + ": " + Number(t) + " degrees C is above the maximum working "
                               "temperature of " + std::string(grade->Name) + " (" +
                               std::to_string(grade->MaxTemperature) + " degrees C)");
    }
    return warnings;
}

namespace {

// The [parameters] table, with the values of `set` in place of the file's; InputError for a name
// in `set` the table does not have.
ParameterList ReadParameters(const Reader& in, const toml::table& root, const ParameterValues& set)
{
    // Keeps the order of the parsed table, and FormatDesign writes the parameters in that order.
    ParameterList parameters;
    std::string known;
    if (const toml::node* node = root.get("parameters")) {
        const auto* table = node->as_table();
        if (!table)
            in.Fail(Reader::LineOf(*node), "parameters",
                    "expected a table [parameters] of named numbers, found " + Reader::TypeName(*node));
        for (auto&& [key, value] : *table) {
            const std::string name(key.str());
            // The name has to be usable inside an expression, so a quoted TOML key with spaces or
            // a dash is refused here and not at its first use.
            if (!IsParameterName(name))
                in.Fail(Reader::LineOf(key), name,
                        "a parameter's name is a letter or _ then letters, digits and _");
            // A parameter is a plain number; it cannot be an expression over other parameters.
            if (!value.is_number())
                in.Fail(Reader::LineOf(value), name, "expected a number, found " + Reader::TypeName(value));
            parameters.emplace_back(name, in.ReadNumber(value, name));
            known += (known.empty() ? "" : ", ") + name;
        }
    }
    for (const auto& setting : set) {
        const std::string& name = setting.first;  // named, not bound: the lambda captures it
        const double value = setting.second;
        const auto p = std::find_if(parameters.begin(), parameters.end(), [&](const auto& q) { return q.first == name; });
        // `set` can only change what the file declares. A misspelt name would otherwise have no
        // effect and go unnoticed, so the error lists the names there are.
        if (p == parameters.end())
            throw InputError(in.File() + ": no parameter \"" + name + "\" to set (" +
                             (known.empty() ? std::string("the file has no [parameters]") : "parameters: " + known) +
                             ")");
        // The replaced value becomes part of the design, so a design saved afterwards holds it and
        // not the file's number.
        p->second = value;
    }
    return parameters;
}

// Moves the expressions of one table to the design, adding the part they belong to. ("r", 1) of
// the first part is kept as part 0, "r", 1; the prefix "lines." keeps the start points' r apart
// from other keys and matches what FormatDesign asks for.
void KeepExpressions(const PartPlace& place, int part, const std::string& prefix, Design& design)
{
    for (const auto& [where, text] : place.Expressions)
        design.Expressions[ExpressionPlace{part, prefix + where.first, where.second}] = text;
}

}  // namespace

// Builds the design in a fixed order: the TOML itself, the parameters, the root's keys, the parts
// sorted into file order, and the check of the whole. The first problem in any step throws
// InputError with its place, so a design that is returned has passed CheckDesign.
Design ParseDesign(std::string_view text, const std::string& fileName, const ParameterValues& set)
{
    Reader in(fileName);
    toml::table root;
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        // The TOML itself: the place the parser stopped, and what it expected.
        throw InputError(fileName + ":" + std::to_string(std::max<long long>(1, e.source().begin.line)) +
                         ": " + std::string(e.description()));
    }

    Design design;
    // Fetched by name before the loop, as any later number may be an expression over the
    // parameters, wherever the file puts their table.
    design.Parameters = ReadParameters(in, root, set);
    in.SetParameters(design.Parameters);
    PartPlace top;  // the expressions of the design's own keys
    // A flag of its own, since design.Unit holds some value whether or not the file gave one.
    bool haveUnit = false;
    // A part together with its place, kept as one so that sorting cannot separate them.
    struct Read {
        long long Line;
        Part Value;
        PartPlace Place;
    };
    std::vector<Read> parts;
    std::optional<long long> linesLine;
    for (auto&& [key, node] : root) {
        const std::string_view name = key.str();
        const long long line = Reader::LineOf(key);
        // The format may be left out; if given, it has to be one from 1 to the current one.
        if (name == "format") {
            const int format = in.ReadInt(node, "format");
            if (format < 1 || format > kDesignFormat)
                in.Fail(line, name,
                        "format " + std::to_string(format) + " is not one this program reads (1 to " +
                            std::to_string(kDesignFormat) + ")");
        } else if (name == "unit") {
            const std::string label = in.ReadString(node, "unit");
            const auto unit = ParseLengthUnit(label);
            if (!unit)
                in.Fail(line, name, "expected \"mm\", \"cm\", \"m\" or \"in\", found " + Quote(label));
            design.Unit = *unit;
            haveUnit = true;
        } else if (name == "temperature") {
            // The temperature may be an expression; it lands in `top` and is filed under part -1
            // after the loop.
            in.SetPlace(&top);
            design.Temperature = in.ReadNumber(node, "temperature");
        } else if (name == "lines") {
            // Lives only as long as this branch, so its expressions are handed to the design
            // before the block ends.
            PartPlace lines;
            in.SetPlace(&lines);
            design.Lines = ReadLines(in, node);
            linesLine = Reader::LineOf(node);
            KeepExpressions(lines, -1, "lines.", design);
        } else if (name == "solve") {
            ReadSolve(in, node, design);
        } else if (name == "parameters") {
        } else {
            // Whatever is none of the keys above has to be a kind of part.
            const KindReader* kind = nullptr;
            for (const KindReader& k : kKinds)
                if (name == k.Name)
                    kind = &k;
            if (!kind) {
                // Something written as a table was probably meant as a part and gets the list of
                // kinds; a plain value gets the list of all known keys.
                const bool table = node.is_table() || node.is_array_of_tables();
                in.Fail(line, name, table ? "unknown kind of part (known: " + KnownKinds() + ")"
                                          : std::string("unknown key (known: format, unit, temperature, parameters, lines, "
                                                        "solve and the parts ") + KnownKinds() + ")");
            }
            // Refuses [magnet] with single brackets. It also guarantees that each element below is
            // a table, so the pointer from as_table can be followed.
            if (!node.is_array_of_tables())
                in.Fail(line, name,
                        "expected [[" + std::string(name) + "]] tables, one per part, found " + Reader::TypeName(node));
            for (const toml::node& element : *node.as_array()) {
                // A new place for each part, so the keys and expressions of two parts of one kind
                // do not mix.
                PartPlace place;
                Part part = kind->Read(in, *element.as_table(), place);
                parts.push_back({place.Line, std::move(part), std::move(place)});
            }
        }
    }
    if (!haveUnit)
        in.Fail(1, "unit", "missing: the length unit of the file (\"mm\", \"cm\", \"m\" or \"in\")");

    // The parts in the order the file lists them, whatever their kinds.
    std::stable_sort(parts.begin(), parts.end(), [](const Read& a, const Read& b) { return a.Line < b.Line; });
    KeepExpressions(top, -1, "", design);
    // The size before the push is the part's index. From here on parts[i] and design.Parts[i] are
    // the same part, which the lookup by problem->Part below depends on; only the value is moved
    // out, the place stays.
    for (Read& p : parts) {
        KeepExpressions(p.Place, static_cast<int>(design.Parts.size()), "", design);
        design.Parts.push_back(std::move(p.Value));
    }

    if (const auto problem = CheckDesign(design)) {
        long long line = 1;
        std::string key = problem->Key;
        if (problem->Part) {
            const PartPlace& place = parts[*problem->Part].Place;
            // An iron's cross-section is an outline however the file gave it: r and z, or outline.
            if (!place.Keys.count(key) && (key == "r" || key == "z") && place.Keys.count("outline"))
                key = "outline";
            // The key may be absent because its absence is the problem: a magnet without material,
            // br and ni is reported at its [[magnet]] line.
            const auto at = place.Keys.find(key);
            line = at != place.Keys.end() ? at->second : place.Line;
        } else if (problem->Key == "lines" && linesLine) {
            line = *linesLine;
        } else if (const toml::node* n = root.get(problem->Key)) {
            line = Reader::LineOf(*n);
        }
        // An overlap has no key, so the kind of part fills that place in the message, as in
        // "file:9: magnet: part 2 overlaps part 1: ...".
        if (key.empty() && problem->Part)
            key = std::visit([](const auto& p) -> std::string {
                using T = std::decay_t<decltype(p)>;
                return std::is_same_v<T, MagnetPart> ? "magnet"
                       : std::is_same_v<T, CoilPart> ? "coil"
                       : std::is_same_v<T, SpherePart> ? "sphere"
                                                       : "iron";
            }, design.Parts[*problem->Part]);
        in.Fail(line, key, problem->Message);
    }
    return design;
}

std::string ReadDesignText(const std::string& path) { return ReadWholeFile(path, "design file"); }

// The path doubles as the file name in the parser's messages.
Design ReadDesignFile(const std::string& path) { return ParseDesign(ReadDesignText(path), path); }

// Writes text that ParseDesign reads back to the same parts in the same order; values that were
// not given are left out. The root's own keys have to come first, since in TOML a key after a
// table header belongs to that table.
std::string FormatDesign(const Design& design)
{
    std::string out = "format = " + std::to_string(kDesignFormat) + "\n";
    out += "unit = \"" + std::string(Label(design.Unit)) + "\"\n";
    // Stays null for a design without expressions, and the writers then put down plain numbers
    // without looking anything up.
    std::unique_ptr<ExpressionEvaluator> evaluator;
    if (!design.Expressions.empty())
        evaluator = std::make_unique<ExpressionEvaluator>(design.Parameters);
    // For the design's own keys, temperature and start points, whose expressions are filed under
    // part -1.
    const NumberWriter own(design, -1, evaluator.get());
    out += "temperature = " + own("temperature", design.Temperature) + "\n";
    if (!design.Parameters.empty()) {
        out += "\n[parameters]\n";
        for (const auto& [name, value] : design.Parameters)
            out += name + " = " + TomlNumber(value) + "\n";
    }
    // Part by part and not grouped by kind: the position in the text is the only record of the
    // order, and ParseDesign restores it from the lines.
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        std::visit([&](const auto& p) { WritePart(out, p, NumberWriter(design, static_cast<int>(i), evaluator.get())); },
                   design.Parts[i]);
    // Set but empty start points are still written, so "none wanted" and "not given" stay
    // different after reading.
    if (design.Lines) {
        out += "\n[lines]\n";
        out += "r = " + TomlList(*design.Lines, 0, own, "lines.r") + "\n";
        out += "z = " + TomlList(*design.Lines, 1, own, "lines.z") + "\n";
    }
    // The table appears only if one of its values is not at false, 1 or 0, and then holds just
    // those.
    if (design.Recoil || design.Refine != 1 || design.IronTolerance > 0) {
        out += "\n[solve]\n";
        if (design.Recoil)
            out += "recoil = true\n";
        if (design.Refine != 1)
            out += "refine = " + TomlNumber(design.Refine) + "\n";
        if (design.IronTolerance > 0)
            out += "iron_tol = " + TomlNumber(design.IronTolerance) + "\n";
    }
    return out;
}

// Judges by the start of the text alone, without parsing, so a damaged design file still goes to
// the TOML parser and gets its messages.
bool LooksLikeMagnetData(std::string_view text)
{
    // A design file opens with a comment, a table header or "key =" (a key may be dotted or
    // quoted); a magnet data file with its coil count, never followed by "=".
    std::size_t i = 0;
    // A UTF-8 byte-order mark may come before the first key and would otherwise be taken as part
    // of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Blank or empty text counts as magnet data, so the magnet reader is the one to handle it.
    if (i == text.size())
        return true;
    if (text[i] == '#' || text[i] == '[' || text[i] == '"' || text[i] == '\'')
        return false;
    // Passes over the first word and then blanks on the same line. `unit = "mm"` stops at the
    // equals sign and is a design; a count "3" stops at its line's end, where no equals sign
    // follows, and is magnet data.
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '=')
        ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return !(i < text.size() && text[i] == '=');
}

// A file that cannot be opened is not a design file here and raises no error; the caller meets the
// reason when it loads the file.
bool IsDesignFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    return !LooksLikeMagnetData(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Loads either kind of file as a design. `unit` applies to magnet data, whose lengths are in
// centimetres when it is not given; with a design file it is refused, since it would contradict
// the file's own unit.
Design LoadDesignOrMagnetFile(const std::string& path, std::optional<LengthUnit> unit)
{
    // A failure to open is not reported here: the text is skipped and ReadMagnetFile is left to
    // meet the same file.
    std::ifstream stream(path, std::ios::binary);
    std::optional<std::string> notText;
    if (stream) {
        const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        // Found out now but used later for magnet data: a file that is not UTF-8 is still accepted
        // if the magnet reader can read it.
        notText = NotUtf8Text(text);
        if (!LooksLikeMagnetData(text)) {
            // Tested before the unit and the parser, so the encoding is named as the cause and not
            // some odd character further on.
            if (notText)
                throw InputError(path + ": not a UTF-8 text file (" + *notText + ")");
            if (unit)
                throw InputError(path + ": a design file gives its own length unit; a unit is for magnet data files");
            return ParseDesign(text, path);
        }
    }
    // The magnet data file's own reader, with its messages (an unreadable file among them); a
    // file it refuses that is not text at all is told so, not shown as garbled tokens.
    MagnetFile file;
    try {
        file = ReadMagnetFile(path);
    } catch (const InputError&) {
        // A UTF-16 design file also ends here: the zero bytes between its letters hide the equals
        // sign, so it is taken for magnet data and refused.
        if (notText)
            throw InputError(path + ": not a UTF-8 text file (" + *notText + ")");
        throw;
    }
    Design design = DesignOfMagnet(file.magnet, unit.value_or(LengthUnit::Centimetre));
    // The line-data section is kept when it reads; a damaged one fails only the runs that use it.
    try {
        // A tail of nothing but white space means no start points were given, and Lines stays
        // unset.
        if (file.Tail.Text.find_first_not_of(" \t\n\r\f\v") != std::string::npos) {
            const LineStarts starts = ReadLineStarts(file.Tail);
            std::vector<std::array<double, 2>> points;
            for (std::size_t k = 0; k < starts.R.size(); ++k)
                points.push_back({starts.R[k], starts.Z[k]});
            // Assigned only once all points are read, so a section that throws leaves the design
            // without lines and not with half of them.
            design.Lines = std::move(points);
        }
    } catch (const InputError&) {
    }
    return design;
}
