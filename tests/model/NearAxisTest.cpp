// The slices near the axis, against the loops' exact field (scripts/reference/near-axis.py).

#include "model/slices/CoilSolver.h"
#include "model/field/FastField.h"
#include "model/field/FieldAtPoint.h"
#include "model/slices/LoopAxisSeries.h"
#include "model/data/MagnetReader.h"

#include "SimdTestName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The rows of a reference table, each a list of numbers ('#' lines are comments).
std::vector<std::vector<double>> ReadTable(const std::string& name)
{
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/model/" + name);
    EXPECT_TRUE(in.is_open()) << name;
    std::vector<std::vector<double>> rows;
    std::string line, token;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::vector<double> row;
        while (words >> token)
            row.push_back(std::strtod(token.c_str(), nullptr));  // strtod keeps the denormals
        rows.push_back(row);
    }
    return rows;
}

// One loop of radius 1 at height 0 with k = 1: a one-slice coil from -0.5 to 0.5 with NI 5, so
// that (r, z) is (rho, zeta).
double LoopBr(double rho, double zeta) { return CoilBr(rho, zeta, -0.5, 0.5, 0, 1, 1, 1, 5); }
double LoopBz(double rho, double zeta) { return CoilBz(rho, zeta, -0.5, 0.5, 0, 1, 1, 1, 5); }

// The angle rule as written, for the same loop.
double RuleBr(double rho, double zeta) { return zeta * PhiIntegralCos(zeta, rho); }
double RuleBz(double rho, double zeta)
{
    return (zeta * zeta + 1) / rho * PhiIntegralCos(zeta, rho) - PhiIntegralCos2(zeta, rho);
}

double RelativeError(double value, double reference) { return std::abs(value - reference) / std::abs(reference); }

TEST(NearAxis, TheCosineSumIsTheRulesOwn)
{
    const double h = PI / 20;
    double sum = 0;
    for (int i = 0; i < 20; ++i)
        sum += std::cos(h / 2 + i * h);
    EXPECT_NEAR(std::abs(sum), kAngleRuleCosSum, 1e-6 * kAngleRuleCosSum);
}

TEST(NearAxis, TheErrorEstimateBoundsTheRulesErrorClosely)
{
    int tight = 0;
    for (const std::vector<double>& row : ReadTable("loop-near-axis.txt")) {
        const double rho = row[0], zeta = row[1], br = row[2], bz = row[3];
        if (std::abs(rho) / std::sqrt(zeta * zeta + 1) > kMaxSeriesX)
            continue;  // away from the axis the rule's error is that of its 20 points
        SCOPED_TRACE(testing::Message() << "rho " << rho << ", zeta " << zeta);
        const double e = AngleRuleError(rho, zeta);
        const double errZ = RelativeError(RuleBz(rho, zeta), bz);
        // Where the rule gives no finite value the estimate is huge anyway.
        if (!std::isfinite(RuleBz(rho, zeta)) || e > 1e3)
            continue;
        EXPECT_LE(errZ, 1.05 * e + 1e-14);
        if (zeta != 0) {
            EXPECT_LE(RelativeError(RuleBr(rho, zeta), br), 1.05 * e + 1e-14);
        }
        if (e > 1e-7) {
            // Far above rounding the bias is the whole error: the estimate is not just a bound.
            EXPECT_GE(errZ, 0.95 * e);
            ++tight;
        }
    }
    EXPECT_GT(tight, 20);
}

TEST(NearAxis, EachLoopIsAccurateAndTheRuleKeepsItsBits)
{
    int series = 0, rule = 0;
    for (const std::vector<double>& row : ReadTable("loop-near-axis.txt")) {
        const double rho = row[0], zeta = row[1], br = row[2], bz = row[3];
        SCOPED_TRACE(testing::Message() << "rho " << rho << ", zeta " << zeta);
        const double gotBr = LoopBr(rho, zeta), gotBz = LoopBz(rho, zeta);
        const double scale = std::abs(bz) + std::abs(br);
        if (ChooseLoopMethod(rho, zeta) == LoopMethod::AxisSeries) {
            ++series;
            EXPECT_LE(std::abs(gotBz - bz), 4e-16 * scale);
            // Br carries the rho of a denormal r with fewer digits.
            EXPECT_LE(std::abs(gotBr - br), 1e-15 * std::abs(br) + 1e-323);
        } else {
            ++rule;
            EXPECT_EQ(gotBz, RuleBz(rho, zeta));
            EXPECT_EQ(gotBr, RuleBr(rho, zeta));
            if (std::abs(rho) / std::sqrt(zeta * zeta + 1) <= kMaxSeriesX) {
                EXPECT_LE(AngleRuleError(rho, zeta), kAngleRuleTolerance);
                EXPECT_LE(std::abs(gotBz - bz), 1.02 * kAngleRuleTolerance * scale);
            }
        }
    }
    EXPECT_GT(series, 40);
    EXPECT_GT(rule, 20);
}

