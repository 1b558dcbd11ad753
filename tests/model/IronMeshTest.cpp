// The iron's mesh: graded by the gaps and the sources, bounded before it is made, free of
// slivers; and what the grading buys next to a magnet touching iron.

#include "model/data/Design.h"
#include "model/data/InputError.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"
#include "model/iron/IronMesh.h"
#include "model/iron/MeshSizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

double WorstQuality(const IronMesh& mesh)
{
    double worst = 1;
    for (const auto& t : mesh.Triangles) {
        const auto &a = mesh.Nodes[t[0]], &b = mesh.Nodes[t[1]], &c = mesh.Nodes[t[2]];
        const double area = std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
        const double sq = std::pow(b[0] - a[0], 2) + std::pow(b[1] - a[1], 2) + std::pow(c[0] - b[0], 2) +
                          std::pow(c[1] - b[1], 2) + std::pow(a[0] - c[0], 2) + std::pow(a[1] - c[1], 2);
        worst = std::min(worst, 4 * std::sqrt(3.0) * area / sq);
    }
    return worst;
}

// A 10 x 4 magnet `gap` above a plate `width` wide and 5 thick.
IronMeshInput MagnetOverPlate(double gap, double width)
{
    IronMeshInput in;
    in.Iron = {{{0, -5}, {width, -5}, {width, 0}, {0, 0}}};
    in.IronNames = {"iron \"plate\""};
    in.Sources = {{0, 10, gap, gap + 4}};
    in.SourceNames = {"magnet \"disc\""};
    in.UnitLabel = "mm";
    return in;
}

MagnetPart Disc(const char* name, double r0, double r1, double z0, double z1)
{
    MagnetPart m;
    m.Name = name;
    m.RInner = r0;
    m.ROuter = r1;
    m.ZBottom = z0;
    m.ZTop = z1;
    m.Br = 1.2;
    return m;
}

IronPart IronOf(const char* name, Outline outline, double muR)
{
    IronPart p;
    p.Name = name;
    p.Outline = std::move(outline);
    p.MuR = muR;
    return p;
}

Design DesignOf(std::vector<Part> parts)
{
    Design d;
    d.Unit = LengthUnit::Millimetre;
    d.Parts = std::move(parts);
    return d;
}

}  // namespace

// A gap ten times smaller, or a plate ten times wider, costs triangles near the gap or near the
// sources only, and the estimate made before meshing is the mesh's size within a factor of two.
TEST(IronMeshSizing, SmallGapsAndLargePartsCostLittle)
{
    struct Case {
        double Gap, Width;
    };
    const Case cases[] = {{1, 20}, {0.1, 20}, {0.01, 20}, {1, 200}};
    std::size_t count[4];
    for (int k = 0; k < 4; ++k) {
        const IronMesh mesh = MeshIron(MagnetOverPlate(cases[k].Gap, cases[k].Width));
        count[k] = mesh.Triangles.size();
        std::printf("gap %g, width %g: %zu triangles (estimated %.0f), worst quality %.3f\n", cases[k].Gap,
                    cases[k].Width, count[k], mesh.EstimatedTriangles, WorstQuality(mesh));
        EXPECT_GT(double(count[k]), mesh.EstimatedTriangles / 2);
        EXPECT_LT(double(count[k]), mesh.EstimatedTriangles * 2);
        EXPECT_GT(WorstQuality(mesh), 0.1);
    }
    // Each tenth of the gap adds the rings about the magnet's two corners (a log of the ratio).
    EXPECT_LT(count[2], 3 * count[0]);
    EXPECT_LT(count[3], 2 * count[0]);
}

// A mesh beyond the bound is refused before Gmsh starts, naming the part, the place and why;
// the cases that once grew without end (thin iron on the axis, a source 1e-300 above the iron)
// give a mesh of a bounded size.
TEST(IronMeshSizing, TooFineAMeshIsRefusedNamingThePlace)
{
    IronMeshInput thin;
    thin.Iron = {{{0, -10}, {0.01, -10}, {0.01, 0}, {0, 0}}};
    thin.IronNames = {"iron \"rod\""};
    thin.Sources = {{0, 5, 1, 3}};
    thin.UnitLabel = "mm";
    thin.MaxTriangles = 20000;
    try {
        MeshIron(thin);
        FAIL() << "meshed";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("iron \"rod\": the mesh would need more than 20000 triangles near (", 0), 0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(": it is 0.01 mm thick"), std::string::npos) << e.what();
    }
    thin.MaxTriangles = IronMeshInput{}.MaxTriangles;
    EXPECT_LT(MeshIron(thin).Triangles.size(), 200000u);

    IronMeshInput touching = MagnetOverPlate(1e-300, 20);
    EXPECT_LT(MeshIron(touching).Triangles.size(), 100000u);
    touching.Sources[0][2] = -1e-300;  // overlapping by 1e-300: the same
    EXPECT_LT(MeshIron(touching).Triangles.size(), 100000u);
}

