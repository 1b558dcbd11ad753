/*
 * Turns the closed regions of a DXF section into the parts of a design, and a design back into
 * layered polygons with a mapping file. On import a layer's rule is used twice: first to tell
 * ReadDxfSection which layers to keep, then to decide what kind of part a region becomes and which
 * shape test it must pass. Regions, shapes and parts share one index, which lets a later error
 * name the drawn entity. Export runs CheckDesign before drawing, import after the last part is
 * built, and both report refusals by throwing InputError.
 */
#include "interop/DxfDesign.h"

#include "interop/DxfSection.h"
#include "interop/LayerMap.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/IronOutline.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

using Point = std::array<double, 2>;

// Six significant digits for messages and report lines; 32 bytes hold the longest such text, for
// example -1.23457e-308.
std::string Short(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The corners of a polygon without the points that lie on a straight run.
std::vector<Point> Corners(const std::vector<Point>& points, double tol)
{
    std::vector<Point> out;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: for i =
        // 0 the previous point is the last one.
        const Point a = points[(i + n - 1) % n], b = points[i], c = points[(i + 1) % n];
        const double cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        const double span = std::hypot(c[0] - a[0], c[1] - a[1]);
        // |cross| / span is the distance of b from the line through a and c, so b stays when it is
        // more than tol off that line. Multiplying by span avoids a division by zero when a and c
        // coincide. With a = (0, 0), b = (2, 0), c = (2, 1), cross is 2 and span 2.24, a distance
        // of 0.89: a corner. With c = (4, 0) cross is 0 and b is dropped.
        if (std::abs(cross) > tol * span)
            out.push_back(b);
    }
    return out;
}

// Whether the polygon is an axis-aligned rectangle: four corners, each edge along r or z.
bool IsRectangle(const std::vector<Point>& points, double tol)
{
    const std::vector<Point> c = Corners(points, tol);
    if (c.size() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = c[i], b = c[(i + 1) % 4];
        // An edge fails when both r and z change by more than tol, that is, when it is slanted.
        if (std::abs(a[0] - b[0]) > tol && std::abs(a[1] - b[1]) > tol)
            return false;
    }
    return true;
}

// Whether the polygon is a half-disc centred on the axis: two poles on it, every other point on
// the circle through them (within `tol`) at r > 0.
bool IsHalfDisc(const std::vector<Point>& points, double tol)
{
    double z0 = points[0][1], z1 = z0;
    int onAxis = 0;
    for (const Point& p : points) {
        z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
        // The exact comparison with 0 works because ReadDxfSection sets r to exactly 0 for points
        // within its tolerance of the axis.
        onAxis += p[0] == 0;
    }
    const double zc = (z0 + z1) / 2, radius = (z1 - z0) / 2;
    // Written as a negation so that a NaN radius is refused along with zero.
    if (onAxis != 2 || !(radius > 0))
        return false;
    // z0 and z1 come from all the points, so a point reaching above or below the two axis points
    // shifts the circle and the poles themselves fail the test.
    return std::all_of(points.begin(), points.end(), [&](const Point& p) {
        return p[0] == 0 ? std::abs(std::abs(p[1] - zc) - radius) <= tol
                         : std::abs(std::hypot(p[0], p[1] - zc) - radius) <= tol;
    });
}

// An outline check's message without the part it names ("iron \"NAME\": "), for a magnet's
// outline whose entity the message names instead.
// The outline check's message without its own "magnet \"NAME\": " (the entity names the part).
std::string WithoutPart(const std::string& message, const std::string& name)
{
    const std::string prefix = name.empty() ? std::string("magnet: ") : "magnet \"" + name + "\": ";
    // rfind with position 0 tests for a prefix without searching further; a message that starts
    // otherwise comes back whole.
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

// Counter-clockwise with r to the right and z up, starting at the inner bottom corner.
std::vector<Point> RectangleOf(const PartBox& b)
{
    return {{b.RInner, b.ZBottom}, {b.ROuter, b.ZBottom}, {b.ROuter, b.ZTop}, {b.RInner, b.ZTop}};
}

}  // namespace

int InsUnitsOf(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Inch: return 1;
    case LengthUnit::Millimetre: return 4;
    case LengthUnit::Centimetre: return 5;
    case LengthUnit::Metre: return 6;
    }
    return 0;
}

