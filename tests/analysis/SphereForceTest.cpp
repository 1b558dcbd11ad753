// The force on a moving sphere: the integral of K x B over its surface against the dipole-dipole
// closed form F = 3 mu0 m1 m2 / (2 pi d^4) of two coaxial spheres, its stiffness against the
// closed form's slope, and Newton's third law between a sphere and a ring magnet.

#include "analysis/PartForce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

SpherePart Ball(double z, double radius, double br, Direction d = Direction::PlusZ)
{
    SpherePart s;
    s.Z = z, s.Radius = radius, s.Br = br, s.Magnetisation = d;
    return s;
}

}  // namespace

TEST(SphereForce, TwoSpheresPullAsTwoDipoles)
{
    const double mu0 = 4e-7 * std::numbers::pi;
    const struct {
        double r1, br1, r2, br2, d;
        Direction second;
    } cases[] = {
        {1, 1.2, 1, 1.2, 2.5, Direction::PlusZ},
        {1, 1.2, 0.5, 0.9, 1.6, Direction::MinusZ},
        {2, 1.4, 0.3, 1.0, 6, Direction::PlusZ},
    };
    for (const auto& c : cases) {
        Design d;
        d.Unit = LengthUnit::Millimetre;
        d.Parts = {Ball(0, c.r1, c.br1), Ball(c.d, c.r2, c.br2, c.second)};
        const PartForce f = PartForceAt(d, {1}, 0, true);
        const double u = 1e-3, dm = c.d * u;
        const double m1 = c.br1 / mu0 * 4.0 / 3 * std::numbers::pi * std::pow(c.r1 * u, 3);
        const double m2 = c.br2 / mu0 * 4.0 / 3 * std::numbers::pi * std::pow(c.r2 * u, 3);
        const double sign = c.second == Direction::PlusZ ? -1 : 1;  // aligned: pulled down
        const double F = sign * 3 * mu0 * m1 * m2 / (2 * std::numbers::pi * std::pow(dm, 4));
        // k = -dF/dz, per millimetre: F goes as d^-4.
        const double K = 4 * F / dm * u;
        EXPECT_NEAR(f.Fz / F - 1, 0, 1e-12) << c.d;
        EXPECT_NEAR(f.Kz / K - 1, 0, 1e-11) << c.d;
        std::printf("sphere pair d=%g: force relative error %.2e, stiffness %.2e\n", c.d, f.Fz / F - 1, f.Kz / K - 1);
    }
}

TEST(SphereForce, ASphereAndARingPushEachOtherEqually)
{
    MagnetPart ring;
    ring.RInner = 1.5, ring.ROuter = 3, ring.ZBottom = 2, ring.ZTop = 3;
    ring.Br = 1.1;
    for (const Direction dir : {Direction::PlusZ, Direction::MinusR}) {
        ring.Magnetisation = dir;
        Design d;
        d.Unit = LengthUnit::Centimetre;
        d.Parts = {Ball(0.2, 1, 1.3), ring};
        const PartForce onSphere = PartForceAt(d, {0}, 0, false);
        const PartForce onRing = PartForceAt(d, {1}, 0, false);
        EXPECT_GT(std::abs(onSphere.Fz), 1e-3);
        EXPECT_NEAR(onSphere.Fz, -onRing.Fz, 1e-10 * std::abs(onRing.Fz));
    }
}
