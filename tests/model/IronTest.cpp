#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"
#include "model/data/Cancelled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <thread>

namespace {

MagnetPart Cylinder(double z0, double z1, double br = 1.2)
{
    MagnetPart m;
    m.Name = "magnet";
    m.ROuter = 1;
    m.ZBottom = z0;
    m.ZTop = z1;
    m.Br = br;
    return m;
}

IronPart Rect(const std::string& name, double r0, double r1, double z0, double z1)
{
    IronPart p;
    p.Name = name;
    p.Outline = {{r0, z0}, {r1, z0}, {r1, z1}, {r0, z1}};
    return p;
}

Design DesignOf(std::vector<Part> parts)
{
    Design d;
    d.Parts = std::move(parts);
    return d;
}

// A magnet 1 by 1, its face 0.5 above a plate 80 wide and 20 thick.
Design MagnetOverPlate(std::optional<double> muR)
{
    IronPart plate = Rect("plate", 0, 40, -20, 0);
    plate.MuR = muR;
    return DesignOf({Cylinder(0.5, 1.5), plate});
}

// The same magnet beside a small iron block: quick to mesh, for the checks that need no large plate.
Design MagnetBesideBlock(std::optional<double> muR)
{
    IronPart block = Rect("block", 0, 3, -1.5, 0);
    block.MuR = muR;
    return DesignOf({Cylinder(0.5, 1.5), block});
}

struct Deviation {
    double Worst = 0, Largest = 0;
};

// The reaction against an image magnet scaled by k, over the region within five magnet sizes.
Deviation AgainstImage(const FieldEvaluator& iron, double k)
{
    const FieldEvaluator image(DesignOf({Cylinder(-1.5, -0.5, 1.2 * k)}), SolverKind::Exact);
    const FieldEvaluator alone(DesignOf({Cylinder(0.5, 1.5)}), SolverKind::Exact);
    const auto& reaction = *iron.Sources().back();
    Deviation d;
    for (double r = 0; r <= 5; r += 0.125)
        for (double z = 0.02; z <= 6.5; z += 0.125) {
            const FieldSample total = alone.At(r, z);
            const FieldSample want = image.At(r, z);
            const FieldSample got = reaction.At(r, z);
            d.Largest = std::max(d.Largest, std::hypot(total.Br + want.Br, total.Bz + want.Bz));
            d.Worst = std::max(d.Worst, std::hypot(got.Br - want.Br, got.Bz - want.Bz));
        }
    return d;
}

TEST(IronReaction, SlicesRefuseIronNamingIt)
{
    // The iron's reaction is solved against the exact field only: a sliced field is not the one it
    // answers, so the slices refuse it before any mesh is made.
    try {
        const FieldEvaluator iron(MagnetBesideBlock(1000.0), SolverKind::Slices);
        FAIL() << "the slices computed iron";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "iron \"block\" has no sliced model: use the exact solver");
    }
}

TEST(IronReaction, UnitPermeabilityLeavesTheExactFieldAlone)
{
    for (SolverKind solver : {SolverKind::Exact}) {
        const FieldEvaluator bare(DesignOf({Cylinder(0.5, 1.5)}), solver);
        const FieldEvaluator iron(MagnetBesideBlock(1.0), solver);
        // Iron of mu_r 1 is not meshed: no reaction source at all.
        ASSERT_EQ(iron.Sources().size(), 1u);
        const double r[] = {0, 0.3, 1, 1.7, 12, 0.5, 2};
        const double z[] = {0.2, -3, 1.5, 0.9, 40, -0.1, 200};
        FieldSample want[7], got[7];
        bare.Batch(r, z, 7, want);
        iron.Batch(r, z, 7, got);
        for (int i = 0; i < 7; ++i) {
            const FieldSample a = iron.At(r[i], z[i]), b = bare.At(r[i], z[i]);
            EXPECT_EQ(a.Br, b.Br) << r[i] << ", " << z[i];
            EXPECT_EQ(a.Bz, b.Bz) << r[i] << ", " << z[i];
            EXPECT_EQ(a.Bmag, b.Bmag) << r[i] << ", " << z[i];
            EXPECT_EQ(got[i].Bz, want[i].Bz) << r[i] << ", " << z[i];
            EXPECT_EQ(got[i].Br, want[i].Br) << r[i] << ", " << z[i];
            EXPECT_EQ(iron.Flux(r[i], z[i]), bare.Flux(r[i], z[i])) << r[i] << ", " << z[i];
        }
    }
}

