// The force on iron among fixed iron by the stress in the air about it: the steel disc held by
// the pot magnet over mesh levels and against Newton's third law; a magnet over a plate against
// its mirror image and against the balance of the forces when all iron moves.

#include "analysis/IronForce.h"
#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/IronReactionSource.h"
#include "model/iron/IronReuse.h"
#include "model/parts/Parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

Design PotAndDisc() { return ReadDesignFile(std::string(MORVANT_EXAMPLES) + "/steel-disc-on-pot.toml"); }

// The force on the marked parts at one mesh level.
double StressAt(const Design& d, const std::vector<bool>& moving, double refine)
{
    Design drivers = d;
    std::erase_if(drivers.Parts, [](const Part& p) { return KindOf(p) == PartKind::Iron; });
    const auto driving = MakeSources(drivers, SourceSettings{SolverKind::Exact, EvalPath::Fast, SimdLevel::Best, {}});
    const IronReactionSource solved(d, driving, refine);
    return IronStressForce(d, moving, solved.Solution(), driving);
}

MagnetPart Ring(double r1, double r2, double z1, double z2, double br)
{
    MagnetPart m;
    m.RInner = r1, m.ROuter = r2, m.ZBottom = z1, m.ZTop = z2;
    m.Br = br;
    m.Magnetisation = Direction::PlusZ;
    return m;
}

Design Of(std::vector<Part> parts)
{
    Design d;
    d.Unit = LengthUnit::Centimetre;
    d.Parts = std::move(parts);
    return d;
}

}  // namespace

// The disc's pull settles over mesh levels (each level's change smaller than the one before), and
// the pull on the pot (magnet, cup and pole) is the disc's opposite within the mesh's error.
TEST(IronForce, DiscOnPotConvergesAndBalances)
{
    const Design d = PotAndDisc();
    const std::vector<bool> disc{false, false, false, true}, pot{true, true, true, false};
    std::vector<double> onDisc;
    for (double refine : {1.0, 1.5, 2.0}) {
        onDisc.push_back(StressAt(d, disc, refine));
        const double onPot = StressAt(d, pot, refine);
        std::printf("refine %g: disc %.7g N, pot %.7g N, sum %.2g N\n", refine, onDisc.back(), onPot,
                    onDisc.back() + onPot);
        EXPECT_LT(onDisc.back(), 0);
        EXPECT_NEAR(onDisc.back() + onPot, 0, 5e-4 * std::abs(onPot)) << refine;
    }
    const double first = std::abs(onDisc[1] - onDisc[0]), second = std::abs(onDisc[2] - onDisc[1]);
    EXPECT_LT(second, first);
    EXPECT_LT(second, 1e-3 * std::abs(onDisc[2]));
}

// The plate's pull (the plate moving, the magnet fixed) is its mirror image's scaled by
// (mu_r - 1) / (mu_r + 1), and the magnet's own pull reversed: with all iron moving that is
// how the curve computes it, so the two ways meet.
TEST(IronForce, PlateAgainstTheMirrorImage)
{
    for (double muR : {1e5, 10.0}) {
        const double k = (muR - 1) / (muR + 1);
        IronPart plate;
        plate.Name = "plate";
        plate.Outline = {{0, -20}, {40, -20}, {40, 0}, {0, 0}};
        plate.MuR = muR;
        const Design d = Of({Ring(0, 1, 0.5, 1.5, 1.2), plate});
        const double stress = StressAt(d, {false, true}, 1);
        const double image = -PartForceAt(Of({Ring(0, 1, 0.5, 1.5, 1.2), Ring(0, 1, -1.5, -0.5, 1.2 * k)}), {0}, 0,
                                          false)
                                  .Fz;
        RunControl control;
        control.Threads = 1;
        std::vector<PartForce> balance;
        ASSERT_EQ(ComputePartForce(d, {1}, {0.0}, false, SolverKind::Exact, control, balance), RunOutcome::Done);
        std::printf("mu_r %g: stress %.8g N, image %.8g N, balance %.8g N\n", muR, stress, image, balance[0].Fz);
        EXPECT_NEAR(stress / image, 1, 2e-5) << muR;
        EXPECT_NEAR(stress / balance[0].Fz, 1, 2e-3) << muR;
    }
}

