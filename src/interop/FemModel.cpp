/*
 * Turns a text finite-element model of an axisymmetric magnetostatic problem into a design's
 * magnets, coils and iron, with a report of what was converted, assumed or left out. Parse reads
 * the whole file into a Model and Faces finds the closed regions of its points, segments and arcs.
 * ImportFem then pairs each block label with its material block and with the smallest region
 * holding it, and makes one part of the two. Regions stay in the file's length unit until a label
 * takes one, and only that copy is scaled. Whatever a design cannot express ends the import with
 * an InputError, so no partial design is returned.
 */
#include "interop/FemModel.h"

#include "interop/Utf8Text.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/IronMaterials.h"
#include "model/data/IronOutline.h"
#include "model/data/MagnetDocument.h"
#include "model/iron/BHCurve.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

using Point = std::array<double, 2>;

// One <Begin...> to <End...> property block, whether a material, a circuit or a boundary. Values
// are kept as text and turned into numbers by Get when asked for, so unknown keys do no harm.
struct Block {
    long Line = 0;
    std::string Name;
    std::map<std::string, std::string> Values;  // lower-case keys without the angle brackets
    std::vector<Point> BH;                      // (B, H) as the file lists them
    // A missing key and text that does not start with a number both read as 0, so the caller
    // cannot tell them from a written zero. ImportFem leans on this: a material without h_c is no
    // magnet and one without j_re carries no current.
    double Get(const std::string& key) const
    {
        const auto it = Values.find(key);
        return it == Values.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
    }
};

// A point placed in a region to give it its properties. Block and Circuit are 1-based indexes into
// the model's lists, with 0 for none. They are not checked in Parse but by ImportFem, where a
// label is used.
struct BlockLabel {
    long Line = 0;
    double X = 0, Y = 0;
    int Block = 0, Circuit = 0, External = 0;
    // Kept as text because it matters for magnets alone; ImportFem demands a number there and lets
    // other labels hold anything.
    std::string MagDir;
    double Turns = 1;
};

