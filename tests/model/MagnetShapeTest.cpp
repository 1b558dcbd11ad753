// Magnets magnetised at an angle and magnets of a polygon cross-section: the words' angles take
// the words' paths bit for bit, any angle is the sum of its axial and radial parts, a rectangle
// given as an outline is the rectangular magnet, the conical sheet against the mpmath table
// (scripts/reference/cone-sheet.py) and against a staircase of thin rings, its gradient against
// differences of its field, its far-zone series against the sum along it, the design file's
// round trip and its refusals.

#include "model/data/Design.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/sources/AxialSeries.h"
#include "model/sources/ConeSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Most checks here write a design as text, parse it, hand it to a FieldEvaluator and compare its
// At and Flux with those of a second design that must give the same field. OneMagnet wraps a
// magnet's table into such a text, and kPoints is the shared set of (r, z) places. The cone sheet
// tests mostly go below that level and call the source functions directly, against a table,
// differences or a series. Tolerances are scaled by the size of the field or flux compared, with
// small floors where that can vanish. The tests share only constants, so their order does not
// matter.
Design OneMagnet(const std::string& table)
{
    return ParseDesign("unit = \"mm\"\n\n[[magnet]]\n" + table + "br = 1.2\n", "shape.toml");
}

// For the ring r 1..5, z 0..3 used below, these take in the axis, the inside (3, 0.25), the faces
// (2, 0), (5, 1) and (4.2, 3), the outside, and negative r.
const double kPoints[][2] = {{0, 0}, {0, 7.5}, {1.5, 2}, {3, 0.25}, {5, 5}, {6, -2}, {-4, 3}, {20, 30}, {0.2, -40},
                             {2, 0}, {5, 1}, {4.2, 3}};

TEST(AngledMagnet, WordsAngleTakesTheWordsPathBitForBit)
{
    // The numbers include two spellings of one direction: 180 and -180.0 are both -z, 270 and -90
    // are both -r.
    const std::pair<const char*, const char*> pairs[] = {
        {"\"+z\"", "0"}, {"\"+r\"", "90"}, {"\"-z\"", "180"}, {"\"-z\"", "-180.0"}, {"\"-r\"", "270"}, {"\"-r\"", "-90"}};
    for (const auto& [word, number] : pairs) {
        const std::string shape = "r = [1, 5]\nz = [0, 3]\n";
        const FieldEvaluator a(OneMagnet(shape + "magnetisation = " + word + "\n"), SolverKind::Exact);
        const FieldEvaluator b(OneMagnet(shape + "magnetisation = " + number + "\n"), SolverKind::Exact);
        for (const auto& p : kPoints) {
            const FieldSample fa = a.At(p[0], p[1]), fb = b.At(p[0], p[1]);
            // There is no tolerance on purpose: in doubles the cosine of 90 degrees comes out near
            // 6e-17 and not 0, so mixing the two parts by sine and cosine could change the last
            // bits.
            EXPECT_EQ(fa.Br, fb.Br) << word << " " << number << " at " << p[0] << ", " << p[1];
            EXPECT_EQ(fa.Bz, fb.Bz) << word << " " << number;
            EXPECT_EQ(a.Flux(p[0], p[1]), b.Flux(p[0], p[1])) << word << " " << number;
        }
    }
}

TEST(AngledMagnet, IsCosAxialPlusSinRadial)
{
    const std::string shape = "r = [1, 5]\nz = [0, 3]\n";
    const FieldEvaluator axial(OneMagnet(shape + "magnetisation = \"+z\"\n"), SolverKind::Exact);
    const FieldEvaluator radial(OneMagnet(shape + "magnetisation = \"+r\"\n"), SolverKind::Exact);
    // std::to_string writes six decimals, so 1e-3 arrives as 0.001000; an angle with more decimals
    // would be parsed as a different one from the angle used for c and s.
    for (const double degrees : {30.0, 137.5, -60.0, 1e-3, 359.0}) {
        const FieldEvaluator angled(OneMagnet(shape + "magnetisation = " + std::to_string(degrees) + "\n"),
                                    SolverKind::Exact);
        // At 30 degrees the expected field is 0.866 of the axial one plus 0.5 of the radial one;
        // at 137.5 the axial share is negative, -0.737.
        const double c = std::cos(degrees * std::numbers::pi / 180), s = std::sin(degrees * std::numbers::pi / 180);
        for (const auto& p : kPoints) {
            const FieldSample fa = axial.At(p[0], p[1]), fr = radial.At(p[0], p[1]), f = angled.At(p[0], p[1]);
            const double br = c * fa.Br + s * fr.Br, bz = c * fa.Bz + s * fr.Bz;
            // The scale adds the sizes of both parts instead of taking the size of the result,
            // because the parts can cancel and leave a small sum that still carries their
            // rounding.
            const double scale = std::hypot(fa.Br, fa.Bz) + std::hypot(fr.Br, fr.Bz);
            EXPECT_NEAR(f.Br, br, 1e-15 * scale) << degrees << " at " << p[0] << ", " << p[1];
            EXPECT_NEAR(f.Bz, bz, 1e-15 * scale) << degrees << " at " << p[0] << ", " << p[1];
            const double pa = axial.Flux(p[0], p[1]), pr = radial.Flux(p[0], p[1]);
            // The 1e-300 keeps the tolerance above zero where both fluxes are zero.
            EXPECT_NEAR(angled.Flux(p[0], p[1]), c * pa + s * pr, 1e-15 * (std::abs(pa) + std::abs(pr)) + 1e-300);
        }
    }
}

