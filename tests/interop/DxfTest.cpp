// DXF sections in and out: a design's round trip, arcs cut within the chord error (their
// field too), polygon magnets at any angle, and the refusals naming the entity.
#include "interop/DxfDesign.h"
#include "interop/DxfSection.h"
#include "interop/LayerMap.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/parts/Parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Writes DXF drawings and layer maps into a temporary folder, imports them as designs and compares
// parts, fields and error texts with what was drawn. Line, Arc and Polyline each produce one
// entity as text, and DxfOf wraps a run of them in the header and sections a file needs. The
// integer handle given to an entity is written in hexadecimal, which is how the expected messages
// name it. Each test uses its own folder and removes it as its last step.
fs::path Folder(const std::string& name)
{
    // The process id keeps test processes running at the same time out of each other's files. A
    // folder that already exists is accepted, with whatever it holds.
    const fs::path dir = fs::temp_directory_path() / ("morvantm-dxf-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read at once. Writing to the same path again replaces the old content.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A DXF text of the given entities (each a block of group codes) with $INSUNITS = 4 (mm).
std::string DxfOf(const std::string& entities, int insUnits = 4)
{
    // A DXF file alternates a group code line with a value line. The entities are pasted in as
    // they are, so each must end with a newline or the next code would join its last value.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n" + std::to_string(insUnits) +
           "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

std::string Line(const std::string& layer, int handle, double x1, double y1, double x2, double y2)
{
    std::ostringstream s;
    // Seventeen significant digits are enough for any double to be read back unchanged; the
    // stream's default of six would move the points.
    s.precision(17);
    s << "  0\nLINE\n  5\n" << std::hex << std::uppercase << handle << std::dec << "\n  8\n" << layer << "\n 10\n"
      << x1 << "\n 20\n" << y1 << "\n 11\n" << x2 << "\n 21\n" << y2 << "\n";
    return s.str();
}

// The angles are in degrees and the arc runs counterclockwise from a1 to a2, so 270 to 360 is the
// lower right quarter of the circle.
std::string Arc(const std::string& layer, int handle, double cx, double cy, double r, double a1, double a2)
{
    std::ostringstream s;
    s.precision(17);
    s << "  0\nARC\n  5\n" << std::hex << std::uppercase << handle << std::dec << "\n  8\n" << layer << "\n 10\n"
      << cx << "\n 20\n" << cy << "\n 40\n" << r << "\n 50\n" << a1 << "\n 51\n" << a2 << "\n";
    return s.str();
}

// A closed LWPOLYLINE; bulges[i] bends the edge from point i to point i + 1.
std::string Polyline(const std::string& layer, int handle, const std::vector<std::array<double, 2>>& points,
                     const std::vector<double>& bulges = {})
{
    std::ostringstream s;
    s.precision(17);
    // Switching back to decimal matters here, because the number of points that follows is an
    // integer too: ten points would otherwise be written as A.
    s << "  0\nLWPOLYLINE\n  5\n" << std::hex << std::uppercase << handle << std::dec << "\n  8\n" << layer
      << "\n 90\n" << points.size() << "\n 70\n1\n";
    for (std::size_t i = 0; i < points.size(); ++i) {
        s << " 10\n" << points[i][0] << "\n 20\n" << points[i][1] << "\n";
        // The list of bulges may be shorter than the points, and a zero is not written, since an
        // edge without code 42 is straight. So {0, 0.2} bends only the second edge.
        if (i < bulges.size() && bulges[i] != 0)
            s << " 42\n" << bulges[i] << "\n";
    }
    return s.str();
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    // The tolerance is absolute up to 1 and relative above it: 1e-9 for an expected 0.25, 1.25e-8
    // for 12.5. The size check above returns from this helper alone, so the calling test goes on
    // after a mismatch.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::abs(b[i]))) << i;
}

// Every length of a design, in order, and its kinds and values as text.
std::vector<double> Lengths(const Design& d)
{
    std::vector<double> out;
    for (const Part& part : d.Parts)
        std::visit(
            [&](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, IronPart>) {
                    for (const auto& q : p.Outline)
                        out.insert(out.end(), {q[0], q[1]});
                } else if constexpr (std::is_same_v<T, SpherePart>) {
                    out.insert(out.end(), {p.Z, p.Radius});
                } else {
                    // Coils and magnets share these four bounds. A magnet given by r and z has an
                    // empty outline and adds nothing more; a polygon magnet adds its corners after
                    // its bounds.
                    out.insert(out.end(), {p.RInner, p.ROuter, p.ZBottom, p.ZTop});
                    if constexpr (std::is_same_v<T, MagnetPart>)
                        for (const auto& q : p.Outline)
                            out.insert(out.end(), {q[0], q[1]});
                }
            },
            part);
    return out;
}

// Compares in two stages: first the lengths within a tolerance, then everything else exactly,
// after the original lengths have been copied over those read back.
TEST(Dxf, DesignRoundTripsThroughTheDrawingAndItsMap)
{
    const fs::path dir = Folder("round");
    const Design design = ParseDesign(R"(format = 1
unit = "cm"
temperature = 35
[[magnet]]
name = "ring"
r = [0.3333333333333333, 1.2345678901234567]
z = [-0.1, 0.7071067811865476]
br = 1.234
magnetisation = "-r"
slices = 17
temperature = 60
[[magnet]]
r = [0, 0.25]
z = [1, 1.5]
material = "N52"
magnetisation = "-z"
[[coil]]
name = "drive"
r = [2, 2.5]
z = [-1e-3, 3.14159]
turns = 250
current = -1.75
[[iron]]
name = "yoke"
outline = [[0, -2], [3.3, -2], [3.3, 4.123456789], [2.9, 4.123456789], [2.9, -1.2], [0, -1.2]]
mu_r = 1234.5
[[iron]]
name = "cap"
outline = [[0, 5], [1e-7, 5], [2.71828, 5.5], [0, 6]]
material = "steel-1010"
[[sphere]]
name = "ball"
z = 9.87654321
radius = 1.5
br = 1.1
magnetisation = "-z"
temperature = 45
[[magnet]]
name = "cone"
outline = [[0.1, 12], [1.4142135623730951, 12.25], [1.1, 13.3333333333333333], [0.1, 13]]
material = "N42"
magnetisation = 30.25
[[magnet]]
r = [2, 3]
z = [12, 12.5]
br = 1.3
magnetisation = -45
[[magnet]]
name = "square"
outline = [[4, 12], [5, 12], [5, 13], [4, 13]]
material = "N42"
magnetisation = 90
[[magnet]]
name = "wedge"
outline = [[6, 12], [7, 12], [6, 13]]
material = "N52"
magnetisation = "-r"
[[sphere]]
name = "bead"
z = 20
radius = 1e-4
br = 1.2
magnetisation = "+z"
)",
                                      "round.toml");
    const DxfExport drawn = ExportDxf(design);
    Write(dir / "d.dxf", drawn.Dxf);
    Write(dir / "d.map.toml", drawn.Map);
    // No unit is passed, so the importer has to find centimetres by itself, which is checked
    // further down.
    const DxfImport back = ImportDxf((dir / "d.dxf").string(), (dir / "d.map.toml").string(), std::nullopt, 1e-3);
    ExpectNear(Lengths(back.Result), Lengths(design));
    // Everything but the lengths exactly (the design's temperature is not a drawing's: the default).
    Design expected = design;
    expected.Temperature = 20;
    Design got = back.Result;
    // The loop below indexes both lists by i, so a different number of parts must stop the test
    // here.
    ASSERT_EQ(got.Parts.size(), expected.Parts.size());
    for (std::size_t i = 0; i < got.Parts.size(); ++i)
        std::visit(
            [&](auto& p) {
                // std::get throws if the part at this place has become another kind, which fails
                // the test; kinds and order are thus checked as well.
                const auto& want = std::get<std::decay_t<decltype(p)>>(expected.Parts[i]);
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, IronPart>)
                    p.Outline = want.Outline;
                else if constexpr (!std::is_same_v<std::decay_t<decltype(p)>, SpherePart>)
                    p.RInner = want.RInner, p.ROuter = want.ROuter, p.ZBottom = want.ZBottom, p.ZTop = want.ZTop;
                // A separate if, not another else: a magnet has already had its four bounds
                // replaced above and needs its outline replaced too.
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, MagnetPart>)
                    p.Outline = want.Outline;
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, SpherePart>)
                    p.Z = want.Z, p.Radius = want.Radius;
            },
            got.Parts[i]);
    // With the lengths made equal, a difference here lies in something else, such as a name, a
    // material, the turns or an angle.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(back.Result.Unit, LengthUnit::Centimetre);
    // An angle that is no word's names the layer; the map keeps an angle a word is and the
    // square polygon's outline.
    EXPECT_NE(drawn.Dxf.find("MAGNET@30.25-cone"), std::string::npos);
    // This magnet has no name, so its layer ends in its place among the parts, the eighth.
    EXPECT_NE(drawn.Dxf.find("MAGNET@-45-8"), std::string::npos);
    EXPECT_NE(drawn.Dxf.find("MAGNET+R-square"), std::string::npos);
    // An angle of 90 is the word +r, so the layer name alone would lose the number, and a square
    // outline would come back as a plain r and z magnet; these two map lines preserve both.
    EXPECT_NE(drawn.Map.find("magnetisation = 90\noutline = true\n"), std::string::npos);
    // The pot magnet's section comes back as its design file.
    const Design pot = ReadDesignFile(MORVANT_EXAMPLES "/PotMagnet.toml");
    const DxfExport potDrawn = ExportDxf(pot);
    Write(dir / "pot.dxf", potDrawn.Dxf);
    Write(dir / "pot.map.toml", potDrawn.Map);
    // No tolerance this time: the lengths too must come back as the same doubles.
    EXPECT_EQ(ImportDxf((dir / "pot.dxf").string(), (dir / "pot.map.toml").string(), std::nullopt, 1e-3).Result, pot);
    // A failed ASSERT returns before this line, so the folder then stays behind.
    fs::remove_all(dir);
}

