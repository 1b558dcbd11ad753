#include "model/exact/ExactFlux.h"
#include "model/slices/SlicesFlux.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/FluxAtPoint.h"

#include "SimdTestName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;

// The example magnet: a ring (r 5..10) around a cylinder (r 3) magnetised the other way.
const Magnet kExample{{{-5, 5, 0, 3, 40, 1, -9550}, {-5, 5, 5, 10, 40, 1, 9550}}};

// psi of one loop of radius a carrying I, at (r, zeta) from its centre: r times the closed form of
// its vector potential, (mu0 I / pi k) sqrt(a / r) ((1 - k^2 / 2) K(k) - E(k)).
double LoopFlux(double a, double I, double r, double zeta)
{
    const double k = std::sqrt(4 * a * r / ((a + r) * (a + r) + zeta * zeta));
    return r * (kMu0 * I / (std::numbers::pi * k)) * std::sqrt(a / r) *
           ((1 - k * k / 2) * std::comp_ellint_1(k) - std::comp_ellint_2(k));
}

TEST(CoilFlux, ExactSheetsMatchTheHighPrecisionTable)
{
    // Rows from tests/data/flux/make_sheet_flux.py: on, next to and far from four sheets.
    struct Row {
        double a, zmin, zmax, K, r, z, psi;
    };
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/flux/sheet_flux.txt");
    ASSERT_TRUE(in) << "the reference table is missing";
    std::vector<Row> rows;
    std::map<double, double> largest;  // per sheet radius, the largest |psi| of its rows
    for (Row w; in >> w.a >> w.zmin >> w.zmax >> w.K >> w.r >> w.z >> w.psi;) {
        rows.push_back(w);
        largest[w.a] = std::max(largest[w.a], std::abs(w.psi));
    }
    ASSERT_EQ(rows.size(), 520u);
    for (const Row& w : rows) {
        const double psi = ExactCoilFlux(w.r, w.z, w.zmin, w.zmax, 0, w.a, w.K);
        // Within rounding of the sheet's largest |psi| everywhere, and of the local |psi| too:
        // near the axis, far out in r and far above the sheet, where the plain closed form loses
        // digits to cancellation.
        EXPECT_NEAR(psi, w.psi, 1e-14 * largest[w.a]) << "a " << w.a << ", r " << w.r << ", z " << w.z;
        EXPECT_NEAR(psi, w.psi, 1e-13 * std::abs(w.psi)) << "a " << w.a << ", r " << w.r << ", z " << w.z;
        // The inner sheet of a coil carries -NI.
        EXPECT_EQ(ExactCoilFlux(w.r, w.z, w.zmin, w.zmax, w.a, 0, w.K), -psi);
    }
}

TEST(CoilFlux, OneLoopIsItsVectorPotentialTimesR)
{
    // A coil of one slice with no inner sheet is one loop at mid-height carrying NI (Zmax - Zmin);
    // a thin exact sheet is nearly the same loop. Points at least half a radius from the wire,
    // where the 20-point angle rule is good to 1e-7.
    struct Point {
        double r, z;
    };
    const double a = 2, NI = 300;
    for (const Point p : {Point{0.5, 0}, Point{1, 0.3}, Point{3, 0}, Point{2, 1}, Point{2, -5}, Point{40, 7}}) {
        const double ref = LoopFlux(a, NI * 1e-4, p.r, p.z);
        EXPECT_NEAR(CoilFlux(p.r, p.z, -0.5e-4, 0.5e-4, 0, a, 1, 1, NI), ref, 1e-7 * std::abs(ref))
            << "slices at (" << p.r << ", " << p.z << ")";
        // The sheet of height L is the loop up to terms of order (L / distance)^2.
        EXPECT_NEAR(ExactCoilFlux(p.r, p.z, -0.5e-4, 0.5e-4, 0, a, NI), ref, 1e-8 * std::abs(ref))
            << "exact at (" << p.r << ", " << p.z << ")";
    }
}

TEST(CoilFlux, LimitsOfBothSolvers)
{
    for (SolverKind solver : {SolverKind::Slices, SolverKind::Exact}) {
        SCOPED_TRACE(solver == SolverKind::Exact ? "exact" : "slices");
        // Near the axis psi = Bz(0, z) r^2 / 2, up to terms of order r^4. (The slices' angle rule
        // spans the ten-digit PI, which leaves a term of order 1e-10 r in psi, as in their Bz.)
        const FieldEvaluator example(kExample, solver);
        // Nearer the axis the slices take their series about it, and psi keeps its digits (the
        // plain path and the fast one alike).
        const FieldEvaluator plain(kExample, solver, EvalPath::Plain);
        for (double z : {-20.0, -4.0, 0.0, 3.0, 5.0, 12.0}) {
            const double r = 1e-3;
            const double expected = example.At(0, z).Bz * r * r / 2;
            EXPECT_NEAR(example.Flux(r, z), expected, 1e-5 * std::abs(expected)) << "z " << z;
            for (double near : {1e-8, 1e-12, 1e-100}) {
                const double onAxis = near * near / 2 * example.At(0, z).Bz;
                EXPECT_NEAR(example.Flux(near, z), onAxis, 1e-12 * std::abs(onAxis)) << "r " << near << ", z " << z;
                EXPECT_EQ(plain.Flux(-near, z), example.Flux(near, z)) << "r " << near << ", z " << z;
            }
        }
        // Inside a long solenoid B = mu0 NI, so psi = mu0 NI r^2 / 2 (ends 500 radii away).
        const FieldEvaluator solenoid(Magnet{{{-500, 500, 0, 1, 20000, 1, 1000}}}, solver);
        for (double r : {0.3, 0.7}) {
            const double expected = kMu0 * 1000 * r * r / 2;
            EXPECT_NEAR(solenoid.Flux(r, 0), expected, 1e-5 * expected) << "r " << r;
            EXPECT_NEAR(solenoid.Flux(-r, 0), expected, 1e-5 * expected) << "r " << -r;
        }
    }
}

