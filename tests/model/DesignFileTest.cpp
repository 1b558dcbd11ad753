/*
 * Checks the design file from text to field. Most tests build a Design or its text, pass it
 * through ParseDesign and often FormatDesign, and compare values, bits or messages with what went
 * in. Others cover the conversion of magnet data to a design and back, the overlap check between
 * parts, telling the two file formats apart, and remanence at temperature. The last runs parsed
 * designs through the field solvers to show that the unit scales the lengths properly.
 */
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetDocument.h"
#include "model/data/MagnetReader.h"
#include "model/field/FieldEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

namespace {

// A design that uses every key the file has, with numbers whose shortest text is awkward.
Design EveryKey()
{
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Temperature = -40.25;
    MagnetPart ring;
    ring.Name = "ring \"A\"\n\tback\\slash";
    // The quote, line break, tab and backslash each need an escape in a TOML basic string, so a
    // writer that copied the name raw would give text that fails to parse or reads back
    // differently.
    ring.RInner = 0.1;
    ring.ROuter = 1.0 / 3;
    // Negative zero is a value of its own here: its sign must survive the text, though == cannot
    // see it.
    ring.ZBottom = -0.0;
    ring.ZTop = 123456.78901234567;
    ring.Material = "N42SH";
    ring.Magnetisation = Direction::MinusZ;
    ring.Slices = 7;
    ring.Nr = -3;
    ring.Temperature = 150;
    ring.MuR = 1.0 + 1.0 / 3;
    MagnetPart disc;
    disc.RInner = 0;
    // This is the smallest double above zero. If the text lost it, the outer radius would come
    // back as 0 and the designs would differ.
    disc.ROuter = 5e-324;
    // In millimetres this is 9e5 m, just within the limit of 1e6 m on lengths.
    disc.ZBottom = -9e8;
    disc.ZTop = -1e-300;
    disc.Br = 1.2345678901234567;
    disc.Magnetisation = Direction::PlusR;
    disc.MuR = 1.05;
    disc.MuRAcross = 1.0 + 1e-15;
    MagnetPart exact;
    exact.RInner = 5;
    exact.ROuter = 6;
    exact.ZBottom = 1;
    exact.ZTop = 90071.99254740993;
    // The three magnets state their strength in three ways: a material, a remanence and, here, NI.
    // The reader refuses a part that gives more than one of them.
    exact.NI = 10000;
    exact.Magnetisation = Direction::MinusR;
    CoilPart coil;
    coil.Name = "winding";
    coil.RInner = 3;
    coil.ROuter = 4;
    coil.ZBottom = 0.5;
    coil.ZTop = 0.75;
    coil.Turns = 250;
    coil.Current = -1.5e-3;
    // The coil stands between magnets so that a reader grouping parts by kind would change the
    // order. The four cross-sections are also kept apart, since ParseDesign refuses parts that
    // share an area.
    d.Parts = {ring, coil, disc, exact};
    d.Lines = std::vector<std::array<double, 2>>{{0.1, -0.0}, {2.5, 1e8}};
    // Lengths stay within 1e6 m; a parameter may be any number: integers past 2^53 and 10^18.
    d.Parameters = {{"big", 123456789012345678901234.0}, {"odd", 9007199254740993.0}};
    d.Recoil = true;
    return d;
}

TEST(DesignFile, TextRoundTripsToTheLastDigitAndKeepsThePartOrder)
{
    const Design d = EveryKey();
    const std::string text = FormatDesign(d);
    const Design back = ParseDesign(text, "d.toml");
    EXPECT_EQ(back, d) << text;
    // Equality treats -0.0 and 0.0 as the same, so the comparison above would pass with the sign
    // lost; signbit tells them apart.
    EXPECT_TRUE(std::signbit(std::get<MagnetPart>(back.Parts[0]).ZBottom)) << text;
    // Writing the parsed design again must give the same text, so opening and saving a file does
    // not alter its numbers bit by bit.
    EXPECT_EQ(FormatDesign(back), text);

    // A file with kinds interleaved keeps its order (the parser's tables are sorted by key).
    const Design mixed = ParseDesign("unit = \"cm\"\n[[magnet]]\nr = [0, 1]\nz = [0, 1]\nbr = 1\n"
                                     "magnetisation = \"+z\"\n[[coil]]\nr = [2, 3]\nz = [0, 1]\nturns = 1\n"
                                     "current = 1\n[[magnet]]\nname = \"last\"\nr = [0, 1]\nz = [2, 3]\n"
                                     "material = \"N35\"\nmagnetisation = \"-z\"\n",
                                     "m.toml");
    // The size is asserted, not merely expected, because the lines below index the parts.
    ASSERT_EQ(mixed.Parts.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<CoilPart>(mixed.Parts[1]));
    EXPECT_EQ(std::get<MagnetPart>(mixed.Parts[2]).Name, "last");
    // Neither the temperature nor the slice count is in the text, so these two lines pin the
    // defaults of 20 degrees and 40 slices.
    EXPECT_EQ(mixed.Temperature, 20);
    EXPECT_EQ(std::get<MagnetPart>(mixed.Parts[0]).Slices, 40);
}

TEST(DesignFile, MagnetDataThroughADesignFileGivesEveryNIBitForBit)
{
    // NIs a remanence cannot carry (about half of all doubles near 10^4), those it can, both
    // signs of zero, and the extremes a design holds (a remanence of 100 T; the magnet data
    // file reads larger ones, which convert refuses).
    std::mt19937_64 random(7);
    // The factor 9549.3 used below is the NI of about 1.2 T. The largest exponent gives 10^1.9 =
    // 79.4 times that, or about 95 T, which stays under the 100 T a design may hold.
    std::uniform_real_distribution<double> exponent(-10, 1.9);
    Magnet magnet;
    auto add = [&magnet](double ni) {
        // The coil's index places it: coil k spans k to k + 0.5, leaving a gap before the next
        // one. Without the gaps' spacing the coils would lie on top of each other and the parser
        // would refuse the design as overlapping.
        const double z = static_cast<double>(magnet.Coils.size());
        magnet.Coils.push_back({z, z + 0.5, 0, 1, 40, 1, ni});
    };
    // The signs alternate so that both directions of magnetisation are covered across the whole
    // range of sizes.
    for (int k = 0; k < 2000; ++k)
        add((k % 2 ? -1 : 1) * std::pow(10.0, exponent(random)) * 9549.3);
    for (double ni : {0.0, -0.0, 9550.0, -9550.0, 10384.860036746171, NIOfRemanence(100, Direction::PlusZ),
                      std::numeric_limits<double>::denorm_min()})
        add(ni);
    const Design design = DesignOfMagnet(magnet, LengthUnit::Inch);
    const Design back = ParseDesign(FormatDesign(design), "m.toml");
    const Magnet coils = AxialCoils(back);
    // The loop below indexes both lists by the same i, so a lost or added coil must stop the test
    // here.
    ASSERT_EQ(coils.Coils.size(), magnet.Coils.size());
    // The bytes are compared because == would accept 0.0 for -0.0. The assertion ends the test at
    // the first difference, so a broken conversion does not print two thousand failures.
    for (std::size_t i = 0; i < coils.Coils.size(); ++i)
        ASSERT_EQ(std::memcmp(&coils.Coils[i].NI, &magnet.Coils[i].NI, sizeof(double)), 0)
            << i << ": " << RoundTripNumber(magnet.Coils[i].NI) << " came back as "
            << RoundTripNumber(coils.Coils[i].NI);
    // After the NIs, this compares the rest of each coil too: its position, radii and counts must
    // also come back equal.
    EXPECT_EQ(coils, magnet);
    // The NI key only where a remanence cannot carry the value: the example's NIs read as br.
    const std::string text = FormatDesign(DesignOfMagnet(Magnet{{{-5, 5, 0, 3, 40, 1, -9550}}}, LengthUnit::Centimetre));
    // The remanence is NI times 0.4 pi / 10^4, so 9550 gives 1.200088 T. It is written as positive
    // although the NI is negative, because the file refuses a negative br and leaves the sign to
    // the magnetisation.
    EXPECT_NE(text.find("br = 1.200088393671301\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("ni ="), std::string::npos) << text;
}

TEST(DesignFile, EveryRefusalNamesTheFileTheLineAndTheKey)
{
    const std::string head = "unit = \"cm\"\n";
    const std::string magnet = "[[magnet]]\nr = [0, 1]\nz = [0, 1]\nmagnetisation = \"+z\"\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"temperature = 20\n", "d.toml:1: unit: missing: the length unit of the file (\"mm\", \"cm\", \"m\" or \"in\")"},
        {"unit = \"km\"\n", "d.toml:1: unit: expected \"mm\", \"cm\", \"m\" or \"in\", found \"km\""},
        {"unit = 1\n", "d.toml:1: unit: expected a string, found a whole number"},
        {head + "format = 2\n", "d.toml:2: format: format 2 is not one this program reads (1 to 1)"},
        {head + "colour = 3\n", "d.toml:2: colour: unknown key (known: format, unit, temperature, parameters, lines, solve and the "
                                "parts [[magnet]], [[coil]], [[iron]], [[sphere]])"},
        {head + "[[spring]]\nk = 1\n", "d.toml:2: spring: unknown kind of part (known: [[magnet]], [[coil]], [[iron]], [[sphere]])"},
        {head + "[magnet]\nr = [0, 1]\n", "d.toml:2: magnet: expected [[magnet]] tables, one per part, found a table"},
        {head + "temperature = \"hot\"\n",
         "d.toml:2: temperature: unknown name \"hot\" in \"hot\" (the file has no [parameters])"},
        {head + "temperature = -300\n", "d.toml:2: temperature: -300 degrees C is below absolute zero"},
        {head + "temperature = nan\n", "d.toml:2: temperature: expected a finite number, found nan"},
        {head + magnet + "br = 1\ncolor = 2\n", "d.toml:7: color: unknown key in [[magnet]] (known: name, r, z, "
                                                "material, br, ni, magnetisation, slices, nr, temperature, mu_r, outline)"},
        {head + magnet + "br = 1\nmu_r = 0.9\n", "d.toml:7: mu_r: the recoil permeability must be at least 1, found 0.9"},
        {head + magnet + "br = 1\nmu_r = [1.1, 0.9]\n",
         "d.toml:7: mu_r: the recoil permeability across the magnetisation must be at least 1, found 0.9"},
        {head + magnet + "br = 1\nmu_r = [0.5, 1.1]\n",
         "d.toml:7: mu_r: the recoil permeability along the magnetisation must be at least 1, found 0.5"},
        {head + magnet + "br = 1\nmu_r = [1.1]\n",
         "d.toml:7: mu_r: expected a number or two [along, across] the magnetisation, found 1"},
        {head + "[[sphere]]\nz = 0\nradius = 1\nbr = 1\nmagnetisation = \"+z\"\nmu_r = true\n",
         "d.toml:7: mu_r: expected a number, found true or false"},
        {head + "[solve]\nrecoil = 1\n", "d.toml:3: recoil: expected true or false, found a whole number"},
        {head + "[solve]\nrigid = true\n", "d.toml:3: rigid: unknown key in [solve] (known: recoil, refine, iron_tol)"},
        {head + "[solve]\nrefine = 100\n", "d.toml:3: refine: expected a factor from 0.25 to 16, found 100"},
        {head + "[solve]\niron_tol = -1\n", "d.toml:3: iron_tol: expected a field in T above 0, found -1"},
        {head + "[[magnet]]\nr = [0, 1]\nbr = 1\nmagnetisation = \"+z\"\n", "d.toml:2: z: missing in this [[magnet]]"},
        {head + "[[magnet]]\nr = [0, 1, 2]\n", "d.toml:3: r: expected two numbers [inner, outer], found 3"},
        {head + "[[magnet]]\nr = 1\n", "d.toml:3: r: expected a list of numbers, found a whole number"},
        {head + "[[magnet]]\nr = [0, true]\n", "d.toml:3: r: expected a number, found true or false"},
        {head + "[[magnet]]\nr = [-1, 1]\nz = [0, 1]\nbr = 1\nmagnetisation = \"+z\"\n",
         "d.toml:3: r: the inner radius -1 is below 0"},
        {head + "[[magnet]]\nr = [2, 1]\nz = [0, 1]\nbr = 1\nmagnetisation = \"+z\"\n",
         "d.toml:3: r: the inner radius 2 is above the outer 1"},
        {head + "[[magnet]]\nr = [0, 1]\nz = [1, 0.5]\nbr = 1\nmagnetisation = \"+z\"\n",
         "d.toml:4: z: the bottom 1 is above the top 0.5"},
        {head + magnet + "material = \"N42\"\nbr = 1.3\n", "d.toml:7: br: give one of material, br and ni, not more"},
        {head + magnet, "d.toml:2: material: give a material or br (the remanence in T)"},
        {head + magnet + "material = \"n24sh\"\n",
         "d.toml:6: material: unknown material \"n24sh\" (nearest: \"N42SH\", \"N42H\", \"N48H\")"},
        {head + magnet + "br = -1\n",
         "d.toml:6: br: the remanence must not be negative (the magnetisation gives the direction)"},
        {head + magnet + "br = 1\nslices = 0\n", "d.toml:7: slices: the slice count must be at least 1, found 0"},
        {head + magnet + "br = 1\nslices = 1.5\n", "d.toml:7: slices: expected a whole number, found a number"},
        {head + magnet + "br = 1\nslices = 99999999999\n", "d.toml:7: slices: the value 99999999999 is out of range"},
        {head + "[[magnet]]\nr = [0, 1]\nz = [0, 1]\nbr = 1\nmagnetisation = \"z\"\n",
         "d.toml:6: magnetisation: expected \"+z\", \"-z\", \"+r\" or \"-r\", found \"z\""},
        {head + magnet + "br = 1\ntemperature = -274\n", "d.toml:7: temperature: -274 degrees C is below absolute zero"},
        {head + magnet + "name = \"a\"\nbr = 1\n[[coil]]\nname = \"b\"\nr = [0.5, 2]\nz = [0.9, 2]\nturns = 10\n"
                         "current = 1\n",
         "d.toml:8: coil: part 2 (\"b\") overlaps part 1 (\"a\"): their cross-sections share an area"},
        {head + "[[coil]]\nr = [0, 1]\nz = [0, 1]\nturns = 0\ncurrent = 1\n",
         "d.toml:5: turns: the number of turns must be above 0, found 0"},
        {head + "[[coil]]\nr = [0, 1]\nz = [0, 1]\nturns = 1\n", "d.toml:2: current: missing in this [[coil]]"},
        {head + "[lines]\nr = [1, 2]\nz = [0]\n", "d.toml:4: z: 1 values for 2 r values"},
        {head + "[lines]\nr = [1, 2]\n", "d.toml:2: z: missing in [lines]"},
        {head + "[lines]\nr = [1]\nz = [0]\ns = 1\n", "d.toml:5: s: unknown key in [lines] (known: r, z)"},
        {head + "lines = [1]\n", "d.toml:2: lines: expected a table [lines] with r and z, found a list"},
        {head + "[[magnet]]\nr = [0, 1\n", "d.toml:3: Error while parsing array: encountered end-of-file"},
        // A degree sign where the parser looks for white space (undefined behaviour in the library
        // before DesignFile.cpp's guard).
        {head + "temperature = 20 \xC2\xB0" "C\n",
         "d.toml:2: Error while parsing key-value pair: expected a comment or whitespace, saw '\xC2\xB0'"},
        {"unit = \"cm\"\nunit = \"mm\"\n", "d.toml:2: Error while parsing key-value pair: cannot redefine existing string 'unit'"},
    };
    for (const auto& c : cases) {
        try {
            ParseDesign(c.text, "d.toml");
            // Reached only if the parser accepted the text. The failure is recorded without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for\n" << c.text;
        } catch (const InputError& e) {
            // InputError is the one type caught, so an exception of another kind fails the test,
            // even if its text is right.
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

// Parts that only touch, or whose boxes overlap while their shapes do not, read: the overlap
// check takes each kind's own cross-section.
TEST(DesignFile, PartsThatOnlyTouchOrShareABoxAreNotOverlapping)
{
    // The magnet fills r 0 to 5 and z 0 to 10, and the parts below are placed against those faces.
    const std::string magnet = "unit = \"mm\"\n[[magnet]]\nr = [0, 5]\nz = [0, 10]\nbr = 1\nmagnetisation = \"+z\"\n";
    // The sphere centred at z = 13 with radius 3 reaches down to exactly 10. The triangle's
    // slanted side follows z = 3 (r - 5), which is 3 at r = 6, so the coil starting at z = 5
    // clears it although it lies in the triangle's box. The last two spheres meet at the single
    // point z = 18.
    const char* others[] = {
        "[[sphere]]\nz = 13\nradius = 3\nbr = 1\nmagnetisation = \"+z\"\n",         // on the top face
        "[[iron]]\nr = [5, 8]\nz = [0, 10]\nmu_r = 10\n",                                  // along its side
        "[[iron]]\noutline = [[5, 10], [9, 10], [9, 14]]\nmu_r = 100\n",           // a corner on the magnet's
        "[[iron]]\noutline = [[6, 0], [9, 0], [9, 12], [0, 12], [0, 11], [6, 11]]\nmu_r = 100\n",  // an L around it
        "[[magnet]]\noutline = [[5, 0], [8, 0], [8, 9]]\nbr = 1\nmagnetisation = 90\n"
        "[[coil]]\nr = [5.5, 6]\nz = [5, 12]\nturns = 1\ncurrent = 1\n",                // in the triangle's box
        "[[sphere]]\nz = 20\nradius = 2\nbr = 1\nmagnetisation = \"+z\"\n[[sphere]]\nz = 16\nradius = 2\nbr = 1\n"
        "magnetisation = \"-z\"\n",
    };
    for (const char* other : others)
        EXPECT_NO_THROW(ParseDesign(magnet + other, "d.toml")) << other;
    // A hair further in, each kind's pair is refused.
    EXPECT_THROW(ParseDesign(magnet + "[[sphere]]\nz = 13\nradius = 3.001\nbr = 1\nmagnetisation = \"+z\"\n", "d.toml"),
                 InputError);
    // One corner now lies 0.01 inside both the side and the top of the magnet, where the accepted
    // outline had it exactly on the edge.
    EXPECT_THROW(ParseDesign(magnet + "[[iron]]\noutline = [[4.99, 9.99], [9, 10], [9, 14]]\nmu_r = 100\n", "d.toml"),
                 InputError);
    // At r = 7.5 the triangle's slanted side is at z = 7.5, above the coil's bottom at 7, so the
    // two share a small area. The coil accepted earlier was the same kind of part, only clear of
    // that side.
    EXPECT_THROW(ParseDesign(magnet + "[[magnet]]\noutline = [[5, 0], [8, 0], [8, 9]]\nbr = 1\nmagnetisation = 90\n"
                                      "[[coil]]\nr = [7.5, 8]\nz = [7, 12]\nturns = 1\ncurrent = 1\n", "d.toml"),
                 InputError);
}

TEST(DesignFile, TheLoaderTellsTheFormatsApartByTheirFirstToken)
{
    // A leading number is not enough to decide: "2 = 1" is a design because an equals sign
    // follows, while "2" followed by more numbers is magnet data. Text with no sign of a key,
    // table or comment, even an empty one, counts as magnet data. A byte order mark and leading
    // blanks must not change the answer.
    const struct {
        const char* text;
        bool magnetData;
    } cases[] = {
        {"2\n-5 5 0 3 40 1 -9550\n", true}, {"  -1", true}, {"x", true}, {"", true}, {".5", true},
        {"# a design\nunit = \"cm\"", false}, {"unit = \"cm\"", false}, {"\xEF\xBB\xBF[[magnet]]", false},
        {"\"unit\" = 1", false}, {"a.b = 1", false}, {"2 = 1", false}, {"1.5e3\n", true}, {"  unit\t= \"mm\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeMagnetData(c.text), c.magnetData) << c.text;
}

TEST(DesignFile, AGradeHasItsRemanenceAtItsTemperatureAndWarnsAboveItsMaximum)
{
    Design d;
    // The design's temperature holds for a part that sets none of its own: the part named hot
    // takes 100 degrees, while cool overrides it with 20.
    d.Temperature = 100;
    MagnetPart n42;
    n42.Name = "hot";
    n42.ROuter = 1;
    n42.ZTop = 1;
    n42.Material = "N42";
    MagnetPart cool = n42;
    cool.Name = "";
    cool.ZBottom = 2;
    cool.ZTop = 3;
    cool.Temperature = 20;
    d.Parts = {n42, cool};
    // alpha -0.12 %/K over 80 K: 9.6 % less remanence.
    EXPECT_DOUBLE_EQ(PartRemanence(n42, d.Temperature), 1.305 * (1 - 0.096));
    // At 20 degrees the grade's remanence is unchanged, so exact equality is right here; the hot
    // part's value comes from a product and is compared to within a few units in the last place.
    EXPECT_EQ(PartRemanence(cool, d.Temperature), 1.305);
    // A given remanence is the part's own at any temperature.
    MagnetPart custom = n42;
    // The material is cleared because the part must have a single source of strength; what is left
    // is the given 1.1 T, with no coefficient to scale it.
    custom.Material.clear();
    custom.Br = 1.1;
    EXPECT_EQ(PartRemanence(custom, 150), 1.1);
    const std::vector<std::string> warnings = DesignWarnings(d);
    // One warning is expected: 100 degrees exceeds the 80 allowed for N42, while the cool part at
    // 20 does not. The size is asserted before the first entry is read.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "part 1 (\"hot\"): 100 degrees C is above the maximum working temperature of N42 (80 "
                           "degrees C)");
}

// The same magnets described in millimetres and in centimetres: the file's unit gives every
// length its meaning, so the field at one physical point is the same.
TEST(DesignFile, ADesignInMillimetresAndTheSameInCentimetresGiveTheSameField)
{
    const Design cm = ParseDesign("unit = \"cm\"\n[[magnet]]\nr = [0, 1]\nz = [-0.5, 0.5]\nmaterial = \"N42\"\n"
                                  "magnetisation = \"+z\"\n[[magnet]]\nr = [1.5, 2.5]\nz = [1, 1.25]\nbr = 1.1\n"
                                  "magnetisation = \"-z\"\n",
                                  "cm.toml");
    const Design mm = ParseDesign("unit = \"mm\"\n[[magnet]]\nr = [0, 10]\nz = [-5, 5]\nmaterial = \"N42\"\n"
                                  "magnetisation = \"+z\"\n[[magnet]]\nr = [15, 25]\nz = [10, 12.5]\nbr = 1.1\n"
                                  "magnetisation = \"-z\"\n",
                                  "mm.toml");
    // Both solvers are run because each has to apply the unit for itself to agree between the two
    // files.
    for (SolverKind solver : {SolverKind::Exact, SolverKind::Slices}) {
        const FieldEvaluator a(cm, solver, EvalPath::Plain), b(mm, solver, EvalPath::Plain);
        // The points are in centimetres: on the axis inside the first magnet, just above it,
        // inside the second magnet, and well outside both.
        for (const auto& [r, z] : std::vector<std::pair<double, double>>{{0, 0}, {0.3, 0.8}, {2, 1.1}, {4, -3}}) {
            const FieldSample x = a.At(r, z), y = b.At(10 * r, 10 * z);
            // Scaling by ten rounds differently in the two units, so the fields are not bit for
            // bit equal. The tolerance is relative for strong fields and does not shrink below
            // 1e-9 for weak ones.
            EXPECT_NEAR(x.Br, y.Br, 1e-9 * (1 + std::fabs(x.Bmag))) << r << "," << z;
            EXPECT_NEAR(x.Bz, y.Bz, 1e-9 * (1 + std::fabs(x.Bmag))) << r << "," << z;
        }
    }
}

}  // namespace
