// The case of the polygon magnet: a cone frustum magnetised along +z (two disc-free sides: its
// bore's cylindrical sheet and the conical sheet of its slanted face) over the sources case's
// map, through the evaluator's row path on every thread, in part-points per second; and, on one
// thread, the cost of a point near it (the quadratures along the edge) and of one in the far zone
// (the series).

#include "BenchContext.h"

#include "model/field/FieldEvaluator.h"
#include "model/sources/AxialSeries.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

void BenchCone(Bench& b)
{
    const std::vector<double> columns = FieldMapColumns(b.m_map);
    std::vector<double> rows;
    const double dz = (b.m_map.Range.Zr2 - b.m_map.Range.Zr1) / b.m_map.N_Zr;
    for (double z = -b.m_map.Range.Zr2; z <= b.m_map.Range.Zr2; z += dz)
        rows.push_back(z);
    MagnetPart cone;
    cone.Name = "cone";
    cone.Outline = {{1, -0.5}, {2, -0.5}, {1.5, 0.5}, {1, 0.5}};
    cone.RInner = 1, cone.ROuter = 2, cone.ZBottom = -0.5, cone.ZTop = 0.5;
    cone.Br = 1.2;
    Design design;
    design.Parts.push_back(cone);
    const FieldEvaluator ev(design, SolverKind::Exact);
    const double points = static_cast<double>(columns.size() * rows.size());
    double best = 1e300;
    for (int k = 0; k < std::max(1, b.m_o.repeat); ++k) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < b.m_threads; ++t)
            pool.emplace_back([&, t] {
                std::vector<FieldSample> out(columns.size());
                for (std::size_t i = static_cast<std::size_t>(t); i < rows.size(); i += static_cast<std::size_t>(b.m_threads))
                    ev.Row(rows[i], columns.data(), columns.size(), out.data());
            });
        for (std::thread& th : pool)
            th.join();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    char size[48];
    std::snprintf(size, sizeof size, "map %zu x %zu, cone magnet", rows.size(), columns.size());
    std::printf("%-34s %-18s %9.3f s %10.3g part-pts/s\n", size, (std::to_string(b.m_threads) + " threads").c_str(),
                best, points / best);
    // One thread, apart by zone.
    const sources::AxialSeries zone = sources::MakeAxialSeries({}, {}, {{2, -0.5, 1.5, 0.5, 1}, {1, -0.5, 1, 0.5, 1}});
    std::vector<double> nearR, nearZ, farR, farZ;
    for (double z : rows)
        for (double r : columns) {
            const bool far = sources::InSeriesZone(zone, r, z);
            (far ? farR : nearR).push_back(r);
            (far ? farZ : nearZ).push_back(z);
        }
    for (const auto& [what, r, z] : {std::tuple{"near", &nearR, &nearZ}, std::tuple{"far", &farR, &farZ}}) {
        std::vector<FieldSample> out(r->size());
        double t = 1e300;
        for (int k = 0; k < std::max(b.m_o.repeat, 5); ++k) {
            const auto start = std::chrono::steady_clock::now();
            ev.Batch(r->data(), z->data(), r->size(), out.data());
            t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("  cone magnet, 1 thread: %zu %s points %.3g ns a point\n", r->size(), what,
                    t / static_cast<double>(std::max<std::size_t>(1, r->size())) * 1e9);
    }
}