TEST(CoilFlux, DerivativesAreTheFieldOfTheSameSolver)
{
    // Bz = (1/r) dpsi/dr and Br = -(1/r) dpsi/dz by central differences, away from the sheets; for
    // the slices also close to them (the identity holds node by node of the angle rule).
    struct Point {
        double r, z;
    };
    const Point points[] = {{1, 0}, {2.5, 4}, {4, -2}, {7.5, 0.5}, {12, 6}, {20, -15}, {-6, 8}, {10.2, 3}, {9.8, -5.3}};
    for (SolverKind solver : {SolverKind::Slices, SolverKind::Exact}) {
        const FieldEvaluator ev(kExample, solver);
        for (const Point p : points) {
            const double h = 1e-4;
            const FieldSample f = ev.At(p.r, p.z);
            const double bz = (ev.Flux(p.r + h, p.z) - ev.Flux(p.r - h, p.z)) / (2 * h * p.r);
            const double br = -(ev.Flux(p.r, p.z + h) - ev.Flux(p.r, p.z - h)) / (2 * h * p.r);
            const double tol = 1e-6 * f.Bmag;
            EXPECT_NEAR(bz, f.Bz, tol) << (solver == SolverKind::Exact ? "exact" : "slices") << " at (" << p.r << ", "
                                       << p.z << ")";
            EXPECT_NEAR(br, f.Br, tol) << (solver == SolverKind::Exact ? "exact" : "slices") << " at (" << p.r << ", "
                                       << p.z << ")";
        }
    }
}

TEST(CoilFlux, Conventions)
{
    for (SolverKind solver : {SolverKind::Slices, SolverKind::Exact}) {
        auto psi = [solver](const Coil& c, double r, double z) { return FluxAtPoint(Magnet{{c}}, r, z, solver); };
        const Coil ring{-1, 2, 0.5, 1.5, 30, 1, 700};
        EXPECT_EQ(psi(ring, 0, 0.3), 0.0);                     // the axis
        EXPECT_EQ(psi(ring, -0.8, 0.3), psi(ring, 0.8, 0.3));  // even in r
        EXPECT_EQ(psi({-1, 2, 0.5, 1.5, 30, 1, -700}, 0.8, 0.3), -psi(ring, 0.8, 0.3));
        EXPECT_EQ(psi({2, -1, 0.5, 1.5, 30, 1, 700}, 0.8, 0.3), 0.0);  // Zmax below Zmin
        EXPECT_EQ(psi({2, 2, 0.5, 1.5, 30, 1, 700}, 0.8, 0.3), 0.0);
        // A sheet of radius 0 adds nothing: the ring is its two sheets.
        const double sheets = psi({-1, 2, 0, 1.5, 30, 1, 700}, 0.8, 0.3) - psi({-1, 2, 0, 0.5, 30, 1, 700}, 0.8, 0.3);
        EXPECT_NEAR(psi(ring, 0.8, 0.3), sheets, 1e-15 * std::abs(sheets));
        // Finite on the sheets and at their edge circles.
        for (double r : {0.5, 1.5})
            for (double z : {-1.0, 0.3, 2.0})
                EXPECT_TRUE(std::isfinite(psi(ring, r, z))) << r << ", " << z;
    }
}

class FastFlux : public testing::TestWithParam<SimdLevel> {};

TEST_P(FastFlux, EqualsThePlainSum)
{
    if (!SimdSupported(GetParam()))
        GTEST_SKIP() << SimdName(GetParam()) << " is not available on this processor";
    // Several coils, runs of loops longer than one chunk, a solid cylinder and an empty coil.
    const Magnet magnet{{{-10, -6, 1, 4, 50, 1, 9550},
                         {-5, 5, 0, 3, 101, 1, -9550},
                         {1, 5, 5, 8, 7, 1, 9550},
                         {3, 3, 5, 8, 7, 1, 9550},
                         {-20, 20, 0.1, 1, 400, 1, 1}}};
    for (SolverKind solver : {SolverKind::Slices, SolverKind::Exact}) {
        const FieldEvaluator fast(magnet, solver, EvalPath::Fast, GetParam());
        const FieldEvaluator plain(magnet, solver, EvalPath::Plain);
        std::vector<double> rs, zs;
        for (double r = -3; r <= 12; r += 0.37)
            rs.push_back(r), zs.push_back(3.3 - r);
        rs.push_back(1), zs.push_back(-8);  // on a sheet
        std::vector<double> row(rs.size()), batch(rs.size());
        fast.FluxRow(3.3, rs.data(), rs.size(), row.data());
        fast.FluxBatch(rs.data(), zs.data(), rs.size(), batch.data());
        for (std::size_t i = 0; i < rs.size(); ++i) {
            // The same operations in the same order in every lane: equal to the last bit.
            EXPECT_EQ(row[i], plain.Flux(rs[i], 3.3)) << "r " << rs[i];
            EXPECT_EQ(batch[i], plain.Flux(rs[i], zs[i])) << "r " << rs[i] << ", z " << zs[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Simd, FastFlux, testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         SimdTestName);

}  // namespace
