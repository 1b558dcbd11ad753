// Irreversible loss by an exposure: a thin N42SH disc, whose own field passes the knee when hot,
// against a long rod of the same grade that stays on its recoil line; the cells taken away.

#include "analysis/IrreversibleLoss.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Design Disc(double radius, double height)
{
    MagnetPart m;
    m.Name = "disc";
    m.ROuter = radius;
    m.ZTop = height;
    m.Material = "N42SH";
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Parts = {m};
    return d;
}

FieldEvaluator Exact(const Design& d) { return FieldEvaluator(d, SolverKind::Exact); }

TEST(IrreversibleLoss, AThinDiscLosesFluxWhenHotAndALongRodDoesNot)
{
    struct Case {
        const char* What;
        double Radius, Height, Temperature;
        double LostAtLeast, LostAtMost;  // fraction of the volume
    } cases[] = {
        {"thin disc, 20 C", 10, 1, 20, 0, 0},
        {"thin disc, 100 C", 10, 1, 100, 0.05, 0.5},
        {"thin disc, 150 C", 10, 1, 150, 1, 1},
        {"rod, 150 C", 5, 20, 150, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<LossRow> rows = IrreversibleLoss(Disc(c.Radius, c.Height), Exposure{c.Temperature, {}}, 32, Exact);
        ASSERT_EQ(rows.size(), 1u);
        const LossRow& row = rows[0];
        std::printf("%s: margin %.1f kA/m, lost %.3f of the volume, flux %.4g Wb -> %.4g Wb (%.2f %%)\n", c.What,
                    row.WorstMargin, row.LostFraction, row.FluxBefore, row.FluxAfter, row.FluxLossPercent);
        EXPECT_GE(row.LostFraction, c.LostAtLeast) << c.What;
        // The runs of lost cells add up to the lost share of the volume (each ring's r dr dz).
        double runs = 0;
        for (const PartBox& b : row.Lost)
            runs += 0.5 * (b.ROuter * b.ROuter - b.RInner * b.RInner) * (b.ZTop - b.ZBottom);
        EXPECT_NEAR(runs / (0.5 * c.Radius * c.Radius * c.Height), row.LostFraction, 1e-12) << c.What;
        EXPECT_LE(row.LostFraction, c.LostAtMost) << c.What;
        if (c.LostAtMost == 0) {
            // Where the margin stays positive nothing is lost, to the bit.
            EXPECT_GT(row.WorstMargin, 0) << c.What;
            EXPECT_EQ(row.FluxAfter, row.FluxBefore) << c.What;
            EXPECT_EQ(row.FluxLossPercent, 0) << c.What;
        } else if (c.LostAtLeast == 1) {
            // Every cell lost: the rings taken away cancel the whole magnetisation.
            EXPECT_LT(std::fabs(row.FluxAfter), 1e-12 * row.FluxBefore) << c.What;
        } else {
            EXPECT_GT(row.FluxLossPercent, 1) << c.What;
            EXPECT_LT(row.FluxLossPercent, 100 * row.LostFraction) << c.What;  // the outer cells go first
        }
    }
}

// The rod that holds at 150 C alone, in a solenoid of 1000 turns: 10 A against its magnetisation
// (about 500 kA/m) takes it past the knee, 10 A along it does not; back at 20 C the coil carries
// the design's current (none).
TEST(IrreversibleLoss, ACoilsCurrentAtTheExposureDemagnetisesOnlyAgainstM)
{
    Design d = Disc(5, 20);
    CoilPart coil;
    coil.Name = "solenoid";
    coil.RInner = 6, coil.ROuter = 8, coil.ZBottom = 0, coil.ZTop = 20, coil.Turns = 1000;
    d.Parts.push_back(coil);
    const LossRow against = IrreversibleLoss(d, ParseExposure("150,-10"), 32, Exact).at(0);
    const LossRow along = IrreversibleLoss(d, ParseExposure("150,10"), 32, Exact).at(0);
    std::printf("against: lost %.3f, flux %.2f %%; along: lost %.3f\n", against.LostFraction, against.FluxLossPercent,
                along.LostFraction);
    EXPECT_GT(against.LostFraction, 0.5);
    EXPECT_GT(against.FluxLossPercent, 50);
    EXPECT_EQ(along.LostFraction, 0);
    EXPECT_EQ(along.FluxLossPercent, 0);
}

TEST(IrreversibleLoss, ExposureTextAndCurrentsAreChecked)
{
    const Exposure e = ParseExposure("150,2.5,-1");
    EXPECT_EQ(e.Temperature, 150);
    EXPECT_EQ(e.Currents, (std::vector<double>{2.5, -1}));
    for (const char* bad : {"", "hot", "150,", "150,,1", "nan"})
        EXPECT_THROW(ParseExposure(bad), InputError) << bad;
    try {
        IrreversibleLoss(Disc(10, 1), ParseExposure("150,1"), 8, Exact);
        FAIL();
    } catch (const InputError& err) {
        EXPECT_STREQ(err.what(), "--exposure: 1 current for 0 coils");
    }
}

}  // namespace
