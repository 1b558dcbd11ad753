// Magnets of recoil permeability in the finite-element solve: the uniformly magnetised sphere's
// closed form, the interface conditions on a magnet's faces, and a recoil permeability of 1 that
// adds nothing.

#include "model/data/DesignFile.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"
#include "model/field/Magnetisation.h"
#include "model/field/RecoilMagnets.h"
#include "model/iron/IronSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace {

constexpr double kBr = 1.2;  // T

Design SphereDesign(double muR)
{
    SpherePart s;
    s.Name = "ball";
    s.Radius = 1;
    s.Br = kBr;
    s.MuR = muR;
    Design d;
    d.Parts = {s};
    d.Recoil = true;
    return d;
}

// A sphere of remanence Br and recoil permeability mu in free space. Inside, B and H are uniform
// and the sphere's total magnetisation Mt = Br / mu0 + (mu - 1) H is that of a uniformly magnetised
// sphere, so H = -Mt / 3 (its demagnetising factor) and B = mu0 (H + Mt) = (2/3) mu0 Mt. Then
// Mt (1 + (mu - 1) / 3) = Br / mu0: mu0 Mt = 3 Br / (mu + 2), and
//   B_in = 2 Br / (mu + 2),   mu0 H_in = -Br / (mu + 2),
// (2/3) Br and -Br/3 for mu = 1. Outside it is the dipole of moment Mt V: the rigid sphere's field
// times 3 / (mu + 2).
double SphereInside(double mu) { return 2 * kBr * 1e4 / (mu + 2); }

TEST(Recoil, SphereMatchesTheClosedFormAndConvergesWithTheMesh)
{
    const double mu = 1.5;
    const Design recoil = SphereDesign(mu);
    Design rigid = recoil;
    rigid.Recoil = false;
    SourceSettings settings;
    settings.Solver = SolverKind::Exact;
    const auto drivers = MakeSources(rigid, settings);
    const FieldEvaluator exact(rigid, SolverKind::Exact);
    const double inside[][2] = {{0, 0}, {0.3, 0.2}, {0.5, -0.4}, {0.1, 0.7}};
    const double outside[][2] = {{0, 2}, {2, 0}, {1.2, 1.1}, {0, -3}};
    double previous = 0;
    for (const double refine : {0.5, 1.0, 2.0}) {
        const IronReactionSource reaction(recoil, drivers, refine);
        double worstIn = 0, worstOut = 0;
        for (const auto& p : inside) {
            const FieldSample s = exact.At(p[0], p[1]), b = reaction.At(p[0], p[1]);
            worstIn = std::max({worstIn, std::fabs(s.Bz + b.Bz - SphereInside(mu)), std::fabs(s.Br + b.Br)});
        }
        for (const auto& p : outside) {
            const FieldSample s = exact.At(p[0], p[1]), b = reaction.At(p[0], p[1]);
            const double scale = 3 / (mu + 2);
            worstOut = std::max({worstOut, std::hypot(s.Br + b.Br - scale * s.Br, s.Bz + b.Bz - scale * s.Bz) / s.Bmag});
        }
        const double error = worstIn / SphereInside(mu);
        std::printf("refine %g: %zu triangles, inside %.3g of B_in, outside %.3g of |B|\n", refine,
                    reaction.Solution().Triangles(), error, worstOut);
        EXPECT_LT(error, 5e-3);
        EXPECT_LT(worstOut, 5e-3);
        if (previous > 0)
            EXPECT_LT(error, previous);
        previous = error;
    }
}

