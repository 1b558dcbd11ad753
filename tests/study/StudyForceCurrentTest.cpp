// The force against a coil's current: without iron a straight line, kF I on the moving coil
// (the coil constant's closed path) and -kF I on the magnet when the magnet moves; refusals.

#include "analysis/CoilCircuit.h"
#include "model/data/InputError.h"
#include "study/StudyForceCurrent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A coil of radii 9 to 11 mm inside a ring of inner radius 12 mm, which leaves 1 mm of clearance.
// The order of Parts matters: the cases below address the ring as part 0 and the coil as part 1.
Design VoiceCoil()
{
    Design d;
    d.Unit = LengthUnit::Millimetre;
    MagnetPart ring;
    ring.RInner = 12, ring.ROuter = 20, ring.ZBottom = -5, ring.ZTop = 5, ring.Br = 1.3;
    ring.Magnetisation = Direction::MinusR;
    CoilPart coil;
    coil.RInner = 9, coil.ROuter = 11, coil.ZBottom = -8, coil.ZTop = 8, coil.Turns = 200, coil.Current = 1;
    d.Parts = {ring, coil};
    return d;
}

}  // namespace

TEST(ForceAgainstCurrent, WithoutIronItIsTheCoilConstantTimesTheCurrent)
{
    const Design d = VoiceCoil();
    const std::vector<double> currents{-2, -0.5, 0, 1, 3};
    for (const double dz : {0.0, 2.5}) {
        const double kf = CoilConstantsAt(d, {1}, dz).KF;
        std::vector<double> coil, magnet;
        ASSERT_EQ(StudyForceAgainstCurrent(d, SolverKind::Exact, {1}, 1, dz, currents, {}, coil), RunOutcome::Done);
        // Moving the magnet by -dz gives the same relative position as moving the coil by dz, so
        // the two forces must be equal and opposite.
        ASSERT_EQ(StudyForceAgainstCurrent(d, SolverKind::Exact, {0}, 1, -dz, currents, {}, magnet), RunOutcome::Done);
        ASSERT_EQ(coil.size(), currents.size());
        for (std::size_t k = 0; k < currents.size(); ++k) {
            // The factor 3 is the largest current in size, so the tolerance is a millionth of the
            // greatest force and stays above zero at zero current.
            EXPECT_NEAR(coil[k], kf * currents[k], 1e-6 * std::abs(kf) * 3) << dz << " " << currents[k];
            EXPECT_NEAR(magnet[k], -coil[k], 1e-6 * std::abs(kf) * 3) << dz << " " << currents[k];
        }
    }
    EXPECT_EQ(ForceCurrentCsv({0, 1.5}, {0, -2.25}), "I,Fz\n0,0\n1.5,-2.25\n");
}

TEST(ForceAgainstCurrent, RefusesWhatItCannotSweep)
{
    const Design d = VoiceCoil();
    std::vector<double> fz;
    // Indices count from 0 but messages from 1, hence index 5 is reported as part 6. The last
    // case, with nothing moving, has an empty text that matches any message: it checks only that
    // an InputError is thrown.
    const struct {
        int coil;
        std::vector<double> currents;
        std::vector<int> moving;
        const char* message;
    } cases[] = {
        {0, {1}, {1}, "is no coil"},
        {5, {1}, {1}, "no part 6"},
        {1, {}, {1}, "1 to 10000 currents"},
        {1, {1, std::nan("")}, {1}, "finite"},
        {1, {1}, {}, ""},
    };
    for (const auto& c : cases) {
        try {
            StudyForceAgainstCurrent(d, SolverKind::Exact, c.moving, c.coil, 0, c.currents, {}, fz);
            ADD_FAILURE() << c.message;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