TEST(NearAxis, TheWorkedCoilKeepsTheRuleAtItsWorkedPoints)
{
    // z 0..1, r 0.5..1, Nz 10 at z = 0.5: every loop of both sheets at r = 0.01 and 0.0001.
    for (double r : {0.01, 0.0001}) {
        for (double R : {0.5, 1.0}) {
            double zp = 0.05;
            for (int j = 0; j < 10; ++j, zp += 0.1)
                EXPECT_EQ(ChooseLoopMethod(r / R, (0.5 - zp) / R), LoopMethod::AngleRule) << "r " << r << ", R " << R;
        }
    }
}

TEST(NearAxis, TheSheetTestAgreesWithEveryLoop)
{
    for (double rho : {1e-9, 1e-6, 1e-4, 1e-2, 0.3, 3.0, 1e5, -1e-4}) {
        for (double reach : {0.0, 0.5, 2.0, 10.0, 300.0, 1e5, 1e160}) {
            if (!AngleRuleForAll(rho, reach))
                continue;
            for (double f : {-1.0, -0.7, -0.01, 0.0, 0.33, 0.9, 1.0})
                EXPECT_EQ(ChooseLoopMethod(rho, f * reach), LoopMethod::AngleRule) << rho << " " << f * reach;
        }
    }
    EXPECT_FALSE(AngleRuleForAll(1e-6, 0));
    EXPECT_TRUE(AngleRuleForAll(1e-2, 10));
}

// The example magnet's field near the axis: the points of the report (z = 0.1, r from 1e-310 to
// 1e-8, and the column a field map puts at 3.9e-16) and two other heights.
class ExampleNearAxis : public testing::TestWithParam<SimdLevel> {};

TEST_P(ExampleNearAxis, MatchesTheExactLoopsOnEveryPath)
{
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    const Magnet magnet = ReadMagnetFile(std::string(MORVANT_TEST_DATA) + "/../../examples/MagData1.txt").magnet;
    const FastField fast(magnet, SolverKind::Slices, GetParam());
    for (const std::vector<double>& row : ReadTable("magnet-near-axis.txt")) {
        const double r = row[0], z = row[1], br = row[2], bz = row[3], sumBr = row[4], sumBz = row[5];
        SCOPED_TRACE(testing::Message() << "r " << r << ", z " << z);
        const FieldSample plain = FieldAtPoint(magnet, r, z);
        const FieldSample f = fast.At(r, z);
        // Up to r = 1e-6 every loop takes the series: a few units of rounding, the same bits on
        // both paths. Further out a loop keeps the rule while its error is below the tolerance.
        const double tol = r <= 1e-6 ? 1e-15 : 1.02 * kAngleRuleTolerance;
        EXPECT_LE(std::abs(plain.Bz - bz), tol * sumBz);
        // A denormal r keeps only some of its digits through rho = r / R and x = rho s.
        const double denormal = r < 2.3e-308 ? 1e-9 : 0;
        EXPECT_LE(std::abs(plain.Br - br), tol * sumBr + denormal * std::abs(br));
        if (r <= 1e-6) {
            EXPECT_EQ(f.Br, plain.Br);
            EXPECT_EQ(f.Bz, plain.Bz);
        } else {
            // The rule's rounding noise is magnified as its bias is, by up to 1 / the tolerance.
            EXPECT_NEAR(f.Bz, plain.Bz, 1e-12 * sumBz);
            EXPECT_NEAR(f.Br, plain.Br, 1e-12 * sumBz);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Simd, ExampleNearAxis, testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         SimdTestName);

TEST(NearAxis, ExtremeInputsGiveFiniteValues)
{
    struct Case {
        double r, z, Zmin, Zmax, R;
    };
    const Case cases[] = {
        {4.9e-324, 0.1, -5, 5, 3},            // the smallest r there is
        {1e-310, 1e50, -5, 5, 3},             // far along the axis
        {1e-20, 1e40, 0, 1, 1e-50},           // zeta beyond 1e154: its square overflows
        {1e50, 1e50, 0, 1, 1e-50},            // so do both squares: the loops add nothing
        {1e-50, 0, -1e50, 1e50, 1e50},        // a long coil, its sheet far out
        {1e50, -1e50, -1e-50, 1e-50, 1e-50},  // a tiny coil far away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << ", z " << c.z << ", R " << c.R);
        for (double NI : {1.0, -1e50}) {
            const double br = CoilBr(c.r, c.z, c.Zmin, c.Zmax, 0, c.R, 7, 1, NI);
            const double bz = CoilBz(c.r, c.z, c.Zmin, c.Zmax, 0, c.R, 7, 1, NI);
            EXPECT_TRUE(std::isfinite(br) && std::isfinite(bz)) << br << " " << bz;
            const Magnet magnet{{Coil{c.Zmin, c.Zmax, 0, c.R, 7, 1, NI}}};
            const FieldSample f = FastField(magnet).At(c.r, c.z);
            EXPECT_NEAR(f.Br, br, 1e-13 * std::abs(br));
            EXPECT_NEAR(f.Bz, bz, 1e-13 * std::abs(bz));
        }
    }
}

}  // namespace
