#include "model/slices/CoilSolver.h"
#include "model/exact/ExactSolver.h"
#include "model/field/FieldAtPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kMu0 = 0.4 * std::numbers::pi;

struct CelCase {
    double kc, p, a, b, value;
};

TEST(Cel, PublishedValuesAndTheCompleteIntegrals)
{
    const CelCase published[] = {{0.1, 4.1, 1.2, 1.1, 1.5464442694017956}, {0.5, 1, 1, 0.5, 1.5262092342121871}};
    for (const CelCase& c : published)
        EXPECT_NEAR(cel(c.kc, c.p, c.a, c.b), c.value, 2e-15 * c.value) << "kc " << c.kc << ", p " << c.p;

    // cel(kc, 1, 1, 1) = K(k) and cel(kc, 1, 1, kc^2) = E(k), k^2 = 1 - kc^2; the sign of kc
    // does not matter. At k^2 = 1/2, K = Gamma(1/4)^2 / (4 sqrt(pi)).
    const double kc = std::sqrt(0.5);
    const double lemniscate = std::pow(std::tgamma(0.25), 2) / (4 * std::sqrt(std::numbers::pi));
    EXPECT_NEAR(cel(kc, 1, 1, 1), lemniscate, 4e-16 * lemniscate);
    EXPECT_NEAR(cel(-kc, 1, 1, 1), lemniscate, 4e-16 * lemniscate);
    // Legendre's relation E K' + E' K - K K' = pi / 2 ties the two kinds at k and k'.
    struct Pair {
        double k, kc;
    };
    for (const Pair m :
         {Pair{0.6, 0.8}, Pair{0.28, 0.96}, Pair{5.0 / 13, 12.0 / 13}, Pair{1e-4, std::sqrt(1 - 1e-8)}}) {
        const double K = cel(m.kc, 1, 1, 1), E = cel(m.kc, 1, 1, m.kc * m.kc);
        const double K1 = cel(m.k, 1, 1, 1), E1 = cel(m.k, 1, 1, m.k * m.k);
        EXPECT_NEAR(E * K1 + E1 * K - K * K1, std::numbers::pi / 2, 4e-16 * (E * K1 + E1 * K + K * K1)) << "k " << m.k;
    }
}