std::optional<LengthUnit> UnitOfInsUnits(int code)
{
    // Searches through InsUnitsOf rather than keeping a second table, so the two directions cannot
    // disagree. A code outside the four, such as 2 for feet, gives nullopt.
    for (const LengthUnit u : kLengthUnits)
        if (InsUnitsOf(u) == code)
            return u;
    return std::nullopt;
}

DxfImport ImportDxf(const std::string& path, const std::optional<std::string>& mapPath,
                    std::optional<LengthUnit> unit, double chord)
{
    // The negated form also refuses NaN, for which both comparisons are false.
    if (!(chord > 0 && chord < 1))
        throw InputError("--chord: expected a fraction of the drawing's size between 0 and 1");
    const std::map<std::string, LayerRule> mapped =
        mapPath ? ReadLayerMap(*mapPath) : std::map<std::string, LayerRule>{};
    // An entry in the mapping file wins over the rule read from the layer's name; nullopt means
    // the layer is not a part's and its entities are counted as skipped.
    auto ruleOf = [&](const std::string& layer) -> std::optional<LayerRule> {
        if (const auto it = mapped.find(layer); it != mapped.end())
            return it->second;
        return RuleOfLayerName(layer);
    };
    const DxfSection section =
        ReadDxfSection(path, chord, [&](const std::string& layer) { return ruleOf(layer).has_value(); });

    DxfImport out;
    if (unit) {
        out.Result.Unit = *unit;
        // The given unit wins over the header's; the report mentions it only when the header names
        // a different unit known here.
        if (section.InsUnits && UnitOfInsUnits(*section.InsUnits) && *UnitOfInsUnits(*section.InsUnits) != *unit)
            out.Report.push_back("lengths taken in " + std::string(Label(*unit)) + " as --unit says, not in the header's " +
                                 std::string(Label(*UnitOfInsUnits(*section.InsUnits))));
    } else if (section.InsUnits && UnitOfInsUnits(*section.InsUnits)) {
        out.Result.Unit = *UnitOfInsUnits(*section.InsUnits);
    } else {
        throw InputError(path + ": the header's $INSUNITS " +
                         (section.InsUnits ? "is " + std::to_string(*section.InsUnits) + ", not mm, cm, m or in"
                                           : std::string("is missing")) +
                         ": give the lengths' unit with --unit");
    }
    if (section.Regions.empty())
        throw InputError(path + ": no closed region on a part's layer (IRON..., MAGNET+Z..., COIL... or a mapped one)");

    // Relative to the drawing's diagonal, so the tests do not depend on the unit: a diagonal of
    // 100 gives 1e-7.
    const double tol = 1e-9 * section.Size;
    std::map<std::string, int> onLayer;
    std::vector<std::vector<Point>> shapes;
    for (const DxfRegion& region : section.Regions) {
        // Dereferencing is sound because ReadDxfSection kept just the layers for which ruleOf has
        // a value. The rule is a copy, so the renaming below leaves the mapping untouched.
        LayerRule rule = *ruleOf(region.Layer);
        const int count = ++onLayer[region.Layer];
        // The first region of a layer keeps the rule's name, even an empty one; later ones are
        // numbered from 2, so a third region on a layer IRON without a name becomes "IRON 3".
        if (count > 1)
            rule.Name = (rule.Name.empty() ? region.Layer : rule.Name) + " " + std::to_string(count);
        // A tolerance a thousand times wider than tol, equal to the one within which
        // ReadDxfSection joins ends, since a pole may be off by that much.
        if (rule.Type == LayerRule::Sphere && !IsHalfDisc(region.Points, 1e-6 * section.Size))
            throw InputError(path + ": " + region.Entity +
                             ": a sphere must be a half-disc on the axis (an arc from pole to pole and the axis "
                             "between them) near (" + Short(region.Points[0][0]) + ", " + Short(region.Points[0][1]) + ")");
        if (rule.Type == LayerRule::Coil && !IsRectangle(region.Points, tol))
            throw InputError(path + ": " + region.Entity +
                             ": a coil must be a rectangle with its sides along r and z; this region has " +
                             std::to_string(Corners(region.Points, tol).size()) + " corners near (" +
                             Short(region.Points[0][0]) + ", " + Short(region.Points[0][1]) + ")");
        // A magnet's rectangle stays a rectangle magnet (r and z), any other region its outline.
        const bool polygon = rule.Type == LayerRule::Magnet && (rule.Polygon || !IsRectangle(region.Points, tol));
        if (rule.Type == LayerRule::Iron) {
            try {
                CheckOutline(rule.Name, region.Points);
            } catch (const InputError& e) {
                throw InputError(path + ": " + region.Entity + ": " + e.what());
            }
        }
        if (polygon) {
            try {
                CheckOutline(rule.Name, region.Points, "magnet");
            } catch (const InputError& e) {
                throw InputError(path + ": " + region.Entity + ": the magnet's outline: " +
                                 WithoutPart(e.what(), rule.Name));
            }
        }
        Part part = PartOfRule(rule, region.Points, polygon);
        // Coils and rectangle magnets are compared by the box the part actually holds, the others
        // by their drawn points.
        const std::vector<Point> shape = rule.Type == LayerRule::Iron || rule.Type == LayerRule::Sphere || polygon
                                             ? region.Points
                                             : RectangleOf(BoxOf(part));
        // Tests against all earlier shapes, so the cost grows with the square of the region count.
        // Index j also finds the entity in section.Regions, which holds as long as each pass of
        // the outer loop adds exactly one shape.
        for (std::size_t j = 0; j < shapes.size(); ++j)
            if (OutlinesOverlap(shapes[j], shape))
                throw InputError(path + ": " + region.Entity + " overlaps " + section.Regions[j].Entity +
                                 ": their regions share an area near (" + Short(shape[0][0]) + ", " +
                                 Short(shape[0][1]) + ")");
        shapes.push_back(shape);
        out.Result.Parts.push_back(std::move(part));
    }
    // Checks the design as a whole once the parts are in; a problem tied to a part gives its
    // index, which is also its region's.
    if (const auto problem = CheckDesign(out.Result))
        throw InputError(path + ": " + (problem->Part ? section.Regions[*problem->Part].Entity + ": " : std::string()) +
                         problem->Message);

    const std::string u(Label(out.Result.Unit));
    out.Report.push_back(std::to_string(out.Result.Parts.size()) + " parts from " + std::to_string(onLayer.size()) +
                         " layers; arcs cut into chords of sagitta at most " + Short(section.ChordError) + " " + u);
    for (const auto& [layer, count] : section.Skipped)
        out.Report.push_back("layer " + layer + ": " + std::to_string(count) +
                             (count == 1 ? " entity" : " entities") + " left out (not a part's layer)");
    return out;
}

