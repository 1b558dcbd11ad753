// The force and stiffness on any set of parts: the axial magnets' force of the existing sheet
// integral, Newton's third law between every pair of kinds (a magnet in a coil's bore, touching
// parts), and the stiffness against differences of the force.

#include "analysis/AxialForce.h"
#include "analysis/PartForce.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

MagnetPart Ring(double r1, double r2, double z1, double z2, Direction d, double br = 1.2)
{
    MagnetPart m;
    m.RInner = r1, m.ROuter = r2, m.ZBottom = z1, m.ZTop = z2;
    m.Br = br;
    m.Magnetisation = d;
    return m;
}

Design Of(std::initializer_list<Part> parts, LengthUnit unit = LengthUnit::Millimetre)
{
    Design d;
    d.Unit = unit;
    d.Parts = parts;
    return d;
}

}  // namespace

TEST(PartForce, AxialMagnetsAgreeWithTheSheetIntegral)
{
    Magnet m;
    m.Coils.push_back({0, 1, 0, 1, 1, 1, 9000});
    m.Coils.push_back({1.3, 2, 0.5, 1.5, 1, 1, -7000});
    const Design d = DesignOfMagnet(m, LengthUnit::Centimetre);
    const SplitCoils split = SplitMoving(m, {1});
    const FieldEvaluator fixed(split.Fixed, SolverKind::Exact);
    for (double dz : {0.0, 0.3, -0.5}) {
        const double expected = AxialForceAt(fixed, split.Moving, dz, 0.01);
        EXPECT_NEAR(PartForceAt(d, {1}, dz, false).Fz, expected, 1e-10 * std::abs(expected)) << dz;
    }
}

