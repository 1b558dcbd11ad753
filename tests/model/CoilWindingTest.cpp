/*
 * Checks the electrical figures of a wound coil and the refusal of windings that cannot be made.
 * The cases are design text: a fixed coil header with winding keys appended, read by ParseDesign.
 * Good text goes on to ComputeWinding, whose figures are compared with values worked out in the
 * test. Bad text must end in an InputError carrying the exact message.
 */
#include "model/data/CoilWinding.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

const std::string kHead = "unit = \"mm\"\n[[coil]]\nr = [9, 11]\nz = [-8, 8]\nturns = 200\ncurrent = 2\n";

TEST(CoilWinding, TheWindingKeysRoundTripAndGiveResistanceMassAndDensity)
{
    const Design d = ParseDesign(kHead + "awg = 30\nconductor = \"aluminium\"\ntemperature = 80\n", "w.toml");
    EXPECT_EQ(ParseDesign(FormatDesign(d), "w.toml"), d);
    const auto& c = std::get<CoilPart>(d.Parts[0]);
    EXPECT_EQ(c.Awg, 30);
    const WindingFigures f = ComputeWinding(c, d.Unit, d.Temperature);
    // By hand: d = 0.127 mm 92^(6/39), 200 turns of pi (9 + 11) mm, rho 2.65e-8 (1 + 0.00429 * 60).
    const double dia = 0.127e-3 * std::pow(92.0, 6.0 / 39), area = std::numbers::pi * dia * dia / 4;
    // A turn is taken at the mean radius of 10 mm, 62.83 mm long, so 200 turns make about 12.57 m.
    const double length = 200 * std::numbers::pi * 0.020;
    EXPECT_NEAR(dia, 0.2546e-3, 1e-7);
    ASSERT_TRUE(f.Resistance && f.Mass && f.Power && f.CurrentDensity);
    EXPECT_NEAR(*f.Resistance / (2.65e-8 * (1 + 0.00429 * 60) * length / area), 1, 1e-14);
    EXPECT_NEAR(*f.Mass / (length * area * 2700), 1, 1e-14);
    EXPECT_NEAR(*f.Power / (4 * *f.Resistance), 1, 1e-14);
    // Current density is in A/mm^2, hence the 1e6 on an area in m^2: 2 A through 0.0509 mm^2 is
    // about 39.3.
    EXPECT_NEAR(*f.CurrentDensity, 2 / (area * 1e6), 1e-12);
    EXPECT_NEAR(*f.Fill, 200 * area / (2e-3 * 16e-3), 1e-14);

    // A fill instead of a wire gives the same copper: the same resistance; copper at the design's
    // temperature by default.
    const Design byFill = ParseDesign(kHead + "fill = " + std::to_string(*f.Fill) + "\n", "w.toml");
    // std::to_string keeps six decimals, so the fill of about 0.3183 can be off by 5e-7, which is
    // 1.6e-6 of itself. That is why the resistance is held to 1e-5 here and not to 1e-14.
    const WindingFigures g = ComputeWinding(std::get<CoilPart>(byFill.Parts[0]), byFill.Unit, 20);
    EXPECT_NEAR(*g.Resistance / (1.724e-8 * length / area), 1, 1e-5);
    // Without either, the figures are empty and say why.
    const Design bare = ParseDesign(kHead, "w.toml");
    const WindingFigures h = ComputeWinding(std::get<CoilPart>(bare.Parts[0]), bare.Unit, 20);
    EXPECT_FALSE(h.Resistance || h.Mass || h.Power || h.CurrentDensity);
    EXPECT_NE(h.Missing.find("wire, awg or fill"), std::string::npos);
}

TEST(CoilWinding, BadWindingsAreRefusedAtTheirLineAndKey)
{
    const struct {
        std::string keys, message;
    } cases[] = {
        {"conductor = \"gold\"\n", "w.toml:7: conductor: unknown conductor \"gold\" (known: copper, aluminium)"},
        {"awg = 47\n", "w.toml:7: awg: the gauge must be from 0 to 46, found 47"},
        {"awg = 30\nwire = 0.25\n", "w.toml:7: awg: give wire or awg, not both"},
        {"wire = 0\n", "w.toml:7: wire: the wire's diameter must be above 0, found 0"},
        {"fill = 0.95\n", "w.toml:7: fill: the fill must be above 0 and at most 0.9069 (round wire packed "
                          "hexagonally), found 0.95"},
        {"fill = 0.5\nawg = 30\n", "w.toml:7: fill: give fill or a wire, not both (the wire and the turns make the fill)"},
        // 200 turns of 0.5 mm: 39.3 mm^2 of copper in 32 mm^2.
        {"wire = 0.5\n", "w.toml:7: wire: the 200 turns of this wire do not fit the winding: they need 39.2699 of "
                         "copper in 32 (more than 0.9069 of it, round wire packed hexagonally)"},
        {"temperature = -300\n", "w.toml:7: temperature: -300 degrees C is below absolute zero"},
    };
    for (const auto& c : cases) {
        try {
            ParseDesign(kHead + c.keys, "w.toml");
            ADD_FAILURE() << "no error for " << c.keys;
        } catch (const InputError& e) {
            // The whole text is compared, so rewording a message, or naming the other of two rival
            // keys, fails the case.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
