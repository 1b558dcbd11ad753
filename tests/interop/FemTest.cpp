// Text models of the finite-element package: the example's disc over a plate is the hand-written
// design (its field bit for bit), magnets of any outline and direction, a coil of a circuit, and
// the problems a design cannot hold.
#include "interop/FemModel.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

std::string ExampleText()
{
    std::ifstream in(MORVANT_EXAMPLES "/disc-over-plate.fem");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The example with its text changed, written to a file of its own.
std::string Changed(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits)
{
    std::string text = ExampleText();
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    const fs::path path = fs::temp_directory_path() / (std::to_string(::getpid()) + "-" + name + ".fem");
    std::ofstream(path) << text;
    return path.string();
}

TEST(Fem, TheExampleIsTheHandWrittenDesignFieldForField)
{
    const FemImport in = ImportFem(MORVANT_EXAMPLES "/disc-over-plate.fem");
    const Design hand = ReadDesignFile(MORVANT_TEST_DATA "/interop/disc-over-plate.toml");
    EXPECT_EQ(in.Result, hand);
    const FieldEvaluator imported(in.Result, SolverKind::Exact), written(hand, SolverKind::Exact);
    for (const auto& [r, z] : {std::array<double, 2>{0, 0.5}, {5, 8}, {12, 3}, {20, -8}, {3, -2}}) {
        const FieldSample a = imported.At(r, z), b = written.At(r, z);
        EXPECT_EQ(a.Br, b.Br) << r << ", " << z;
        EXPECT_EQ(a.Bz, b.Bz) << r << ", " << z;
    }
    // Block by block: air left out, the magnet's mu_r and the plate's conductivity said.
    ASSERT_GE(in.Report.size(), 4u);
    EXPECT_NE(in.Report[1].find("\"Air\": air: left out"), std::string::npos);
    EXPECT_NE(in.Report[2].find("its mu_r 1.05 taken as 1"), std::string::npos);
}

TEST(Fem, MagnetsOfAnyDirectionAndOutline)
{
    // The plate made air: the disc alone, magnetised at 30 degrees from +r toward +z, is 60 degrees
    // from +z toward +r, so its field is cos 30 that of the disc along +r plus sin 30 that along +z.
    const std::string tilted = Changed("tilted", {{"5\t3.5\t2\t-1\t0\t90", "5\t3.5\t2\t-1\t0\t30"},
                                                  {"15\t-2.5\t3", "15\t-2.5\t1"}});
    const FemImport in = ImportFem(tilted);
    ASSERT_EQ(in.Result.Parts.size(), 1u);
    const auto& disc = std::get<MagnetPart>(in.Result.Parts[0]);
    EXPECT_EQ(disc.Angle, 60);
    EXPECT_TRUE(disc.Outline.empty());
    EXPECT_NE(in.Report[2].find("magdir 30 from +r: 60 degrees from +z toward +r"), std::string::npos) << in.Report[2];
    Design alongR = in.Result, alongZ = in.Result;
    for (const auto& [d, word] : {std::pair{&alongR, Direction::PlusR}, std::pair{&alongZ, Direction::PlusZ}}) {
        auto& m = std::get<MagnetPart>(d->Parts[0]);
        m.Angle.reset();
        m.Magnetisation = word;
    }
    const FieldEvaluator atAngle(in.Result, SolverKind::Exact), r(alongR, SolverKind::Exact), z(alongZ, SolverKind::Exact);
    const double c = std::cos(M_PI / 6), s = 0.5;
    for (const auto& [pr, pz] : {std::array<double, 2>{0, 8}, {5, 0}, {12, 3.5}, {4, 3}, {20, -8}}) {
        const FieldSample a = atAngle.At(pr, pz), br = r.At(pr, pz), bz = z.At(pr, pz);
        const double scale = std::hypot(br.Br, br.Bz) + std::hypot(bz.Br, bz.Bz);
        EXPECT_NEAR(a.Br, c * br.Br + s * bz.Br, 1e-9 * scale) << pr << ", " << pz;
        EXPECT_NEAR(a.Bz, c * br.Bz + s * bz.Bz, 1e-9 * scale) << pr << ", " << pz;
    }
    // Exactly the other way (210 degrees from +r) the field turns over.
    const std::string opposite = Changed("opposite", {{"5\t3.5\t2\t-1\t0\t90", "5\t3.5\t2\t-1\t0\t210"},
                                                      {"15\t-2.5\t3", "15\t-2.5\t1"}});
    const FemImport back = ImportFem(opposite);
    EXPECT_EQ(std::get<MagnetPart>(back.Result.Parts[0]).Angle, -120);
    const FieldSample a = atAngle.At(12, 3.5), b = FieldEvaluator(back.Result, SolverKind::Exact).At(12, 3.5);
    EXPECT_NEAR(a.Br, -b.Br, 1e-12 * std::abs(a.Br));
    EXPECT_NEAR(a.Bz, -b.Bz, 1e-12 * std::abs(a.Bz));

    // The disc's outer side an arc through 90 degrees bulging outward, in chords of at most 10
    // degrees: a polygon magnet of the four corners and the arc's eight inner points.
    const std::string arc = Changed("arc", {{"[NumSegments] = 11", "[NumSegments] = 10"},
                                            {"6\t7\t-1\t0\t0\t0\n", ""},
                                            {"[NumArcSegments] = 1\n", "[NumArcSegments] = 2\n6\t7\t90\t10\t0\t0\t0\n"}});
    const FemImport rounded = ImportFem(arc);
    const auto& bulged = std::get<MagnetPart>(rounded.Result.Parts[0]);
    ASSERT_EQ(bulged.Outline.size(), 12u);
    EXPECT_EQ(bulged.Magnetisation, Direction::PlusZ);
    int onArc = 0;
    for (const auto& p : bulged.Outline)
        if (p[0] > 10) {
            EXPECT_NEAR(std::hypot(p[0] - 7.5, p[1] - 3.5), std::hypot(2.5, 2.5), 1e-12);
            ++onArc;
        }
    EXPECT_EQ(onArc, 8);
    // The arc's outermost points are 5 degrees either side of its middle.
    EXPECT_NEAR(bulged.ROuter, 7.5 + std::hypot(2.5, 2.5) * std::cos(M_PI / 36), 1e-12);
    for (const auto& path : {tilted, opposite, arc})
        fs::remove(path);
}

TEST(Fem, CoilsOfCircuitsAndOfCurrentDensity)
{
    // The disc becomes a coil: in a series circuit of 3 A with 200 turns, then carrying 2 MA/m^2.
    const std::string series = Changed("series", {{"<H_c> = 909456.817668", "<H_c> = 0"},
                                                  {"<Sigma> = 0.667", "<Sigma> = 0"},
                                                  {"[CircuitProps]  = 0", "[CircuitProps]  = 1\n  <BeginCircuit>\n    <CircuitName> = \"drive\"\n    <TotalAmps_re> = 3\n    <TotalAmps_im> = 0\n    <CircuitType> = 1\n  <EndCircuit>"},
                                                  {"5\t3.5\t2\t-1\t0\t90\t0\t0\t0", "5\t3.5\t2\t-1\t1\t0\t0\t200\t0"}});
    const FemImport inSeries = ImportFem(series);
    const auto& coil = std::get<CoilPart>(inSeries.Result.Parts[0]);
    EXPECT_EQ(coil.Turns, 200);
    EXPECT_EQ(coil.Current, 3);
    const std::string density =
        Changed("density", {{"<H_c> = 909456.817668\n    <H_cAngle> = 0\n    <J_re> = 0", "<H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 2"},
                            {"<Sigma> = 0.667", "<Sigma> = 0"}});
    const FemImport withJ = ImportFem(density);
    // 2 MA/m^2 over 10 mm x 5 mm: 100 A.
    bool found = false;
    for (const Part& p : withJ.Result.Parts)
        if (const auto* c = std::get_if<CoilPart>(&p)) {
            EXPECT_NEAR(c->Current, 100, 1e-9);
            found = true;
        }
    EXPECT_TRUE(found);
    fs::remove(series);
    fs::remove(density);
}

TEST(Fem, RefusesWhatADesignCannotHold)
{
    const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>> cases = {
        {{{"=  axisymmetric", "=  planar"}}, ":8: the problem is \"planar\": only an axisymmetric problem"},
        {{{"[Frequency]   =  0", "[Frequency]   =  50"}}, ":2: the frequency is 50 Hz"},
        {{{"5\t3.5\t2\t-1\t0\t90", "5\t3.5\t2\t-1\t0\t\"theta\""}},
         "block label 2 at (5, 3.5) \"NdFeB disc\": magnetised along \"\"theta\"\": a design's magnet takes its direction as a number"},
        {{{"<H_c> = 909456.817668\n    <H_cAngle> = 0\n    <J_re> = 0", "<H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 2"},
          {"<Sigma> = 0.667", "<Sigma> = 0"}, {"[NumSegments] = 11", "[NumSegments] = 10"},
          {"6\t7\t-1\t0\t0\t0\n", ""}, {"[NumArcSegments] = 1\n", "[NumArcSegments] = 2\n6\t7\t90\t10\t0\t0\t0\n"}},
         "\"NdFeB disc\": a coil's region must be a rectangle"},
        {{{"<Mu_x> = 1\n    <Mu_y> = 1\n    <H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 0\n    <J_im> = 0\n    <Sigma> = 5.8",
           "<Mu_x> = 0.5\n    <Mu_y> = 0.5\n    <H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 0\n    <J_im> = 0\n    <Sigma> = 5.8"},
          {"<BHPoints> = 8", "<BHPoints> = 0"}, {"      0\t0\n      0.6\t150\n      1\t300\n      1.3\t600\n      1.5\t1500\n      1.7\t5000\n      1.9\t20000\n      2.1\t80000\n", ""}},
         "\"steel plate\": a relative permeability of 0.5: a design's iron has mu_r from 1 to 1e6"},
        {{{"15\t20\t1\t", "15\t20\t1e300\t"}}, ":126: expected a whole number, found \"1e300\""},
        {{{"0\t9\t180\t2.5\t1", "0\t9\t180\t0\t1"}}, ":123: an arc's maximum segment must be more than 0 degrees, found 0"},
        {{{"<BdryType> = 2", "<BdryType> = 4"}}, "boundary \"open\" of type 4 is not open space"},
        {{{"<Mu_x> = 1\n    <Mu_y> = 1\n    <H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 0\n    <J_im> = 0\n    <Sigma> = 5.8",
           "<Mu_x> = 1000\n    <Mu_y> = 500\n    <H_c> = 0\n    <H_cAngle> = 0\n    <J_re> = 0\n    <J_im> = 0\n    <Sigma> = 5.8"},
          {"<BHPoints> = 8", "<BHPoints> = 0"}, {"      0\t0\n      0.6\t150\n      1\t300\n      1.3\t600\n      1.5\t1500\n      1.7\t5000\n      1.9\t20000\n      2.1\t80000\n", ""}},
         "\"steel plate\": anisotropic iron"},
        {{{"6\t7\t-1\t0\t0\t0", "6\t3\t-1\t0\t0\t0"}}, "\"NdFeB disc\": "},
    };
    for (const auto& [edits, message] : cases) {
        const std::string path = Changed("refused", edits);
        try {
            ImportFem(path);
            ADD_FAILURE() << "accepted, expected: " << message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        fs::remove(path);
    }
}

}  // namespace
