#include "analysis/AxialForce.h"

#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;  // SI

Coil MakeCoil(double zmin, double zmax, double rmin, double rmax, double ni, int nz = 50)
{
    return Coil{zmin, zmax, rmin, rmax, nz, 1, ni};
}

// The force on `moving` from `fixed` at dz 0, lengths in cm.
double Force(const Coil& fixed, const Coil& moving, SolverKind solver = SolverKind::Exact)
{
    const FieldEvaluator field(Magnet{{fixed}}, solver);
    return AxialForceAt(field, {moving}, 0, 0.01);
}

// The curve as a front end computes it: checked, split, the fixed coils' exact field.
RunOutcome Curve(const Magnet& magnet, const AxialForceInput& input, const RunControl& control, std::vector<double>& fz)
{
    CheckAxialForce(magnet, input);
    const SplitCoils split = SplitMoving(magnet, input.Moving);
    const FieldEvaluator fixed(split.Fixed, SolverKind::Exact);
    return ComputeAxialForce(fixed, split.Moving, input.Offsets, input.MetresPerUnit, control, fz);
}

struct Reference {
    Coil fixed, moving;
    double fz;
};

// The table written by make_force_reference.py: forces between coaxial coils from the mutual
// inductance of loops (K and E) in 30-digit arithmetic.
std::vector<Reference> ReadReferences()
{
    std::ifstream in(MORVANT_TEST_DATA "/analysis/ForceReference.txt");
    std::vector<Reference> refs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        Reference r;
        s >> r.fixed.Zmin >> r.fixed.Zmax >> r.fixed.Rmin >> r.fixed.Rmax >> r.fixed.NI;
        s >> r.moving.Zmin >> r.moving.Zmax >> r.moving.Rmin >> r.moving.Rmax >> r.moving.NI >> r.fz;
        refs.push_back(r);
    }
    return refs;
}

std::string Describe(const Reference& r)
{
    std::ostringstream s;
    s << "fixed z " << r.fixed.Zmin << ".." << r.fixed.Zmax << " r " << r.fixed.Rmin << ".." << r.fixed.Rmax
      << ", moving z " << r.moving.Zmin << ".." << r.moving.Zmax << " r " << r.moving.Rmin << ".." << r.moving.Rmax;
    return s.str();
}

// Touching magnets, equal radii with aligned ends (Br singular on the sheet), sheets lying on
// each other, radii a millionth apart: the exact force to 1e-10, and action equals reaction.
TEST(AxialForce, MatchesTheMutualInductanceReferenceAndNewtonsThirdLaw)
{
    const std::vector<Reference> refs = ReadReferences();
    ASSERT_EQ(refs.size(), 8u);
    for (const Reference& r : refs) {
        const double action = Force(r.fixed, r.moving);
        const double reaction = Force(r.moving, r.fixed);
        EXPECT_NEAR(action, r.fz, 1e-10 * std::abs(r.fz)) << Describe(r);
        EXPECT_NEAR(reaction, -action, 1e-10 * std::abs(action)) << Describe(r);
    }
}

// Two thin coils (height 1e-6 cm) are two loops carrying NI times the height: the force is
// I1 I2 dM/dd, M the loops' mutual inductance in K and E. The sheets' own extent shifts it by
// parts in 1e-9 at most.
TEST(AxialForce, ThinCoilsAreLoops)
{
    struct Loops {
        double a, b, d;  // radii of the fixed and the moving loop, and the moving one's height; cm
    };
    const double h = 1e-6, ni1 = 9000, ni2 = -4000;
    for (const Loops c : {Loops{1, 1, 0.5}, Loops{1, 2, 0.3}, Loops{2, 0.5, -1}, Loops{1, 1.0001, 0.02}}) {
        const Coil fixed = MakeCoil(-h / 2, h / 2, 0, c.a, ni1);
        const Coil moving = MakeCoil(c.d - h / 2, c.d + h / 2, 0, c.b, ni2);
        const double a = 0.01 * c.a, b = 0.01 * c.b, d = 0.01 * c.d;  // m
        const double k2 = 4 * a * b / ((a + b) * (a + b) + d * d), k = std::sqrt(k2);
        const double dMdd = -kMu0 * d * k / (4 * std::sqrt(a * b)) *
                            ((2 - k2) / (1 - k2) * std::comp_ellint_2(k) - 2 * std::comp_ellint_1(k));
        const double expected = (ni1 * h) * (ni2 * h) * dMdd;
        EXPECT_NEAR(Force(fixed, moving), expected, 1e-8 * std::abs(expected))
            << "a " << c.a << ", b " << c.b << ", d " << c.d;
    }
}

