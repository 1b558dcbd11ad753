// The demagnetisation margin: a thin disc magnetised through its thickness works near H = -M, a
// long rod near H = 0; a grade's HcJ falls with temperature; a magnet typed by Br has no HcJ.

#include "analysis/Demagnetisation.h"

#include <gtest/gtest.h>

namespace {

Design Magnet1(double r, double h, const std::string& grade, double temperature, Direction d = Direction::PlusZ)
{
    MagnetPart m;
    m.Name = "m";
    m.ROuter = r, m.ZBottom = -h / 2, m.ZTop = h / 2;
    m.Material = grade;
    m.Magnetisation = d;
    Design design;
    design.Temperature = temperature;
    design.Parts.push_back(m);
    return design;
}

}  // namespace

TEST(Demagnetisation, ThinDiscAgainstLongRod)
{
    // N35: 1.195 T at 20 C, -0.12 %/K, so 1.080 T and M = 859.8 kA/m at 100 C; HcJ 955 kA/m at
    // 20 C, -0.60 %/K, so 496.6 kA/m at 100 C. A thin disc works near H = -M.
    const auto disc = Demagnetisation(FieldEvaluator(Magnet1(10, 0.1, "N35", 100), SolverKind::Exact), 16);
    ASSERT_EQ(disc.size(), 1u);
    ASSERT_TRUE(disc[0].HcJ);
    EXPECT_NEAR(*disc[0].HcJ, 496.6, 1e-9);
    EXPECT_LT(disc[0].HAlongM, -0.99 * 859.8);
    EXPECT_LT(disc[0].Margin, 0);
    EXPECT_GT(disc[0].NegativeFraction, 0.9);

    const auto rod = Demagnetisation(FieldEvaluator(Magnet1(0.5, 20, "N35", 20), SolverKind::Exact), 16);
    EXPECT_GT(rod[0].Margin, 500);
    EXPECT_EQ(rod[0].NegativeFraction, 0);
    // The worst point of a rod is at an end face, where it works hardest.
    EXPECT_GT(std::abs(rod[0].Z), 9);

    Design typed = Magnet1(10, 0.1, "", 20);
    std::get<MagnetPart>(typed.Parts[0]).Br = 1.234;
    const auto none = Demagnetisation(FieldEvaluator(typed, SolverKind::Exact), 8);
    EXPECT_FALSE(none[0].HcJ);
    EXPECT_NE(DemagCsv(none).find("m,"), std::string::npos);
    EXPECT_NE(DemagCsv(none).find(",none,none,none\n"), std::string::npos);
}

TEST(Demagnetisation, RadialRingUsesHAlongR)
{
    // A radially magnetised ring that is thin in r works near Hr = -M, as a thin disc along z.
    MagnetPart m;
    m.RInner = 10, m.ROuter = 10.1, m.ZBottom = -20, m.ZTop = 20;
    m.Material = "N42SH";
    m.Magnetisation = Direction::MinusR;
    Design d;
    d.Parts.push_back(m);
    const auto rows = Demagnetisation(FieldEvaluator(d, SolverKind::Exact), 4);
    EXPECT_LT(rows[0].HAlongM, -0.9 * 1038.5);  // M = 1.305 T / mu0
    EXPECT_GT(rows[0].Margin, 0);                // 1592 kA/m of an SH grade holds it
}
