#include "analysis/LevelContours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double Distance(FluxPoint a, FluxPoint b) { return std::hypot(a.r - b.r, a.z - b.z); }

// The distance from p to the segment [a, b].
double SegmentDistance(FluxPoint p, FluxPoint a, FluxPoint b)
{
    const double dr = b.r - a.r, dz = b.z - a.z;
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((p.r - a.r) * dr + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.r - (a.r + t * dr), p.z - (a.z + t * dz));
}

FluxPoint Lerp(FluxPoint a, FluxPoint b, double u) { return {a.r + u * (b.r - a.r), a.z + u * (b.z - a.z)}; }

bool Above(double f) { return f >= 0; }

// Step lengths, in units of the longest step allowed between two points.
constexpr double kNominalStep = 0.7;  // the predictor's step; corrected it is at most 0.79 long
constexpr double kLongestStep = 0.8;  // a closing step adds at most a fifth of this
// Steps this short may turn by any angle: where the field turns sharply (by a sheet's edge circle,
// or by a slices' loop), so that the contour goes on.
constexpr double kKinkStep = 1.0 / 256;
constexpr double kShortestStep = 1e-7;  // below this the contour ends where it is
// The tangent may turn by at most this cosine's angle (14 degrees) per step: the contour then
// strays from the chord between two points by at most 3% of the chord.
constexpr double kTurnCos = 0.97;
// How close to a traced chord a seed may lie and still be a point of that traced contour, as a
// part of the chord's length and of the longest step.
constexpr double kSameChord = 0.1;
constexpr double kSameFloor = 4e-3;
// Where the field beside a sheet is taken, as a part of the sheet's radius (or of the longest step).
constexpr double kBeside = 1e-9;

// A current sheet of the exact solver, at radius r (the mirror images at -r too) from z0 to z1:
// psi has a kink along it, and a contour a corner where it crosses.
struct Sheet {
    double r, z0, z1;
};

class LevelTracer {
public:
    LevelTracer(const FieldEvaluator& field, const FluxGrid& grid, const FluxBox& box, const LevelSettings& s,
                int levelIndex, const RunControl& control)
        : m_field(field), m_grid(grid), m_box(box), m_s(s), m_index(levelIndex), m_control(control), m_nc(grid.Cols()),
          m_nr(grid.Rows()), m_hDone(static_cast<std::size_t>((m_nc - 1) * m_nr), 0),
          m_vDone(static_cast<std::size_t>(m_nc * (m_nr - 1)), 0),
          m_cells(static_cast<std::size_t>((m_nc - 1) * (m_nr - 1)))
    {
        // The slices' loops leave psi smooth: only the exact solver has sheets.
        if (field.Solver() == SolverKind::Exact)
            for (const Coil& c : field.GetMagnet().Coils)
                if (c.Zmax > c.Zmin)
                    for (double R : {c.Rmin, c.Rmax})
                        if (R != 0)
                            for (double r : {std::abs(R), -std::abs(R)})
                                m_sheets.push_back({r, c.Zmin, c.Zmax});
    }

    bool Run(std::vector<FluxContour>& out)
    {
        for (int j = 0; j < m_nr; ++j) {
            for (int i = 0; i + 1 < m_nc; ++i)
                if (!Seed(i, j, i + 1, j, m_hDone[static_cast<std::size_t>(j * (m_nc - 1) + i)], out))
                    return false;
            if (j + 1 < m_nr)
                for (int i = 0; i < m_nc; ++i)
                    if (!Seed(i, j, i, j + 1, m_vDone[static_cast<std::size_t>(j * m_nc + i)], out))
                        return false;
        }
        return true;
    }

private:
    enum class End { Closed, Left, Stuck, Capped, Cancelled };

    double F(FluxPoint p) const { return m_field.Flux(p.r, p.z) - m_s.Level; }
    FluxPoint Node(int i, int j) const
    {
        return {m_grid.R[static_cast<std::size_t>(i)], m_grid.Z[static_cast<std::size_t>(j)]};
    }
    double NodeF(int i, int j) const { return m_grid.At(i, j) - m_s.Level; }

