// The interface conditions on the face of linear iron, which the finite elements meet only as
// well as their mesh: psi and Bn continuous (the potential is continuous, so these hold to
// rounding), Ht continuous (the weak form's condition, to the mesh's accuracy).

#include "model/field/FieldEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A magnet 1 by 1 whose face is 0.5 above a block of iron of mu_r 10, 3 wide and 1.5 thick.
Design MagnetOverBlock()
{
    MagnetPart magnet;
    magnet.Name = "magnet";
    magnet.ROuter = 1;
    magnet.ZBottom = 0.5;
    magnet.ZTop = 1.5;
    magnet.Br = 1.2;
    IronPart block;
    block.Name = "block";
    block.Outline = {{0, -1.5}, {3, -1.5}, {3, 0}, {0, 0}};
    block.MuR = 10;
    Design d;
    d.Parts = {magnet, block};
    return d;
}

struct Jumps {
    double Psi = 0, Normal = 0, Tangential = 0;  // the worst, each over the largest value of its own
};

TEST(IronInterface, PsiBnAndHtAreContinuous)
{
    const double muR = 10, eps = 1e-10;
    const FieldEvaluator field(MagnetOverBlock(), SolverKind::Exact);
    // Points on the top face (normal z) and on the side face (normal r), away from the corner and
    // off the mesh's vertices (where the tangential derivative has two sides).
    struct Across {
        double R, Z, Dr, Dz;  // the point on the face, and the step out of the iron
    };
    std::vector<Across> points;
    for (double r = 0.1371; r < 2.9; r += 0.2)
        points.push_back({r, 0, 0, eps});
    for (double z = -1.3629; z < -0.1; z += 0.2)
        points.push_back({3, z, eps, 0});
    Jumps worst, largest;
    for (const Across& p : points) {
        const FieldSample out = field.At(p.R + p.Dr, p.Z + p.Dz), in = field.At(p.R - p.Dr, p.Z - p.Dz);
        const double psiOut = field.Flux(p.R + p.Dr, p.Z + p.Dz), psiIn = field.Flux(p.R - p.Dr, p.Z - p.Dz);
        const bool top = p.Dz != 0;
        // B normal, and H tangential in B units (mu0 H = B in air, B / mu_r in the iron).
        const double nOut = top ? out.Bz : out.Br, nIn = top ? in.Bz : in.Br;
        const double tOut = top ? out.Br : out.Bz, tIn = (top ? in.Br : in.Bz) / muR;
        worst.Psi = std::max(worst.Psi, std::fabs(psiOut - psiIn));
        worst.Normal = std::max(worst.Normal, std::fabs(nOut - nIn));
        worst.Tangential = std::max(worst.Tangential, std::fabs(tOut - tIn));
        largest.Psi = std::max(largest.Psi, std::fabs(psiOut));
        largest.Normal = std::max(largest.Normal, std::fabs(nOut));
        largest.Tangential = std::max(largest.Tangential, std::fabs(tOut));
    }
    std::printf("jumps over the largest values: psi %.3g, Bn %.3g, Ht %.3g\n", worst.Psi / largest.Psi,
                worst.Normal / largest.Normal, worst.Tangential / largest.Tangential);
    // Measured: 1.5e-10, 1.7e-10 (the steps of 1e-10 across), 3.5e-3.
    EXPECT_LT(worst.Psi, 1e-8 * largest.Psi);
    EXPECT_LT(worst.Normal, 1e-8 * largest.Normal);
    EXPECT_LT(worst.Tangential, 1e-2 * largest.Tangential);
}

}  // namespace