TEST(PolygonMagnet, RectangleOutlineIsTheRectangularMagnet)
{
    for (const char* m : {"\"+z\"", "\"-r\"", "30"}) {
        const FieldEvaluator box(OneMagnet(std::string("r = [1, 5]\nz = [0, 3]\nmagnetisation = ") + m + "\n"),
                                 SolverKind::Exact);
        const FieldEvaluator outline(
            OneMagnet(std::string("outline = [[1, 0], [5, 0], [5, 3], [1, 3]]\nmagnetisation = ") + m + "\n"),
            SolverKind::Exact);
        // The same corners in the opposite order: the signed area goes from +12 to -12, and the
        // field must not change sign with it.
        const FieldEvaluator clockwise(
            OneMagnet(std::string("outline = [[1, 3], [5, 3], [5, 0], [1, 0]]\nmagnetisation = ") + m + "\n"),
            SolverKind::Exact);
        for (const auto& p : kPoints) {
            const FieldSample a = box.At(p[0], p[1]);
            // The added 1e-3 stops the tolerance from shrinking below 1e-16 where the field is
            // weak.
            const double scale = std::hypot(a.Br, a.Bz) + 1e-3;
            for (const FieldEvaluator* e : {&outline, &clockwise}) {
                const FieldSample b = e->At(p[0], p[1]);
                EXPECT_NEAR(a.Br, b.Br, 1e-13 * scale) << m << " at " << p[0] << ", " << p[1];
                EXPECT_NEAR(a.Bz, b.Bz, 1e-13 * scale) << m << " at " << p[0] << ", " << p[1];
                const double pa = box.Flux(p[0], p[1]);
                EXPECT_NEAR(pa, e->Flux(p[0], p[1]), 1e-13 * (std::abs(pa) + 1));
            }
        }
    }
}

TEST(ConeSheet, MatchesTheMpmathTable)
{
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/model/cone-sheet.txt");
    // Without this stop a missing file would run the loop zero times and be reported only by the
    // count at the end.
    ASSERT_TRUE(in) << "cone-sheet.txt";
    std::string line;
    int count = 0;
    double worstB = 0, worstPsi = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        double r1, z1, r2, z2, r, z, br, bz, psi;
        row >> r1 >> z1 >> r2 >> z2 >> r >> z >> br >> bz >> psi;
        const sources::ConeSheet c{r1, z1, r2, z2, 1};
        const auto v = sources::ConeField(c, r, z);
        // Errors are measured against the length of the whole vector, since one component may be
        // zero by itself, as Br is on the axis. A row therefore needs a reference field that is
        // not zero.
        const double b = std::hypot(br, bz);
        worstB = std::max(worstB, std::hypot(v.Br - br, v.Bz - bz) / b);
        // At r = 0 the denominator gets 1 added, so a tiny residue is not divided by almost
        // nothing. This affects only the printed figure; the check on Psi below has no such
        // allowance.
        worstPsi = std::max(worstPsi, std::abs(v.Psi - psi) / (std::abs(psi) + 1e-300 + (r == 0 ? 1 : 0)));
        EXPECT_NEAR(v.Br, br, 1e-12 * b) << line;
        EXPECT_NEAR(v.Bz, bz, 1e-12 * b) << line;
        EXPECT_NEAR(v.Psi, psi, 1e-12 * std::abs(psi) + 1e-300) << line;
        ++count;
    }
    // Guards against an empty or shortened table, which would otherwise pass with few comparisons
    // or none.
    EXPECT_GE(count, 100);
    std::cout << "cone sheet vs mpmath at " << count << " points: |B| error " << worstB << ", psi " << worstPsi << "\n";
}