// The pot magnet's cup with its outer bottom corner rounded (radius 3 mm about (12, 0)), drawn
// with lines and an arc, and as one polyline with a bulge.
std::string CupOfLines()
{
    // The side from (15, 8) to (15, 0) is drawn against the direction of the other pieces, so the
    // importer has to join ends whichever way an entity runs.
    return Polyline("MAGNET+Z-disc", 0x20, {{0, 0}, {10, 0}, {10, 6}, {0, 6}}) + Line("IRON", 0x30, 0, -3, 12, -3) +
           Arc("IRON", 0x31, 12, 0, 3, 270, 360) + Line("IRON", 0x32, 15, 8, 15, 0) + Line("IRON", 0x33, 15, 8, 12, 8) +
           Line("IRON", 0x34, 12, 8, 12, 0) + Line("IRON", 0x35, 12, 0, 0, 0) + Line("IRON", 0x36, 0, 0, 0, -3);
}
std::string CupOfBulges()
{
    // A bulge is the tangent of a quarter of the arc's angle: 90 degrees gives tan(22.5 degrees),
    // about 0.414. It stands second in the list, so it bends the edge from (12, -3) to (15, 0);
    // positive means counterclockwise.
    return Polyline("MAGNET+Z-disc", 0x20, {{0, 0}, {10, 0}, {10, 6}, {0, 6}}) +
           Polyline("IRON", 0x40, {{0, -3}, {12, -3}, {15, 0}, {15, 8}, {12, 8}, {12, 0}, {0, 0}},
                    {0, std::tan(M_PI / 8)});
}