TEST(Cel, EndsForEveryInput)
{
    // Near kc = 0, K grows as ln(4 / kc); the next term is of order kc^2 ln kc.
    for (double kc : {1e-20, 1e-100, 1e-300, 4.9e-324})
        EXPECT_NEAR(cel(kc, 1, 1, 1), std::log(4 / kc), 1e-13 * std::log(4 / kc)) << "kc " << kc;
    EXPECT_TRUE(std::isnan(cel(0, 1, 1, 1)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each of these must come back (with whatever value); none may hang.
    for (double x : {nan, inf, -inf, 1e300}) {
        (void)cel(x, 1, 1, 1);
        (void)cel(0.5, x, 1, 1);
        (void)cel(0.5, 1, x, 1);
        (void)cel(0.5, -1, 1, x);
    }
}

// The worked coil of the slices: z 0..1, r 0.5..1, NI 100.
BrBz Worked(double r, double z, double NI = 100) { return ExactCoilField(r, z, 0, 1, 0.5, 1, NI); }

TEST(ExactSolver, AgreesWithTheSlicesWhoseErrorFallsAsOneOverNzSquared)
{
    struct Point {
        double r, z;
    };
    for (const Point p : {Point{0, 0.5}, Point{0, 2}, Point{0.75, 1.5}, Point{2, 0}, Point{0.3, -0.7}, Point{3, 4}}) {
        const BrBz exact = Worked(p.r, p.z);
        const double bz250 = CoilBz(p.r, p.z, 0, 1, 0.5, 1, 250, 1, 100) - exact.Bz;
        const double bz500 = CoilBz(p.r, p.z, 0, 1, 0.5, 1, 500, 1, 100) - exact.Bz;
        EXPECT_NEAR(bz250 / bz500, 4, 0.1) << "Bz at (" << p.r << ", " << p.z << ")";
        EXPECT_LT(std::abs(bz500), 1e-5 * std::abs(exact.Bz));
        if (p.r == 0) {
            EXPECT_EQ(exact.Br, 0.0);
            continue;
        }
        const double br250 = CoilBr(p.r, p.z, 0, 1, 0.5, 1, 250, 1, 100) - exact.Br;
        const double br500 = CoilBr(p.r, p.z, 0, 1, 0.5, 1, 500, 1, 100) - exact.Br;
        EXPECT_NEAR(br250 / br500, 4, 0.1) << "Br at (" << p.r << ", " << p.z << ")";
        EXPECT_LT(std::abs(br500), 1e-5 * std::abs(exact.Br));
    }
}

double SheetOnAxis(double z, double zmin, double zmax, double R, double NI)
{
    const double a = z - zmin, b = z - zmax;
    return kMu0 * NI / 2 * (a / std::sqrt(a * a + R * R) - b / std::sqrt(b * b + R * R));
}

TEST(ExactSolver, OnTheAxisIsTheClosedFormOfEachSheet)
{
    struct Coil {
        double zmin, zmax, rmin, rmax, NI;
    };
    for (const Coil c : {Coil{0, 1, 0.5, 1, 100}, Coil{-5, 5, 0, 3, -9550}, Coil{-5, 5, 5, 10, 9550}}) {
        for (double z : {-30.0, -5.0, 0.0, 0.5, 1.0, 2.0, 7.0}) {
            const BrBz f = ExactCoilField(0, z, c.zmin, c.zmax, c.rmin, c.rmax, c.NI);
            double expected = SheetOnAxis(z, c.zmin, c.zmax, c.rmax, c.NI);
            if (c.rmin != 0)
                expected -= SheetOnAxis(z, c.zmin, c.zmax, c.rmin, c.NI);
            EXPECT_NEAR(f.Bz, expected, 1e-14 * kMu0 * std::abs(c.NI)) << "z " << z << ", Rmax " << c.rmax;
            EXPECT_EQ(f.Br, 0.0);
        }
    }
}

// Next to the axis Br = -(r / 2) dBz/dz(0, z) to first order, with dBz/dz of a sheet on the axis
// (mu0 K / 2) a^2 (1 / st^3 - 1 / sb^3): from r = 1e-9 down to 1e-300, where the closed form alone
// lost even the sign, Br / r is that slope and Bz the axis value.
TEST(ExactSolver, NextToTheAxisBrFallsInProportionToR)
{
    const double zmin = -5, zmax = 5, rmin = 5, rmax = 10, NI = 9550;  // the example's ring
    auto sheetSlope = [&](double z, double a, double K) {
        const double st = std::hypot(z - zmin, a), sb = std::hypot(z - zmax, a);
        return kMu0 * K / 2 * a * a * (1 / (st * st * st) - 1 / (sb * sb * sb));
    };
    for (double z : {-12.0, -6.0, -5.0, -4.0, -1.0, 0.5, 3.0, 5.0, 9.0}) {
        const double slope = -0.5 * (sheetSlope(z, rmax, NI) + sheetSlope(z, rmin, -NI));
        const double axisBz = ExactCoilField(0, z, zmin, zmax, rmin, rmax, NI).Bz;
        for (double r : {1e-9, 1e-12, 1e-100, 1e-300}) {
            const BrBz f = ExactCoilField(r, z, zmin, zmax, rmin, rmax, NI);
            EXPECT_NEAR(f.Br / r, slope, 1e-13 * kMu0 * NI) << "z " << z << ", r " << r;
            EXPECT_EQ(std::signbit(f.Br), std::signbit(slope)) << "z " << z << ", r " << r;
            EXPECT_NEAR(f.Bz, axisBz, 1e-14 * kMu0 * NI) << "z " << z << ", r " << r;
        }
    }
}

TEST(ExactSolver, LongMagnet)
{
    // Between the sheets nearly mu0 NI; inside the inner sheet the two sheets nearly cancel
    // (the slices at Nz 400 give 0.0140 there, a tenth of the slice height off).
    EXPECT_NEAR(ExactCoilField(0.5, 0, -20, 20, 0.1, 1, 1).Bz, 1.2550863595, 1e-10);
    EXPECT_NEAR(ExactCoilField(0, 0, -20, 20, 0.1, 1, 1).Bz, -0.0015521495, 1e-10);
    EXPECT_NEAR(ExactCoilField(0.05, 0, -20, 20, 0.1, 1, 1).Bz, -0.0015521495, 1e-6);
}

TEST(ExactSolver, BzJumpsByMu0NIAcrossASheetAndTakesTheMeanOnIt)
{
    // Crossing a sheet outward, Bz falls by mu0 times the sheet's current: +NI on Rmax, -NI on
    // Rmin. Br is continuous. On the sheet itself the result is the mean of the two sides.
    for (double R : {0.5, 1.0}) {
        const double sheetNI = R == 1.0 ? 100 : -100;
        for (double z : {0.001, 0.05, 0.5, 0.95}) {
            const double d = 1e-10;
            const BrBz in = Worked(R - d, z), on = Worked(R, z), out = Worked(R + d, z);
            EXPECT_NEAR(in.Bz - out.Bz, kMu0 * sheetNI, 1e-6 * kMu0 * 100) << "R " << R << ", z " << z;
            EXPECT_NEAR(on.Bz, (in.Bz + out.Bz) / 2, 1e-6 * kMu0 * 100) << "R " << R << ", z " << z;
            EXPECT_NEAR(in.Br, out.Br, 1e-6 * kMu0 * 100) << "R " << R << ", z " << z;
            EXPECT_NEAR(on.Br, out.Br, 1e-6 * kMu0 * 100) << "R " << R << ", z " << z;
        }
    }
}

TEST(ExactSolver, OnAnEdgeCircleTheSheetsBrIsZeroAndBzTheMeanAlongTheEndFace)
{
    // A solid cylinder has one sheet: at its edge circles Br is 0.
    for (double zEnd : {0.0, 1.0}) {
        const BrBz edge = ExactCoilField(1, zEnd, 0, 1, 0, 1, 100);
        EXPECT_EQ(edge.Br, 0.0);
        ASSERT_TRUE(std::isfinite(edge.Bz));
        const double d = 1e-12;
        const double in = ExactCoilField(1 - d, zEnd, 0, 1, 0, 1, 100).Bz;
        const double out = ExactCoilField(1 + d, zEnd, 0, 1, 0, 1, 100).Bz;
        EXPECT_NEAR(edge.Bz, (in + out) / 2, 1e-9 * kMu0 * 100) << "z " << zEnd;
        // Next to the edge Br is large but finite (it grows as the logarithm of the distance).
        const double nearBr = ExactCoilField(1 + 1e-9, zEnd + 1e-9, 0, 1, 0, 1, 100).Br;
        EXPECT_TRUE(std::isfinite(nearBr));
        EXPECT_GT(std::abs(nearBr), kMu0 * 100);
    }
    // On the outer edge of a ring only the outer sheet's Br is dropped; the inner sheet's stays.
    EXPECT_EQ(Worked(1, 1).Br, -ExactCoilField(1, 1, 0, 1, 0, 0.5, 100).Br);
    EXPECT_NE(Worked(1, 1).Br, 0.0);
}

TEST(ExactSolver, SymmetriesAndEmptyCoils)
{
    for (double r : {0.0, 0.3, 0.5, 0.75, 1.0, 2.5}) {
        for (double dz : {0.0, 0.2, 0.5, 3.0}) {
            const BrBz up = Worked(r, 0.5 + dz), down = Worked(r, 0.5 - dz);
            const double tol = 1e-14 * kMu0 * 100;
            EXPECT_NEAR(up.Bz, down.Bz, tol);   // mirror in the mid-plane: Bz even,
            EXPECT_NEAR(up.Br, -down.Br, tol);  // Br odd
            const BrBz neg = Worked(r, 0.5 + dz, -100), across = Worked(-r, 0.5 + dz);
            EXPECT_EQ(neg.Bz, -up.Bz);
            EXPECT_EQ(neg.Br, -up.Br);
            EXPECT_EQ(across.Bz, up.Bz);  // through the axis
            EXPECT_EQ(across.Br, -up.Br);
        }
    }
    for (double zmax : {0.0, -1.0}) {  // Zmax equal to or below Zmin
        EXPECT_EQ(ExactCoilField(0.3, 0.2, 0, zmax, 0.5, 1, 100).Bz, 0.0);
        EXPECT_EQ(ExactCoilField(0.3, 0.2, 0, zmax, 0.5, 1, 100).Br, 0.0);
    }
    EXPECT_EQ(ExactCoilField(0.3, 0.2, 0, 1, 0, 0, 100).Bz, 0.0);  // both radii 0
    EXPECT_EQ(ExactCoilField(0.3, 0.2, 0, 1, 0, 0, 100).Br, 0.0);
}

TEST(ExactSolver, NothingButFiniteNumbersForFiniteInput)
{
    struct Coil {
        double zmin, zmax, rmin, rmax;
    };
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // {0, 10, 5, 10} at (10, 1e-200): on the edge circle's radius, nearer to the end than the
    // square of the distance can hold.
    const Coil coils[] = {{0, 1, 0.5, 1},
                          {-big, big, 0, big},
                          {0, 1e-300, 1e-300, 2e-300},
                          {1e300, big, 1e-300, 1e300},
                          {-1, 1, tiny, 4 * tiny},
                          {0, 1, 1, 1},
                          {0, 10, 5, 10}};
    for (const Coil& c : coils) {
        const double rs[] = {0,       tiny, c.rmin, c.rmax, (c.rmin + c.rmax) / 2, std::nextafter(c.rmax, big),
                             -c.rmax, 1,    1e300,  big};
        const double zs[] = {c.zmin, c.zmax, c.zmin / 2 + c.zmax / 2, std::nextafter(c.zmax, big), 0, -1e300, big, -big,
                             1e-200, -1e-200};
        for (double r : rs) {
            for (double z : zs) {
                const BrBz f = ExactCoilField(r, z, c.zmin, c.zmax, c.rmin, c.rmax, 1e4);
                EXPECT_TRUE(std::isfinite(f.Br) && std::isfinite(f.Bz))
                    << "(" << r << ", " << z << ") coil " << c.zmin << ".." << c.zmax << " x " << c.rmin << ".."
                    << c.rmax << ": " << f.Br << " " << f.Bz;
            }
        }
    }
}

TEST(ExactSolver, OnASheetsCylinderNextToItsEdgeCircle)
{
    // r equal to a sheet's radius, z closer to an end than the square root of the smallest
    // double: kc^2 underflows there. Along that cylinder Bz is the mean of the two sides and runs
    // smoothly into the edge circle's value; Br grows as the logarithm of the distance.
    struct Edge {
        double r, zEnd;
    };
    for (const Edge e : {Edge{10, 0}, Edge{10, 10}, Edge{5, 0}, Edge{5, 10}}) {
        const double inward = e.zEnd == 0 ? 1 : -1;
        const double atEdge = ExactCoilField(e.r, e.zEnd, 0, 10, 5, 10, 9550).Bz;
        for (double d : {1e-30, 1e-160, 1e-200, 1e-300, 1e-310, 4.9e-324}) {
            for (double side : {inward, -inward}) {
                const BrBz f = ExactCoilField(e.r, e.zEnd + side * d, 0, 10, 5, 10, 9550);
                SCOPED_TRACE(testing::Message() << "r " << e.r << ", z " << e.zEnd << " + " << side * d);
                ASSERT_TRUE(std::isfinite(f.Br) && std::isfinite(f.Bz)) << f.Br << " " << f.Bz;
                EXPECT_NEAR(f.Bz, atEdge, 1e-12 * kMu0 * 9550);
                EXPECT_LT(std::abs(f.Br), 0.4 * 9550 * 2 * std::log(1e3 / d));
            }
        }
    }
}

TEST(FieldAtPoint, ExactSolverIsThePlainSumInCoilOrder)
{
    const Magnet t{{{0, 1, 0.5, 1, 10, 1, 100}, {2, 3, 0, 1.5, 7, 1, -80}}};
    const FieldSample f = FieldAtPoint(t, 0.75, 1.5, SolverKind::Exact);
    const double bz =
        0.0 + ExactCoilBz(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100) + ExactCoilBz(0.75, 1.5, 2, 3, 0, 1.5, 7, 1, -80);
    const double br =
        0.0 + ExactCoilBr(0.75, 1.5, 0, 1, 0.5, 1, 10, 1, 100) + ExactCoilBr(0.75, 1.5, 2, 3, 0, 1.5, 7, 1, -80);
    EXPECT_EQ(f.Bz, bz);
    EXPECT_EQ(f.Br, br);
    EXPECT_EQ(f.Bmag, std::sqrt(br * br + bz * bz));
    EXPECT_NE(f.Bz, FieldAtPoint(t, 0.75, 1.5, SolverKind::Slices).Bz);
}

}  // namespace
