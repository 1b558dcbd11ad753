#include "interop/DxfSection.h"

#include "interop/Utf8Text.h"
#include "model/data/InputError.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

using Point = std::array<double, 2>;

// One entity as drawn: its vertices with the bulge to the next (0 straight), or an arc.
struct Piece {
    std::string Layer, Entity;
    std::vector<Point> Vertices;
    std::vector<double> Bulges;
    bool Closed = false;
    bool IsArc = false;  // centre, radius, start and sweep (radians) in Arc
    std::array<double, 5> Arc{};
};

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string At(const Point& p) { return "(" + Number(p[0]) + ", " + Number(p[1]) + ")"; }

class Collector : public DL_CreationAdapter {
public:
    explicit Collector(const std::function<bool(const std::string&)>& wanted) : m_wanted(wanted) {}

    std::vector<Piece> Pieces;
    std::optional<int> InsUnits;
    std::map<std::string, int> Skipped;
    std::vector<std::string> Unreadable;

    // dxflib reports an entity when the next one begins, after that one's first pair: the kind
    // of the entity being reported is the one before the latest.
    void processCodeValuePair(unsigned int code, const std::string& value) override
    {
        if (code == 0) {
            m_kind = m_next;
            m_next = value;
        }
    }
    void setVariableInt(const std::string& key, int value, int) override
    {
        if (key == "$INSUNITS")
            InsUnits = value;
    }
    void addBlock(const DL_BlockData&) override { m_inBlock = true; }
    void endBlock() override { m_inBlock = false; }

    void addLine(const DL_LineData& d) override
    {
        if (Piece* p = Start("LINE")) {
            p->Vertices = {{d.x1, d.y1}, {d.x2, d.y2}};
            p->Bulges = {0, 0};
        }
    }
    void addArc(const DL_ArcData& d) override
    {
        if (Piece* p = Start("ARC")) {
            double sweep = d.angle2 - d.angle1;
            // Into (0, 360] by a remainder: adding turns would never end for an angle of 1e300.
            if (sweep <= 0) {
                sweep = std::fmod(sweep, 360.0);
                if (sweep <= 0)
                    sweep += 360;
            }
            const double a1 = d.angle1 * M_PI / 180, a2 = a1 + sweep * M_PI / 180;
            p->IsArc = true;
            p->Arc = {d.cx, d.cy, d.radius, a1, sweep * M_PI / 180};
            p->Vertices = {{d.cx + d.radius * std::cos(a1), d.cy + d.radius * std::sin(a1)},
                           {d.cx + d.radius * std::cos(a2), d.cy + d.radius * std::sin(a2)}};
        }
    }
    void addCircle(const DL_CircleData& d) override
    {
        if (Piece* p = Start("CIRCLE")) {
            p->IsArc = true;
            p->Closed = true;
            p->Arc = {d.cx, d.cy, d.radius, 0, 2 * M_PI};
            p->Vertices = {{d.cx + d.radius, d.cy}};
        }
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        // The handle of a polyline comes before its vertices, which may have their own.
        if (Piece* p = Start(m_kind == "LWPOLYLINE" ? "LWPOLYLINE" : "POLYLINE")) {
            p->Closed = (d.flags & 1) != 0;
            m_polyline = Pieces.size() - 1;
        }
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (m_polyline) {
            Pieces[*m_polyline].Vertices.push_back({d.x, d.y});
            Pieces[*m_polyline].Bulges.push_back(d.bulge);
        }
    }
    void endSequence() override { m_polyline.reset(); }
    void endEntity() override
    {
        // A LWPOLYLINE ends with its entity; a POLYLINE's VERTEX entities end at SEQEND.
        if (m_polyline && Pieces[*m_polyline].Entity.rfind("LWPOLYLINE", 0) == 0)
            m_polyline.reset();
    }
    void addSpline(const DL_SplineData&) override { Refuse("SPLINE"); }
    void addEllipse(const DL_EllipseData&) override { Refuse("ELLIPSE"); }

private:
    // The entity's piece, or null for one left out. Any entity ends the polyline before it: only
    // VERTEX entities, which are not started here, belong to a POLYLINE.
    Piece* Start(const char* kind)
    {
        m_polyline.reset();
        if (m_inBlock)
            return nullptr;
        const std::string layer = AsUtf8(getAttributes().getLayer());
        if (!m_wanted(layer)) {
            ++Skipped[layer];
            return nullptr;
        }
        Piece p;
        p.Layer = layer;
        p.Entity = Name(kind, layer);
        Pieces.push_back(std::move(p));
        // Valid until the next Start: a polyline is held by its index.
        return &Pieces.back();
    }
    void Refuse(const char* kind)
    {
        m_polyline.reset();
        if (m_inBlock)
            return;
        const std::string layer = AsUtf8(getAttributes().getLayer());
        if (!m_wanted(layer)) {
            ++Skipped[layer];
            return;
        }
        Unreadable.push_back(Name(kind, layer));
    }
    std::string Name(const char* kind, const std::string& layer)
    {
        const int handle = getAttributes().getHandle();
        char hex[24] = "";
        if (handle >= 0)
            std::snprintf(hex, sizeof hex, " %X", unsigned(handle));
        return std::string(kind) + hex + " on layer " + layer;
    }