TEST(IronReaction, PlateIsTheMirrorImage)
{
    for (double muR : {1e5, 10.0}) {
        const FieldEvaluator iron(MagnetOverPlate(muR), SolverKind::Exact);
        const auto* source = dynamic_cast<const IronReactionSource*>(iron.Sources().back().get());
        ASSERT_NE(source, nullptr);
        const Deviation d = AgainstImage(iron, (muR - 1) / (muR + 1));
        std::printf("mu_r %g: worst %.3g of largest %.4g -> %.3g; triangles %zu, unknowns %zu\n", muR, d.Worst,
                    d.Largest, d.Worst / d.Largest, source->Solution().Mesh().Triangles.size(),
                    source->Solution().Unknowns());
        EXPECT_LT(d.Worst, 1e-3 * d.Largest) << "mu_r " << muR;
    }
}

}  // namespace

namespace {

constexpr double kMu0Si = 4e-7 * 3.14159265358979323846;

// Errors of the reaction against the image at a few points above the plate, halving the element
// size: second order, a factor 4 (4.3 measured; the next halving, 2.6, meets the error floor of
// about 1e-4 of the field there).
TEST(IronReaction, ConvergesWithRefinement)
{
    const Design design = MagnetOverPlate(10.0);
    const FieldEvaluator image(DesignOf({Cylinder(-1.5, -0.5, 1.2 * 9 / 11)}), SolverKind::Exact);
    const FieldEvaluator alone(DesignOf({Cylinder(0.5, 1.5)}), SolverKind::Exact);
    std::vector<std::shared_ptr<const FieldSource>> drivers = alone.Sources();
    const double pr[] = {0, 0.5, 1.0, 1.5, 2, 0.8};
    const double pz[] = {0.25, 0.1, 0.3, 0.5, 1, 2};
    double previous = 0;
    for (double refine : {0.5, 1.0}) {
        const IronReactionSource iron(design, drivers, refine);
        double worst = 0;
        for (int i = 0; i < 6; ++i) {
            const FieldSample got = iron.At(pr[i], pz[i]), want = image.At(pr[i], pz[i]);
            worst = std::max(worst, std::hypot(got.Br - want.Br, got.Bz - want.Bz));
        }
        std::printf("refine %g: %zu triangles, %zu unknowns, worst error %.3g G\n", refine,
                    iron.Solution().Mesh().Triangles.size(), iron.Solution().Unknowns(), worst);
        if (previous > 0)
            EXPECT_LT(worst, previous / 3) << "refine " << refine;
        previous = worst;
    }
}

}  // namespace