TEST(Dxf, ArcsBecomeChordsWithinTheChordErrorAndTheFieldFollows)
{
    const fs::path dir = Folder("arcs");
    Write(dir / "lines.dxf", DxfOf(CupOfLines()));
    Write(dir / "bulges.dxf", DxfOf(CupOfBulges()));
    Write(dir / "map.toml", "[layer.IRON]\nkind = \"iron\"\nname = \"cup\"\nmu_r = 1000\n");
    const std::string map = (dir / "map.toml").string();
    const DxfImport lines = ImportDxf((dir / "lines.dxf").string(), map, std::nullopt, 1e-3);
    const DxfImport bulges = ImportDxf((dir / "bulges.dxf").string(), map, std::nullopt, 1e-3);
    // The points are compared by index, so both drawings must give the contour with the same
    // start, direction and chords.
    ExpectNear(Lengths(lines.Result), Lengths(bulges.Result));

    // The drawing is 15 x 11 mm: chords of sagitta at most 1e-3 of its diagonal, every point on the arc.
    const double error = 1e-3 * std::hypot(15.0, 11.0);
    // The disc is drawn first, so the cup is the second part. The allowed error comes to about
    // 0.0186 mm, the diagonal being about 18.6 mm.
    const auto& cup = std::get<IronPart>(lines.Result.Parts[1]).Outline;
    // The corner (12, 0) also lies in the quadrant searched, but it is the arc's centre; asking
    // for a distance above 1 drops it and keeps the arc's two ends.
    std::vector<std::array<double, 2>> onArc;
    for (const auto& p : cup)
        if (p[0] >= 12 && p[1] <= 0 && std::hypot(p[0] - 12, p[1]) > 1)
            onArc.push_back(p);
    ASSERT_GT(onArc.size(), 4u);
    double worst = 0;
    for (std::size_t i = 0; i < onArc.size(); ++i) {
        EXPECT_NEAR(std::hypot(onArc[i][0] - 12, onArc[i][1]), 3, 1e-12);
        if (i + 1 < onArc.size()) {
            // A chord's sagitta is the radius less the distance from the centre to the chord's
            // middle. Eight equal chords are the fewest that fit: half a chord is about 0.294 and
            // the sagitta about 0.0144, while seven would give about 0.0189, above the limit.
            const double half = std::hypot(onArc[i + 1][0] - onArc[i][0], onArc[i + 1][1] - onArc[i][1]) / 2;
            worst = std::max(worst, 3 - std::sqrt(9 - half * half));
        }
    }
    EXPECT_LE(worst, error);
    EXPECT_GT(worst, error / 4);  // not needlessly fine

    // The field is the polygon's: that of the design file written with these chords, read back.
    const Design polygon = ParseDesign(FormatDesign(lines.Result), "polygon.toml");
    const FieldEvaluator fromArcs(lines.Result, SolverKind::Exact);
    const FieldEvaluator fromPolygon(polygon, SolverKind::Exact);
    // The four points lie on the axis above the disc, between the disc and the cup's wall, above
    // the wall, and outside the cup. The fields are compared with ==, so every coordinate must
    // survive being written and read.
    for (const auto& [r, z] : {std::array<double, 2>{0, 8}, {5, 7}, {13.5, 10}, {18, -2}}) {
        const FieldSample a = fromArcs.At(r, z), b = fromPolygon.At(r, z);
        EXPECT_EQ(a.Br, b.Br) << r << ", " << z;
        EXPECT_EQ(a.Bz, b.Bz) << r << ", " << z;
    }
    fs::remove_all(dir);
}