    const std::function<bool(const std::string&)>& m_wanted;
    std::string m_kind, m_next;
    bool m_inBlock = false;
    std::optional<std::size_t> m_polyline;  // the open polyline's index in Pieces
};

// The points of an arc after its start, to its end, each chord's sagitta at most `error`;
// InputError naming `where` for an arc that would take more than a million chords (a bulge of a
// radius far beyond the drawing, say).
void AppendArc(std::vector<Point>& out, double cx, double cy, double radius, double start, double sweep,
               double error, bool withEnd, const std::string& where)
{
    // The chord of angle a has sagitta radius (1 - cos(a / 2)) = 2 radius sin(a / 4)^2: the
    // second form where 1 - error / radius would round to 1.
    const double x = error / radius;
    const double step = error < radius ? (x > 1e-8 ? 2 * std::acos(1 - x) : 4 * std::asin(std::sqrt(x / 2))) : M_PI;
    const double chords = std::ceil(std::abs(sweep) / step);
    if (!(chords <= 1e6))
        throw InputError(where + ": an arc of radius " + Number(radius) +
                         " would take more than a million chords within the chord error");
    // More than a half turn takes three chords at least, a half turn two (a sphere's half-disc
    // smaller than the error keeps an area).
    const int n = std::max(std::abs(sweep) > M_PI ? 3 : std::abs(sweep) >= M_PI ? 2 : 1, int(chords));
    for (int k = 1; k <= n; ++k) {
        if (k == n && !withEnd)
            break;
        const double a = start + sweep * k / n;
        out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
}

// The polygon of a piece's run from its first vertex on, every vertex but the last.
std::vector<Point> Flatten(const Piece& p, double error, bool reversed, const std::string& path)
{
    std::vector<Point> out;
    if (p.IsArc) {
        const auto [cx, cy, r, a1, sweep] = p.Arc;
        out.push_back({cx + r * std::cos(a1), cy + r * std::sin(a1)});
        AppendArc(out, cx, cy, r, a1, sweep, error, false, path + ": " + p.Entity);
    } else {
        const std::size_t n = p.Vertices.size();
        const std::size_t edges = p.Closed ? n : n - 1;
        for (std::size_t i = 0; i < edges; ++i) {
            const Point a = p.Vertices[i], b = p.Vertices[(i + 1) % n];
            out.push_back(a);
            const double bulge = p.Bulges[i];
            if (bulge == 0)
                continue;
            const double dx = b[0] - a[0], dy = b[1] - a[1], c = std::hypot(dx, dy);
            if (c == 0)
                continue;
            // The centre lies c (1 - b^2) / (4 b) to the left of the chord's middle.
            const double d = c * (1 - bulge * bulge) / (4 * bulge);
            const double cx = (a[0] + b[0]) / 2 - dy / c * d, cy = (a[1] + b[1]) / 2 + dx / c * d;
            const double radius = std::hypot(a[0] - cx, a[1] - cy);
            AppendArc(out, cx, cy, radius, std::atan2(a[1] - cy, a[0] - cx), 4 * std::atan(bulge), error, false,
                      path + ": " + p.Entity);
        }
        if (!p.Closed)
            out.push_back(p.Vertices.back());
    }
    if (!p.Closed && p.IsArc) {
        const auto [cx, cy, r, a1, sweep] = p.Arc;
        out.push_back({cx + r * std::cos(a1 + sweep), cy + r * std::sin(a1 + sweep)});
    }
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

Point FirstOf(const Piece& p) { return p.Vertices.front(); }
Point LastOf(const Piece& p) { return p.Vertices.back(); }

bool Near(const Point& a, const Point& b, double tol) { return std::hypot(a[0] - b[0], a[1] - b[1]) <= tol; }

// Drops repeated points and the closing one.
std::vector<Point> Clean(std::vector<Point> points, double tol)
{
    std::vector<Point> out;
    for (const Point& p : points)
        if (out.empty() || !Near(out.back(), p, tol))
            out.push_back(p);
    while (out.size() > 1 && Near(out.front(), out.back(), tol))
        out.pop_back();
    return out;
}

}  // namespace

DxfSection ReadDxfSection(const std::string& path, double chord,
                          const std::function<bool(const std::string&)>& wanted)
{
    std::ifstream probe(path);
    if (!probe)
        throw InputError(path + ": cannot be opened");
    std::stringstream text;
    text << probe.rdbuf();
    if (text.str().find("ENTITIES") == std::string::npos)
        throw InputError(path + ": not a DXF file (no ENTITIES section)");

    Collector collector(wanted);
    DL_Dxf dxf;
    if (!dxf.in(path, &collector))
        throw InputError(path + ": cannot be read as DXF");
    if (!collector.Unreadable.empty())
        throw InputError(path + ": " + collector.Unreadable.front() +
                         ": cannot be read (draw it with lines, arcs or polylines)");

    DxfSection section;
    section.InsUnits = collector.InsUnits;
    for (const auto& [layer, count] : collector.Skipped)
        section.Skipped.emplace_back(layer, count);
    std::vector<Piece>& pieces = collector.Pieces;
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.Vertices.empty(); }),
                 pieces.end());
    if (pieces.empty())
        return section;

    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    auto grow = [&](double x, double y) {
        lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    };
    for (const Piece& p : pieces) {
        for (const Point& v : p.Vertices) {
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]))
                throw InputError(path + ": " + p.Entity + ": a point is not finite");
            grow(v[0], v[1]);
        }
        for (const double b : p.Bulges)
            if (!std::isfinite(b))
                throw InputError(path + ": " + p.Entity + ": a bulge is not finite");
        if (p.IsArc && !(std::isfinite(p.Arc[2]) && std::isfinite(p.Arc[3]) && std::isfinite(p.Arc[4])))
            throw InputError(path + ": " + p.Entity + ": the arc's radius or angles are not finite");
        if (p.IsArc) {
            grow(p.Arc[0] - p.Arc[2], p.Arc[1] - p.Arc[2]);
            grow(p.Arc[0] + p.Arc[2], p.Arc[1] + p.Arc[2]);
        }
    }
    section.Size = std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
    section.ChordError = chord * section.Size;
    // Ends within `tol` meet; points within `tight` are one point, and r within it of 0 is the axis.
    const double tol = 1e-6 * section.Size, tight = 1e-9 * section.Size;

    // A polyline whose last vertex is its first is closed.
    for (Piece& p : pieces)
        if (!p.IsArc && !p.Closed && p.Vertices.size() > 2 && Near(p.Vertices.front(), p.Vertices.back(), tol)) {
            p.Vertices.pop_back();
            p.Bulges.pop_back();
            p.Closed = true;
        }

    std::vector<bool> used(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        const Piece& first = pieces[i];
        DxfRegion region{first.Layer, first.Entity, {}};
        if (first.Closed) {
            region.Points = Clean(Flatten(first, section.ChordError, false, path), tight);
        } else {
            // Join the open pieces of the layer end to end until the contour closes.
            std::vector<Point> points = Flatten(first, section.ChordError, false, path);
            points.pop_back();
            Point end = LastOf(first);
            std::string lastEntity = first.Entity;
            while (!Near(end, FirstOf(first), tol)) {
                std::optional<std::size_t> next;
                bool reversed = false;
                for (std::size_t j = 0; j < pieces.size(); ++j) {
                    if (used[j] || pieces[j].Closed || pieces[j].Layer != first.Layer)
                        continue;
                    const bool atStart = Near(FirstOf(pieces[j]), end, tol);
                    const bool atEnd = Near(LastOf(pieces[j]), end, tol);
                    if (!atStart && !atEnd)
                        continue;
                    if (next)
                        throw InputError(path + ": " + pieces[j].Entity + ": the contour branches at " + At(end) +
                                         " (" + pieces[*next].Entity + " ends there too)");
                    next = j;
                    reversed = !atStart;
                }
                if (!next)
                    throw InputError(path + ": " + lastEntity + ": the contour is open at " + At(end) +
                                     " (no other entity of layer " + first.Layer + " ends there)");
                used[*next] = true;
                std::vector<Point> run = Flatten(pieces[*next], section.ChordError, reversed, path);
                run.pop_back();
                points.insert(points.end(), run.begin(), run.end());
                end = reversed ? FirstOf(pieces[*next]) : LastOf(pieces[*next]);
                lastEntity = pieces[*next].Entity;
            }
            region.Points = Clean(points, tight);
        }
        if (region.Points.size() < 3)
            throw InputError(path + ": " + region.Entity + ": the contour encloses no area");
        for (Point& p : region.Points) {
            if (p[0] < -tight)
                throw InputError(path + ": " + region.Entity + ": the point " + At(p) +
                                 " lies at r < 0 (x is the radius: draw the section at x >= 0)");
            // The axis drawn within the joining tolerance is the axis.
            if (p[0] < tight)
                p[0] = 0;
        }
        section.Regions.push_back(std::move(region));
    }
    return section;
}