// Iron among fixed iron moves through the command's checks; touching is then refused, naming the
// offset and both parts.
TEST(IronForce, TouchingIronIsRefused)
{
    const Design d = PotAndDisc();
    EXPECT_NO_THROW(CheckMovingParts(d, {3}, false));
    EXPECT_NO_THROW(CheckPartOffsets(d, {3}, {-0.5, 0, 3}));
    try {
        CheckPartOffsets(d, {3}, {0, -1});
        FAIL() << "touching accepted";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("at offset -1, moving part 4 (\"armature\") touches fixed part 2 (\"cup\")"),
                  std::string::npos)
            << e.what();
    }
}

// Along a curve the last mesh is moved and Newton starts from the last potential: the forces are
// the cold solves' on the same meshes within the solver's tolerance, in fewer Newton steps, and
// within the mesh's error of meshes made afresh at each offset. The curve's runs are cut from
// the offsets alone: one thread or three give the same numbers to the bit.
TEST(IronForce, CurveReusesTheLastSolve)
{
    const Design d = PotAndDisc();
    const std::vector<bool> disc{false, false, false, true};
    const std::vector<double> offsets{0, 0.1, 0.2, 0.3};
    const SourceSettings settings{SolverKind::Exact, EvalPath::Fast, SimdLevel::Best, {}};
    std::vector<double> force[2];
    int iterations[2] = {0, 0};
    for (int warm = 0; warm < 2; ++warm) {
        IronReuse kept;
        kept.SameDrivers = true;
        kept.WarmStart = warm == 1;
        for (double dz : offsets) {
            Design shifted = d;
            ShiftZ(shifted.Parts[3], dz);
            Design drivers = shifted;
            drivers.Parts.resize(1);
            const auto driving = MakeSources(drivers, settings);
            const IronReactionSource solved(shifted, driving, 1, {}, nullptr, {}, &kept);
            force[warm].push_back(IronStressForce(shifted, disc, solved.Solution(), driving));
            iterations[warm] += solved.Solution().NewtonIterations();
        }
        EXPECT_EQ(kept.Meshed(), 1);
        EXPECT_EQ(kept.Moved(), 3);
    }
    RunControl control;
    control.Threads = 1;
    std::vector<PartForce> curve, fresh;
    ASSERT_EQ(ComputePartForce(d, {3}, offsets, false, SolverKind::Exact, control, curve), RunOutcome::Done);
    ASSERT_EQ(ComputePartForce(d, {3}, offsets, false, SolverKind::Exact, control, fresh, false), RunOutcome::Done);
    std::printf("Newton steps: cold %d, warm %d\n", iterations[0], iterations[1]);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::printf("dz %g: warm %.12g N, cold %.12g N, fresh meshes %.12g N\n", offsets[i], force[1][i], force[0][i],
                    fresh[i].Fz);
        EXPECT_NEAR(force[1][i], force[0][i], 1e-8 * std::abs(force[0][i]));
        EXPECT_EQ(curve[i].Fz, force[1][i]);
        EXPECT_NEAR(curve[i].Fz, fresh[i].Fz, 1e-3 * std::abs(fresh[i].Fz));
    }
    EXPECT_LT(iterations[1], iterations[0]);
#ifndef MORVANT_SANITIZED_BUILD
    std::vector<double> many;
    for (int i = 0; i <= 16; ++i)
        many.push_back(0.05 * i);
    std::vector<PartForce> one, three;
    ASSERT_EQ(ComputePartForce(d, {3}, many, false, SolverKind::Exact, control, one), RunOutcome::Done);
    control.Threads = 3;
    ASSERT_EQ(ComputePartForce(d, {3}, many, false, SolverKind::Exact, control, three), RunOutcome::Done);
    for (std::size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(one[i].Fz, three[i].Fz) << many[i];
#endif
}