// The polygon (0, 0), (2, 0), (1, 1), (0, 1) magnetised along +z against a stack of n solid
// cylinders, each as wide as the slanted edge at its middle height: the midpoint rule's error
// falls as 1/n^2.
TEST(ConeSheet, StaircaseOfRingsConvergesToTheSlantedEdge)
{
    const Design polygon = OneMagnet("outline = [[0, 0], [2, 0], [1, 1], [0, 1]]\nmagnetisation = \"+z\"\n");
    const FieldEvaluator exact(polygon, SolverKind::Exact);
    // All four points lie about 1 or more from the polygon, far beyond the height of a step, so
    // the stairs look smooth from there and the error can follow 1/n^2.
    const double at[][2] = {{0, 2}, {3, 0.5}, {1, -1}, {2.5, 2}};
    double previous = 0;
    for (const int n : {50, 100, 200, 400}) {
        std::string text = "unit = \"mm\"\n";
        for (int i = 0; i < n; ++i) {
            // With n = 50 the first cylinder spans z 0 to 0.02 and has its middle at 0.01, so its
            // radius is 1.99 on the slanted edge r = 2 - z. For the four values of n these numbers
            // fit in the six decimals of std::to_string; another n could add rounding to the
            // shape.
            const double z0 = double(i) / n, z1 = double(i + 1) / n, zm = (i + 0.5) / n;
            text += "\n[[magnet]]\nr = [0, " + std::to_string(2 - zm) + "]\nz = [" + std::to_string(z0) + ", " +
                    std::to_string(z1) + "]\nbr = 1.2\nmagnetisation = \"+z\"\n";
        }
        const FieldEvaluator stairs(ParseDesign(text, "stairs.toml"), SolverKind::Exact);
        double error = 0;
        for (const auto& p : at) {
            const FieldSample a = exact.At(p[0], p[1]), b = stairs.At(p[0], p[1]);
            error = std::max(error, std::hypot(a.Br - b.Br, a.Bz - b.Bz) / std::hypot(a.Br, a.Bz));
        }
        // Each n doubles the last, so the worst error should fall about fourfold; 3.5 leaves room
        // for higher terms. The first round has nothing to compare with, which the 0 marks.
        if (previous > 0)
            EXPECT_GT(previous / error, 3.5) << n << " rings: " << error << " after " << previous;
        previous = error;
    }
    EXPECT_LT(previous, 1e-5);
}

TEST(ConeSheet, GradientIsTheFieldsDifferencesAndTheSeriesTheSum)
{
    const sources::ConeSheet c{1, 0, 2, 1, 1.7};
    for (const auto& p : {std::array<double, 2>{1.2, 0.6}, {2.3, 0.2}, {0.0, 0.5}, {1.5, 0.4}, {-1.7, 1.1}}) {
        // A central difference errs by about h squared, 1e-10, times the third derivative, and by
        // rounding of about 1e-16 / h = 1e-11. That fits under 1e-7 even at (1.5, 0.4), only 0.07
        // from the sheet.
        const double h = 1e-5;
        const auto g = sources::ConeGradient(c, p[0], p[1]);
        const auto xr = sources::ConeField(c, p[0] + h, p[1]), xl = sources::ConeField(c, p[0] - h, p[1]);
        const auto zu = sources::ConeField(c, p[0], p[1] + h), zd = sources::ConeField(c, p[0], p[1] - h);
        const double scale = std::abs(g.dBr_dr) + std::abs(g.dBr_dz) + std::abs(g.dBz_dr) + std::abs(g.dBz_dz);
        // On the axis the differences in r would straddle r = 0 and are left out. dBz_dr is still
        // tied to dBr_dz there by the curl check below, while dBr_dr is not compared.
        if (p[0] != 0) {
            EXPECT_NEAR(g.dBr_dr, (xr.Br - xl.Br) / (2 * h), 1e-7 * scale) << p[0] << ", " << p[1];
            EXPECT_NEAR(g.dBz_dr, (xr.Bz - xl.Bz) / (2 * h), 1e-7 * scale) << p[0] << ", " << p[1];
        }
        EXPECT_NEAR(g.dBr_dz, (zu.Br - zd.Br) / (2 * h), 1e-7 * scale) << p[0] << ", " << p[1];
        EXPECT_NEAR(g.dBz_dz, (zu.Bz - zd.Bz) / (2 * h), 1e-7 * scale) << p[0] << ", " << p[1];
        // Out of the current, curl B = 0.
        EXPECT_NEAR(g.dBr_dz, g.dBz_dr, 1e-11 * scale) << p[0] << ", " << p[1];
    }
    // The other two lists are empty, so the series holds the cone sheet's share alone.
    const sources::AxialSeries s = sources::MakeAxialSeries({}, {}, {c});
    ASSERT_TRUE(s.usable);
    for (const auto& p : {std::array<double, 2>{3, 0.5}, {0, 4}, {2.1, -1.6}, {-8, 20}}) {
        // The zone test takes the distance from the axis, hence the absolute value, while
        // SeriesField gets r with its sign. Stopping here keeps a badly placed point from looking
        // like an inaccurate series.
        ASSERT_TRUE(sources::InSeriesZone(s, std::abs(p[0]), p[1]));
        const auto a = sources::SeriesField(s, p[0], p[1], true), b = sources::ConeField(c, p[0], p[1]);
        const double scale = std::hypot(b.Br, b.Bz);
        EXPECT_NEAR(a.Br, b.Br, 1e-13 * scale) << p[0] << ", " << p[1];
        EXPECT_NEAR(a.Bz, b.Bz, 1e-13 * scale) << p[0] << ", " << p[1];
        EXPECT_NEAR(a.Psi, b.Psi, 1e-13 * std::abs(b.Psi) + 1e-300) << p[0] << ", " << p[1];
    }
}

