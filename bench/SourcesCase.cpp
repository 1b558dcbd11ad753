// The case of the radially magnetised ring and the thick coil: the field over a map of the
// benchmark's size, through the evaluator's row path on every thread, in part-points per second;
// and, on one thread, the cost of a point near the part (the quadratures) and of one in the far
// zone (the series).

#include "BenchContext.h"

#include "model/field/FieldEvaluator.h"
#include "model/sources/AxialSeries.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

double TimeMap(const FieldEvaluator& ev, const std::vector<double>& columns, const std::vector<double>& rows,
               int threads)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            std::vector<FieldSample> out(columns.size());
            for (std::size_t i = static_cast<std::size_t>(t); i < rows.size(); i += static_cast<std::size_t>(threads))
                ev.Row(rows[i], columns.data(), columns.size(), out.data());
        });
    }
    for (std::thread& th : pool)
        th.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `repeat` batch calls over the points, in seconds.
double TimeBatch(const FieldEvaluator& ev, const std::vector<double>& r, const std::vector<double>& z, int repeat)
{
    std::vector<FieldSample> out(r.size());
    double best = 1e300;
    for (int k = 0; k < repeat; ++k) {
        const auto start = std::chrono::steady_clock::now();
        ev.Batch(r.data(), z.data(), r.size(), out.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

// Times the field of a radially magnetised ring and of a thick coil over the map's points
// (columns x rows) on `threads` threads, the fastest of `repeat` runs, and prints the rates.
void BenchSourceMaps(const std::vector<double>& columns, const std::vector<double>& rows, int threads, int repeat)
{
    MagnetPart ring;
    ring.Name = "ring";
    ring.RInner = 1, ring.ROuter = 2, ring.ZBottom = -0.5, ring.ZTop = 0.5;
    ring.Br = 1.2;
    ring.Magnetisation = Direction::PlusR;
    Design radial;
    radial.Parts.push_back(ring);
    Design coil;
    coil.Parts.push_back(CoilPart{"coil", 1, 2, -0.5, 0.5, 500, 2});
    const double points = static_cast<double>(columns.size() * rows.size());
    // The map's points apart by zone: both parts' currents lie in the same sphere, the winding's.
    const sources::AxialSeries zone = sources::MakeAxialSeries({}, {sources::Winding{1, 2, -0.5, 0.5, 1}});
    std::vector<double> nearR, nearZ, farR, farZ;
    for (double z : rows)
        for (double r : columns) {
            const bool far = sources::InSeriesZone(zone, r, z);
            (far ? farR : nearR).push_back(r);
            (far ? farZ : nearZ).push_back(z);
        }
    for (const auto& [what, design] : {std::pair{"radial ring", &radial}, std::pair{"thick coil", &coil}}) {
        const FieldEvaluator ev(*design, SolverKind::Exact);
        double best = 1e300;
        for (int k = 0; k < repeat; ++k)
            best = std::min(best, TimeMap(ev, columns, rows, threads));
        char size[48];
        std::snprintf(size, sizeof size, "map %zu x %zu, %s", rows.size(), columns.size(), what);
        std::printf("%-34s %-18s %9.3f s %10.3g part-pts/s\n", size, (std::to_string(threads) + " threads").c_str(),
                    best, points / best);
        const double nearTime = TimeBatch(ev, nearR, nearZ, std::max(repeat, 5));
        const double farTime = TimeBatch(ev, farR, farZ, std::max(repeat, 5));
        std::printf("  %s, 1 thread: %zu near points %.3g us a point (%.3g ms), %zu far %.3g ns a point (%.3g ms)\n",
                    what, nearR.size(), nearTime / static_cast<double>(nearR.size()) * 1e6, nearTime * 1e3,
                    farR.size(), farTime / static_cast<double>(farR.size()) * 1e9, farTime * 1e3);
    }
}

void BenchSources(Bench& b)
{
    const std::vector<double> columns = FieldMapColumns(b.m_map);
    std::vector<double> zs;
    const double dz = (b.m_map.Range.Zr2 - b.m_map.Range.Zr1) / b.m_map.N_Zr;
    for (double z = -b.m_map.Range.Zr2; z <= b.m_map.Range.Zr2; z += dz)
        zs.push_back(z);
    BenchSourceMaps(columns, zs, b.m_threads, b.m_o.repeat);
}