TEST(Dxf, LayerNamesAndMapsGiveAMagnetsAngle)
{
    // One layer name and what must be read from it. Angle is empty when the name gives a direction
    // as a word. Word holds the direction expected beside it: 180 degrees is also -z, while the
    // other angles in the table go with PlusR.
    struct Case {
        const char* Layer;
        std::optional<double> Angle;
        Direction Word;
        const char* Material;
        const char* Name;
    };
    // The hyphen has several roles here: a sign in @-22.5, part of the exponent in 1e-05, a
    // direction in MAGNET-Z, and otherwise a separator before a material or a name. A name without
    // a material gets N42.
    const std::vector<Case> cases = {
        {"MAGNET@30", 30, Direction::PlusR, "N42", ""},
        {"magnet@-22.5-N52", -22.5, Direction::PlusR, "N52", ""},
        {"MAGNET@1e-05_ring", 1e-05, Direction::PlusR, "N42", "ring"},
        {"MAGNET@180", 180, Direction::MinusZ, "N42", ""},
        {"magnet:N42:30", 30, Direction::PlusR, "N42", ""},
        {"MAGNET:ring:-45", -45, Direction::PlusR, "N42", "ring"},
        {"MAGNET:N52:+r", std::nullopt, Direction::PlusR, "N52", ""},
        {"MAGNET:-z", std::nullopt, Direction::MinusZ, "N42", ""},
        {"MAGNET-Z-disc", std::nullopt, Direction::MinusZ, "N42", "disc"},
    };
    for (const Case& c : cases) {
        const auto rule = RuleOfLayerName(c.Layer);
        // The rule is an optional, so the test must stop here if it is empty, before the lines
        // below dereference it.
        ASSERT_TRUE(rule) << c.Layer;
        EXPECT_EQ(rule->Type, LayerRule::Magnet) << c.Layer;
        EXPECT_EQ(rule->Angle, c.Angle) << c.Layer;
        EXPECT_EQ(rule->Magnetisation, c.Word) << c.Layer;
        EXPECT_EQ(rule->Material, c.Material) << c.Layer;
        EXPECT_EQ(rule->Name, c.Name) << c.Layer;
    }
    // Each of these must give no rule at all: an angle that is absent, followed by other text or
    // not a number, an unknown direction, one field too many, or no direction.
    for (const char* notAPart : {"MAGNET@", "MAGNET@x", "MAGNET@30x", "MAGNET@nan", "MAGNET:N42:up", "MAGNET:a:b:30", "MAGNET"})
        EXPECT_FALSE(RuleOfLayerName(notAPart)) << notAPart;

    const fs::path dir = Folder("angles");
    // The angle of 400 stands on the seventh line of this text, the line number the message must
    // give; the valid PM table before it must not hide it.
    Write(dir / "map.toml", "[layer.PM]\nkind = \"magnet\"\nmagnetisation = 30\noutline = true\n"
                            "[layer.BAD]\nkind = \"magnet\"\nmagnetisation = 400\n");
    try {
        ReadLayerMap((dir / "map.toml").string());
        ADD_FAILURE() << "an angle of 400 degrees accepted";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("map.toml:7: layer.BAD.magnetisation: expected an angle"), std::string::npos)
            << e.what();
    }
    Write(dir / "map.toml", "[layer.PM]\nkind = \"magnet\"\nmagnetisation = 30\noutline = true\n");
    // The rule is copied, not bound by reference, because the table it is looked up in is a
    // temporary that ends with this statement.
    const LayerRule mapped = ReadLayerMap((dir / "map.toml").string()).at("PM");
    EXPECT_EQ(mapped.Angle, 30);
    EXPECT_TRUE(mapped.Polygon);

    // A trapezoid with a rounded corner on a layer at an angle is a polygon magnet, the bulge's
    // chords among its corners; a rectangle is still a magnet of r and z, unless the map says.
    Write(dir / "shapes.dxf",
          DxfOf(Polyline("MAGNET@30-cone", 0x10, {{1, 0}, {5, 0}, {4, 3}, {1, 3}}, {0, 0.2}) +
                Polyline("MAGNET:N52:-r", 0x11, {{6, 0}, {8, 0}, {8, 2}, {6, 2}}) +
                Polyline("PM", 0x12, {{10, 0}, {12, 0}, {12, 2}, {10, 2}})));
    const Design got = ImportDxf((dir / "shapes.dxf").string(), (dir / "map.toml").string(), std::nullopt, 1e-3).Result;
    ASSERT_EQ(got.Parts.size(), 3u);
    const auto& cone = std::get<MagnetPart>(got.Parts[0]);
    EXPECT_EQ(cone.Angle, 30);
    // Four corners were drawn, so more than six means that the bulge added at least three points
    // between its ends.
    EXPECT_GT(cone.Outline.size(), 6u);
    EXPECT_EQ(cone.Outline.front(), (std::array<double, 2>{1, 0}));
    // A polygon magnet also carries the bounds of its outline: the smallest r is 1 and the highest
    // z is 3.
    EXPECT_EQ(cone.RInner, 1);
    EXPECT_EQ(cone.ZTop, 3);
    EXPECT_GT(cone.ROuter, 5);  // the bulge bends the edge from (5, 0) outward
    const auto& block = std::get<MagnetPart>(got.Parts[1]);
    EXPECT_TRUE(block.Outline.empty());
    EXPECT_EQ(block.Magnetisation, Direction::MinusR);
    EXPECT_EQ(block.Material, "N52");
    EXPECT_EQ(std::vector<double>({block.RInner, block.ROuter, block.ZBottom, block.ZTop}),
              std::vector<double>({6, 8, 0, 2}));
    // The same kind of rectangle as the block before, but outline = true in the map keeps it as a
    // polygon of four corners.
    const auto& square = std::get<MagnetPart>(got.Parts[2]);
    EXPECT_EQ(square.Outline.size(), 4u);
    EXPECT_EQ(square.Angle, 30);
    fs::remove_all(dir);
}