std::string FormatDxfSection(const std::vector<DxfPolygon>& polygons, int insUnits)
{
    // dxflib writes to a named file: a private temporary one, read back whole.
    char name[] = "/tmp/morvantm-dxf-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        throw InputError("cannot create a temporary file for the DXF text");
    ::close(fd);
    {
        DL_Dxf dxf;
        DL_WriterA* dw = dxf.out(name, DL_Codes::AC1015);
        if (dw == nullptr) {
            ::unlink(name);
            throw InputError("cannot write the DXF text");
        }
        dxf.writeHeader(*dw);
        dw->dxfString(9, "$INSUNITS");
        dw->dxfInt(70, insUnits);
        dw->sectionEnd();
        dw->sectionTables();
        dxf.writeVPort(*dw);
        dw->tableLinetypes(3);
        dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
        dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
        dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
        dw->tableEnd();
        std::vector<std::string> layers{"0"};
        for (const DxfPolygon& p : polygons)
            if (std::find(layers.begin(), layers.end(), p.Layer) == layers.end())
                layers.push_back(p.Layer);
        dw->tableLayers(int(layers.size()));
        for (std::size_t k = 0; k < layers.size(); ++k)
            dxf.writeLayer(*dw, DL_LayerData(layers[k], 0),
                           DL_Attributes("", k == 0 ? 7 : int(1 + (k - 1) % 6), -1, 100, "CONTINUOUS"));
        dw->tableEnd();
        // "Standard" by that name: the dimension style refers to its handle.
        dw->tableStyle(1);
        dxf.writeStyle(*dw, DL_StyleData("Standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
        dw->tableEnd();
        dxf.writeView(*dw);
        dxf.writeUcs(*dw);
        dw->tableAppid(1);
        dxf.writeAppid(*dw, "ACAD");
        dw->tableEnd();
        dxf.writeDimStyle(*dw, 1, 1, 1, 1, 1);
        dxf.writeBlockRecord(*dw);
        dw->tableEnd();
        dw->sectionEnd();
        dw->sectionBlocks();
        dxf.writeBlock(*dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Model_Space");
        dxf.writeBlock(*dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Paper_Space");
        dxf.writeBlock(*dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(*dw, "*Paper_Space0");
        dw->sectionEnd();
        dw->sectionEntities();
        for (const DxfPolygon& p : polygons) {
            const DL_Attributes attributes(p.Layer, 256, -1, -1, "BYLAYER");
            dxf.writePolyline(*dw, DL_PolylineData(int(p.Points.size()), 0, 0, 1), attributes);
            for (std::size_t k = 0; k < p.Points.size(); ++k)
                dxf.writeVertex(*dw, DL_VertexData(p.Points[k][0], p.Points[k][1], 0,
                                                   k < p.Bulges.size() ? p.Bulges[k] : 0.0));
            dxf.writePolylineEnd(*dw);
        }
        dw->sectionEnd();
        dxf.writeObjects(*dw);
        dxf.writeObjectsEnd(*dw);
        dw->dxfEOF();
        dw->close();
        delete dw;
    }
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(name);
    return text.str();
}