    // One grid edge from node (i, j) to node (i2, j2): a new contour when its ends lie on two sides
    // of the level and no contour traced so far passes through it. False when cancelled.
    bool Seed(int i, int j, int i2, int j2, char& done, std::vector<FluxContour>& out)
    {
        if (done)
            return true;
        const double fa = NodeF(i, j), fb = NodeF(i2, j2);
        if (Above(fa) == Above(fb))
            return true;
        if (m_control.Cancelled())
            return false;
        done = 1;
        FluxPoint seed;
        if (!Solve(Node(i, j), Node(i2, j2), fa, fb, seed))
            return true;
        if (NearTraced(seed))
            return true;
        FluxContour c;
        if (!TraceFrom(seed, c))
            return false;
        if (c.Points.size() >= 2)
            out.push_back(std::move(c));
        return true;
    }

    bool NearTraced(FluxPoint p) const
    {
        // Every chord that could lie close enough touches a cell within this reach of p.
        const double reach = std::max(kSameChord * kLongestStep, kSameFloor) * m_s.MaxStep;
        const int i0 = m_grid.ColumnOf(p.r - reach), i1 = m_grid.ColumnOf(p.r + reach);
        const int j0 = m_grid.RowOf(p.z - reach), j1 = m_grid.RowOf(p.z + reach);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                for (int k : m_cells[static_cast<std::size_t>(j * (m_nc - 1) + i)]) {
                    const auto& [a, b] = m_chords[static_cast<std::size_t>(k)];
                    if (SegmentDistance(p, a, b) <= std::max(kSameChord * Distance(a, b), kSameFloor * m_s.MaxStep))
                        return true;
                }
        return false;
    }

    // Records a chord of a traced contour: the grid edges it crosses need no seed, and seeds near
    // it belong to its contour.
    void Mark(FluxPoint a, FluxPoint b)
    {
        const int id = static_cast<int>(m_chords.size());
        m_chords.push_back({a, b});
        const auto& R = m_grid.R;
        const auto& Z = m_grid.Z;
        if (a.r != b.r) {
            const auto from = std::lower_bound(R.begin(), R.end(), std::min(a.r, b.r));
            const auto to = std::upper_bound(R.begin(), R.end(), std::max(a.r, b.r));
            for (auto it = from; it != to; ++it) {
                const double z = a.z + (*it - a.r) / (b.r - a.r) * (b.z - a.z);
                if (z < Z.front() || z > Z.back())
                    continue;
                const int i = static_cast<int>(it - R.begin());
                m_vDone[static_cast<std::size_t>(m_grid.RowOf(z) * m_nc + i)] = 1;
            }
        }
        if (a.z != b.z) {
            const auto from = std::lower_bound(Z.begin(), Z.end(), std::min(a.z, b.z));
            const auto to = std::upper_bound(Z.begin(), Z.end(), std::max(a.z, b.z));
            for (auto it = from; it != to; ++it) {
                const double r = a.r + (*it - a.z) / (b.z - a.z) * (b.r - a.r);
                if (r < R.front() || r > R.back())
                    continue;
                const int j = static_cast<int>(it - Z.begin());
                m_hDone[static_cast<std::size_t>(j * (m_nc - 1) + m_grid.ColumnOf(r))] = 1;
            }
        }
        const int i0 = m_grid.ColumnOf(std::min(a.r, b.r)), i1 = m_grid.ColumnOf(std::max(a.r, b.r));
        const int j0 = m_grid.RowOf(std::min(a.z, b.z)), j1 = m_grid.RowOf(std::max(a.z, b.z));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                m_cells[static_cast<std::size_t>(j * (m_nc - 1) + i)].push_back(id);
    }