TEST(Dxf, RefusesWhatADesignCannotHoldNamingTheEntity)
{
    const fs::path dir = Folder("refused");
    // Each case pairs a drawing with a piece of the message it must cause. In the first, three
    // lines leave the side from (0, 4) to (0, 0) missing; in the second, the coil's corner region
    // around (4.5, 1.5) lies inside the iron triangle.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {DxfOf(Line("IRON", 0x50, 0, 0, 5, 0) + Line("IRON", 0x51, 5, 0, 5, 5) + Line("IRON", 0x52, 5, 5, 0, 4)),
         "LINE 52 on layer IRON: the contour is open at (0, 4)"},
        {DxfOf(Polyline("IRON", 0x60, {{0, 0}, {5, 0}, {5, 5}}) + Polyline("COIL", 0x61, {{4, 1}, {8, 1}, {8, 2}, {4, 2}})),
         "LWPOLYLINE 61 on layer COIL overlaps LWPOLYLINE 60 on layer IRON"},
        {DxfOf(Polyline("IRON", 0x70, {{-1, 0}, {5, 0}, {5, 5}})), "LWPOLYLINE 70 on layer IRON: the point (-1, 0) lies at r < 0"},
        {DxfOf(Polyline("COIL", 0x80, {{1, 0}, {5, 0}, {5, 5}, {1, 4}})),
         "LWPOLYLINE 80 on layer COIL: a coil must be a rectangle"},
        {DxfOf(Polyline("MAGNET@30", 0x81, {{0, 0}, {5, 0}, {0, 5}, {5, 5}})), "LWPOLYLINE 81 on layer MAGNET@30: the magnet's outline: point 4 (5, 5): the edge from it crosses"},
        {DxfOf(Polyline("MAGNET@400", 0x82, {{0, 0}, {5, 0}, {5, 5}})),
         "LWPOLYLINE 82 on layer MAGNET@400: the angle must be from -360 to 360"},
        {DxfOf(Polyline("IRON", 0x90, {{0, 0}, {5, 0}, {0, 5}, {5, 5}})), "LWPOLYLINE 90 on layer IRON: "},
        {DxfOf(Polyline("COIL", 0xA0, {{1, 0}, {5, 0}, {5, 5}, {1, 5}}), 0), "$INSUNITS is 0, not mm, cm, m or in"},
        {DxfOf(Line("FRAME", 0xB0, 0, 0, 5, 0)), "no closed region on a part's layer"},
        {DxfOf(Polyline("SPHERE+Z", 0xC0, {{0, 0}, {2, 0}, {2, 2}, {0, 2}})),
         "LWPOLYLINE C0 on layer SPHERE+Z: a sphere must be a half-disc on the axis"},
        // An end angle of -1e300 once turned the arc for ever.
        {DxfOf(Arc("IRON", 0xD0, 0, 0, 1, 0, -1e300)), "ARC D0 on layer IRON: "},
        // A bulge of a circle far larger than the drawing would take endless chords.
        {DxfOf(Polyline("IRON", 0xD1, {{0, 0}, {1, 0}, {1, 1}}, {1e300})),
         "LWPOLYLINE D1 on layer IRON: an arc of radius"},
        // A line inside a polyline's vertices ends the polyline (it once kept a dangling pointer).
        {DxfOf("  0\nPOLYLINE\n  5\nE0\n  8\nIRON\n 66\n1\n 70\n1\n  0\nVERTEX\n  8\nIRON\n 10\n0\n 20\n0\n" +
               Line("IRON", 0xE1, 0, 0, 1, 1) + "  0\nVERTEX\n  8\nIRON\n 10\n1\n 20\n0\n  0\nSEQEND\n  8\nIRON\n"),
         "on layer IRON"},
    };
    for (const auto& [text, message] : cases) {
        Write(dir / "bad.dxf", text);
        try {
            ImportDxf((dir / "bad.dxf").string(), std::nullopt, std::nullopt, 1e-3);
            // Reached only when the import did not throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted, expected: " << message;
        } catch (const InputError& e) {
            // The text is searched for anywhere in the message, so a case may give only the part
            // that names the entity.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The unit given wins over a header without one; other layers are reported left out.
    Write(dir / "unit.dxf", DxfOf(Polyline("COIL", 0xA0, {{1, 0}, {5, 0}, {5, 5}, {1, 5}}) +
                                   Line("DIMENSIONS", 0xA1, 0, 0, 9, 9), 0));
    // The same coil with the same unitless header is refused in the cases above; here only the
    // unit argument differs.
    const DxfImport in = ImportDxf((dir / "unit.dxf").string(), std::nullopt, LengthUnit::Inch, 1e-3);
    EXPECT_EQ(in.Result.Unit, LengthUnit::Inch);
    EXPECT_EQ(in.Report.back(), "layer DIMENSIONS: 1 entity left out (not a part's layer)");
    // A layer's name in a single-byte code page is read as Latin-1, so that the design file holds it.
    Write(dir / "latin1.dxf", DxfOf(Polyline("COIL-Spule\xE4", 0xA0, {{1, 0}, {5, 0}, {5, 5}, {1, 5}})));
    const Design coil = ImportDxf((dir / "latin1.dxf").string(), std::nullopt, std::nullopt, 1e-3).Result;
    // The single byte E4 becomes two in UTF-8: its top two bits give C3 and its low six bits give
    // A4.
    EXPECT_EQ(NameOf(coil.Parts[0]), "Spule\xC3\xA4");
    EXPECT_EQ(ParseDesign(FormatDesign(coil), "latin1.toml"), coil);
    fs::remove_all(dir);
}

}  // namespace
