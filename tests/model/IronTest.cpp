#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

TEST(IronReaction, UnitPermeabilityLeavesTheExactFieldAlone)
{
    for (SolverKind solver : {SolverKind::Exact, SolverKind::Slices}) {
        const FieldEvaluator bare(DesignOf({Cylinder(0.5, 1.5)}), solver);
        const FieldEvaluator iron(MagnetOverPlate(1.0), solver);
        ASSERT_EQ(iron.Sources().size(), 2u);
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