// The file as read, in its own units and index conventions: A and B of an edge count points from
// 0, while the boundary, block and circuit numbers count from 1. Lists keep the file's order,
// since these numbers refer to it.
struct Model {
    std::map<std::string, std::pair<long, std::string>> Keys;  // [key] = value, lower case
    std::vector<Block> Blocks, Circuits, Boundaries;
    std::vector<Point> Points;
    // Parse fills this by position, so the order of the fields matters: A, B, Boundary, Angle,
    // MaxSegment, Arc, Line.
    struct Edge {
        int A = 0, B = 0, Boundary = 0;
        double Angle = 0, MaxSegment = 0;  // arcs only: degrees
        bool Arc = false;
        long Line = 0;
    };
    std::vector<Edge> Edges;
    std::vector<BlockLabel> Labels;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Unquote(const std::string& s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

std::string Short(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Reads the file in one pass. The main loop takes key lines, and a key that announces a count has
// rows take its data lines from the same stream. Both advance n, so the line numbers in messages
// stay right.
Model Parse(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw InputError(path + ": cannot be opened");
    Model m;
    std::string line;
    long n = 0;
    // Returns the error instead of throwing it, so that each call site reads as a throw and
    // control plainly ends there.
    auto fail = [&](long at, const std::string& message) -> InputError {
        return InputError(path + ":" + std::to_string(at) + ": " + message);
    };
    // Reads `count` lines of numbers (at least `least` on each).
    auto rows = [&](long count, std::size_t least, const char* what) {
        std::vector<std::pair<long, std::vector<std::string>>> out;
        // Blank lines are passed over without being counted, and a count of zero or less reads
        // nothing. This overwrites the line the main loop is working on, which is harmless because
        // that loop holds its trimmed text, key and value as copies.
        while (long(out.size()) < count) {
            if (!std::getline(file, line))
                throw fail(n, std::string("the file ends inside its ") + what);
            ++n;
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string t; words >> t;)
                w.push_back(t);
            if (w.empty())
                continue;
            if (w.size() < least)
                throw fail(n, std::string("a line of ") + what + " needs " + std::to_string(least) + " numbers");
            out.emplace_back(n, w);
        }
        return out;
    };
    auto number = [&](long at, const std::string& text) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The whole text must be the number: "12mm" stops at the m and is refused, as are an empty
        // text, inf and nan.
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
            throw fail(at, "expected a number, found \"" + text + "\"");
        return v;
    };
    // A count or an index: a whole number an int holds.
    auto whole = [&](long at, const std::string& text) {
        const double v = number(at, text);
        // The range is tested on the double before the cast, because converting a double that an
        // int cannot hold is undefined in C++.
        if (v != std::floor(v) || std::abs(v) > 2147483647.0)
            throw fail(at, "expected a whole number, found \"" + text + "\"");
        return int(v);
    };
    Block* open = nullptr;
    std::vector<Block>* into = nullptr;
    while (std::getline(file, line)) {
        ++n;
        const std::string t = Trim(line);
        if (t.empty())
            continue;
        // Only the first = splits the line, so a value may contain others. A line without one
        // becomes all key with an empty value.
        const auto eq = t.find('=');
        const std::string key = Lower(Trim(t.substr(0, eq)));
        const std::string value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
        if (key == "<beginblock>" || key == "<begincircuit>" || key == "<beginbdry>" || key == "<beginpoint>") {
            into = key == "<beginblock>" ? &m.Blocks : key == "<begincircuit>" ? &m.Circuits
                   : key == "<beginbdry>" ? &m.Boundaries : nullptr;
            static std::vector<Block> points;
            // A point property has no list in the model, but it still needs a block to receive its
            // keys.
            if (!into)
                into = &points;
            into->push_back(Block{n, "", {}, {}});
            // The pointer goes into a vector that may move when it grows. That is sound because
            // each push_back is followed at once by taking the address anew, and only the newest
            // block is ever filled.
            open = &into->back();
        } else if (key.rfind("<end", 0) == 0) {
            // Closing the block stops later keys in angle brackets from being added to it.
            open = nullptr;
        } else if (open && key.size() > 2 && key.front() == '<') {
            // Drops the first and last characters, the brackets: "<mu_x>" becomes "mu_x", the form
            // Get is called with.
            const std::string k = key.substr(1, key.size() - 2);
            open->Values[k] = value;
            if (k == "blockname" || k == "circuitname" || k == "bdryname")
                open->Name = AsUtf8(Unquote(value));
            if (k == "bhpoints") {
                // The value is the number of B-H lines that follow. They must be taken here, or
                // the main loop would read them as keys.
                const long count = whole(n, value);
                for (const auto& [at, w] : rows(count, 2, "B-H points"))
                    open->BH.push_back({number(at, w[0]), number(at, w[1])});
            }
        } else if (!key.empty() && key.front() == '[') {
            // The line number is kept with the value so that ImportFem can point at it when it
            // refuses a setting. When a key is repeated the last one wins.
            m.Keys[key] = {n, Unquote(value)};
            if (key == "[numpoints]") {
                for (const auto& [at, w] : rows(whole(n, value), 2, "points"))
                    m.Points.push_back({number(at, w[0]), number(at, w[1])});
            } else if (key == "[numsegments]") {
                // The third column is not kept; the fourth is the boundary's number. Angle and
                // MaxSegment stay 0 for a straight segment, and Arc is what tells the two kinds
                // apart.
                for (const auto& [at, w] : rows(whole(n, value), 4, "segments"))
                    m.Edges.push_back({whole(at, w[0]), whole(at, w[1]), whole(at, w[3]), 0, 0, false, at});
            } else if (key == "[numarcsegments]") {
                for (const auto& [at, w] : rows(whole(n, value), 5, "arc segments")) {
                    m.Edges.push_back({whole(at, w[0]), whole(at, w[1]), whole(at, w[4]),
                                       number(at, w[2]), number(at, w[3]), true, at});
                    // Faces divides by the chord's length and by the tangent of half the angle.
                    // One point used for both ends, or an angle of 0 or 360, would leave no usable
                    // centre.
                    if (!(m.Edges.back().Angle > 0 && m.Edges.back().Angle < 360) || m.Edges.back().A == m.Edges.back().B)
                        throw fail(at, "an arc joins two points through an angle between 0 and 360 degrees");
                    if (!(m.Edges.back().MaxSegment > 0))
                        throw fail(at, "an arc's maximum segment must be more than 0 degrees, found " + w[3]);
                }
            } else if (key == "[numholes]") {
                // Holes are read to move past their lines; nothing of them goes into the model.
                rows(whole(n, value), 2, "holes");
            } else if (key == "[numblocklabels]") {
                for (const auto& [at, w] : rows(whole(n, value), 8, "block labels")) {
                    BlockLabel l;
                    l.Line = at;
                    l.X = number(at, w[0]), l.Y = number(at, w[1]);
                    l.Block = whole(at, w[2]);
                    l.Circuit = whole(at, w[4]);
                    l.MagDir = w[5];
                    l.Turns = number(at, w[7]);
                    // The ninth column may be absent, which counts as not external.
                    l.External = w.size() > 8 ? whole(at, w[8]) : 0;
                    m.Labels.push_back(l);
                }
            }
        }
    }
    // Checked once the whole file is read, so the points and the segments may come in either
    // order. Faces indexes its nodes with these numbers unchecked and relies on this loop.
    for (const auto& e : m.Edges)
        if (e.A < 0 || e.B < 0 || std::size_t(e.A) >= m.Points.size() || std::size_t(e.B) >= m.Points.size())
            throw fail(e.Line, "the segment's end is not one of the file's points");
    return m;
}

// Signed area by the shoelace sum, positive when the corners run counter-clockwise. The unit
// square (0,0), (1,0), (1,1), (0,1) gives 1, and the same corners reversed give -1; Faces uses the
// sign to drop outer cycles.
double Area(const std::vector<Point>& p)
{
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& u = p[i];
        const Point& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a / 2;
}

// Counts the edges crossed by a ray from the point toward +x; an odd count is inside. Comparing
// with > at both ends counts a corner lying exactly at height y once when the outline passes
// through it, and skips level edges, so the division is never by zero.
bool Inside(const std::vector<Point>& p, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i][1] > y) != (p[j][1] > y) &&
            x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            in = !in;
    return in;
}

