// A uniformly magnetised sphere: outside the closed form of a point dipole written here in SI
// units (independent of the source's own constants), inside the uniform (2/3) Br; the flux
// function and the gradient against differences of the field; its design-file table.

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Lengths are in centimetres, as the design's unit says, and br is in tesla. The remanence is set
// directly, with no material or temperature, so the expected field follows from br, the radius and
// the position alone.
Design SphereDesign(double zc, double radius, double br, Direction d = Direction::PlusZ)
{
    SpherePart s;
    s.Name = "ball";
    s.Z = zc, s.Radius = radius, s.Br = br, s.Magnetisation = d;
    Design design;
    design.Unit = LengthUnit::Centimetre;
    design.Parts = {s};
    return design;
}

}  // namespace

TEST(SphereSource, IsADipoleOutsideAndUniformInside)
{
    const double zc = 0.5, R = 2, br = 1.3;
    const FieldEvaluator field(SphereDesign(zc, R, br), SolverKind::Exact);
    const double mu0 = 4e-7 * std::numbers::pi;
    // Magnetisation br / mu0 times volume, with the radius turned from cm into m: 1.3 T gives
    // about 1.0345e6 A/m and a 2 cm radius 3.351e-5 m^3, so m is about 34.67 A m^2.
    const double m = br / mu0 * 4.0 / 3 * std::numbers::pi * std::pow(R * 0.01, 3);  // A m^2
    // A negative r is the other side of the axis: x keeps its sign below, so the expected Br, odd
    // in x, changes sign, while Bz and psi, even in x, do not.
    const double points[][2] = {{3, 0.5}, {0, 4}, {-2.5, -3}, {1.5, 2.2}, {10, -20}, {0.3, -1.6}};
    for (const auto& [r, z] : points) {
        const double x = r * 0.01, w = (z - zc) * 0.01, rho = std::hypot(x, w);
        const double k = mu0 / (4 * std::numbers::pi) * m / std::pow(rho, 3);
        const double br_ = 1e4 * k * 3 * x * w / (rho * rho), bz = 1e4 * k * (3 * w * w / (rho * rho) - 1);
        // T m^2 becomes G cm^2 by 1e4 for the gauss and 1e4 for the area. At (0, 4), on the axis,
        // psi is 0 and only the 1e-300 of the tolerance is left.
        const double psi = 1e4 * mu0 / (4 * std::numbers::pi) * m * x * x / std::pow(rho, 3) * 1e4;  // G cm^2
        const FieldSample s = field.At(r, z);
        const double scale = std::hypot(br_, bz);
        if (std::hypot(r, z - zc) > R) {
            EXPECT_NEAR(s.Br, br_, 1e-13 * scale) << r << ", " << z;
            EXPECT_NEAR(s.Bz, bz, 1e-13 * scale) << r << ", " << z;
            EXPECT_NEAR(field.Flux(r, z), psi, 1e-13 * std::abs(psi) + 1e-300) << r << ", " << z;
        } else {
            EXPECT_EQ(s.Br, 0);
            EXPECT_NEAR(s.Bz, 2.0 / 3 * br * 1e4, 1e-12);
            EXPECT_NEAR(field.Flux(r, z), 2.0 / 3 * br * 1e4 * r * r / 2, 1e-9);
        }
        // The gradient against central differences of the field.
        const double h = 1e-5;
        const FieldGradient g = field.Gradient(r, z);
        const FieldSample rp = field.At(r + h, z), rm = field.At(r - h, z);
        const FieldSample zp = field.At(r, z + h), zm = field.At(r, z - h);
        // Field over distance is the size of a dipole's gradient, in G/cm since h is in cm too.
        // The tolerance is far wider than the field's own because the two samples, 2e-5 cm apart,
        // cancel in most of their digits.
        const double gs = scale / std::hypot(r, z - zc);
        EXPECT_NEAR(g.dBr_dr, (rp.Br - rm.Br) / (2 * h), 1e-6 * gs);
        EXPECT_NEAR(g.dBz_dz, (zp.Bz - zm.Bz) / (2 * h), 1e-6 * gs);
        EXPECT_NEAR(g.dBr_dz, (zp.Br - zm.Br) / (2 * h), 1e-6 * gs);
        EXPECT_NEAR(g.dBz_dr, (rp.Bz - rm.Bz) / (2 * h), 1e-6 * gs);
    }
    // Toward -z the field turns round.
    const FieldEvaluator down(SphereDesign(zc, R, br, Direction::MinusZ), SolverKind::Exact);
    EXPECT_EQ(down.At(1.5, 2.2).Bz, -field.At(1.5, 2.2).Bz);
}

TEST(SphereSource, TheSlicesRefuseItByName)
{
    try {
        // The constructor itself must refuse: FAIL() is reached only if it returns.
        const FieldEvaluator field(SphereDesign(0, 1, 1), SolverKind::Slices);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "sphere \"ball\" has no sliced model: use the exact solver");
    }
}

TEST(SphereSource, ItsTableRoundTripsAndRefusesARadialDirection)
{
    const std::string text = "unit = \"mm\"\n\n[[sphere]]\nname = \"ball\"\nz = 1.5\nradius = 2\nmaterial = \"N42\"\n"
                             "magnetisation = \"-z\"\ntemperature = 60\n";
    const Design d = ParseDesign(text, "s.toml");
    ASSERT_EQ(d.Parts.size(), 1u);
    const auto& s = std::get<SpherePart>(d.Parts[0]);
    EXPECT_EQ(s.Z, 1.5);
    EXPECT_EQ(s.Radius, 2);
    EXPECT_EQ(s.Magnetisation, Direction::MinusZ);
    EXPECT_EQ(ParseDesign(FormatDesign(d), "s.toml"), d);
    const struct {
        std::string table, message;
    } bad[] = {
        {"z = 0\nradius = 1\nbr = 1\nmagnetisation = \"+r\"\n",
         "s.toml:6: magnetisation: a sphere is magnetised along the axis: expected \"+z\" or \"-z\", found \"+r\""},
        {"z = 0\nradius = 0\nbr = 1\nmagnetisation = \"+z\"\n", "s.toml:4: radius: the radius must be above 0, found 0"},
        {"z = 0\nradius = 1\nmagnetisation = \"+z\"\n", "s.toml:2: material: give a material or br (the remanence in T)"},
        {"radius = 1\nbr = 1\nmagnetisation = \"+z\"\n", "s.toml:2: z: missing in this [[sphere]]"},
    };
    for (const auto& c : bad) {
        try {
            ParseDesign("unit = \"mm\"\n[[sphere]]\n" + c.table, "s.toml");
            ADD_FAILURE() << c.table;
        } catch (const InputError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}