    // The point of the level on the segment [a, b], whose ends lie on its two sides (f = psi -
    // level there): regula falsi with the Illinois change, which keeps the bracket.
    bool Solve(FluxPoint a, FluxPoint b, double fa, double fb, FluxPoint& out) const
    {
        if (fa == 0 || fb == 0) {
            out = fa == 0 ? a : b;
            return true;
        }
        double ua = 0, ub = 1;
        FluxPoint best = std::abs(fa) < std::abs(fb) ? a : b;
        double bestF = std::min(std::abs(fa), std::abs(fb));
        int side = 0;
        for (int round = 0; round < 200 && ub - ua > 1e-17; ++round) {
            double u = (ua * fb - ub * fa) / (fb - fa);
            if (!(u > ua && u < ub))
                u = 0.5 * (ua + ub);
            const FluxPoint x = Lerp(a, b, u);
            const double fx = F(x);
            if (!std::isfinite(fx))
                return false;
            if (std::abs(fx) < bestF)
                best = x, bestF = std::abs(fx);
            if (std::abs(fx) <= m_s.Tolerance)
                break;
            if (Above(fx) == Above(fb)) {
                ub = u, fb = fx;
                if (side == -1)
                    fa /= 2;
                side = -1;
            } else {
                ua = u, fa = fx;
                if (side == 1)
                    fb /= 2;
                side = 1;
            }
        }
        out = best;
        return bestF <= 1e3 * m_s.Tolerance;
    }

    // The field's direction at p (against it for dir < 0): the contour's tangent. On a sheet, the
    // field on the side the contour goes on to (Br, the same on both sides, says which).
    bool Tangent(FluxPoint p, double dir, double& tr, double& tz) const
    {
        FieldSample b = m_field.At(p.r, p.z);
        if (const Sheet* sheet = On(p); sheet != nullptr && b.Br != 0) {
            const double side = dir * b.Br > 0 ? 1.0 : -1.0;
            b = m_field.At(sheet->r + side * kBeside * std::max(std::abs(sheet->r), m_s.MaxStep), p.z);
        }
        if (!(b.Bmag > 0) || !std::isfinite(b.Bmag))
            return false;
        tr = dir * b.Br / b.Bmag;
        tz = dir * b.Bz / b.Bmag;
        return true;
    }

    // The sheet that p lies on, if any.
    const Sheet* On(FluxPoint p) const
    {
        for (const Sheet& sh : m_sheets)
            if (p.r == sh.r && sh.z0 <= p.z && p.z <= sh.z1)
                return &sh;
        return nullptr;
    }

    // The first sheet the chord from p to x crosses (p itself may lie on one: that is not a crossing).
    const Sheet* Crossed(FluxPoint p, FluxPoint x) const
    {
        const Sheet* first = nullptr;
        double firstT = 2;
        for (const Sheet& sh : m_sheets) {
            if (!((p.r - sh.r) * (x.r - sh.r) < 0))
                continue;
            const double t = (sh.r - p.r) / (x.r - p.r);
            const double z = p.z + t * (x.z - p.z);
            if (sh.z0 <= z && z <= sh.z1 && t < firstT)
                first = &sh, firstT = t;
        }
        return first;
    }

    // A step from a point on a sheet that lands back across that sheet has found the contour's
    // other arm: the corner is sharp there, and the step too long for it.
    bool BackAcross(FluxPoint p, FluxPoint q, double tr) const
    {
        const Sheet* sheet = On(p);
        return sheet != nullptr && (q.r - sheet->r) * tr <= 0;
    }

    // The level's point on the sheet near where the chord from p to x crosses it.
    bool OnSheet(const Sheet& sheet, FluxPoint p, FluxPoint x, double s, FluxPoint& out) const
    {
        const double zx = p.z + (sheet.r - p.r) / (x.r - p.r) * (x.z - p.z);
        const double lo = std::max(sheet.z0, m_box.z0), hi = std::min(sheet.z1, m_box.z1);
        if (!(sheet.r >= m_box.r0 && sheet.r <= m_box.r1 && lo < hi))
            return false;
        double w = std::max(s, Distance(p, x));
        for (int round = 0; round < 3; ++round, w *= 2) {
            const FluxPoint a{sheet.r, std::max(lo, zx - w)}, b{sheet.r, std::min(hi, zx + w)};
            const double fa = F(a), fb = F(b);
            if (!std::isfinite(fa) || !std::isfinite(fb) || Above(fa) == Above(fb))
                continue;
            if (Solve(a, b, fa, fb, out))
                return true;
        }
        return false;
    }