// The bounded faces of the drawing: each the cycle of nodes with the face on its left.
std::vector<std::vector<Point>> Faces(const Model& m)
{
    std::vector<Point> nodes = m.Points;
    std::vector<std::pair<int, int>> edges;
    for (const auto& e : m.Edges) {
        if (!e.Arc) {
            edges.push_back({e.A, e.B});
            continue;
        }
        // Counter-clockwise from A to B through Angle degrees, in chords of at most MaxSegment.
        const Point a = m.Points[std::size_t(e.A)], b = m.Points[std::size_t(e.B)];
        const double theta = e.Angle * M_PI / 180;
        const double c = std::hypot(b[0] - a[0], b[1] - a[1]);
        // Signed distance from the chord's midpoint to the centre, to the left of A to B. For A =
        // (1,0), B = (0,1) and 90 degrees, c is 1.414 and d is 0.707, which puts the centre at
        // (0,0). Past 180 degrees the tangent turns negative and the centre moves to the right of
        // the chord.
        const double d = c / 2 / std::tan(theta / 2);
        const double cx = (a[0] + b[0]) / 2 - (b[1] - a[1]) / c * d, cy = (a[1] + b[1]) / 2 + (b[0] - a[0]) / c * d;
        const double radius = std::hypot(a[0] - cx, a[1] - cy), start = std::atan2(a[1] - cy, a[0] - cx);
        // Chords finer than a tenth of a degree change nothing the field shows, and the outline's
        // checks take the square of their number.
        const int pieces = std::max(1, int(std::ceil(e.Angle / std::max(e.MaxSegment, 0.1) - 1e-9)));
        int previous = e.A;
        // Only the interior points become new nodes; the ends keep the indexes A and B so that the
        // chords join the edges already there. An arc of 90 degrees with a maximum segment of 5
        // makes 18 chords and 17 new nodes.
        for (int k = 1; k < pieces; ++k) {
            const double angle = start + theta * k / pieces;
            nodes.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
            edges.push_back({previous, int(nodes.size() - 1)});
            previous = int(nodes.size() - 1);
        }
        edges.push_back({previous, e.B});
    }
    // Around each node, its neighbours by angle.
    std::vector<std::vector<int>> around(nodes.size());
    // Each edge is entered at both its ends, because it is walked once in each direction. An edge
    // from a node to itself bounds nothing and would spoil the search for the way back.
    for (const auto& [a, b] : edges)
        if (a != b) {
            around[std::size_t(a)].push_back(b);
            around[std::size_t(b)].push_back(a);
        }
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        auto& list = around[v];
        // The first sort, by index, is there to let unique drop an edge drawn twice; the second
        // puts the neighbours in counter-clockwise order, which the walk below depends on.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        std::sort(list.begin(), list.end(), [&](int p, int q) {
            return std::atan2(nodes[std::size_t(p)][1] - nodes[v][1], nodes[std::size_t(p)][0] - nodes[v][0]) <
                   std::atan2(nodes[std::size_t(q)][1] - nodes[v][1], nodes[std::size_t(q)][0] - nodes[v][0]);
        });
    }
    // Holds directed edges: (a, b) and (b, a) are separate entries, since the faces on the two
    // sides of an edge each use one of them.
    std::map<std::pair<int, int>, bool> walked;
    std::vector<std::vector<Point>> faces;
    for (std::size_t u = 0; u < nodes.size(); ++u)
        for (const int v0 : around[u]) {
            if (walked[{int(u), v0}])
                continue;
            std::vector<Point> face;
            int a = int(u), b = v0;
            // The walk ends when it comes back to a directed edge already used. There are at most
            // two per edge, so the guard bounds the loop whatever the drawing.
            for (std::size_t guard = 0; guard <= 2 * edges.size() + 2 && !walked[{a, b}]; ++guard) {
                walked[{a, b}] = true;
                face.push_back(nodes[std::size_t(a)]);
                // Left face: at b, the neighbour just clockwise of the way back to a.
                const auto& list = around[std::size_t(b)];
                const auto at = std::find(list.begin(), list.end(), a) - list.begin();
                // The list runs counter-clockwise, so the entry before a is the next one
                // clockwise, wrapping at the start. Walking the unit square from (0,0) to (1,0),
                // the neighbours there lie at 90 and 180 degrees; a is the second, so the walk
                // turns up to (1,1). At a dead end the list holds a alone and the walk goes back
                // along the same edge.
                const int next = list[std::size_t((at + long(list.size()) - 1) % long(list.size()))];
                a = b;
                b = next;
            }
            // The cycle around the outside of a connected group of edges runs clockwise and has a
            // negative area, so this keeps the bounded faces. A lone segment gives two points and
            // is dropped too.
            if (face.size() >= 3 && Area(face) > 0)
                faces.push_back(face);
        }
    return faces;
}

