#include "model/slices/CoilSolver.h"
#include "model/field/FieldAtPoint.h"
#include "model/data/FieldMagnitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <ostream>
#include <string>

namespace {

// The worked coil: z 0..1, r 0.5..1, Nz 10, Nr 1, NI 100.
double Br(double r, double z, double NI = 100) { return CoilBr(r, z, 0, 1, 0.5, 1, 10, 1, NI); }
double Bz(double r, double z, double NI = 100) { return CoilBz(r, z, 0, 1, 0.5, 1, 10, 1, NI); }

struct PointCase {
    double r, z, br, bz, tol;
    friend void PrintTo(const PointCase& c, std::ostream* os) { *os << "(r " << c.r << ", z " << c.z << ")"; }
};

class WorkedCoil : public testing::TestWithParam<PointCase> {};

TEST_P(WorkedCoil, MatchesTheWorkedValues)
{
    const PointCase c = GetParam();
    EXPECT_NEAR(Br(c.r, c.z), c.br, c.tol) << "Br at (" << c.r << ", " << c.z << ")";
    EXPECT_NEAR(Bz(c.r, c.z), c.bz, c.tol) << "Bz at (" << c.r << ", " << c.z << ")";
}

INSTANTIATE_TEST_SUITE_P(Points, WorkedCoil,
                         testing::Values(PointCase{0, 0.5, 0, -32.725, 5e-4}, PointCase{0, 2, 0, 7.0114, 5e-5},
                                         PointCase{0.75, 1.5, 6.2038, 13.074, 5e-4},
                                         PointCase{2, 0, -2.5681, -2.5299, 5e-5},
                                         PointCase{0.25, 0.5, 0, -35.043, 5e-4},
                                         // Close to the axis the integral form stays in use.
                                         PointCase{0.01, 0.5, 0, -32.729, 5e-4},
                                         PointCase{0.0001, 0.5, 0, -32.725, 5e-4}),
                         [](const testing::TestParamInfo<PointCase>& p) { return "point" + std::to_string(p.index); });

TEST(CoilSolver, OnTheAxisBrIsExactlyZeroAndNrIsIgnored)
{
    EXPECT_EQ(Br(0, 0.5), 0.0);
    EXPECT_EQ(Br(0, -3), 0.0);
    EXPECT_EQ(CoilBz(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100), CoilBz(0.75, 1.5, 0, 1, 0.5, 1, 10, 77, 100));
    EXPECT_EQ(CoilBr(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100), CoilBr(0.75, 1.5, 0, 1, 0.5, 1, 10, -3, 100));
}

TEST(CoilSolver, SymmetryInTheSignOfNIAndAboutTheMidPlane)
{
    for (double r : {0.0, 0.3, 0.75, 1.2, 3.0}) {
        for (double dz : {0.1, 0.7, 2.0}) {
            EXPECT_EQ(Br(r, 0.5 + dz, -100), -Br(r, 0.5 + dz));
            EXPECT_EQ(Bz(r, 0.5 + dz, -100), -Bz(r, 0.5 + dz));
            // Mid-plane z = 0.5: Bz even, Br odd (up to the rounding of the slice positions).
            const double scale = std::abs(Bz(r, 0.5)) + 1;
            EXPECT_NEAR(Bz(r, 0.5 + dz), Bz(r, 0.5 - dz), 1e-9 * scale);
            EXPECT_NEAR(Br(r, 0.5 + dz), -Br(r, 0.5 - dz), 1e-9 * scale);
        }
    }
}

TEST(CoilSolver, LongMagnetApproachesTheSolenoidField)
{
    // Between the sheets of a long magnet Bz is near 4 pi / 10 per unit NI; inside the inner
    // sheet the two sheets nearly cancel.
    EXPECT_NEAR(CoilBz(0.5, 0, -20, 20, 0.1, 1, 400, 1, 1), 1.2551, 5e-5);
    EXPECT_NEAR(CoilBz(0.5, 0, -20, 20, 0.1, 1, 400, 1, 1), 4 * M_PI / 10, 5e-3);
    EXPECT_NEAR(CoilBz(0, 0, -20, 20, 0.1, 1, 400, 1, 1), 0.0140, 5e-5);
}

double SolidCylinderOnAxis(double z, double zmin, double zmax, double R, double NI)
{
    const double mu0 = 0.4 * PI;
    const double a = z - zmin, b = z - zmax;
    return mu0 * NI / 2 * (a / std::sqrt(a * a + R * R) - b / std::sqrt(b * b + R * R));
}

TEST(CoilSolver, SolidCylinderHasNoInnerSheet)
{
    for (double z : {-2.0, 0.0, 0.5, 1.0, 3.0}) {
        const double bz = CoilBz(0, z, 0, 1, 0, 1, 400, 1, 100);
        EXPECT_TRUE(std::isfinite(bz));
        EXPECT_NEAR(bz, SolidCylinderOnAxis(z, 0, 1, 1, 100), 1e-5 * 100) << "z = " << z;
        EXPECT_TRUE(std::isfinite(CoilBr(0.3, z, 0, 1, 0, 1, 40, 1, 100)));
        EXPECT_TRUE(std::isfinite(CoilBz(0.3, z, 0, 1, 0, 1, 40, 1, 100)));
    }
}

TEST(CoilSolver, EmptyCoilsAddNothing)
{
    EXPECT_EQ(CoilBz(0.3, 0.2, 1, 0, 0.5, 1, 10, 1, 100), 0.0);  // Zmax below Zmin
    EXPECT_EQ(CoilBz(0.3, 0.2, 1, 1, 0.5, 1, 10, 1, 100), 0.0);  // Zmax equal to Zmin
    EXPECT_EQ(CoilBr(0.3, 0.2, 0, 1, 0.5, 1, 0, 1, 100), 0.0);   // no slices: no endless loop
    EXPECT_EQ(CoilBz(0.3, 0.2, 0, 1, 0.5, 1, -5, 1, 100), 0.0);
    EXPECT_EQ(CoilBz(0.3, 0.2, 0, 1, 0.5, 1, 10, 1, 0), 0.0);
    // A huge slice count on a coil far from the origin: the slice height is below the spacing
    // of doubles there, but the loop still ends.
    EXPECT_TRUE(std::isfinite(CoilBz(0, 1e17, 1e17, 1e17 + 64, 0.5, 1, 1000, 1, 1)));
}

TEST(CoilSolver, OnASheetAtAMidHeightIsFinite)
{
    const double bz = CoilBz(1, 0.05, 0, 1, 0.5, 1, 10, 1, 100);
    EXPECT_TRUE(std::isfinite(bz));
    EXPECT_TRUE(std::isfinite(CoilBr(1, 0.05, 0, 1, 0.5, 1, 10, 1, 100)));
}

TEST(FieldAtPoint, IsThePlainSumInCoilOrder)
{
    const Magnet t{{{0, 1, 0.5, 1, 10, 1, 100}, {2, 3, 0, 1.5, 7, 1, -80}}};
    const FieldSample f = FieldAtPoint(t, 0.75, 1.5);
    const double br = 0.0 + CoilBr(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100) + CoilBr(0.75, 1.5, 2, 3, 0, 1.5, 7, 1, -80);
    const double bz = 0.0 + CoilBz(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100) + CoilBz(0.75, 1.5, 2, 3, 0, 1.5, 7, 1, -80);
    EXPECT_EQ(f.Br, br);
    EXPECT_EQ(f.Bz, bz);
    EXPECT_EQ(f.Bmag, std::sqrt(br * br + bz * bz));

    const FieldSample none = FieldAtPoint(Magnet{}, 0.75, 1.5);
    EXPECT_EQ(none.Br, 0.0);
    EXPECT_EQ(none.Bz, 0.0);
    EXPECT_EQ(none.Bmag, 0.0);
}

TEST(FieldAtPoint, MagnitudeIsThePlainFormulaUnlessItsSquaresOverflow)
{
    // The plain formula's bits where it is finite (the files hold them), even where its squares
    // underflow.
    for (const auto& [br, bz] :
         {std::pair{3.0, 4.0}, std::pair{0.1, 0.7}, std::pair{-2e150, 1e-3}, std::pair{1e-200, 0.0}}) {
        EXPECT_EQ(FieldMagnitude(br, bz), std::sqrt(br * br + bz * bz)) << br << " " << bz;
    }
    // Beyond about 1.3e154 the squares overflow; the magnitude does not.
    struct Case {
        double br, bz, bmag;
    };
    for (const Case& c :
         {Case{1e154, 1e154, 1.4142135623730951e154}, Case{3e200, -4e200, 5e200}, Case{-1.5e308, 0, 1.5e308}}) {
        EXPECT_NEAR(FieldMagnitude(c.br, c.bz), c.bmag, 1e-15 * c.bmag) << c.br << " " << c.bz;
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FieldMagnitude(1.5e308, 1.5e308), inf);  // the magnitude itself is beyond a double
    EXPECT_EQ(FieldMagnitude(inf, 1), inf);
    EXPECT_TRUE(std::isnan(FieldMagnitude(std::nan(""), 1)));
}

}  // namespace