    // Newton's method for the level along the line q0 + tau n, |n| = 1, with d psi / d tau =
    // grad psi . n = r (Bz n_r - Br n_z). It keeps a bracket once it has one and bisects when a step
    // leaves it; before that, a step beyond `reach` fails (the step was too long).
    bool Correct(FluxPoint q0, double nr, double nz, double reach, FluxPoint& out) const
    {
        double tau = 0;
        double tPos = std::numeric_limits<double>::quiet_NaN(), tNeg = tPos;
        for (int round = 0; round < 60; ++round) {
            const FluxPoint x{q0.r + tau * nr, q0.z + tau * nz};
            const double g = F(x);
            if (!std::isfinite(g))
                return false;
            if (std::abs(g) <= m_s.Tolerance) {
                out = x;
                return true;
            }
            (Above(g) ? tPos : tNeg) = tau;
            const FieldSample b = m_field.At(x.r, x.z);
            double next = tau - g / (x.r * (b.Bz * nr - b.Br * nz));
            if (!std::isnan(tPos) && !std::isnan(tNeg)) {
                const double lo = std::min(tPos, tNeg), hi = std::max(tPos, tNeg);
                if (hi - lo <= 1e-15 * (reach + std::abs(lo) + std::abs(hi))) {
                    out = x;
                    return std::abs(g) <= 1e3 * m_s.Tolerance;
                }
                if (!(next > lo && next < hi))
                    next = 0.5 * (lo + hi);
            } else if (!(std::abs(next) <= reach)) {
                return false;
            }
            tau = next;
        }
        return false;
    }

    // Where the contour between p (in the box, on the level) and q (out of it, on the level) leaves
    // the box: the level's point on the side the chord p q crosses, near the crossing.
    bool Exit(FluxPoint p, FluxPoint q, FluxPoint& out) const
    {
        double tExit = 2;
        int side = -1;
        auto clip = [&](double from, double to, double bound, int which) {
            if (to == from)
                return;
            const double t = (bound - from) / (to - from);
            if (t >= 0 && t < tExit)
                tExit = t, side = which;
        };
        if (q.r < m_box.r0)
            clip(p.r, q.r, m_box.r0, 0);
        if (q.r > m_box.r1)
            clip(p.r, q.r, m_box.r1, 1);
        if (q.z < m_box.z0)
            clip(p.z, q.z, m_box.z0, 2);
        if (q.z > m_box.z1)
            clip(p.z, q.z, m_box.z1, 3);
        if (side < 0)
            return false;
        const bool alongZ = side < 2;  // a side r = const, along which z runs
        const double fixed = side == 0 ? m_box.r0 : side == 1 ? m_box.r1 : side == 2 ? m_box.z0 : m_box.z1;
        const double u0 = alongZ ? p.z + tExit * (q.z - p.z) : p.r + tExit * (q.r - p.r);
        const double lo = alongZ ? m_box.z0 : m_box.r0, hi = alongZ ? m_box.z1 : m_box.r1;
        auto at = [&](double u) { return alongZ ? FluxPoint{fixed, u} : FluxPoint{u, fixed}; };
        double w = 0.5 * Distance(p, q);
        for (int round = 0; round < 4; ++round, w *= 2) {
            const FluxPoint a = at(std::max(lo, u0 - w)), b = at(std::min(hi, u0 + w));
            const double fa = F(a), fb = F(b);
            if (!std::isfinite(fa) || !std::isfinite(fb) || Above(fa) == Above(fb))
                continue;
            FluxPoint x;
            if (Solve(a, b, fa, fb, x) && Distance(x, p) <= m_s.MaxStep) {
                out = x;
                return true;
            }
        }
        return false;
    }