namespace {

// A magnet in a cup of low-carbon steel with a pole plate on top: the iron saturates.
Design PotMagnet(const std::string& material)
{
    IronPart cup;
    cup.Name = "cup";
    cup.Outline = {{0, -0.3}, {1.5, -0.3}, {1.5, 0.6}, {1.2, 0.6}, {1.2, 0}, {0, 0}};
    cup.Material = material;
    IronPart pole = Rect("pole", 0, 1, 0.6, 0.8);
    pole.Material = material;
    MagnetPart magnet = Cylinder(0, 0.6, 1.3);
    return DesignOf({magnet, cup, pole});
}

TEST(IronSaturation, StraightTableGivesTheLinearSolution)
{
    // A B-H line of slope 1000 mu0 reaching far beyond the fields here: the Newton path must land
    // on the linear solution.
    Design line = MagnetBesideBlock(std::nullopt);
    std::get<IronPart>(line.Parts[1]).BH = {{0, 0}, {1e6, 1000 * kMu0Si * 1e6}};
    const FieldEvaluator nonlinear(line, SolverKind::Exact);
    const FieldEvaluator linear(MagnetBesideBlock(1000.0), SolverKind::Exact);
    const auto& n = dynamic_cast<const IronReactionSource&>(*nonlinear.Sources().back());
    EXPECT_GE(n.Solution().NewtonIterations(), 1);
    for (const auto& p : {std::array<double, 2>{0, 0.25}, {1, 0.3}, {0.5, -0.2}, {3, 2}}) {
        const FieldSample a = nonlinear.At(p[0], p[1]), b = linear.At(p[0], p[1]);
        EXPECT_NEAR(a.Br, b.Br, 1e-7 * b.Bmag) << p[0] << ", " << p[1];
        EXPECT_NEAR(a.Bz, b.Bz, 1e-7 * b.Bmag) << p[0] << ", " << p[1];
    }
    EXPECT_NEAR(n.MuRAt(0.5, -0.2), 1000, 1e-6);
}

TEST(IronSaturation, PotMagnetConvergesAndSaturates)
{
    const FieldEvaluator pot(PotMagnet("steel-1010"), SolverKind::Exact);
    const auto& iron = dynamic_cast<const IronReactionSource&>(*pot.Sources().back());
    const IronSolution& s = iron.Solution();
    std::printf("pot magnet: %zu triangles, %zu unknowns, %d Newton iterations, residual %.2g\n",
                s.Mesh().Triangles.size(), s.Unknowns(), s.NewtonIterations(), s.FinalResidual());
    EXPECT_GT(s.NewtonIterations(), 2);
    EXPECT_LE(s.FinalResidual(), 1e-9);
    // The probe: which part, and mu_r = B / (mu0 H) of the curve at the field there.
    EXPECT_EQ(iron.IronPartAt(1.35, 0.3), 0);
    EXPECT_EQ(iron.IronPartAt(0.5, 0.7), 1);
    EXPECT_EQ(iron.IronPartAt(0.5, 0.3), -1);
    EXPECT_EQ(iron.MuRAt(0.5, 0.3), 1);
    const BHCurve steel = BHCurve::Material("cup", "steel-1010");
    for (const auto& p : {std::array<double, 2>{0.6, -0.15}, {1.35, 0.3}, {0.5, 0.7}}) {
        const double b = pot.At(p[0], p[1]).Bmag * 1e-4;
        EXPECT_NEAR(iron.MuRAt(p[0], p[1]), 1 / steel.Nu(b), 0.1 / steel.Nu(b)) << p[0] << ", " << p[1];
    }
    // The pole's flux is the magnet's less its leakage: inside the pole |B| is between the air
    // value and the magnet's remanence.
    const double pole = pot.At(0.3, 0.7).Bz;
    EXPECT_GT(pole, 0.5 * pot.At(0.3, 0.9).Bz);
    EXPECT_LT(pole, 13000 * 1.1);
}

TEST(IronSaturation, NoConvergenceIsAnError)
{
    const FieldEvaluator alone(DesignOf({Cylinder(0, 0.6, 1.3)}), SolverKind::Exact);
    IronProblem problem;
    problem.Parts = IronPartsOf(PotMagnet("steel-1010"));
    problem.Sources = {{0, 1, 0, 0.6}};
    problem.Field = [&](std::size_t n, const double* r, const double* z, double* br, double* bz) {
        for (std::size_t i = 0; i < n; ++i) {
            const FieldSample f = alone.At(r[i], z[i]);
            br[i] = f.Br, bz[i] = f.Bz;
        }
    };
    problem.MaxIterations = 1;
    problem.Refine = 0.5;
    try {
        IronSolution solution(problem);
        FAIL() << "no error";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("did not converge in 1 Newton iterations"), std::string::npos) << e.what();
    }
    std::atomic<bool> stop{true};
    problem.Cancel = &stop;
    EXPECT_THROW(IronSolution{problem}, Cancelled);
}

