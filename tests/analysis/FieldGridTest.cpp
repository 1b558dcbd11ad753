#include "analysis/FieldGrid.h"
#include "analysis/MapValues.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// The example: a ring (r 5..10) around a cylinder (r 0..3) magnetised the other way, z -5..5.
Magnet Example() { return {{{-5, 5, 0, 3, 40, 1, -9550}, {-5, 5, 5, 10, 40, 1, 9550}}}; }

struct GridCase {
    const char* name;
    GridBox box;
};

class FieldGridValues : public ::testing::TestWithParam<GridCase> {};

// Every grid point holds the evaluator's value there; left of the axis the field seen from the
// other side (Bz the same, Br turned round); the thread count changes nothing.
TEST_P(FieldGridValues, EachPointIsTheFieldThere)
{
    const GridBox box = GetParam().box;
    const FieldEvaluator field(Example(), SolverKind::Exact);
    FieldGrid one, three;
    RunControl c1, c3;
    c1.Threads = 1;
    c3.Threads = 3;
    ASSERT_EQ(SampleFieldGrid(field, box, c1, one), RunOutcome::Done);
    ASSERT_EQ(SampleFieldGrid(field, box, c3, three), RunOutcome::Done);
    ASSERT_EQ(one.Values.size(), static_cast<std::size_t>(box.Cols * box.Rows));
    for (int j = 0; j < box.Rows; ++j)
        for (int i = 0; i < box.Cols; ++i) {
            const double r = box.R(i), z = box.Z(j);
            FieldSample want = field.At(std::fabs(r), z);
            if (r < 0)
                want.Br = -want.Br;
            // A column left of the axis may take its mirror column's values, at an r a rounding away.
            const FieldSample& got = one.At(i, j);
            const double tol = 1e-12 * want.Bmag;
            EXPECT_NEAR(got.Br, want.Br, tol) << r << " " << z;
            EXPECT_NEAR(got.Bz, want.Bz, tol) << r << " " << z;
            EXPECT_NEAR(got.Bmag, want.Bmag, tol) << r << " " << z;
            EXPECT_EQ(three.At(i, j).Br, got.Br);
            EXPECT_EQ(three.At(i, j).Bz, got.Bz);
        }
    EXPECT_DOUBLE_EQ(box.R(box.Cols - 1), box.Cols > 1 ? box.R1 : box.R0);
    EXPECT_DOUBLE_EQ(box.Z(box.Rows - 1), box.Rows > 1 ? box.Z1 : box.Z0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, FieldGridValues,
                         ::testing::Values(GridCase{"half_plane", {0.5, 14, -8, 8, 9, 7}},
                                           GridCase{"reversed", {14, 0.5, 8, -8, 5, 4}},
                                           GridCase{"one_point", {4, 4, 6, 6, 1, 1}},
                                           GridCase{"whole_section", {-12, 12, -1, 9, 10, 3}}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(FieldGrid, MirrorImagesAgree)
{
    // Columns at r and -r: Bz equal, Br opposite, |B| equal.
    const FieldEvaluator field(Example(), SolverKind::Slices);
    FieldGrid grid;
    ASSERT_EQ(SampleFieldGrid(field, {-9, 9, -6, 6, 7, 5}, {}, grid), RunOutcome::Done);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i) {
            const FieldSample& a = grid.At(i, j);
            const FieldSample& b = grid.At(6 - i, j);
            EXPECT_DOUBLE_EQ(a.Br, -b.Br);
            EXPECT_DOUBLE_EQ(a.Bz, b.Bz);
        }
}

TEST(FieldGrid, CancelStopsBeforeTheRows)
{
    const FieldEvaluator field(Example(), SolverKind::Exact);
    std::atomic<bool> cancel{true};
    RunControl control;
    control.Cancel = &cancel;
    double last = -1;
    control.Progress = [&last](double f) { last = f; };
    // A grid that held an earlier map of the same size: the values are not zeroed before the
    // rows are sampled, so the rows not reached must be cleared, not left from the earlier map.
    FieldGrid grid;
    ASSERT_EQ(SampleFieldGrid(field, {0, 10, 0, 10, 50, 50}, RunControl{}, grid), RunOutcome::Done);
    EXPECT_EQ(SampleFieldGrid(field, {0, 10, 0, 10, 50, 50}, control, grid), RunOutcome::Cancelled);
    EXPECT_LT(last, 1.0);
    ASSERT_EQ(grid.Values.size(), 2500u);
    for (const FieldSample& v : grid.Values)
        ASSERT_TRUE(v.Br == 0 && v.Bz == 0 && v.Bmag == 0);
}

TEST(FieldGrid, RefusesBadBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GridBox bad[] = {
        {nan, 1, 0, 1, 2, 2}, {0, INFINITY, 0, 1, 2, 2},      {0, 1, 0, 1, 0, 2},
        {0, 1, 0, 1, 2, -1},  {0, 1, 0, 1, 1 << 14, 1 << 13},  // 128 M points
    };
    const FieldEvaluator field(Example());
    for (const GridBox& b : bad) {
        FieldGrid grid;
        EXPECT_THROW(SampleFieldGrid(field, b, {}, grid), InputError) << b.R0 << " " << b.Cols << "x" << b.Rows;
    }
}

FieldGrid GridOf(const std::vector<double>& values)
{
    FieldGrid g;
    g.Box = {0, 1, 0, 1, static_cast<int>(values.size()), 1};
    for (double v : values)
        g.Values.push_back({v, -2 * v, std::fabs(v)});
    return g;
}

TEST(ColourRange, EndsBelowTheFewValuesAtTheSheetEdges)
{
    std::vector<double> v;
    for (int k = 1; k <= 1000; ++k)
        v.push_back(k);
    v.insert(v.end(), {1e9, -1e9, 3e9, std::nan(""), INFINITY});
    const FieldGrid g = GridOf(v);

    const ValueRange b = ColourRange(g, MapQuantity::B, false);
    EXPECT_EQ(b.Lo, 0);
    EXPECT_GE(b.Hi, 990);
    EXPECT_LE(b.Hi, 1000);
    const ValueRange logB = ColourRange(g, MapQuantity::B, true);
    EXPECT_EQ(logB.Lo, 1);  // the smallest value: above 1e-4 of the end
    EXPECT_EQ(logB.Hi, b.Hi);
    // Diverging quantities run symmetrically about 0.
    const ValueRange bz = ColourRange(g, MapQuantity::Bz, false);
    EXPECT_EQ(bz.Lo, -bz.Hi);
    EXPECT_GE(bz.Hi, 1980);
    EXPECT_LE(bz.Hi, 2000);
}

TEST(ColourRange, NoFieldStillSpansAScale)
{
    const FieldGrid g = GridOf({0, 0, 0});
    EXPECT_GT(ColourRange(g, MapQuantity::B, false).Hi, 0);
    EXPECT_GT(ColourRange(g, MapQuantity::B, true).Lo, 0);
    const ValueRange br = ColourRange(g, MapQuantity::Br, false);
    EXPECT_LT(br.Lo, 0);
    EXPECT_GT(br.Hi, 0);
}

TEST(MapRegion, FitIsTheMagnetWithAMargin)
{
    EXPECT_EQ(FitRegion(Example(), false), (Region{0, 12, -7, 7}));
    EXPECT_EQ(FitRegion(Example(), true), (Region{-12, 12, -7, 7}));
    EXPECT_EQ(FitRegion(Magnet{}, false), (Region{0, 30, 0, 30}));
}

TEST(MapRegion, EqualScalesKeepCirclesRound)
{
    struct Case {
        Region in;
        int w, h;
        Region want;
    };
    const Case cases[] = {
        {{0, 10, 0, 10}, 200, 100, {0, 20, 0, 10}},          // half plane: grows to the right only
        {{-10, 10, 0, 10}, 100, 100, {-10, 10, -5, 15}},     // grows in z about the centre
        {{-10, -5, 0, 10}, 100, 100, {-12.5, -2.5, 0, 10}},  // left of the axis: about the centre
        {{0, 10, 0, 20}, 50, 100, {0, 10, 0, 20}},           // already equal
    };
    for (const Case& c : cases) {
        const Region out = EqualScales(c.in, c.w, c.h);
        EXPECT_DOUBLE_EQ(out.R0, c.want.R0);
        EXPECT_DOUBLE_EQ(out.R1, c.want.R1);
        EXPECT_DOUBLE_EQ(out.Z0, c.want.Z0);
        EXPECT_DOUBLE_EQ(out.Z1, c.want.Z1);
        EXPECT_DOUBLE_EQ((out.R1 - out.R0) / c.w, (out.Z1 - out.Z0) / c.h);
    }
}

}  // namespace
