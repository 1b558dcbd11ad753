// The force curve of any parts: Newton's third law along whole curves (every pair of kinds,
// touching and nested), a thick winding against a sum of loop pairs in closed form, the
// refusals, cancelling, and soft iron against the mirror image.

#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

MagnetPart Ring(double r1, double r2, double z1, double z2, Direction d, double br = 1.2, std::string name = "")
{
    MagnetPart m;
    m.Name = std::move(name);
    m.RInner = r1, m.ROuter = r2, m.ZBottom = z1, m.ZTop = z2;
    m.Br = br;
    m.Magnetisation = d;
    return m;
}

IronPart Plate(double muR)
{
    IronPart p;
    p.Name = "plate";
    p.Outline = {{0, -20}, {40, -20}, {40, 0}, {0, 0}};
    p.MuR = muR;
    return p;
}

Design Of(std::vector<Part> parts, LengthUnit unit = LengthUnit::Millimetre)
{
    Design d;
    d.Unit = unit;
    d.Parts = std::move(parts);
    return d;
}

std::vector<PartForce> Curve(const Design& d, std::vector<int> moving, const std::vector<double>& offsets,
                             bool stiffness = false, int threads = 1)
{
    RunControl control;
    control.Threads = threads;
    std::vector<PartForce> out;
    EXPECT_EQ(ComputePartForce(d, moving, offsets, stiffness, SolverKind::Exact, control, out), RunOutcome::Done);
    return out;
}

// The Gauss-Legendre nodes and weights of n points on [-1, 1].
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0), w.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double t = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = t;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
                p0 = p1, p1 = p2;
            }
            dp = n * (t * p1 - p0) / (t * t - 1);
            const double step = p1 / dp;
            t -= step;
            if (std::abs(step) < 1e-16)
                break;
        }
        x[i] = t;
        w[i] = 2 / ((1 - t * t) * dp * dp);
    }
}

// Two coaxial loops of radii a and b, b at height z above a (SI units): the force on b.
double LoopPair(double a, double b, double z, double I1, double I2)
{
    const double k2 = 4 * a * b / ((a + b) * (a + b) + z * z);
    const double k = std::sqrt(k2);
    return -4e-7 * M_PI * I1 * I2 * z * k / (4 * std::sqrt(a * b)) *
           ((2 - k2) / (1 - k2) * std::comp_ellint_2(k) - 2 * std::comp_ellint_1(k));
}

}  // namespace