    // Follows the contour from `start` along the field (dir > 0) or against it, appending the
    // points after the start, until it closes (only along the field), leaves the box, can go no
    // further, or has `budget` points.
    End Follow(FluxPoint start, double dir, int budget, std::vector<FluxPoint>& pts)
    {
        double tr = 0, tz = 0;
        if (!Tangent(start, dir, tr, tz))
            return End::Stuck;
        const double startR = tr, startZ = tz;
        const double nominal = kNominalStep * m_s.MaxStep;
        double s = nominal;
        FluxPoint p = start;
        int steps = 0;
        // Whether the next point q may close the contour, and then closes it.
        auto closes = [&](FluxPoint q, double qr, double qz) {
            return dir > 0 && steps >= 3 && startR * qr + startZ * qz > 0 &&
                   SegmentDistance(start, p, q) <= 0.2 * Distance(p, q);
        };
        for (;;) {
            if (m_control.Cancelled())
                return End::Cancelled;
            if (static_cast<int>(pts.size()) >= budget)
                return End::Capped;
            if (s < kShortestStep * m_s.MaxStep)
                return End::Stuck;
            // Predictor along the tangent, then back onto the level across it.
            const FluxPoint q0{p.r + s * tr, p.z + s * tz};
            FluxPoint q;
            const bool corrected = Correct(q0, -tz, tr, 0.5 * s, q);
            // A contour crosses a current sheet with a corner: it steps onto the sheet, then on
            // along the field beyond it.
            if (const Sheet* sheet = Crossed(p, corrected ? q : q0)) {
                FluxPoint c;
                double cr = 0, cz = 0;
                if (!OnSheet(*sheet, p, corrected ? q : q0, s, c) || Distance(p, c) > kLongestStep * m_s.MaxStep ||
                    !Tangent(c, dir, cr, cz)) {
                    s /= 2;
                    continue;
                }
                if (closes(c, cr, cz)) {
                    pts.push_back(start);
                    Mark(p, start);
                    return End::Closed;
                }
                pts.push_back(c);
                Mark(p, c);
                p = c, tr = cr, tz = cz;
                ++steps;
                s = std::min(1.5 * s, nominal);
                continue;
            }
            double qr = 0, qz = 0;
            if (!corrected || Distance(p, q) > kLongestStep * m_s.MaxStep || !Tangent(q, dir, qr, qz) ||
                (tr * qr + tz * qz < kTurnCos && s > kKinkStep * m_s.MaxStep) || BackAcross(p, q, tr)) {
                s /= 2;
                continue;
            }
            if (closes(q, qr, qz)) {
                pts.push_back(start);
                Mark(p, start);
                return End::Closed;
            }
            if (!m_box.Inside(q.r, q.z)) {
                FluxPoint b;
                if (!Exit(p, q, b)) {
                    s /= 2;
                    continue;
                }
                if (Distance(b, p) > 1e-9 * m_s.MaxStep) {
                    pts.push_back(b);
                    Mark(p, b);
                }
                return End::Left;
            }
            pts.push_back(q);
            Mark(p, q);
            p = q, tr = qr, tz = qz;
            ++steps;
            s = std::min(1.5 * s, nominal);
        }
    }

    // The whole contour through `seed`: closed, or from where it enters the box to where it
    // leaves. False when cancelled.
    bool TraceFrom(FluxPoint seed, FluxContour& c)
    {
        c.Level = m_index;
        const int budget = std::max(1, m_s.MaxPoints - 1);
        std::vector<FluxPoint> ahead;
        const End forward = Follow(seed, 1, budget, ahead);
        if (forward == End::Cancelled)
            return false;
        c.Points.push_back(seed);
        c.Points.insert(c.Points.end(), ahead.begin(), ahead.end());
        if (forward == End::Closed || forward == End::Capped) {
            c.Closed = forward == End::Closed;
            c.Capped = forward == End::Capped;
            return true;
        }
        std::vector<FluxPoint> behind;
        const End backward = Follow(seed, -1, budget - static_cast<int>(ahead.size()), behind);
        if (backward == End::Cancelled)
            return false;
        c.Capped = backward == End::Capped;
        c.Points.insert(c.Points.begin(), behind.rbegin(), behind.rend());
        return true;
    }

    const FieldEvaluator& m_field;
    const FluxGrid& m_grid;
    const FluxBox& m_box;
    const LevelSettings m_s;
    const int m_index;
    const RunControl& m_control;
    const int m_nc, m_nr;
    std::vector<char> m_hDone, m_vDone;     // grid edges along r and along z already accounted for
    std::vector<std::vector<int>> m_cells;  // per grid cell, the traced chords that touch it
    std::vector<std::pair<FluxPoint, FluxPoint>> m_chords;
    std::vector<Sheet> m_sheets;
};

}  // namespace

bool TraceLevel(const FieldEvaluator& field, const FluxGrid& grid, const FluxBox& box, const LevelSettings& settings,
                int levelIndex, const RunControl& control, std::vector<FluxContour>& out)
{
    LevelTracer tracer(field, grid, box, settings, levelIndex, control);
    return tracer.Run(out);
}