// A B-H table with a near-vertical step (1.1 T over 1 A/m, mu_r 8.8e5): every accepted step lowers the
// residual, and the solve converges.
TEST(IronSaturation, TheLineSearchNeverRaisesTheResidual)
{
    const FieldEvaluator alone(DesignOf({Cylinder(0, 0.6, 1.3)}), SolverKind::Exact);
    IronProblem problem;
    problem.Parts = IronPartsOf(PotMagnet("steel-1010"));
    const BHCurve steep = BHCurve::Table("cup", {{0, 0}, {100, 0.5}, {101, 1.6}, {10000, 1.8}, {100000, 2.1}});
    for (auto& part : problem.Parts)
        part.Curve = steep;
    problem.Sources = {{0, 1, 0, 0.6}};
    problem.Field = [&](std::size_t n, const double* r, const double* z, double* br, double* bz) {
        for (std::size_t i = 0; i < n; ++i) {
            const FieldSample f = alone.At(r[i], z[i]);
            br[i] = f.Br, bz[i] = f.Bz;
        }
    };
    problem.Refine = 0.5;
    const IronSolution solution(problem);
    double previous = solution.DrivingResidual();
    for (const NewtonStep& step : solution.History()) {
        EXPECT_LT(step.Residual, previous) << "Newton " << step.Iteration;
        previous = step.Residual;
    }
    std::printf("steep table: %d Newton iterations, residual %.2g\n", solution.NewtonIterations(),
                solution.FinalResidual());
    EXPECT_LE(solution.FinalResidual(), 1e-9);
}

// The history of Newton's iterations, the verbose report's lines and the progress, for the
// saturating pot magnet and for the same iron made linear (one solve).
TEST(IronSaturation, HistoryLogAndProgressFollowNewton)
{
    const FieldEvaluator alone(DesignOf({Cylinder(0, 0.6, 1.3)}), SolverKind::Exact);
    for (bool saturating : {true, false}) {
        IronProblem problem;
        problem.Parts = IronPartsOf(PotMagnet("steel-1010"));
        if (!saturating)
            for (auto& p : problem.Parts)
                p.Curve = BHCurve::Linear(1000);
        problem.Sources = {{0, 1, 0, 0.6}};
        problem.Field = [&](std::size_t n, const double* r, const double* z, double* br, double* bz) {
            for (std::size_t i = 0; i < n; ++i) {
                const FieldSample f = alone.At(r[i], z[i]);
                br[i] = f.Br, bz[i] = f.Bz;
            }
        };
        problem.Refine = 0.5;
        std::vector<double> progress;
        std::vector<std::string> lines;
        problem.Progress = [&](double f) { progress.push_back(f); };
        problem.Log = [&](const std::string& line) { lines.push_back(line); };
        const IronSolution s(problem);
        SCOPED_TRACE(saturating ? "saturating" : "linear");

        const auto& history = s.History();
        ASSERT_EQ(int(history.size()), s.NewtonIterations());
        if (saturating) {
            ASSERT_GT(history.size(), 2u);
        } else {
            ASSERT_EQ(history.size(), 1u);
        }
        for (std::size_t i = 0; i < history.size(); ++i) {
            const NewtonStep& h = history[i];
            EXPECT_EQ(h.Iteration, int(i) + 1);
            EXPECT_DOUBLE_EQ(h.Relative, h.Residual / s.DrivingResidual());
            EXPECT_GT(h.Step, 0);
            EXPECT_LE(h.Step, 1);
            // The line search only takes a step that lowers the residual; Newton stops at the first
            // iteration below the tolerance.
            EXPECT_LT(h.Residual, i == 0 ? s.DrivingResidual() : history[i - 1].Residual) << i;
            EXPECT_EQ(h.Relative <= problem.Tolerance, i + 1 == history.size()) << i << ": " << h.Relative;
        }
        EXPECT_EQ(s.FinalResidual(), history.back().Relative);

        ASSERT_EQ(lines.size(), history.size() + 1);
        EXPECT_EQ(lines[0], "iron: mesh " + std::to_string(s.Triangles()) + " triangles, " +
                                std::to_string(s.Unknowns()) + " unknowns");
        char want[160];
        std::snprintf(want, sizeof want, "iron: Newton %d: residual %.3e (relative %.2e), step %g",
                      int(history.size()), history.back().Residual, history.back().Relative, history.back().Step);
        EXPECT_EQ(lines.back(), want);

        // Up, never past 1 before the end, and moving through Newton's iterations.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1);
        int inNewton = 0;
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_GT(progress[i], i == 0 ? 0 : progress[i - 1]) << i;
            EXPECT_TRUE(progress[i] < 1 || i + 1 == progress.size()) << i << ": " << progress[i];
            inNewton += progress[i] > 0.25 && progress[i] < 0.95;
        }
        if (saturating) {
            EXPECT_GE(inNewton, 2);
        }
    }
}