// A cylinder 1 by 1 of mu_rec 1.5 alone: psi and Bn continuous across its top and side faces to
// rounding, mu0 Ht (B outside, (B - Brem) / mu inside) to the mesh's accuracy.
TEST(Recoil, PsiBnAndHtAreContinuousAcrossTheMagnetsFaces)
{
    const double mu = 1.5, eps = 1e-10;
    MagnetPart m;
    m.Name = "disc";
    m.ROuter = 1;
    m.ZBottom = -0.5;
    m.ZTop = 0.5;
    m.Br = kBr;
    m.MuR = mu;
    Design d;
    d.Parts = {m};
    d.Recoil = true;
    const FieldEvaluator field(d, SolverKind::Exact);
    struct Across {
        double R, Z, Dr, Dz;
    };
    std::vector<Across> points;
    for (double r = 0.0371; r < 0.95; r += 0.1)
        points.push_back({r, 0.5, 0, eps});
    for (double z = -0.4129; z < 0.45; z += 0.1)
        points.push_back({1, z, eps, 0});
    double psi = 0, bn = 0, ht = 0, psiMax = 0, bnMax = 0, htMax = 0;
    for (const Across& p : points) {
        const FieldSample out = field.At(p.R + p.Dr, p.Z + p.Dz), in = field.At(p.R - p.Dr, p.Z - p.Dz);
        const double psiOut = field.Flux(p.R + p.Dr, p.Z + p.Dz), psiIn = field.Flux(p.R - p.Dr, p.Z - p.Dz);
        const bool top = p.Dz != 0;
        const double nOut = top ? out.Bz : out.Br, nIn = top ? in.Bz : in.Br;
        const double tOut = top ? out.Br : out.Bz, tIn = (top ? in.Br : in.Bz - kBr * 1e4) / mu;
        psi = std::max(psi, std::fabs(psiOut - psiIn));
        bn = std::max(bn, std::fabs(nOut - nIn));
        ht = std::max(ht, std::fabs(tOut - tIn));
        psiMax = std::max(psiMax, std::fabs(psiOut));
        bnMax = std::max(bnMax, std::fabs(nOut));
        htMax = std::max(htMax, std::fabs(tOut));
    }
    std::printf("jumps over the largest values: psi %.3g, Bn %.3g, Ht %.3g\n", psi / psiMax, bn / bnMax, ht / htMax);
    EXPECT_LT(psi, 1e-8 * psiMax);
    EXPECT_LT(bn, 1e-8 * bnMax);
    EXPECT_LT(ht, 2e-2 * htMax);
}

// A magnet region of mu_rec = 1 assembles exactly as air: the same residual and Jacobian, bit for
// bit, at any potential, so its solve is the rigid one on the same mesh.
TEST(Recoil, AMagnetOfPermeabilityOneAssemblesAsAir)
{
    MagnetPart m;
    m.Name = "disc";
    m.ROuter = 1;
    m.ZBottom = 0.5;
    m.ZTop = 1.5;
    m.Br = kBr;
    m.MuR = 1.05;
    IronPart block;
    block.Name = "block";
    block.Outline = {{0, -1.5}, {3, -1.5}, {3, 0}, {0, 0}};
    block.MuR = 10;
    Design d;
    d.Parts = {m, block};
    Design alone = d;
    alone.Parts = {m};
    const FieldEvaluator rigid(alone, SolverKind::Exact);
    IronProblem problem;
    problem.Parts = IronPartsOf(d);
    problem.Magnets = RecoilMagnetsOf(d);
    ASSERT_EQ(problem.Magnets.size(), 1u);
    SetRecoilPermeability(problem.Magnets[0], 1, 1, 0, 1);
    problem.Sources = {{0, 1, 0.5, 1.5}};
    problem.Field = [&](std::size_t n, const double* r, const double* z, double* br, double* bz) {
        for (std::size_t i = 0; i < n; ++i) {
            const FieldSample s = rigid.At(r[i], z[i]);
            br[i] = s.Br, bz[i] = s.Bz;
        }
    };
    using namespace ironsteps;
    const IronMesh mesh = MakeMesh(problem);
    ASSERT_GT(std::count_if(mesh.Magnet.begin(), mesh.Magnet.end(), [](int k) { return k == 0; }), 50);
    IronMesh air = mesh;
    std::fill(air.Magnet.begin(), air.Magnet.end(), -1);
    const Dofs dofs = NumberDofs(mesh, nullptr);
    const ironsteps::Unknowns unknowns = Constrain(mesh, dofs, true);
    const std::function<void(double)> noReport;
    SolveProgress progress(noReport);  // holds a reference to it
    const SourceInIron source = SourceAtQuadrature(mesh, problem, progress), airSource = SourceAtQuadrature(air, problem, progress);
    const Assembly withMagnet(mesh, dofs, unknowns, source, problem), withAir(air, dofs, unknowns, airSource, problem);
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0, 100);
    for (const bool zero : {true, false}) {
        std::vector<double> a(dofs.Raw, 0);
        if (!zero)
            for (double& v : a)
                v = normal(random);
        Eigen::VectorXd r1, r2;
        std::vector<Triplet> j1, j2;
        withMagnet(a, r1, &j1);
        withAir(a, r2, &j2);
        ASSERT_EQ(r1.size(), r2.size());
        EXPECT_EQ(std::memcmp(r1.data(), r2.data(), sizeof(double) * std::size_t(r1.size())), 0);
        ASSERT_EQ(j1.size(), j2.size());
        bool same = true;
        for (std::size_t k = 0; k < j1.size(); ++k)
            same = same && j1[k].row() == j2[k].row() && j1[k].col() == j2[k].col() && j1[k].value() == j2[k].value();
        EXPECT_TRUE(same);
    }
    // And with mu_rec above 1 the magnet does drive the reaction.
    SetRecoilPermeability(problem.Magnets[0], 1.05, 1.05, 0, 1);
    const Assembly recoil(mesh, dofs, unknowns, source, problem);
    Eigen::VectorXd r3, r4;
    recoil(std::vector<double>(dofs.Raw, 0), r3, nullptr);
    withAir(std::vector<double>(dofs.Raw, 0), r4, nullptr);
    EXPECT_GT((r3 - r4).norm(), 1e-3 * r4.norm());
}