// Far apart, two magnets are two coaxial point dipoles: Fz = -3 mu0 m1 m2 / (2 pi d^4), m = M V,
// M = 100 NI A/m. The next term is of order (size / d)^2: the gap to the dipole shrinks fourfold
// when the distance doubles.
TEST(AxialForce, FarMagnetsAreDipoles)
{
    struct Pair {
        Coil fixed, moving;  // the moving one centred on 0
        double d;            // centre to centre, cm
    };
    const Pair pairs[] = {
        {MakeCoil(-0.5, 0.5, 0, 0.5, 9550), MakeCoil(-0.5, 0.5, 0, 0.5, 9550), 100},
        {MakeCoil(-1, 1, 1, 2, 8000), MakeCoil(-1, 1, 0, 1.5, -6000), -150},
    };
    auto moment = [](const Coil& c) {
        const double volume = std::numbers::pi * (c.Rmax * c.Rmax - c.Rmin * c.Rmin) * (c.Zmax - c.Zmin) * 1e-6;
        return 100 * c.NI * volume;
    };
    for (const Pair& p : pairs) {
        const FieldEvaluator field(Magnet{{p.fixed}}, SolverKind::Exact);
        double gap[2];
        for (int k = 0; k < 2; ++k) {
            const double d = (k + 1) * p.d;
            const double m = 0.01 * d;
            const double dipole = -3 * kMu0 * moment(p.fixed) * moment(p.moving) /
                                  (2 * std::numbers::pi * m * m * m * m) * (m > 0 ? 1 : -1);
            gap[k] = AxialForceAt(field, {p.moving}, d, 0.01) / dipole - 1;
            EXPECT_LT(std::abs(gap[k]), 1e-3) << "d " << d;
        }
        EXPECT_NEAR(gap[0] / gap[1], 4, 0.2) << "d " << p.d;
    }
}

// Like magnets stacked attract: the upper one is pulled down, the lower one up; opposite ones
// repel. A coil whose NI is 0 pushes on nothing and feels nothing.
TEST(AxialForce, SignsAndZeroCurrent)
{
    const Coil lower = MakeCoil(-1, 0, 0, 1, 9550), upper = MakeCoil(0.5, 1.5, 0, 1, 9550);
    Coil flipped = upper;
    flipped.NI = -flipped.NI;
    Coil idle = upper;
    idle.NI = 0;
    for (SolverKind solver : {SolverKind::Exact, SolverKind::Slices}) {
        EXPECT_LT(Force(lower, upper, solver), 0);
        EXPECT_GT(Force(upper, lower, solver), 0);
        EXPECT_GT(Force(lower, flipped, solver), 0);
        EXPECT_EQ(Force(idle, lower, solver), 0);
        EXPECT_EQ(Force(lower, idle, solver), 0);
    }
}

// The slices' field is an approximation: with a gap and fine slices their force is the exact one
// to well within a percent.
TEST(AxialForce, SlicesApproachTheExactForce)
{
    const Coil lower = MakeCoil(-1, 0, 0.5, 1, 9550, 200), upper = MakeCoil(0.2, 1.2, 0, 1.2, 9550, 200);
    const double exact = Force(lower, upper);
    EXPECT_NEAR(Force(lower, upper, SolverKind::Slices), exact, 2e-3 * std::abs(exact));
}

// Closing the gap to nothing meets the touching value: the curve is continuous where the ends
// meet (its slope grows as the logarithm of the gap), in either unit of length (the force goes
// with the square of the unit). The moving cylinder also slides along a fixed ring's inner face.
TEST(AxialForce, CurveRunsIntoContact)
{
    const Magnet magnet{{MakeCoil(-1, 0, 0, 1, 9550), MakeCoil(0, 1, 1, 2, 9550), MakeCoil(0, 1, 0, 1, 9550)}};
    AxialForceInput input;
    input.Moving = {2};
    input.Offsets = {0, 1e-12, 1e-9, 1e-6, 1e-3};
    std::vector<double> fz;
    ASSERT_EQ(Curve(magnet, input, {}, fz), RunOutcome::Done);
    ASSERT_EQ(fz.size(), input.Offsets.size());
    for (std::size_t i = 1; i < fz.size(); ++i) {
        const double gap = input.Offsets[i];
        EXPECT_NEAR(fz[i], fz[0], std::abs(fz[0]) * (1e-10 + 5 * gap * std::log(1 / gap))) << "dz " << gap;
        EXPECT_GT(fz[i], fz[i - 1]) << "dz " << gap;  // the pull weakens as the gap opens
    }

    input.MetresPerUnit = 0.001;
    std::vector<double> mm;
    ASSERT_EQ(Curve(magnet, input, {}, mm), RunOutcome::Done);
    EXPECT_NEAR(mm[0], 0.01 * fz[0], 1e-14 * std::abs(fz[0]));
}