TEST(IronCurves, BuiltInAndUserTables)
{
    for (const std::string& name : BuiltInIronMaterials()) {
        const BHCurve c = BHCurve::Material("x", name);
        double lastH = -1;
        for (double b = 0; b < 3.5; b += 0.01) {
            const double h = c.H(b);
            EXPECT_GT(h, lastH) << name << " at " << b;
            EXPECT_GT(c.DHdB(b), 0) << name << " at " << b;
            EXPECT_GE(c.Nu(b), 0) << name;
            lastH = h;
        }
        // Saturated: the slope is mu0 beyond the table.
        EXPECT_NEAR((c.H(4.0) - c.H(3.9)) * kMu0Si, 0.1, 1e-9) << name;
        EXPECT_GT(1 / c.Nu(0.5), 300) << name;
    }
    // No overshoot between the knots of a sharp knee.
    const BHCurve knee = BHCurve::Table("k", {{100, 1.0}, {200, 1.05}, {100000, 1.6}});
    for (double b = 1.0; b <= 1.05; b += 0.001)
        EXPECT_LE(knee.H(b), 200 + 1e-9);

    struct Bad {
        std::vector<std::array<double, 2>> Table;
        const char* Message;
    };
    const Bad bad[] = {
        {{{0, 0}}, "needs at least two"},
        {{{100, 1}, {50, 1.2}}, "point 2 (50, 1.2): H and B must both increase"},
        {{{100, 1}, {200, 0.9}}, "point 2 (200, 0.9): H and B must both increase"},
        {{{-1, 0.1}, {200, 0.9}}, "point 1 (-1, 0.1): H and B must be finite and not negative"},
        // A slope H/B that overflows would make the curve NaN at B = 0.
        {{{150, 5e-324}, {80000, 2.1}}, "point 1 (150, 5e-324): the step from (0, 0) has a relative permeability"},
    };
    for (const Bad& b : bad) {
        try {
            BHCurve::Table("yoke", b.Table);
            ADD_FAILURE() << b.Message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(b.Message), std::string::npos) << e.what() << " | " << b.Message;
            EXPECT_NE(std::string(e.what()).find("iron \"yoke\": bh"), std::string::npos) << e.what();
        }
    }
}

