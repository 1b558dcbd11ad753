// The force on polygon magnets and magnets at an angle: Newton's third law between a cone frustum
// (its conical face integrated as a moving part and as a fixed field) and a ring at 30 degrees,
// the stiffness against differences of the force, and the Halbach stack's rings.

#include "analysis/PartForce.h"
#include "model/data/DesignFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Design ConeAndRing()
{
    return ParseDesign("unit = \"mm\"\n\n[[magnet]]\noutline = [[0, 0], [10, 0], [4, 8], [0, 8]]\nbr = 1.3\n"
                       "magnetisation = \"+z\"\n\n[[magnet]]\nr = [6, 14]\nz = [-5, -2]\nbr = 1.2\n"
                       "magnetisation = 30\n\n[[magnet]]\noutline = [[16, -3], [20, 2], [17, 6]]\nbr = 1\n"
                       "magnetisation = -100\n",
                       "cone.toml");
}

TEST(ShapedMagnetForce, NewtonsThirdLawAndTheStiffness)
{
    const Design d = ConeAndRing();
    for (const double dz : {0.0, 1.0, -0.7}) {
        // The others on the cone, and the cone on the others (shifted the other way).
        const double on = PartForceAt(d, {0}, dz, false).Fz;
        const double back = PartForceAt(d, {1, 2}, -dz, false).Fz;
        EXPECT_NEAR(on, -back, 1e-9 * std::abs(on)) << dz;
        const double tri = PartForceAt(d, {2}, dz, false).Fz, rest = PartForceAt(d, {0, 1}, -dz, false).Fz;
        EXPECT_NEAR(tri, -rest, 1e-9 * std::abs(tri)) << dz;
    }
    const double h = 1e-3;
    const PartForce at = PartForceAt(d, {0}, 1.0, true);
    const double slope = (PartForceAt(d, {0}, 1.0 + h, false).Fz - PartForceAt(d, {0}, 1.0 - h, false).Fz) / (2 * h);
    EXPECT_NEAR(at.Kz, -slope, 1e-5 * std::abs(slope));
}

}  // namespace
