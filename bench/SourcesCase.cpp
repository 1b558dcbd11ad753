// The case of the radially magnetised ring and the thick coil: the field over a map of the
// benchmark's size, through the evaluator's row path on every thread, in part-points per second.

#include "BenchContext.h"

#include "model/field/FieldEvaluator.h"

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
    for (const auto& [what, design] : {std::pair{"radial ring", &radial}, std::pair{"thick coil", &coil}}) {
        const FieldEvaluator ev(*design, SolverKind::Exact);
        double best = 1e300;
        for (int k = 0; k < repeat; ++k)
            best = std::min(best, TimeMap(ev, columns, rows, threads));
        char size[48];
        std::snprintf(size, sizeof size, "map %zu x %zu, %s", rows.size(), columns.size(), what);
        std::printf("%-34s %-18s %9.3f s %10.3g part-pts/s\n", size, (std::to_string(threads) + " threads").c_str(),
                    best, points / best);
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