TEST(IronParts, RefusalsNameThePartAndThePoint)
{
    struct Bad {
        std::vector<Part> Parts;
        const char* Message;
    };
    auto outline = [](Outline o, std::optional<double> muR = 100.0) {
        IronPart p;
        p.Name = "yoke";
        p.Outline = std::move(o);
        p.MuR = muR;
        return p;
    };
    IronPart twoKinds = outline({{0, 0}, {1, 0}, {1, 1}});
    twoKinds.Material = "pure-iron";
    IronPart unknown = outline({{0, 0}, {1, 0}, {1, 1}}, std::nullopt);
    unknown.Material = "cheese";
    IronPart other = Rect("ring", 0.5, 2, 0.5, 3);
    other.MuR = 10;
    const Bad bad[] = {
        {{outline({{0, 0}, {1, 0}})}, "iron \"yoke\": the outline has 2 points; it needs at least three"},
        {{outline({{0, 0}, {1, 0}, {-1, 1}})}, "iron \"yoke\": point 3 (-1, 1) lies at r < 0"},
        {{outline({{0, 0}, {1, 1}, {2, 2}})}, "iron \"yoke\": point 1 (0, 0): the outline from it encloses no area"},
        {{outline({{0, 0}, {2, 0}, {0, 2}, {2, 2}})}, "iron \"yoke\": point 4 (2, 2): the edge from it crosses the edge from point 2"},
        {{outline({{0, 0}, {1, 0}, {1, 0}, {1, 1}})}, "iron \"yoke\": point 2 (1, 0) repeats the next point"},
        {{twoKinds}, "iron \"yoke\": give exactly one of mu_r, material and bh"},
        {{unknown}, "iron \"yoke\": unknown material \"cheese\" (known: pure-iron, steel-1010"},
        {{outline({{0, 0}, {1, 0}, {1, 1}}, 0.5)}, "iron \"yoke\": mu_r must be a number >= 1"},
        {{Cylinder(0.5, 1.5), outline({{0, 0}, {2, 0}, {2, 0.6}, {0, 0.6}})}, "iron \"yoke\" overlaps magnet \"magnet\""},
        {{outline({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), other}, "iron \"ring\" overlaps iron \"yoke\""},
    };
    for (const Bad& b : bad) {
        try {
            IronPartsOf(DesignOf(b.Parts));
            ADD_FAILURE() << b.Message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(b.Message), std::string::npos) << e.what() << " | " << b.Message;
        }
    }
    // Touching is allowed: a magnet standing on the iron, two parts sharing an edge.
    IronPart below = Rect("below", 0, 2, -1, 0);
    below.MuR = 100;
    IronPart beside = Rect("beside", 2, 3, -1, 0.5);
    beside.MuR = 100;
    EXPECT_EQ(IronPartsOf(DesignOf({Cylinder(0, 1), below, beside})).size(), 2u);
}

// The force pulling the magnet to the plate: the Lorentz force on the magnet's current sheets in
// the reaction field against the same integral in the exact field of its image.
TEST(IronReaction, ForceOnTheMagnetIsTheImageForce)
{
    const FieldEvaluator iron(MagnetOverPlate(1e5), SolverKind::Exact);
    const FieldEvaluator image(DesignOf({Cylinder(-1.5, -0.5, 1.2 * (1e5 - 1) / (1e5 + 1))}), SolverKind::Exact);
    const auto& reaction = *iron.Sources().back();
    // Sheet current K = Br / mu0 on r = 1 (one sheet: a solid cylinder), Fz = 2 pi a K integral of
    // -Br dz; the constant factor cancels in the ratio, so Br is integrated in gauss by Simpson.
    const int n = 400;
    double fIron = 0, fImage = 0;
    for (int i = 0; i <= n; ++i) {
        const double z = 0.5 + double(i) / n, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        fIron -= w * reaction.At(1, z).Br;
        fImage -= w * image.At(1, z).Br;
    }
    std::printf("force integral: reaction %.8g, image %.8g, ratio - 1 = %.2g\n", fIron, fImage, fIron / fImage - 1);
    EXPECT_LT(fImage, 0);  // attracted downwards
    EXPECT_NEAR(fIron / fImage, 1, 1e-3);
}

}  // namespace