TEST(AxialForce, ThreadsProgressAndCancel)
{
    const Magnet magnet{{MakeCoil(-1, 0, 0.5, 1, 9550), MakeCoil(0, 1, 0.5, 1, 9550)}};
    AxialForceInput input;
    input.Moving = {1};
    for (int i = 0; i <= 20; ++i)
        input.Offsets.push_back(0.1 * i);
    std::vector<double> one, two;
    RunControl control;
    control.Threads = 1;
    std::vector<double> progress;
    control.Progress = [&progress](double f) { progress.push_back(f); };
    ASSERT_EQ(Curve(magnet, input, control, one), RunOutcome::Done);
    ASSERT_EQ(progress.size(), input.Offsets.size());
    EXPECT_EQ(progress.back(), 1.0);
    control.Threads = 2;
    ASSERT_EQ(Curve(magnet, input, control, two), RunOutcome::Done);
    EXPECT_EQ(one, two);  // each offset is computed alone: the threads change nothing
    const FieldEvaluator fixed(Magnet{{magnet.Coils[0]}}, SolverKind::Exact);
    EXPECT_EQ(one[5], AxialForceAt(fixed, {magnet.Coils[1]}, 0.5, 0.01));

    std::atomic<bool> cancel{false};
    control.Cancel = &cancel;
    control.Progress = [&cancel](double) { cancel = true; };
    EXPECT_EQ(Curve(magnet, input, control, one), RunOutcome::Cancelled);
}

TEST(AxialForce, RefusesBadSubsetsAndOverlaps)
{
    // A ring (coil 1) around a cylinder (coil 2), and a cylinder above both (coil 3).
    const Magnet magnet{{MakeCoil(0, 1, 1, 2, 9550), MakeCoil(0, 1, 0, 1, -9550), MakeCoil(2, 3, 0, 2, 9550)}};
    struct Bad {
        std::vector<int> moving;
        std::vector<double> offsets;
        std::string message;
    };
    const Bad bad[] = {
        {{}, {0}, "no moving coil given"},
        {{3}, {0}, "there is no coil 4: the magnet has 3 coils"},
        {{-1}, {0}, "there is no coil 0"},
        {{0, 1, 2}, {0}, "every coil is moving"},
        {{2}, {0, -1.5}, "at offset -1.5, moving coil 3 overlaps fixed coil 1"},
        {{1}, {0, 0.25, 1.5}, "at offset 1.5, moving coil 2 overlaps fixed coil 3"},
        {{0, 1}, {1, 1.001}, "at offset 1.001, moving coil 1 overlaps fixed coil 3"},
        {{1}, {std::nan("")}, "offset nan is not a finite number"},
    };
    for (const Bad& b : bad) {
        AxialForceInput input;
        input.Moving = b.moving;
        input.Offsets = b.offsets;
        try {
            CheckAxialForce(magnet, input);
            ADD_FAILURE() << "accepted: " << b.message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }

    // Touching is allowed: the cylinder on the ring's inner face, the upper cylinder on both
    // tops, also where a sum of decimal fractions lands a rounding error past the contact.
    AxialForceInput input;
    input.Moving = {2};
    input.Offsets = {-1, 0};
    EXPECT_NO_THROW(CheckAxialForce(magnet, input));
    const Magnet decimal{{MakeCoil(0, 0.3, 0, 1, 9550), MakeCoil(0.1, 0.4, 0, 1, 9550)}};
    input.Moving = {1};
    input.Offsets = {0.2};  // 0.1 + 0.2 is not 0.3 in binary
    EXPECT_NO_THROW(CheckAxialForce(decimal, input));
}

}  // namespace

// The same pair of magnets in a design in centimetres and in millimetres: the file's unit sets the
// size, so the force in newtons at the same physical offset is the same.
TEST(AxialForce, ADesignInMillimetresPullsAsTheSameDesignInCentimetres)
{
    const auto force = [](const char* unit, double scale, double dz) {
        Design fixed;
        fixed.Unit = *ParseLengthUnit(unit);
        MagnetPart ring;
        ring.RInner = 0.5 * scale;
        ring.ROuter = 2 * scale;
        ring.ZBottom = -1 * scale;
        ring.ZTop = 0;
        ring.Material = "N42";
        fixed.Parts = {ring};
        MagnetPart disc = ring;
        disc.RInner = 0;
        disc.ROuter = 1.5 * scale;
        disc.ZBottom = 0.25 * scale;
        disc.ZTop = 1.25 * scale;
        disc.Material = "";
        disc.Br = 1.1;
        Design moving = fixed;
        moving.Parts = {disc};
        return AxialForceAt(FieldEvaluator(fixed, SolverKind::Exact), AxialCoils(moving).Coils, dz * scale,
                            MetresPer(fixed.Unit));
    };
    for (const double dz : {0.0, 0.5, -0.2}) {
        const double cm = force("cm", 1, dz), mm = force("mm", 10, dz);
        EXPECT_LT(cm, 0) << dz;  // alike magnetised and stacked: the upper one is pulled down
        EXPECT_NEAR(mm, cm, 1e-9 * std::fabs(cm)) << dz;
    }
}