// A on B = -(B on A), for pairs of every kind, touching or nested.
TEST(PartForce, NewtonsThirdLaw)
{
    const struct {
        const char* what;
        Design design;
    } cases[] = {
        {"radial ring over an axial magnet, touching",
         Of({Ring(3, 6, 0, 4, Direction::PlusZ), Ring(3, 6, 4, 6, Direction::PlusR)})},
        {"magnet in a coil's bore", Of({Ring(0, 4, -3, 5, Direction::PlusZ), CoilPart{"", 5, 7, -1, 5, 200, 1.5}})},
        {"coil in the gap of a radial ring",
         Of({Ring(8, 12, -2, 2, Direction::MinusR), CoilPart{"", 7, 7, -1, 3, 100, 2}})},
        {"thin solenoid and flat spiral", Of({CoilPart{"", 3, 3, -2, 2, 50, 1}, CoilPart{"", 1, 4, 2.5, 2.5, 20, 3}})},
        {"loop and radial ring", Of({CoilPart{"", 2, 2, 1, 1, 1, 10}, Ring(1, 3, -1, 0, Direction::PlusR)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PartForce ab = PartForceAt(c.design, {1}, 0.0, false);
        const PartForce ba = PartForceAt(c.design, {0}, 0.0, false);
        EXPECT_GT(std::abs(ab.Fz), 0);
        EXPECT_NEAR(ab.Fz, -ba.Fz, 1e-10 * std::abs(ab.Fz));
    }
}

// The stiffness against the force's slope, for a thin and a thick winding moving; and, the same
// pair seen from the other side, the fixed parts moving the other way feel the same stiffness.
TEST(PartForce, StiffnessIsMinusTheForcesSlope)
{
    const Design cases[] = {
        Of({Ring(8, 12, -2, 2, Direction::PlusR), CoilPart{"voice coil", 7, 7, -1, 3, 100, 2},
            Ring(0, 4, -6, -3, Direction::PlusZ)}),
        Of({Ring(8, 12, -2, 2, Direction::PlusR), CoilPart{"thick coil", 5, 7, -1, 3, 100, 2},
            Ring(0, 4, -6, -3, Direction::PlusZ)}),
    };
    for (const Design& d : cases) {
        SCOPED_TRACE(std::get<CoilPart>(d.Parts[1]).Name);
        for (double dz : {0.0, 0.7}) {
            const PartForce f = PartForceAt(d, {1}, dz, true);
            const double h = 1e-4;
            const double slope =
                (PartForceAt(d, {1}, dz + h, false).Fz - PartForceAt(d, {1}, dz - h, false).Fz) / (2 * h);
            EXPECT_NEAR(f.Kz, -slope, 1e-6 * std::abs(slope)) << dz;
            const PartForce back = PartForceAt(d, {0, 2}, -dz, true);
            EXPECT_NEAR(f.Fz, -back.Fz, 1e-10 * std::abs(f.Fz)) << dz;
            EXPECT_NEAR(f.Kz, back.Kz, 1e-10 * std::abs(f.Kz)) << dz;
        }
    }
    const Design& d = cases[0];
    EXPECT_THROW(PartForceAt(d, {0, 1, 2}, 0, false), InputError);
    EXPECT_THROW(PartForceAt(d, {3}, 0, false), InputError);
}

// Two coaxial loops: Fz = mu0 I1 I2 z k / (4 sqrt(a b)) ((2 - k^2) / (1 - k^2) E(k) - 2 K(k)),
// k^2 = 4 a b / ((a + b)^2 + z^2), attracting for currents alike; the stiffness is its slope.
TEST(PartForce, CoaxialLoopsClosedForm)
{
    const double a = 1, b = 1.5, I1 = 1000, I2 = 700;
    auto closed = [&](double z) {
        const double k2 = 4 * a * b / ((a + b) * (a + b) + z * z);
        const double k = std::sqrt(k2);
        return 4e-7 * M_PI * I1 * I2 * z * k / (4 * std::sqrt(a * b)) *
               ((2 - k2) / (1 - k2) * std::comp_ellint_2(k) - 2 * std::comp_ellint_1(k));
    };
    const Design d = Of({CoilPart{"", a, a, 0, 0, 1, I1}, CoilPart{"", b, b, 0.5, 0.5, 1, I2}}, LengthUnit::Metre);
    const PartForce f = PartForceAt(d, {1}, 0.0, true);
    EXPECT_LT(f.Fz, 0);
    EXPECT_NEAR(std::abs(f.Fz), closed(0.5), 1e-10 * closed(0.5));
    const double h = 1e-5;
    EXPECT_NEAR(f.Kz, (closed(0.5 + h) - closed(0.5 - h)) / (2 * h), 1e-6 * std::abs(f.Kz));
}

// At contact the slope is the limit from the side the moving part can go: the same whichever of
// the two parts moves, and the value just off contact (a fixed edge's peak of vanishing width
// and a fixed face's one-sided step make the difference: 330 N/cm for the disc and ring). Equal
// radii face to face: infinite.
TEST(PartForce, StiffnessAtContactIsTheOneSidedLimit)
{
    const char* top = "[[magnet]]\nr = [1, 2]\nz = [0.3, 1.3]\nbr = 1.1\nmagnetisation = \"-r\"\n";
    struct Case {
        const char* what;
        std::string below;
    };
    const Case cases[] = {
        {"disc under a radial ring", "[[magnet]]\nr = [0, 2]\nz = [-0.5, 0.3]\nbr = 1.2\nmagnetisation = \"+z\"\n"},
        {"coil under a radial ring", "[[coil]]\nr = [1, 2]\nz = [-0.5, 0.3]\nturns = 500\ncurrent = 2\n"},
        {"radial ring under a radial ring", "[[magnet]]\nr = [0.5, 1.5]\nz = [-0.5, 0.3]\nbr = 1.1\nmagnetisation = \"+r\"\n"},
    };
    // The first case's slope at contact integrated at 40 digits (EdgeReference.py).
    double reference = 0;
    std::ifstream in(std::string(MORVANT_TEST_DATA) + "/model/EdgeReference.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("contact ", 0) == 0)
            reference = std::stod(line.substr(8));
    ASSERT_NE(reference, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = ParseDesign("format = 1\nunit = \"cm\"\n" + c.below + top, "contact.toml");
        const PartForce up = PartForceAt(d, {1}, 0, true), down = PartForceAt(d, {0}, 0, true);
        if (&c == &cases[0]) {
            EXPECT_NEAR(down.Kz, reference, 1e-12 * reference);
        }
        EXPECT_NEAR(up.Kz, down.Kz, 1e-10 * std::abs(up.Kz));
        EXPECT_NEAR(up.Fz, -down.Fz, 1e-10 * std::abs(up.Fz));
        const PartForce off = PartForceAt(d, {1}, 1e-9, true);
        EXPECT_NEAR(up.Kz, off.Kz, 1e-6 * std::abs(up.Kz));
        EXPECT_NEAR(up.Fz, off.Fz, 1e-6 * std::abs(up.Fz));
    }
    const Design stack = ParseDesign("format = 1\nunit = \"cm\"\n[[magnet]]\nr = [0, 2]\nz = [-1, 0]\nbr = 1.2\n"
                                     "magnetisation = \"+z\"\n[[magnet]]\nr = [0, 2]\nz = [0, 1]\nbr = 1.2\n"
                                     "magnetisation = \"+z\"\n",
                                     "stack.toml");
    EXPECT_TRUE(std::isinf(PartForceAt(stack, {1}, 0, true).Kz));
    EXPECT_TRUE(std::isfinite(PartForceAt(stack, {1}, 1e-6, true).Kz));
}