TEST(Recoil, WithoutIronPermeabilityOneOrNoRecoilIsTheRigidFieldToTheBit)
{
    Design d = SphereDesign(1);
    MagnetPart disc;
    disc.Name = "disc";
    disc.ROuter = 1;
    disc.ZBottom = 2;
    disc.ZTop = 3;
    disc.Material = "N42";
    d.Parts.push_back(disc);
    Design rigid = d;
    rigid.Recoil = false;
    // The grade's mu_r is 1.05, but without iron the rigid field unless the design asks.
    EXPECT_FALSE(SolvesRecoil(rigid));
    EXPECT_TRUE(SolvesRecoil(d));
    std::get<MagnetPart>(d.Parts[1]).MuR = 1;
    EXPECT_FALSE(SolvesRecoil(d));
    const FieldEvaluator a(d, SolverKind::Exact), b(rigid, SolverKind::Exact);
    for (const double z : {-0.5, 0.0, 1.5, 2.5, 4.0}) {
        const FieldSample fa = a.At(0.4, z), fb = b.At(0.4, z);
        EXPECT_EQ(fa.Br, fb.Br);
        EXPECT_EQ(fa.Bz, fb.Bz);
        EXPECT_EQ(a.Flux(0.4, z), b.Flux(0.4, z));
    }
}

