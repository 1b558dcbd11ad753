#include "BenchContext.h"
#include "analysis/PartForceCurve.h"
#include "model/data/Design.h"
#include "model/field/IronReactionSource.h"
#include "model/iron/IronMesh.h"

#include <memory>

// A pot magnet: an NdFeB disc in a low-carbon steel cup under a pole plate, the steel saturating.
// The mesh alone, then mesh and nonlinear solve together (the evaluator's construction), then the
// field at a point of the gap, one point at a time; the Field View's coarse map of the design
// (250 x 250 of a 1000 x 1000 view) on the solved iron; and a 51-offset force curve of a second
// disc pulled towards the pole plate, the iron solved at each offset.
void BenchIron(Bench& b)
{
    Design pot;
    MagnetPart magnet;
    magnet.Name = "disc";
    magnet.ROuter = 1;
    magnet.ZTop = 0.6;
    magnet.Br = 1.3;
    IronPart cup;
    cup.Name = "cup";
    cup.Outline = {{0, -0.3}, {1.5, -0.3}, {1.5, 0.8}, {1.2, 0.8}, {1.2, 0}, {0, 0}};
    cup.Material = "steel-1010";
    IronPart pole;
    pole.Name = "pole";
    pole.Outline = {{0, 0.6}, {1, 0.6}, {1, 0.8}, {0, 0.8}};
    pole.Material = "steel-1010";
    pot.Parts = {magnet, cup, pole};

    IronMeshInput meshInput;
    meshInput.Iron = {cup.Outline, pole.Outline};
    meshInput.Sources = {{0, 1, 0, 0.6}};
    IronMesh mesh;
    double meshTime = 1e300, solveTime = 1e300;
    std::unique_ptr<FieldEvaluator> evaluator;
    for (int k = 0; k < b.m_o.repeat; ++k) {
        meshTime = std::min(meshTime, Seconds([&] { mesh = MeshIron(meshInput); }));
        solveTime = std::min(solveTime, Seconds([&] { evaluator = std::make_unique<FieldEvaluator>(pot, SolverKind::Exact); }));
    }
    const auto& iron = dynamic_cast<const IronReactionSource&>(*evaluator->Sources().back());
    const IronSolution& s = iron.Solution();
    const int points = 200000;
    FieldSample f;
    double sink = 0;
    double pointTime = 1e300;
    for (int k = 0; k < b.m_o.repeat; ++k)
        pointTime = std::min(pointTime, Seconds([&] {
                                 for (int i = 0; i < points; ++i) {
                                     f = evaluator->At(1.1, 0.3 + 1e-7 * (i % 7));
                                     sink += f.Bz;
                                 }
                             }));
    const FieldSample gap = evaluator->At(1.1, 0.3);
    std::printf("\niron: pot magnet (steel-1010 cup and pole, NdFeB disc), exact sources\n");
    std::printf("  mesh                 %8.3f s   %zu triangles\n", meshTime, mesh.Triangles.size());
    std::printf("  mesh + solve         %8.3f s   %zu unknowns, %d Newton iterations (residual %.1e)\n", solveTime,
                s.Unknowns(), s.NewtonIterations(), s.FinalResidual());
    std::printf("  field at a point     %8.3f us  (r 1.1, z 0.3: Br %.2f G, Bz %.2f G; mu_r in the wall %.0f)\n",
                pointTime / points * 1e6, gap.Br, gap.Bz, iron.MuRAt(1.35, 0.3));
    // The same pot with the disc's recoil permeability of 1.05 in the solve (its region meshed).
    {
        Design recoil = pot;
        std::get<MagnetPart>(recoil.Parts[0]).MuR = 1.05;
        double recoilTime = 1e300;
        std::unique_ptr<FieldEvaluator> withRecoil;
        for (int k = 0; k < b.m_o.repeat; ++k)
            recoilTime = std::min(recoilTime, Seconds([&] { withRecoil = std::make_unique<FieldEvaluator>(recoil, SolverKind::Exact); }));
        const auto& r = dynamic_cast<const IronReactionSource&>(*withRecoil->Sources().back()).Solution();
        const FieldSample centre = evaluator->At(0, 0.3), centreRecoil = withRecoil->At(0, 0.3);
        std::printf("  mesh + solve, mu_r 1.05 %5.3f s   %zu unknowns, %d Newton iterations (%+.0f %% of the rigid disc's); "
                    "Bz at the disc's centre %.1f G (rigid %.1f G)\n",
                    recoilTime, r.Unknowns(), r.NewtonIterations(), 100 * (recoilTime / solveTime - 1), centreRecoil.Bz,
                    centre.Bz);
    }

    const int side = 1000, cells = side / 4;
    const Region shown = EqualScales(FitRegion(pot, false), side, side);
    const double dr = (shown.R1 - shown.R0) / cells, dz = (shown.Z1 - shown.Z0) / cells;
    const GridBox coarse{shown.R0 + dr / 2, shown.R1 - dr / 2, shown.Z0 + dz / 2, shown.Z1 - dz / 2, cells, cells};
    Measure map;
    map.points = double(cells) * cells;
    map.seconds = b.Best([&] {
        FieldGrid g;
        SampleFieldGrid(*evaluator, coarse, b.Control(false), g);
    });
    PrintRow("iron view coarse 250^2", "exact fast, " + Threads(b.m_threads), map, 0);

    Design pull = pot;
    MagnetPart top;
    top.Name = "top";
    top.ROuter = 0.8;
    top.ZBottom = 1.0;
    top.ZTop = 1.4;
    top.Br = 1.3;
    pull.Parts.push_back(top);
    std::vector<double> offsets;
    for (int i = 0; i <= 50; ++i)
        offsets.push_back(std::lerp(0.0, 1.0, i / 50.0));
    std::vector<PartForce> forces;
    int reports = 0;
    RunControl control = b.Control(false);
    control.Progress = [&](double) { ++reports; };
    const double curveTime = Seconds([&] {
        ComputePartForce(pull, {3}, offsets, false, SolverKind::Exact, control, forces);
    });
    std::printf("  force 51 offsets     %8.3f s   (%.2f s an offset; Fz %.4g N at a gap of 0.2, %.4g N at 1.2; %d progress reports)\n",
                curveTime, curveTime / 51, forces.front().Fz, forces.back().Fz, reports);

    // A steel disc pulled from the pole (iron among fixed iron: the stress about it), 51 offsets:
    // each meshed and solved afresh, then each moving the last mesh and starting from the last
    // potential. Both on the bench's threads.
    Design held = pot;
    IronPart plate;
    plate.Name = "plate";
    plate.Outline = {{0, 0.9}, {1.5, 0.9}, {1.5, 1.1}, {0, 1.1}};
    plate.Material = "steel-1010";
    held.Parts.push_back(plate);
    std::vector<double> lifts;
    for (int i = 0; i <= 50; ++i)
        lifts.push_back(std::lerp(0.0, 0.5, i / 50.0));
    std::vector<PartForce> cold, warm;
    Measure afresh, reused;
    afresh.points = reused.points = double(lifts.size());
    afresh.seconds = Seconds([&] { ComputePartForce(held, {3}, lifts, false, SolverKind::Exact, b.Control(false), cold, false); });
    reused.seconds = Seconds([&] { ComputePartForce(held, {3}, lifts, false, SolverKind::Exact, b.Control(false), warm); });
    double worst = 0;
    for (std::size_t i = 0; i < lifts.size(); ++i)
        worst = std::max(worst, std::abs(warm[i].Fz - cold[i].Fz) / std::abs(cold[i].Fz));
    PrintRow("disc on pot 51 offsets", "meshed afresh, " + Threads(b.m_threads), afresh, 0);
    PrintRow("disc on pot 51 offsets", "mesh moved, " + Threads(b.m_threads), reused, afresh.seconds / reused.seconds);
    std::printf("  disc on pot: %.3f s an offset afresh, %.3f s moved; Fz %.5g N at a gap of 0.1, %.5g N at 0.6; "
                "largest difference %.1e of the force (the meshes' own)\n",
                afresh.seconds / 51, reused.seconds / 51, warm.front().Fz, warm.back().Fz, worst);
    if (sink == 0.5)
        std::printf("\n");
}
