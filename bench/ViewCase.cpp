/*
 * Times the exact solver in the two ways a view asks for it: whole grids of points and single
 * points. BenchView fits the regions, and both parts set a plain evaluator against a fast one. The
 * grids run at 250 and 1000 cells a side, the plain path once and the fast path as the best of
 * several runs.
 */
#include "BenchContext.h"

static void BenchViewMaps(Bench& b, const Region& shown, int side, const char* region)
{
    // Insets the region by half a cell so that the samples fall on cell centres: 0 to 10 in 5
    // cells gives dr = 2 and centres from 1 to 9.
    auto box = [&](int cells) {
        const double dr = (shown.R1 - shown.R0) / cells, dz = (shown.Z1 - shown.Z0) / cells;
        return GridBox{shown.R0 + dr / 2, shown.R1 - dr / 2, shown.Z0 + dz / 2, shown.Z1 - dz / 2, cells, cells};
    };
    const FieldEvaluator fast = b.Field(SolverKind::Exact, false), plain = b.Field(SolverKind::Exact, true);
    auto grid = [&](const FieldEvaluator& field, const GridBox& cellsBox, bool onePath, int repeat) {
        double best = 1e300;
        for (int k = 0; k < repeat; ++k) {
            FieldGrid g;
            // Each run fills a new grid, constructed outside the timed call.
            best = std::min(best, Seconds([&] { SampleFieldGrid(field, cellsBox, b.Control(onePath), g); }));
        }
        return best;
    };
    for (const auto& [cells, name] : {std::pair{side / 4, "coarse"}, std::pair{side, "full"}}) {
        Measure p, f;
        p.points = f.points = static_cast<double>(cells) * cells;
        p.seconds = grid(plain, box(cells), true, 1);
        f.seconds = grid(fast, box(cells), false, b.m_o.repeat);
        char what[64];
        std::snprintf(what, sizeof what, "view %s %s %d^2", region, name, cells);
        PrintRow(what, "exact plain, 1 thread", p, 0);
        PrintRow(what, "exact fast, " + Threads(b.m_threads), f, p.seconds / f.seconds);
    }
}

// The probe: one point at a time, spread over the view.
static void BenchViewProbe(Bench& b, const Region& shown)
{
    const FieldEvaluator fast = b.Field(SolverKind::Exact, false), plain = b.Field(SolverKind::Exact, true);
    const int probes = 2000;
    for (const auto& [field, name] : {std::pair{&plain, "plain"}, std::pair{&fast, "fast"}}) {
        double sum = 0;
        const double seconds = Seconds([&, field = field] {
            for (int k = 0; k < probes; ++k) {
                // 37 and 53 share no factor with 2000, so each of the 2000 strips in r and in z is
                // hit exactly once, in scattered order: k = 1 lands at 37.5 / 2000 of the width.
                const double r = shown.R0 + (shown.R1 - shown.R0) * ((k * 37) % probes + 0.5) / probes;
                const double z = shown.Z0 + (shown.Z1 - shown.Z0) * ((k * 53) % probes + 0.5) / probes;
                sum += field->At(std::fabs(r), z).Bmag;
            }
        });
        // Printing the sum keeps the field calls from being optimised away.
        std::printf("  %-22s exact %-14s %9.1f us per point (checksum %.6g)\n", "view probe", name,
                    1e6 * seconds / probes, sum);
    }
}

void BenchView(Bench& b)
{
    // The picture of a 1000 x 1000 map area, as the view samples it: the pixels' centres.
    const int side = 1000;
    for (bool mirror : {false, true})
        BenchViewMaps(b, EqualScales(FitRegion(b.m_magnet, mirror), side, side), side, mirror ? "whole" : "half");
    BenchViewProbe(b, EqualScales(FitRegion(b.m_magnet, false), side, side));
}