// Gives a direction just for exact multiples of 90 degrees after reduction to one turn: 450
// becomes 90, +z, and -90 becomes 270, -z. Any other angle gives nothing, and the caller then
// stores the angle itself.
std::optional<Direction> DirectionOfAngle(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360;
    if (a == 90)
        return Direction::PlusZ;
    if (a == 270)
        return Direction::MinusZ;
    if (a == 0)
        return Direction::PlusR;
    if (a == 180)
        return Direction::MinusR;
    return std::nullopt;
}

// Prints one digit before the point and eleven after it, then reads the text back, which leaves 12
// significant digits and removes the last-bit noise of the arithmetic.
double Rounded12(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.11e", v);
    return std::strtod(text, nullptr);
}

// The format's direction (degrees from +r counter-clockwise toward +z) as a design's angle
// (degrees from +z toward +r) in (-180, 180], to 12 digits so that 90 - 30.1 reads 59.9.
double AngleFromAxis(double magdir)
{
    // fmod keeps the sign of its argument, so the result lies between -360 and 360 and one
    // correction is enough. A direction of 300 gives -210 and then 150; one of -100 gives 190 and
    // then -170.
    double a = std::fmod(90 - magdir, 360.0);
    if (a > 180)
        a -= 360;
    if (a <= -180)
        a += 360;
    return Rounded12(a);
}

}  // namespace