DxfExport ExportDxf(const Design& design)
{
    if (const auto problem = CheckDesign(design))
        throw InputError((problem->Part ? PartLabel(design, *problem->Part) + ": " : std::string()) + problem->Message);
    std::vector<DxfPolygon> polygons;
    std::vector<std::pair<std::string, LayerRule>> rules;
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        auto named = LayerOfPart(design, i);
        std::string& layer = named.first;  // named, not bound: the lambda below captures it
        const auto& rule = named.second;
        // One layer for each part, so that the mapping file tells each its values.
        const std::string base = layer;
        // Tries base, base-2, base-3 and so on until no earlier part has the name: three parts
        // with base IRON get IRON, IRON-2 and IRON-3.
        for (int k = 2; std::any_of(rules.begin(), rules.end(), [&](const auto& r) { return r.first == layer; }); ++k)
            layer = base + "-" + std::to_string(k);
        const PartOutline outline = OutlineOf(design.Parts[i]);
        if (outline.Kind == PartOutline::Circle)
            // From the bottom pole round through r > 0 to the top one (a bulge of 1 is a half
            // turn counter-clockwise), and down the axis.
            polygons.push_back({layer,
                                {{0, outline.CentreZ - outline.Radius}, {0, outline.CentreZ + outline.Radius}},
                                {1, 0}});
        else
            polygons.push_back(
                {layer, outline.Kind == PartOutline::Polygon ? outline.Corners : RectangleOf(outline.Box), {}});
        // Added after the name is settled, since the search above looks through this list; the map
        // and the polygon must carry the same layer name for the pair to read back.
        rules.emplace_back(layer, rule);
    }
    return {FormatDxfSection(polygons, InsUnitsOf(design.Unit)), FormatLayerMap(rules)};
}