// mu_r = [along, across]. Along = across is the scalar to the bit. Inside a sphere magnetised
// along z, H is along z too, so the across value does not enter: B_in = 2 Br / (along + 2) as for
// the scalar along. A permeable rod (no remanence) in a long coil's axial field: H is along the
// rod, so only the value along z counts, which is the across value of a radially magnetised rod,
// and a rod magnetised +z with [a, c] is the rod magnetised +r with [c, a] to the bit.
TEST(Recoil, AnisotropicPermeabilityIsTheTensorAlongAndAcrossTheMagnetisation)
{
    Design scalar = SphereDesign(1.5), pair = scalar;
    std::get<SpherePart>(pair.Parts[0]).MuRAcross = 1.5;
    const FieldEvaluator a(scalar, SolverKind::Exact), b(pair, SolverKind::Exact);
    for (const auto& p : {std::array<double, 2>{0.3, 0.2}, {1.2, 1.1}, {0, -3}}) {
        EXPECT_EQ(a.At(p[0], p[1]).Br, b.At(p[0], p[1]).Br);
        EXPECT_EQ(a.At(p[0], p[1]).Bz, b.At(p[0], p[1]).Bz);
    }

    Design across = SphereDesign(1.5);
    std::get<SpherePart>(across.Parts[0]).MuRAcross = 4;
    EXPECT_EQ(DescribeRecoil(RecoilMagnetsOf(across)), "recoil: 1 magnet in the solve (\"ball\" mu_r 1.5 along, 4 across)");
    EXPECT_EQ(DescribeRecoil(RecoilMagnetsOf(pair)), "recoil: 1 magnet in the solve (\"ball\" mu_r 1.5)");
    const FieldEvaluator c(across, SolverKind::Exact);
    for (const auto& p : {std::array<double, 2>{0, 0}, {0.3, 0.2}, {0.5, -0.4}}) {
        const FieldSample s = c.At(p[0], p[1]);
        std::printf("sphere mu_r [1.5, 4] at (%g, %g): Bz %.7g G, closed form %.7g\n", p[0], p[1], s.Bz,
                    SphereInside(1.5));
        EXPECT_NEAR(s.Bz / SphereInside(1.5), 1, 1e-3);
        EXPECT_NEAR(s.Br / SphereInside(1.5), 0, 1e-3);
        // H = N (B - Brem) / mu0 takes the along value: mu0 H_in = -Br / (1.5 + 2).
        const FieldStrength h = FieldStrengthOf(s.Br, s.Bz, MagnetisationAt(across, p[0], p[1]));
        const double mu0H = 4e-7 * M_PI * h.Hz * 1e3;  // kA/m to T
        EXPECT_NEAR(mu0H / (-kBr / 3.5), 1, 1e-3);
    }

    const auto rod = [](Direction d, double along, double acrossValue) {
        MagnetPart m;
        m.Name = "rod";
        m.ROuter = 1;
        m.ZBottom = -10;
        m.ZTop = 10;
        m.Br = 0;
        m.Magnetisation = d;
        m.MuR = along;
        m.MuRAcross = acrossValue;
        CoilPart coil;
        coil.RInner = 2;
        coil.ROuter = 2.2;
        coil.ZBottom = -30;
        coil.ZTop = 30;
        coil.Turns = 1000;
        coil.Current = 1;
        Design design;
        design.Parts = {m, coil};
        design.Recoil = true;
        return design;
    };
    Design air = rod(Direction::PlusZ, 1, 1);
    air.Recoil = false;
    const double b0 = FieldEvaluator(air, SolverKind::Exact).At(0, 0).Bz;
    const FieldEvaluator zRod(rod(Direction::PlusZ, 3, 1.5), SolverKind::Exact);
    const FieldEvaluator rRod(rod(Direction::PlusR, 1.5, 3), SolverKind::Exact);
    for (const double z : {0.0, 5.0, 9.5, 11.0}) {
        EXPECT_EQ(zRod.At(0.5, z).Br, rRod.At(0.5, z).Br);
        EXPECT_EQ(zRod.At(0.5, z).Bz, rRod.At(0.5, z).Bz);
    }
    const double bAlong = zRod.At(0, 0).Bz;
    const double bAcross = FieldEvaluator(rod(Direction::PlusZ, 1, 3), SolverKind::Exact).At(0, 0).Bz;
    std::printf("rod in a coil, centre: B / B0 %.5g with mu_r [3, 1.5] along z, %.5g with [1, 3]\n", bAlong / b0,
                bAcross / b0);
    // A rod 20 long and 2 across: its demagnetising factor along its axis takes a few per cent.
    EXPECT_NEAR(bAlong / b0, 3, 0.1);
    EXPECT_NEAR(bAcross / b0, 1, 1e-3);
}

// The pot magnet's disc (N42) in its cup: its recoil permeability of 1.05 against a rigid disc,
// at the disc's centre and in the gap above it.
TEST(Recoil, PotMagnetsWorkingPointMovesWithTheRecoilPermeability)
{
    Design pot = ReadDesignFile(MORVANT_EXAMPLES "/PotMagnet.toml");
    ASSERT_TRUE(SolvesRecoil(pot));
    Design rigid = pot;
    for (Part& p : rigid.Parts)
        if (auto* m = std::get_if<MagnetPart>(&p))
            m->MuR = 1;
    ASSERT_FALSE(SolvesRecoil(rigid));
    const FieldEvaluator recoil(pot, SolverKind::Exact), rigidField(rigid, SolverKind::Exact);
    const MagnetPart& disc = std::get<MagnetPart>(pot.Parts[0]);
    const double zMid = (disc.ZBottom + disc.ZTop) / 2, zGap = disc.ZTop + 0.25 * (disc.ZTop - disc.ZBottom);
    const double bMid = recoil.At(0, zMid).Bz, bMidRigid = rigidField.At(0, zMid).Bz;
    const double bGap = recoil.At(0, zGap).Bz, bGapRigid = rigidField.At(0, zGap).Bz;
    std::printf("disc centre: Bz %.6g G with mu_r 1.05, %.6g G rigid (%+.3g %%); in the pole plate above it %.6g and %.6g (%+.3g %%)\n",
                bMid, bMidRigid, 100 * (bMid / bMidRigid - 1), bGap, bGapRigid, 100 * (bGap / bGapRigid - 1));
    // A magnet working below its remanence loses a little more flux with mu_r > 1: B = Br + mu0 mu H.
    EXPECT_LT(std::fabs(bMid), std::fabs(bMidRigid));
    EXPECT_LT(std::fabs(bMid / bMidRigid - 1), 0.05);
}

}  // namespace