// F on B at dz = -(F on A at -dz), point for point along a curve, on one thread and on two.
TEST(PartForceCurve, NewtonsThirdLawAlongTheCurve)
{
    const struct {
        const char* what;
        Design design;
        std::vector<double> offsets;  // of B; -offsets of A
    } cases[] = {
        {"magnet in a thick coil's bore",
         Of({Ring(0, 4, -3, 5, Direction::PlusZ), CoilPart{"", 5, 7, -1, 5, 200, 1.5}}), {-2, 0, 1.5}},
        {"radial ring on an axial magnet, touching at -1",
         Of({Ring(3, 6, 0, 4, Direction::PlusZ), Ring(3, 6, 5, 7, Direction::PlusR)}), {-1, 0, 2}},
        {"thick coils, touching at -0.5",
         Of({CoilPart{"", 2, 3, 0, 1, 100, 2}, CoilPart{"", 2.5, 4, 1.5, 2.5, 50, -3}}), {-0.5, 0, 1}},
        {"thin solenoid in a radial ring's bore",
         Of({Ring(8, 12, -2, 2, Direction::MinusR), CoilPart{"", 7, 7, -1, 3, 100, 2}}), {-3, 0, 2}},
        {"flat spiral under a ring magnet, touching at 0",
         Of({Ring(1, 3, 0, 2, Direction::MinusZ), CoilPart{"", 0.5, 4, 0, 0, 40, 1}}, LengthUnit::Centimetre),
         {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> back;
        for (double dz : c.offsets)
            back.push_back(-dz);
        const auto onB = Curve(c.design, {1}, c.offsets, false, 2);
        const auto onA = Curve(c.design, {0}, back, false, 1);
        double largest = 0;
        for (const PartForce& f : onB)
            largest = std::max(largest, std::abs(f.Fz));
        EXPECT_GT(largest, 0);
        for (std::size_t i = 0; i < onB.size(); ++i)
            EXPECT_NEAR(onB[i].Fz, -onA[i].Fz, 1e-10 * largest) << c.offsets[i];
    }
}

// A thick winding (the flux function's difference over its height) above a loop: the sum of
// loop pairs over a 24 x 24 Gauss-Legendre grid of its cross-section, in closed form.
TEST(PartForceCurve, ThickCoilAgainstLoopPairs)
{
    const double a = 2, I1 = 1000, r1 = 1, r2 = 1.5, z1 = 0.5, z2 = 0.9, turns = 300, current = 0.7;
    const Design d = Of({CoilPart{"", a, a, 0, 0, 1, I1}, CoilPart{"", r1, r2, z1, z2, turns, current}},
                        LengthUnit::Metre);
    std::vector<double> x, w;
    GaussLegendre(24, x, w);
    const double J = turns * current / ((r2 - r1) * (z2 - z1));
    for (double dz : {0.0, -0.5, 0.7}) {
        double expected = 0;
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j < 24; ++j) {
                const double r = 0.5 * (r1 + r2) + 0.5 * (r2 - r1) * x[i];
                const double z = 0.5 * (z1 + z2) + 0.5 * (z2 - z1) * x[j] + dz;
                expected += w[i] * w[j] * LoopPair(a, r, z, I1, 1);
            }
        expected *= J * 0.25 * (r2 - r1) * (z2 - z1);
        const double got = Curve(d, {1}, {dz})[0].Fz;
        EXPECT_NEAR(got, expected, 1e-10 * std::abs(expected)) << dz;
    }
}

TEST(PartForceCurve, RefusalsNameThePartsAndTheOffset)
{
    IronPart plate = Plate(100);
    plate.Outline = {{0, -30}, {40, -30}, {40, -10}, {0, -10}};
    const Design d = Of({Ring(12, 20, -5, 5, Direction::PlusR, 1.2, "ring"), CoilPart{"coil", 9, 11, -4, 4, 100, 1},
                         plate});
    struct Bad {
        std::vector<int> Moving;
        std::vector<double> Offsets;
        bool Stiffness;
        const char* Message;
    };
    const Bad bad[] = {
        {{}, {0}, false, "no moving part given"},
        {{3}, {0}, false, "there is no part 4: the design has 3 parts"},
        {{0, 1, 2}, {0}, false, "every part is moving"},
        {{2}, {0, 6.5}, false, "at offset 6.5, moving part 3 (\"plate\") overlaps fixed part 1 (\"ring\")"},
        {{0, 1}, {0}, true, "the stiffness is not computed for a design with iron"},
        {{1}, {0, -6.5}, false, "at offset -6.5, moving part 2 (\"coil\") overlaps fixed part 3 (\"plate\")"},
        {{0}, {-5.5}, false, "at offset -5.5, moving part 1 (\"ring\") overlaps fixed part 3 (\"plate\")"},
        {{0}, {std::nan("")}, false, "offset nan is not a finite number"},
    };
    const Design withoutIron = Of({d.Parts[0], d.Parts[1], Ring(0, 10, 6, 8, Direction::PlusZ, 1.2, "disc")});
    for (const Bad& b : bad) {
        try {
            CheckMovingParts(d, b.Moving, b.Stiffness);
            CheckPartOffsets(d, b.Moving, b.Offsets);
            ADD_FAILURE() << b.Message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(b.Message), std::string::npos) << e.what() << " | " << b.Message;
        }
    }
    // The plate's top is at -10: the coil's bottom at -4 may come down to it, not past it.
    EXPECT_NO_THROW(CheckPartOffsets(d, {1}, {-6, -6 * (1 + 1e-15)}));
    EXPECT_NO_THROW(CheckPartOffsets(d, {2}, {5, 5 * (1 + 1e-15)}));  // the plate's top up to the ring's bottom
    // Rectangles: the coil (z -4..4) touches the disc above it (z 6..8) at 2 and overlaps it past that.
    EXPECT_NO_THROW(CheckPartOffsets(withoutIron, {1}, {2}));
    try {
        CheckPartOffsets(withoutIron, {1}, {2 + 1e-9});
        ADD_FAILURE() << "no overlap";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("moving part 2 (\"coil\") overlaps fixed part 3 (\"disc\")"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(CheckMovingParts(withoutIron, {0, 1}, true));
    EXPECT_THROW(CheckMovingParts(withoutIron, {0, 1, 2}, false), InputError);
}

// A raised flag stops a curve within one integral (no iron) and within one solve step (iron).
// The processor time of the whole process (every thread): unlike the wall clock it does not
// grow while other programs hold the cores.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST(PartForceCurve, CancelStopsPromptly)
{
    const Design coil = Of({Ring(12, 20, -5, 5, Direction::PlusR), CoilPart{"", 9, 11, -4, 4, 100, 1}});
    const Design iron = Of({Ring(0, 1, 0.5, 1.5, Direction::PlusZ), Plate(1e3)}, LengthUnit::Centimetre);
    for (const Design* d : {&coil, &iron}) {
        std::atomic<bool> stop{false};
        RunControl control;
        control.Cancel = &stop;
        control.Threads = 2;
        double raised = 0;
        control.Progress = [&](double) {
            if (!stop.exchange(true))
                raised = ProcessSeconds();
        };
        std::vector<PartForce> out;
        const double started = ProcessSeconds();
        EXPECT_EQ(ComputePartForce(*d, {1 - int(d == &iron)}, {0, 0.5, 1, 1.5, 2, 2.5, 3}, false, SolverKind::Exact,
                                   control, out),
                  RunOutcome::Cancelled);
        // The flag is raised at the first report, once the first offset is done: what is computed
        // after it must be a small part of an offset's work (the offsets left would be several
        // times that), counted in processor time, which a busy machine does not stretch.
        const double after = ProcessSeconds() - raised, first = raised - started;
        std::printf("%s: %.3f s of processor time after the flag (%.3f s before it)\n",
                    d == &iron ? "iron" : "coil", after, first);
        EXPECT_LT(after, std::max(0.2, 0.25 * first)) << "processor time before the flag " << first;
    }
}

// A magnet over a thick iron plate, solved again at each offset, is pulled as by its mirror image
// (scaled by (mu_r - 1) / (mu_r + 1)), computed exactly as a second magnet.
TEST(PartForceCurve, IronPlatePullsAsTheMirrorImage)
{
    for (double muR : {1e5, 10.0}) {
        const double k = (muR - 1) / (muR + 1);
        const Design d = Of({Ring(0, 1, 0.5, 1.5, Direction::PlusZ), Plate(muR)}, LengthUnit::Centimetre);
        const std::vector<double> offsets{0, 0.5};
        const auto curve = Curve(d, {0}, offsets);
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const double dz = offsets[i];
            const Design image = Of({Ring(0, 1, 0.5 + dz, 1.5 + dz, Direction::PlusZ),
                                     Ring(0, 1, -1.5 - dz, -0.5 - dz, Direction::PlusZ, 1.2 * k)},
                                    LengthUnit::Centimetre);
            const double expected = PartForceAt(image, {0}, 0, false).Fz;
            std::printf("mu_r %g, gap %g: iron %.8g N, image %.8g N, ratio - 1 = %.2g\n", muR, 0.5 + dz,
                        curve[i].Fz, expected, curve[i].Fz / expected - 1);
            EXPECT_LT(expected, 0);
            EXPECT_NEAR(curve[i].Fz / expected, 1, 1e-3) << muR << " " << dz;
        }
    }
}

namespace {

// The axial force on whatever a closed surface of revolution holds, by Maxwell's stress on it:
// the rectangle r < R, z0 < z < z1 of the half-plane, in the total field (gauss, cm) -> N.
double MaxwellStress(const FieldEvaluator& field, double R, double z0, double z1)
{
    // Trapezoids on steps fine enough for the finite-element field's kinks.
    auto along = [](double lo, double hi, double step, auto f) {
        const int n = std::max(1, int(std::ceil((hi - lo) / step)));
        double sum = 0;
        for (int i = 0; i <= n; ++i)
            sum += (i == 0 || i == n ? 0.5 : 1.0) * f(lo + (hi - lo) * i / n);
        return sum * (hi - lo) / n;
    };
    auto face = [&](double z) {  // the integral of (Bz^2 - Br^2) / 2 r dr over the disc at z
        auto g = [&](double r) {
            const FieldSample b = field.At(r, z);
            return 0.5 * (b.Bz * b.Bz - b.Br * b.Br) * r;
        };
        return along(0, 3, 0.002, g) + along(3, R, 0.02, g);
    };
    const double side = along(z0, z1, 0.01, [&](double z) {
        const FieldSample b = field.At(R, z);
        return b.Br * b.Bz * R;
    });
    const double mu0 = 4e-7 * M_PI;
    return 2 * M_PI / mu0 * 1e-12 * (face(z1) - face(z0) + side);
}

}  // namespace

// A moving iron part: the plate's pull (minus the force on the fixed magnet) against Maxwell's
// stress on a box around the plate, in air between it and the magnet.
TEST(PartForceCurve, MovingIronAgainstMaxwellStress)
{
    const Design d = Of({Ring(0, 1, 0.5, 1.5, Direction::PlusZ), Plate(1e3)}, LengthUnit::Centimetre);
    const double onPlate = Curve(d, {1}, {0.0})[0].Fz;
    const double onMagnet = Curve(d, {0}, {0.0})[0].Fz;
    const FieldEvaluator total(d, SolverKind::Exact);
    const double stress = MaxwellStress(total, 45, -25, 0.25);
    std::printf("plate %.8g N, magnet %.8g N, Maxwell stress around the plate %.8g N (ratio - 1 = %.2g)\n", onPlate,
                onMagnet, stress, onPlate / stress - 1);
    EXPECT_GT(onPlate, 0);
    EXPECT_EQ(onPlate, -onMagnet);
    EXPECT_NEAR(onPlate / stress, 1, 1e-3);
    // With a second iron part left fixed the balance does not give the moving one's force: the
    // stress about it does (IronForceTest).
    IronPart ring = Plate(10);
    ring.Name = "ring";
    ring.Outline = {{5, 1}, {8, 1}, {8, 3}, {5, 3}};
    const Design two = Of({d.Parts[0], d.Parts[1], ring}, LengthUnit::Centimetre);
    EXPECT_NO_THROW(CheckMovingParts(two, {1}, false));
    EXPECT_NO_THROW(CheckMovingParts(two, {1, 2}, false));
}

namespace {

// With the magnets' recoil solved and no iron, the force is Maxwell's stress around the moving
// parts in the field of the whole shifted design. Two discs face to face, repelling: with mu_r
// next to 1 it is the rigid force (the exact integral over the sheets) to the solve's accuracy;
// with N42's 1.05 both discs' induced magnetisation weakens it, and the force on the upper disc
// is minus that on the lower (each from its own solve and box). A rod of air inside a moving ring
// leaves no box of air from the axis: refused, naming the offset.
TEST(PartForceCurve, WithTheRecoilSolvedTheForceIsTheStressAroundTheMovingParts)
{
    const auto pair = [](std::optional<double> muR) {
        MagnetPart lower = Ring(0, 10, 0, 5, Direction::PlusZ), upper = Ring(0, 10, 7, 12, Direction::MinusZ);
        lower.MuR = upper.MuR = muR;
        Design d = Of({lower, upper});
        d.Recoil = true;
        return d;
    };
    const double rigid = Curve(pair(1.0), {1}, {0.0, 1.0})[1].Fz;
    const double nearlyRigid = Curve(pair(1 + 1e-9), {1}, {0.0, 1.0})[1].Fz;
    std::printf("rigid %.10g N, mu_r 1 + 1e-9 by the stress %.10g N (%.2g)\n", rigid, nearlyRigid, nearlyRigid / rigid - 1);
    EXPECT_NEAR(nearlyRigid / rigid, 1, 1e-6);

    const Design n42 = pair(1.05);
    const double up = Curve(n42, {1}, {0.0})[0].Fz, down = Curve(n42, {0}, {0.0})[0].Fz;
    const double rigidAt0 = Curve(pair(1.0), {1}, {0.0})[0].Fz;
    std::printf("mu_r 1.05: upper %.8g N, lower %.8g N, rigid %.8g N\n", up, down, rigidAt0);
    EXPECT_NEAR(up / -down, 1, 1e-4);
    // Each disc's magnetisation falls by about (mu_r - 1) times its demagnetisation, about 3 %:
    // some 6 % off the force between them.
    EXPECT_LT(up / rigidAt0, 0.95);
    EXPECT_GT(up / rigidAt0, 0.88);

    Design rod = pair(1.05);
    std::get<MagnetPart>(rod.Parts[1]).RInner = 2;
    MagnetPart core = Ring(0, 1, 6, 13, Direction::PlusZ);
    rod.Parts.push_back(core);
    try {
        Curve(rod, {1}, {0.5});
        ADD_FAILURE() << "a fixed part inside the box was taken";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("at offset 0.5: with the magnets' recoil solved"), std::string::npos) << e.what();
    }
    EXPECT_THROW(CheckMovingParts(n42, {1}, true), InputError);
}

}  // namespace