TEST(PolygonMagnet, DesignFileKeepsWhatWasRead)
{
    const std::string text = "unit = \"mm\"\ntemperature = 20\n\n[[magnet]]\nname = \"cone\"\n"
                             "outline = [[0, 0], [3, 0], [1.5, 2]]\nbr = 1.2\nmagnetisation = 30\nslices = 40\n"
                             "\n[[magnet]]\nr = [1, 2]\nz = [3, 4]\nbr = 1\nmagnetisation = 90\nslices = 40\n";
    const Design d = ParseDesign(text, "round.toml");
    const auto& cone = std::get<MagnetPart>(d.Parts[0]);
    // The outline's bounding box fills the ring's own fields: r 0 to 3, with the top at z = 2.
    EXPECT_EQ(cone.RInner, 0);
    EXPECT_EQ(cone.ROuter, 3);
    EXPECT_EQ(cone.ZTop, 2);
    EXPECT_EQ(*cone.Angle, 30);
    const auto& ring = std::get<MagnetPart>(d.Parts[1]);
    // An angle of 90 is read as the direction +r, yet the written file must still say 90 and not
    // the word, as checked below.
    EXPECT_EQ(ring.Magnetisation, Direction::PlusR);
    const std::string written = FormatDesign(d);
    EXPECT_NE(written.find("outline = [[0, 0], [3, 0], [1.5, 2]]"), std::string::npos) << written;
    EXPECT_NE(written.find("magnetisation = 30\n"), std::string::npos) << written;
    EXPECT_NE(written.find("magnetisation = 90\n"), std::string::npos) << written;
    // The second parse uses another file name, so equality must not depend on where a design was
    // read from.
    EXPECT_EQ(ParseDesign(written, "again.toml"), d);
}

TEST(PolygonMagnet, RefusesWithThePlace)
{
    // Each message begins with the line blamed: 3 is the [[magnet]] header, used when a key is
    // missing or two forms clash, and 4 or 6 is the line of the faulty key itself.
    const std::pair<std::string, std::string> cases[] = {
        {"outline = [[0, 0], [3, 0], [1.5, 2]]\nr = [0, 1]\nmagnetisation = \"+z\"\n",
         "shape.toml:3: outline: give either outline or r and z, not both"},
        {"outline = [[0, 0], [3, 0], [3, 0]]\nmagnetisation = \"+z\"\n", "shape.toml:4: outline:"},
        {"z = [0, 1]\nmagnetisation = \"+z\"\n", "shape.toml:3: r: missing"},
        {"r = [0, 1]\nz = [0, 1]\nmagnetisation = 400\n", "shape.toml:6: magnetisation: expected an angle"},
    };
    for (const auto& [table, message] : cases) {
        try {
            OneMagnet(table);
            // Reached only when the table was accepted.
            ADD_FAILURE() << table;
        } catch (const InputError& e) {
            // A substring is enough, so a case may give just the place and the key and leave the
            // rest of the wording free.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The slices have no model of them, and say which part.
    for (const char* table : {"outline = [[0, 0], [3, 0], [1.5, 2]]\nmagnetisation = \"+z\"\n",
                              "r = [0, 1]\nz = [0, 1]\nmagnetisation = 45\n"}) {
        try {
            // Both tables are valid designs, so the refusal expected is the one for
            // SolverKind::Slices, which the text checked below tells apart from a parsing error.
            const FieldEvaluator e(OneMagnet(table), SolverKind::Slices);
            ADD_FAILURE() << table;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find("has no sliced model"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("magnet"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
