// The map's derived quantities against independent values: the margin against the
// demagnetisation check's own at its worst point, the same on both sides of the axis; |B| |grad |B||
// against |(B . grad) B| from the gradient and against a difference of B^2 / 2; the quantities
// of a grid against those of its points; a thin disc's |H| near M inside.

#include "analysis/Demagnetisation.h"
#include "analysis/MapQuantities.h"
#include "model/field/Magnetisation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Design DiscAndRing()
{
    MagnetPart disc;
    disc.Name = "disc";
    disc.ROuter = 10, disc.ZBottom = 0, disc.ZTop = 1;
    disc.Material = "N35";
    MagnetPart ring;
    ring.Name = "ring";
    ring.RInner = 14, ring.ROuter = 20, ring.ZBottom = -6, ring.ZTop = 6;
    ring.Material = "N42";
    ring.Magnetisation = Direction::MinusR;
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Temperature = 100;
    d.Parts = {disc, ring};
    return d;
}

}  // namespace

TEST(MapQuantities, MarginAgreesWithTheDemagnetisationCheckOnBothSides)
{
    const Design design = DiscAndRing();
    const FieldEvaluator field(design, SolverKind::Exact);
    const MarginZones zones(design);
    for (const DemagRow& row : Demagnetisation(field, 8)) {
        SCOPED_TRACE(row.Part);
        ASSERT_TRUE(row.HcJ);
        FieldSample b = field.At(row.R, row.Z);
        const std::optional<double> right = zones.MarginAt(row.R, row.Z, b);
        ASSERT_TRUE(right);
        EXPECT_NEAR(*right, row.Margin, 1e-9 * std::fabs(row.Margin) + 1e-9);
        b.Br = -b.Br;  // the mirrored point's field
        const std::optional<double> left = zones.MarginAt(-row.R, row.Z, b);
        ASSERT_TRUE(left);
        EXPECT_NEAR(*left, *right, 1e-9 * std::fabs(*right));
    }
    // Outside the magnets, and in a magnet without a grade, there is none.
    EXPECT_FALSE(zones.MarginAt(12, 0, field.At(12, 0)));
    Design typed = design;
    std::get<MagnetPart>(typed.Parts[0]).Material.clear();
    std::get<MagnetPart>(typed.Parts[0]).Br = 0.987654321;  // no grade's remanence
    EXPECT_FALSE(MarginZones(typed).MarginAt(5, 0.5, field.At(5, 0.5)));
}

TEST(MapQuantities, ForceDensityIsTheDerivativeOfBSquared)
{
    const Design design = DiscAndRing();
    const FieldEvaluator field(design, SolverKind::Exact);
    const MarginZones zones(design);
    const double metres = MetresPer(design.Unit);
    for (const auto& [r, z] : {std::pair{5.0, 3.0}, {12.0, 0.5}, {25.0, 8.0}, {0.0, 4.0}}) {
        SCOPED_TRACE(testing::Message() << "r " << r << " z " << z);
        const FieldSample b = field.At(r, z);
        const FieldGradient g = field.Gradient(r, z);
        // (B . grad) B, with its components in G^2 per mm.
        const double fr = b.Br * g.dBr_dr + b.Bz * g.dBr_dz, fz = b.Br * g.dBz_dr + b.Bz * g.dBz_dz;
        const double want = std::hypot(fr, fz) * 1e-8 / metres;
        EXPECT_NEAR(QuantityAt(MapQuantity::BGradB, design, zones, r, z, b, &g, metres), want, 1e-9 * want);
        // grad (B^2 / 2) by central differences.
        const double h = 1e-4;
        auto half = [&](double rr, double zz) {
            const FieldSample s = field.At(rr, zz);
            return (s.Br * s.Br + s.Bz * s.Bz) / 2;
        };
        const double dr = r > h ? (half(r + h, z) - half(r - h, z)) / (2 * h) : 0.0;
        const double dz = (half(r, z + h) - half(r, z - h)) / (2 * h);
        EXPECT_NEAR(QuantityAt(MapQuantity::BGradB, design, zones, r, z, b, &g, metres),
                    std::hypot(dr, dz) * 1e-8 / metres, 1e-5 * want);
        EXPECT_NEAR(QuantityAt(MapQuantity::GradB, design, zones, r, z, b, &g, metres), std::hypot(dr, dz) / b.Bmag,
                    1e-5 * std::hypot(dr, dz) / b.Bmag);
    }
}

TEST(MapQuantities, GridValuesAreThoseOfItsPoints)
{
    const Design design = DiscAndRing();
    const FieldEvaluator field(design, SolverKind::Exact);
    FieldGrid grid;
    ASSERT_EQ(SampleFieldGrid(field, {-22, 22, -7, 7, 9, 5}, RunControl{}, grid), RunOutcome::Done);
    // Without the gradient the gradient's quantities have no value.
    for (double v : QuantityValues(grid, MapQuantity::GradB, design, 1e-3))
        EXPECT_TRUE(std::isnan(v));
    ASSERT_EQ(SampleGradientGrid(field, RunControl{}, grid), RunOutcome::Done);
    const MarginZones zones(design);
    for (MapQuantity q : {MapQuantity::H, MapQuantity::DemagMargin, MapQuantity::GradB, MapQuantity::BGradB}) {
        const std::vector<double> values = QuantityValues(grid, q, design, 1e-3);
        for (int j = 0; j < grid.Box.Rows; ++j)
            for (int i = 0; i < grid.Box.Cols; ++i) {
                const double r = grid.Box.R(i), z = grid.Box.Z(j);
                FieldSample b = field.At(std::fabs(r), z);
                if (r < 0)
                    b.Br = -b.Br;
                const FieldGradient g = field.Gradient(std::fabs(r), z);
                const double want = QuantityAt(q, design, zones, r, z, b, &g, 1e-3);
                const double got = values[static_cast<std::size_t>(j * grid.Box.Cols + i)];
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got));
                else
                    EXPECT_NEAR(got, want, 1e-12 * std::fabs(want) + 1e-12) << QuantityLabel(q) << " r " << r << " z " << z;
            }
    }
}

TEST(MapQuantities, ThinDiscWorksNearMinusM)
{
    // Inside a disc 100 times as wide as it is thick H is nearly -M; outside the magnets H = B/mu0.
    Design d;
    MagnetPart disc;
    disc.ROuter = 50, disc.ZBottom = -0.25, disc.ZTop = 0.25;
    disc.Br = 1.0;
    d.Parts = {disc};
    const FieldEvaluator field(d, SolverKind::Exact);
    const MarginZones zones(d);
    const double m = NIOfRemanence(1.0, Direction::PlusZ) / 10;  // kA/m
    const double inside = QuantityAt(MapQuantity::H, d, zones, 1, 0, field.At(1, 0), nullptr, 0.01);
    EXPECT_NEAR(inside, m, 0.01 * m);
    const FieldSample out = field.At(60, 3);
    EXPECT_NEAR(QuantityAt(MapQuantity::H, d, zones, 60, 3, out, nullptr, 0.01), out.Bmag / (0.4 * M_PI) / 10,
                1e-12 * out.Bmag);
}
