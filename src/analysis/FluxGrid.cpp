#include "analysis/FluxGrid.h"

#include "model/parts/Parts.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace {

// Evenly spaced lines from lo to hi, plus the extra lines strictly inside; lines closer than a
// billionth of the side to one already there are left out.
std::vector<double> GridLines(double lo, double hi, std::vector<double> extra)
{
    std::vector<double> lines;
    for (int i = 0; i < kFluxGridCells; ++i)
        lines.push_back(lo + (hi - lo) * i / kFluxGridCells);
    // Pushed as it stands rather than computed, so the last line equals the box's edge with no
    // rounding.
    lines.push_back(hi);
    const double gap = 1e-9 * (hi - lo);
    std::sort(extra.begin(), extra.end());
    for (double x : extra) {
        // Being strictly inside also means lower_bound below finds neither the first line nor the
        // end, so *at and *(at - 1) both exist.
        if (!(x > lo + gap && x < hi - gap))
            continue;
        const auto at = std::lower_bound(lines.begin(), lines.end(), x);
        // Lines already inserted count too, so a radius shared by two coils goes in once: the
        // second time *at - x is 0.
        if (*at - x > gap && x - *(at - 1) > gap)
            lines.insert(at, x);
    }
    return lines;
}

int CellOf(const std::vector<double>& lines, double x)
{
    const auto at = std::upper_bound(lines.begin(), lines.end(), x);
    const long i = static_cast<long>(at - lines.begin()) - 1;
    return static_cast<int>(std::clamp(i, 0L, static_cast<long>(lines.size()) - 2));
}

// Largest s * psi near (r, z): steps of (dr, dz) along r and z, kept inside the box, halved
// whenever no step gains, until they are a trillionth of the box.
double CompassSearch(const FieldEvaluator& field, const FluxBox& box, double s, double r, double z, double dr,
                     double dz)
{
    // s is 1 to look for a maximum and -1 for a minimum; as s * s = 1, the return value is psi
    // itself again.
    double best = s * field.Flux(r, z);
    const double stopR = 1e-12 * (box.r1 - box.r0), stopZ = 1e-12 * (box.z1 - box.z0);
    // The caller's first step is a hundredth of the box, so 34 halvings bring it under the stop
    // length; the cap of 2000 rounds bounds the moves made in between.
    for (int round = 0; round < 2000 && (dr > stopR || dz > stopZ); ++round) {
        const double cand[4][2] = {{r + dr, z}, {r - dr, z}, {r, z + dz}, {r, z - dz}};
        double bestR = r, bestZ = z, gain = best;
        for (const auto& c : cand) {
            const double cr = std::clamp(c[0], box.r0, box.r1), cz = std::clamp(c[1], box.z0, box.z1);
            const double v = s * field.Flux(cr, cz);
            if (v > gain)
                gain = v, bestR = cr, bestZ = cz;
        }
        if (gain > best) {
            best = gain, r = bestR, z = bestZ;
        } else {
            dr /= 2;
            dz /= 2;
        }
    }
    return s * best;
}

}  // namespace

int FluxGrid::ColumnOf(double r) const { return CellOf(R, r); }
int FluxGrid::RowOf(double z) const { return CellOf(Z, z); }