namespace {

// The open space: a compact iron disc under the magnet, solved with the cut circle at 1.5 and at
// 3 times the extent. With the exterior mapped inside, the two differ by the discretisation only
// (3.8e-4 of the largest reaction here, 1.1e-4 with the mesh twice as fine); a plain cut
// (A = 0 on the circle) at 1.5 is off by 7e-2.
TEST(IronReaction, OpenSpaceIsNotTruncated)
{
    const FieldEvaluator alone(DesignOf({Cylinder(0.5, 1.5)}), SolverKind::Exact);
    auto solve = [&](double radius, bool open) {
        IronProblem problem;
        IronPart disc = Rect("disc", 0, 1.5, -1, 0);
        disc.MuR = 1000;
        problem.Parts = IronPartsOf(DesignOf({disc}));
        problem.Sources = {{0, 1, 0.5, 1.5}};
        problem.Field = [&](std::size_t n, const double* r, const double* z, double* br, double* bz) {
            for (std::size_t i = 0; i < n; ++i) {
                const FieldSample f = alone.At(r[i], z[i]);
                br[i] = f.Br, bz[i] = f.Bz;
            }
        };
        problem.Radius = radius;
        problem.OpenSpace = open;
        problem.Refine = 1.5;
        return IronSolution(problem);
    };
    const IronSolution near = solve(1.5, true), far = solve(3, true), cut = solve(1.5, false);
    double largest = 0, mapped = 0, truncated = 0;
    // Air points at least 0.5 from the iron (its corners' fields are where the two meshes differ
    // most), inside and outside the smaller circle.
    for (double r = 0.01; r <= 3; r += 0.25)
        for (double z = -1.9; z <= 3; z += 0.25) {
            if (z < 0.5 && r < 2)
                continue;
            double a[2], b[2], c[2];
            near.Reaction(r, z, a[0], a[1]);
            far.Reaction(r, z, b[0], b[1]);
            cut.Reaction(r, z, c[0], c[1]);
            largest = std::max(largest, std::hypot(b[0], b[1]));
            mapped = std::max(mapped, std::hypot(a[0] - b[0], a[1] - b[1]));
            truncated = std::max(truncated, std::hypot(c[0] - b[0], c[1] - b[1]));
        }
    std::printf("largest reaction %.4g G; mapped exterior at 1.5 vs 3: %.2g; cut at 1.5 vs 3: %.2g\n", largest,
                mapped / largest, truncated / largest);
    // Measured 9e-4 on the graded mesh (the two circles' meshes differ in the air between them).
    EXPECT_LT(mapped, 1.2e-3 * largest);
    EXPECT_GT(truncated, 1e-2 * largest);
    // The far field decays as a dipole's, rho^-3, along a ray through the mapped exterior.
    double b1[2], b2[2];
    near.Reaction(60, 80 - 0.5, b1[0], b1[1]);
    near.Reaction(600, 800 - 0.5, b2[0], b2[1]);
    EXPECT_NEAR(std::hypot(b2[0], b2[1]) * 1000 / std::hypot(b1[0], b1[1]), 1, 1.5e-2);
}

}  // namespace

// A cancel while Gmsh meshes stops the meshing itself, and leaves no process behind.
TEST(IronMeshing, CancelStopsTheMesherAndLeavesNoProcess)
{
    IronMeshInput input;
    input.Iron = {{{0, -20}, {40, -20}, {40, 0}, {0, 0}}};
    input.Sources = {{0, 1, 0.5, 1.5}};
    input.Refine = 4;  // meshes for seconds
    std::atomic<bool> stop{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    EXPECT_THROW(MeshIron(input, &stop), Cancelled);
    later.join();
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // The same mesher, not stopped, meshes.
    input.Refine = 1;
    input.Iron = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    stop = false;
    EXPECT_GT(MeshIron(input, &stop).Triangles.size(), 100u);
}