// Checks the problem's settings first, then the boundaries, then converts the labels one by one,
// and last checks the design as a whole. Each part made adds a line to the report, as does each
// label left out, so the user can compare the result with the model.
FemImport ImportFem(const std::string& path)
{
    const Model m = Parse(path);
    FemImport out;
    auto key = [&](const char* k) -> std::optional<std::pair<long, std::string>> {
        const auto it = m.Keys.find(k);
        return it == m.Keys.end() ? std::nullopt : std::optional(it->second);
    };
    auto fail = [&](long at, const std::string& message) {
        return InputError(path + ":" + std::to_string(at) + ": " + message);
    };
    if (!key("[format]") || !key("[numblocklabels]"))
        throw InputError(path + ": not a text model of the finite-element package (no [Format] or [NumBlockLabels])");
    if (const auto t = key("[problemtype]"); !t || Lower(t->second) != "axisymmetric")
        throw fail(t ? t->first : 1, "the problem is " + (t ? "\"" + t->second + "\"" : std::string("planar")) +
                                         ": only an axisymmetric problem is a design");
    if (const auto f = key("[frequency]"); f && std::strtod(f->second.c_str(), nullptr) != 0)
        throw fail(f->first, "the frequency is " + f->second + " Hz: only a magnetostatic problem (0 Hz) is a design");
    if (const auto c = key("[coordinates]"); c && Lower(c->second) != "cartesian")
        throw fail(c->first, "polar coordinates are not read: save the model in cartesian ones");
    double scale = 1;
    const auto units = key("[lengthunits]");
    const std::string u = units ? Lower(units->second) : "inches";
    if (u == "millimeters")
        out.Result.Unit = LengthUnit::Millimetre;
    else if (u == "centimeters")
        out.Result.Unit = LengthUnit::Centimetre;
    else if (u == "meters")
        out.Result.Unit = LengthUnit::Metre;
    else if (u == "inches")
        out.Result.Unit = LengthUnit::Inch;
    else if (u == "mils" || u == "micrometers") {
        out.Result.Unit = LengthUnit::Millimetre;
        // Mils and micrometres are converted to millimetres, 1 mil being 0.0254 mm. For the other
        // units scale stays 1 and the corners keep the numbers written in the file.
        scale = u == "mils" ? 0.0254 : 0.001;
        out.Report.push_back("lengths in " + u + " written in mm");
    } else {
        // Reaching this means the key was present, since a missing one was read as "inches" above;
        // using units here is therefore valid.
        throw fail(units->first, "unknown length unit \"" + units->second + "\"");
    }
    if (!units)
        out.Report.push_back("no [LengthUnits]: lengths taken in inches, the format's default");
    // Boundaries: the asymptotic (mixed) and A = 0 conditions stand for the open space the
    // design's field is computed in; the others change the problem.
    for (const Block& b : m.Boundaries) {
        // An unsupported boundary stops the import only if some edge refers to it by its 1-based
        // number. One that is defined but not used is passed over.
        const double type = b.Get("bdrytype");
        if (type == 0 && b.Get("a_0") == 0 && b.Get("a_1") == 0 && b.Get("a_2") == 0)
            out.Report.push_back("boundary \"" + b.Name + "\" (A = 0): taken as open space");
        else if (type == 2)
            out.Report.push_back("boundary \"" + b.Name + "\" (mixed): taken as open space");
        else if (std::any_of(m.Edges.begin(), m.Edges.end(), [&](const auto& e) {
                     return e.Boundary > 0 && std::size_t(e.Boundary - 1) < m.Boundaries.size() &&
                            &m.Boundaries[std::size_t(e.Boundary - 1)] == &b;
                 }))
            throw fail(b.Line, "boundary \"" + b.Name + "\" of type " + Short(type) +
                                   " is not open space, which is all a design's field knows");
    }

    const std::vector<std::vector<Point>> faces = Faces(m);
    std::map<std::string, int> named;
    for (std::size_t k = 0; k < m.Labels.size(); ++k) {
        const BlockLabel& l = m.Labels[k];
        const std::string where = "block label " + std::to_string(k + 1) + " at (" + Short(l.X) + ", " + Short(l.Y) + ")";
        if (l.Block <= 0 || std::size_t(l.Block) > m.Blocks.size()) {
            out.Report.push_back(where + ": no material (not meshed): left out");
            continue;
        }
        const Block& b = m.Blocks[std::size_t(l.Block - 1)];
        const std::string label = where + " \"" + b.Name + "\"";
        if (l.External) {
            out.Report.push_back(label + ": the exterior region of the open boundary: left out (the design's space is open)");
            continue;
        }
        const double mux = b.Get("mu_x"), muy = b.Get("mu_y"), hc = b.Get("h_c"), j = b.Get("j_re");
        const bool inCircuit = l.Circuit > 0;
        // A coercivity makes a magnet, and a circuit or a current density makes a coil; iron is
        // what remains if its mu_x is not 1 or it has a B-H curve. A label can be magnet and coil
        // at once, which is refused below. With no mu_x and no curve the material reads as mu_x 0,
        // counts as iron, and is refused by the checks there.
        const bool magnet = hc != 0, coil = inCircuit || j != 0, iron = !magnet && !coil && (mux != 1 || !b.BH.empty());
        if (!magnet && !coil && !iron) {
            out.Report.push_back(label + ": air: left out");
            continue;
        }
        // The region: the smallest face holding the label.
        const std::vector<Point>* face = nullptr;
        // Separate outlines can lie one inside another, so several faces may hold the label. With
        // a 2 by 2 square inside a 10 by 10 one, a label in the small square is in both, and area
        // 4 wins over 100.
        for (const auto& f : faces)
            if (Inside(f, l.X, l.Y) && (!face || Area(f) < Area(*face)))
                face = &f;
        if (!face)
            throw fail(l.Line, label + ": no closed region of segments and arcs holds it");
        // A face does not know of outlines drawn inside it without touching it, so they are looked
        // for here. The region's own corners are excepted because a neighbour that shares one is
        // not a hole. Air labels were left out earlier, so the air around the parts may have as
        // many as it likes.
        for (const auto& f : faces)
            if (&f != face && Area(f) < Area(*face) && Inside(*face, f[0][0], f[0][1]) &&
                std::none_of(face->begin(), face->end(), [&](const Point& p) { return p == f[0]; }))
                throw fail(l.Line, label + ": its region has a hole near (" + Short(f[0][0]) + ", " + Short(f[0][1]) +
                                       "): a part is one polygon");
        // Counter-clockwise from its lowest corner (the lowest z, then the smallest r), as a
        // design file's rectangle runs.
        std::vector<Point> outline = *face;
        std::rotate(outline.begin(),
                    std::min_element(outline.begin(), outline.end(),
                                     [](const Point& a, const Point& b) {
                                         return a[1] < b[1] || (a[1] == b[1] && a[0] < b[0]);
                                     }),
                    outline.end());
        for (Point& p : outline) {
            p[0] *= scale, p[1] *= scale;
            if (p[0] < 0)
                throw fail(l.Line, label + ": its region reaches r < 0 at (" + Short(p[0]) + ", " + Short(p[1]) + ")");
        }
        double r0 = outline[0][0], r1 = r0, z0 = outline[0][1], z1 = z0;
        for (const Point& p : outline)
            r0 = std::min(r0, p[0]), r1 = std::max(r1, p[0]), z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
        // Exact comparison works because r0 to z1 are copied from these same corners after
        // scaling. A node in the middle of a side makes a fifth corner: a magnet then keeps its
        // outline, and a coil is refused.
        const bool rectangle = outline.size() == 4 && std::all_of(outline.begin(), outline.end(), [&](const Point& p) {
            return (p[0] == r0 || p[0] == r1) && (p[1] == z0 || p[1] == z1);
        });
        std::string name = b.Name;
        // Parts of the same material are told apart by number: the first is "Steel", the second
        // "Steel 2". Labels left out above do not use up a number.
        if (const int count = ++named[b.Name]; count > 1)
            name += " " + std::to_string(count);
        if (coil && !rectangle)
            throw fail(l.Line, label + ": a coil's region must be a rectangle with its sides along r and z; it has " +
                                   std::to_string(outline.size()) + " corners");
        if (magnet && coil)
            throw fail(l.Line, label + ": a magnet carrying a current is not a part of a design");
        if (magnet) {
            char* end = nullptr;
            const double magdir = std::strtod(l.MagDir.c_str(), &end);
            if (end == l.MagDir.c_str() || *end != '\0' || !std::isfinite(magdir))
                throw fail(l.Line, label + ": magnetised along \"" + l.MagDir +
                                       "\": a design's magnet takes its direction as a number of degrees");
            if (mux != muy)
                throw fail(l.Line, label + ": an anisotropic magnet (mu_x " + Short(mux) + ", mu_y " + Short(muy) + ")");
            MagnetPart part;
            part.Name = name;
            part.RInner = r0, part.ROuter = r1, part.ZBottom = z0, part.ZTop = z1;
            if (!rectangle) {
                try {
                    // Called for its exception. A magnet that is a plain rectangle skips it and is
                    // described by its four bounds alone, leaving Outline unset.
                    CheckOutline(name, outline, "magnet");
                } catch (const InputError& e) {
                    // The block label names the part: the check's own "magnet \"NAME\": " goes.
                    const std::string prefix = name.empty() ? std::string("magnet: ") : "magnet \"" + name + "\": ",
                                      what = e.what();
                    throw fail(l.Line, label + ": the magnet's outline: " +
                                           (what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what));
                }
                part.Outline = outline;
            }
            // The remanence from the linear law, mu0 mu_r H_c. With mu_x 1.05 and H_c 900000 A/m
            // it is about 1.1875 T. The mu_r enters here and is not stored in the part, as the
            // report line says.
            part.Br = Rounded12(4e-7 * M_PI * mux * hc);
            std::string direction;
            if (const auto d = DirectionOfAngle(magdir)) {
                part.Magnetisation = *d;
            } else {
                part.Angle = AngleFromAxis(magdir);
                // With an angle set, Magnetisation still needs a value: the direction matching the
                // angle if there is one, else +r.
                part.Magnetisation = DirectionOfMagnetAngle(*part.Angle).value_or(Direction::PlusR);
                direction = ", magdir " + l.MagDir + " from +r: " + RoundTripNumber(*part.Angle) +
                            " degrees from +z toward +r";
            }
            out.Report.push_back(label + ": magnet, br = " + RoundTripNumber(*part.Br) + " T (mu0 mu_r H_c)" + direction +
                                 (rectangle ? std::string() : ", its outline of " + std::to_string(outline.size()) + " corners") +
                                 (mux != 1 ? ", its mu_r " + Short(mux) + " taken as 1 (a rigid magnet)" : std::string()));
            out.Result.Parts.push_back(part);
        } else if (coil) {
            if (b.Get("sigma") != 0)
                throw fail(l.Line, label + ": a conductivity in a current-carrying region (eddy currents are not computed)");
            if (b.Get("j_im") != 0)
                throw fail(l.Line, label + ": an imaginary source current density");
            CoilPart part;
            part.Name = name;
            part.RInner = r0, part.ROuter = r1, part.ZBottom = z0, part.ZTop = z1;
            if (inCircuit) {
                if (std::size_t(l.Circuit) > m.Circuits.size())
                    throw fail(l.Line, label + ": circuit " + std::to_string(l.Circuit) + " is not in the file");
                const Block& c = m.Circuits[std::size_t(l.Circuit - 1)];
                if (c.Get("totalamps_im") != 0)
                    throw fail(l.Line, label + ": circuit \"" + c.Name + "\" has an imaginary current");
                const bool series = c.Get("circuittype") == 1;
                // Counts every label naming this circuit, including itself and those that make no
                // part. A parallel circuit is accepted for one region alone, which then carries
                // the whole current as a single turn.
                const long shared = std::count_if(m.Labels.begin(), m.Labels.end(),
                                                  [&](const BlockLabel& o) { return o.Circuit == l.Circuit; });
                if (!series && shared > 1)
                    throw fail(l.Line, label + ": parallel circuit \"" + c.Name + "\" feeds " + std::to_string(shared) +
                                           " regions, whose currents the field would have to share out");
                part.Turns = series ? l.Turns : 1;
                part.Current = c.Get("totalamps_re") + j * 1e6 * (r1 - r0) * (z1 - z0) * std::pow(MetresPer(out.Result.Unit), 2);
                out.Report.push_back(label + ": coil of " + Short(part.Turns) + " turns of " + Short(part.Current) +
                                     " A (circuit \"" + c.Name + "\", " + (series ? "series" : "parallel") + ")");
            } else {
                part.Turns = 1;
                // J is in MA/m^2 and the sides are in the design's unit, so the area is brought to
                // square metres by the unit's length squared. In millimetres, J = 2 over 10 by 5
                // gives 2e6 * 50 * 1e-6 = 100 A.
                part.Current = j * 1e6 * (r1 - r0) * (z1 - z0) * std::pow(MetresPer(out.Result.Unit), 2);
                out.Report.push_back(label + ": coil of one turn of " + Short(part.Current) + " A (J = " + Short(j) +
                                     " MA/m^2 over the region)");
            }
            out.Result.Parts.push_back(part);
        } else {
            IronPart part;
            part.Name = name;
            part.Outline = outline;
            if (!b.BH.empty()) {
                // The file lists (B, H) and the part holds (H, B), hence the swap.
                for (const Point& p : b.BH)
                    part.BH.push_back({p[1], p[0]});
                // The table is built for its checks and thrown away; an InputError from it is
                // passed on with the label and its line added.
                try {
                    (void)BHCurve::Table(name, part.BH);
                } catch (const InputError& e) {
                    throw fail(l.Line, label + ": " + e.what());
                }
                out.Report.push_back(label + ": iron of its B-H curve (" + std::to_string(b.BH.size()) + " points)");
            } else {
                if (mux != muy)
                    throw fail(l.Line, label + ": anisotropic iron (mu_x " + Short(mux) + ", mu_y " + Short(muy) + ")");
                // Written as a negated range so that a NaN, which fails every comparison, is
                // refused as well.
                if (!(mux >= 1 && mux <= kMaxRelativePermeability))
                    throw fail(l.Line, label + ": a relative permeability of " + Short(mux) +
                                           ": a design's iron has mu_r from 1 to 1e6");
                part.MuR = mux;
                out.Report.push_back(label + ": iron of mu_r " + Short(mux));
            }
            if (b.Get("sigma") != 0)
                out.Report.push_back(label + ": its conductivity left out (no current flows at 0 Hz)");
            // Unlike a magnet, iron keeps its outline even when it is a rectangle, so the check is
            // made for each iron part.
            try {
                CheckOutline(name, part.Outline);
            } catch (const InputError& e) {
                throw fail(l.Line, label + ": " + e.what());
            }
            out.Result.Parts.push_back(part);
        }
    }
    if (out.Result.Parts.empty())
        throw InputError(path + ": no block is a magnet, a coil or iron");
    // Rules on the design as a whole, run once all parts are there. The problem may name a part by
    // its index, or none, in which case the message goes out without a part's name.
    if (const auto problem = CheckDesign(out.Result))
        throw InputError(path + ": " + (problem->Part ? PartLabel(out.Result, *problem->Part) + ": " : std::string()) +
                         problem->Message);
    // Compares each pair once, after CheckDesign has passed. A plain rectangle is turned into its
    // four corners, counter-clockwise from the inner bottom one, so that one polygon test serves
    // every kind of part.
    for (std::size_t i = 0; i < out.Result.Parts.size(); ++i)
        for (std::size_t k = 0; k < i; ++k) {
            // Each part's cross-section as a polygon: its corners, or its box's.
            auto shape = [](const Part& p) -> std::vector<Point> {
                const PartOutline o = OutlineOf(p);
                if (o.Kind == PartOutline::Polygon)
                    return o.Corners;
                const PartBox& b = o.Box;
                return {{b.RInner, b.ZBottom}, {b.ROuter, b.ZBottom}, {b.ROuter, b.ZTop}, {b.RInner, b.ZTop}};
            };
            if (OutlinesOverlap(shape(out.Result.Parts[k]), shape(out.Result.Parts[i])))
                throw InputError(path + ": " + PartLabel(out.Result, i) + " overlaps " + PartLabel(out.Result, k));
        }
    return out;
}