bool MakeFluxGrid(const FieldEvaluator& field, const FluxBox& box, const RunControl& control, double from, double to,
                  FluxGrid& grid)
{
    std::vector<double> radii{0.0}, heights;
    for (const Coil& c : field.GetMagnet().Coils) {
        for (double R : {c.Rmin, c.Rmax})
            if (R != 0)
                radii.push_back(std::abs(R)), radii.push_back(-std::abs(R));
        heights.push_back(c.Zmin);
        heights.push_back(c.Zmax);
    }
    // The other kinds' edges too (radial magnets and coils: their disc sheets and windings end
    // there); the axial magnets are the coil table's above.
    for (const Part& part : field.GetDesign().Parts) {
        const PartKind kind = KindOf(part);
        if (kind == PartKind::AxialMagnet || kind == PartKind::Iron)
            continue;
        const PartBox b = BoxOf(part);
        for (double R : {b.RInner, b.ROuter})
            if (R != 0)
                radii.push_back(std::abs(R)), radii.push_back(-std::abs(R));
        heights.push_back(b.ZBottom);
        heights.push_back(b.ZTop);
        // A polygon magnet's corners, where its sheets end.
        const PartOutline o = OutlineOf(part);
        if (o.Kind == PartOutline::Polygon)
            for (const auto& c : o.Corners) {
                if (c[0] != 0)
                    radii.push_back(c[0]), radii.push_back(-c[0]);
                heights.push_back(c[1]);
            }
    }
    grid.R = GridLines(box.r0, box.r1, std::move(radii));
    grid.Z = GridLines(box.z0, box.z1, std::move(heights));
    grid.Psi.assign(grid.R.size() * grid.Z.size(), 0.0);

    const int rows = grid.Rows();
    const std::size_t cols = grid.R.size();
    return ParallelInOrder::Run(
        rows, RunThreadCount(control.Threads),
        [&](int j, int) {
            if (!control.Cancelled())
                field.FluxRow(grid.Z[static_cast<std::size_t>(j)], grid.R.data(), cols,
                              grid.Psi.data() + static_cast<std::size_t>(j) * cols);
        },
        [&](int j, int) { control.Report(from + (to - from) * (j + 1) / rows); }, [&] { return control.Cancelled(); });
}

FluxExtremes FindFluxExtremes(const FieldEvaluator& field, const FluxGrid& grid, const FluxBox& box)
{
    FluxExtremes e{grid.Psi.front(), grid.Psi.front()};
    for (double v : grid.Psi) {
        e.Min = std::min(e.Min, v);
        e.Max = std::max(e.Max, v);
    }
    // The grid's local extremes (no neighbour along a line beyond them), best first; a few of each
    // are refined, as two coils may give two near-equal peaks.
    const int nc = grid.Cols(), nr = grid.Rows();
    const double dr = (box.r1 - box.r0) / kFluxGridCells, dz = (box.z1 - box.z0) / kFluxGridCells;
    for (double s : {1.0, -1.0}) {
        std::vector<std::pair<double, int>> peaks;
        for (int j = 0; j < nr; ++j)
            for (int i = 0; i < nc; ++i) {
                const double v = s * grid.At(i, j);
                bool peak = true;
                for (int dj = -1; dj <= 1 && peak; ++dj)
                    for (int di = -1; di <= 1 && peak; ++di) {
                        const int ii = i + di, jj = j + dj;
                        // Diagonal neighbours count, and places beyond the grid are passed over,
                        // so edge and corner nodes can be peaks. Equal neighbours do not rule a
                        // node out, so a flat stretch may give many.
                        if ((di || dj) && ii >= 0 && ii < nc && jj >= 0 && jj < nr && s * grid.At(ii, jj) > v)
                            peak = false;
                    }
                if (peak)
                    peaks.push_back({v, j * nc + i});
            }
        const std::size_t keep = std::min<std::size_t>(peaks.size(), 4);
        std::partial_sort(peaks.begin(), peaks.begin() + static_cast<long>(keep), peaks.end(),
                          [](const auto& a, const auto& b) {
                              // Ties go to the lower node index, so the four kept do not depend on
                              // how the sort orders equal values.
                              return a.first > b.first || (a.first == b.first && a.second < b.second);
                          });
        for (std::size_t k = 0; k < keep; ++k) {
            const int i = peaks[k].second % nc, j = peaks[k].second / nc;
            const double v = CompassSearch(field, box, s, grid.R[static_cast<std::size_t>(i)],
                                           grid.Z[static_cast<std::size_t>(j)], dr, dz);
            if (s > 0)
                e.Max = std::max(e.Max, v);
            else
                e.Min = std::min(e.Min, v);
        }
    }
    return e;
}
