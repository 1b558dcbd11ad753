/*
 * Checks the slice solver of FastField at three instruction-set levels against the plain one. One
 * test evaluates single coils at single points and compares with CoilBr and CoilBz; the other sums
 * five coils along a row of points and compares with FieldAtPoint. The plain reference has to be
 * met to rounding noise, or exactly where no integral is taken, while Row against At and one level
 * against another must match exactly. The level is the test parameter, and one the processor lacks
 * is skipped.
 */
#include "model/slices/CoilSolver.h"
#include "model/field/FastField.h"
#include "model/field/FieldAtPoint.h"

#include "SimdTestName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct CoilCase {
    double Zmin, Zmax, Rmin, Rmax;
    int Nz;
    double NI;
};

// The sixth field is fixed at 1, the value CoilBr and CoilBz are given in that position below, so
// both sides compute the same coil.
Magnet Table(const std::vector<CoilCase>& coils)
{
    Magnet m;
    for (const CoilCase& c : coils)
        m.Coils.push_back({c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, 1, c.NI});
    return m;
}

struct KernelCase {
    const char* what;
    CoilCase coil;
    double r, z;
};

// The worked coil is z 0..1, r 0.5..1, Nz 10, NI 100.
const CoilCase kWorked{0, 1, 0.5, 1, 10, 100};

// In the last case doubles near 1e17 lie 16 apart while a slice is 64 / 1000 = 0.064 high, so
// adding one slice height leaves z unchanged; a loop that waited for z to reach Zmax would not
// end.
const KernelCase kKernelCases[] = {
    {"on the axis inside", kWorked, 0, 0.5},
    {"on the axis outside", kWorked, 0, 2},
    {"close to the axis", kWorked, 1e-4, 0.5},
    {"between axis and inner sheet, mid-plane", kWorked, 0.25, 0.5},
    {"near the outer sheet", kWorked, 0.999, 0.05},
    {"near the inner sheet, outside it", kWorked, 0.501, 0.73},
    {"on a sheet at a mid-height", kWorked, 1, 0.05},
    {"above the coil", kWorked, 0.75, 1.5},
    {"far away", kWorked, 50, -80},
    {"sheet of radius 0 (solid cylinder)", {0, 1, 0, 1, 7, 100}, 0.3, 0.4},
    {"sheet of radius 0 on the axis", {0, 1, 0, 1, 7, 100}, 0, 0.4},
    {"one slice", {-1, 2, 0.2, 3, 1, -40}, 1.1, 0.3},
    {"many slices, several runs of loops", {-20, 20, 0.1, 1, 400, 1}, 0.5, 0},
    {"Zmax below Zmin", {1, 0, 0.5, 1, 10, 100}, 0.3, 0.2},
    {"Zmax equal to Zmin", {1, 1, 0.5, 1, 10, 100}, 0.3, 0.2},
    // The slice height is below the spacing of doubles there: the slice count still ends it.
    {"mid-height stuck", {1e17, 1e17 + 64, 0.5, 1, 1000, 1}, 0.7, 1e17},
};

class FastKernel : public testing::TestWithParam<SimdLevel> {};

TEST_P(FastKernel, MatchesThePlainSolverToRoundingNoise)
{
    // GTEST_SKIP returns from the test body, so no field is built or evaluated at a level the
    // processor cannot run.
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    for (const KernelCase& c : kKernelCases) {
        SCOPED_TRACE(c.what);
        const CoilCase& k = c.coil;
        const double br = CoilBr(c.r, c.z, k.Zmin, k.Zmax, k.Rmin, k.Rmax, k.Nz, 1, k.NI);
        const double bz = CoilBz(c.r, c.z, k.Zmin, k.Zmax, k.Rmin, k.Rmax, k.Nz, 1, k.NI);
        const FastField field(Table({k}), SolverKind::Slices, GetParam());
        // Without this, a field that fell back to another level would pass the comparisons below
        // without testing the requested one.
        ASSERT_EQ(field.Simd(), GetParam());
        const FieldSample f = field.At(c.r, c.z);
        if (c.r == 0 || bz == 0) {
            // The axis and the empty coils take no integral: exactly the plain values.
            EXPECT_EQ(f.Br, br);
            EXPECT_EQ(f.Bz, bz);
        } else {
            // The tolerance takes both components together because one can vanish by symmetry, as
            // Br does in the mid-plane, where a bound relative to Br alone could not be met.
            const double tol = 1e-13 * (std::abs(br) + std::abs(bz));
            EXPECT_NEAR(f.Br, br, tol);
            EXPECT_NEAR(f.Bz, bz, tol);
        }
        EXPECT_EQ(f.Bmag, std::sqrt(f.Br * f.Br + f.Bz * f.Bz));
        // Every lane rounds as the baseline build does: files do not depend on the processor.
        const FieldSample base = FastField(Table({k}), SolverKind::Slices, SimdLevel::Sse2).At(c.r, c.z);
        EXPECT_EQ(f.Br, base.Br);
        EXPECT_EQ(f.Bz, base.Bz);
    }
}

TEST_P(FastKernel, SumsTheCoilsLikeFieldAtPoint)
{
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    // Mirror-symmetric about z = 0, with a solid cylinder in the middle.
    const Magnet t = Table({{-10, -6, 1, 4, 50, 9550},
                            {-5, -1, 5, 8, 50, -9550},
                            {-2, 2, 0, 3, 50, 9550},
                            {1, 5, 5, 8, 50, -9550},
                            {6, 10, 1, 4, 50, 9550}});
    const FastField field(t, SolverKind::Slices, GetParam());
    const double z = 3.3;
    std::vector<double> rs;
    // Gives 33 radii, 0 to 11.84. The count is odd, so the row does not divide evenly into groups
    // of 2, 4 or 8 doubles.
    for (double r = 0; r <= 12; r += 0.37)
        rs.push_back(r);
    std::vector<FieldSample> row(rs.size());
    field.Row(z, rs.data(), rs.size(), row.data());
    double largest = 0;
    // The coils carry currents of both signs and can nearly cancel at a point, leaving rounding
    // errors large beside the local field, so the error is measured against the strongest field of
    // the row.
    for (std::size_t i = 0; i < rs.size(); ++i)
        largest = std::max(largest, FieldAtPoint(t, rs[i], z).Bmag);
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const FieldSample ref = FieldAtPoint(t, rs[i], z);
        const FieldSample one = field.At(rs[i], z);
        EXPECT_EQ(row[i].Br, one.Br);
        EXPECT_EQ(row[i].Bz, one.Bz);
        EXPECT_NEAR(one.Br, ref.Br, 1e-13 * largest) << "r = " << rs[i];
        EXPECT_NEAR(one.Bz, ref.Bz, 1e-13 * largest) << "r = " << rs[i];
    }
    // An empty table gives exact zeros.
    const FieldSample none = FastField(Magnet{}, SolverKind::Slices, GetParam()).At(0.5, 0.5);
    EXPECT_EQ(none.Br, 0.0);
    EXPECT_EQ(none.Bz, 0.0);
    EXPECT_EQ(none.Bmag, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Simd, FastKernel, testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         SimdTestName);

}  // namespace