// A finely divided outline (a sphere of 256 chords) meshed finely leaves no sliver, and the
// field inside the iron sphere in a near-uniform field is 3 mu / (mu + 2) of it.
TEST(IronMeshSizing, FineOutlinesLeaveNoSliver)
{
    Outline sphere;
    for (int i = 0; i <= 256; ++i)
        sphere.push_back({std::sin(M_PI * i / 256), -std::cos(M_PI * i / 256)});
    sphere.front()[0] = sphere.back()[0] = 0;
    // A Helmholtz pair of radius 40 far from the sphere: uniform to about 1e-6 over it.
    CoilPart lower, upper;
    lower.Name = "lower", upper.Name = "upper";
    lower.RInner = upper.RInner = 40;
    lower.ROuter = upper.ROuter = 40.01;
    lower.ZBottom = -20.005, lower.ZTop = -19.995;
    upper.ZBottom = 19.995, upper.ZTop = 20.005;
    lower.Turns = upper.Turns = 1000;
    lower.Current = upper.Current = 1;
    Design bare = DesignOf({lower, upper});
    Design design = bare;
    design.Parts.push_back(IronOf("ball", sphere, 1000));
    design.Refine = 2;
    const FieldEvaluator alone(bare, SolverKind::Exact);
    const IronReactionSource iron(design, alone.Sources());
    EXPECT_GT(WorstQuality(iron.Solution().Mesh()), 1e-3);
    const double b0 = alone.At(0, 0).Bz, inside = 3 * 1000.0 / 1002 * b0;
    double worst = 0;
    for (const auto& [r, z] : {std::pair{0.0, 0.0}, {0.3, 0.2}, {0.5, -0.5}, {0.1, 0.8}}) {
        const FieldSample s = alone.At(r, z), f = iron.At(r, z);
        worst = std::max(worst, std::hypot(s.Br + f.Br, s.Bz + f.Bz - inside));
    }
    std::printf("inside the sphere: worst %.3g of B0\n", worst / b0);
    EXPECT_LT(worst, 2e-3 * b0);
}

// A disc whose side touches an iron ring of the same height: the field 0.1 from the touching
// corners (where both corners meet, B is singular) agrees between two levels within 1e-3 of
// the largest |B| (measured 7e-4; the uniform mesh was 2e-2 off 0.05 from the corner).
TEST(IronMeshSizing, MagnetTouchingIronConverges)
{
    Design design = DesignOf({Disc("disc", 0, 5, -1, 1), IronOf("ring", {{5, -1}, {8, -1}, {8, 1}, {5, 1}}, 1000)});
    Design drivers = DesignOf({design.Parts[0]});
    const FieldEvaluator alone(drivers, SolverKind::Exact);
    const IronReactionSource coarse(design, alone.Sources(), 1), fine(design, alone.Sources(), 2);
    double largest = 0, change = 0, at[2] = {0, 0};
    for (double r = 3.95; r < 9; r += 0.1)
        for (const double z : {1.1, 1.3, 0.5, -1.1}) {
            const FieldSample s = alone.At(r, z), a = coarse.At(r, z), b = fine.At(r, z);
            largest = std::max(largest, std::hypot(s.Br + b.Br, s.Bz + b.Bz));
            if (std::hypot(a.Br - b.Br, a.Bz - b.Bz) > change)
                change = std::hypot(a.Br - b.Br, a.Bz - b.Bz), at[0] = r, at[1] = z;
        }
    std::printf("touching: change %.3g of the largest |B| (at %g, %g)\n", change / largest, at[0], at[1]);
    EXPECT_LT(change, 1e-3 * largest);
}
