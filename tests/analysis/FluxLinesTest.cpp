#include "analysis/FluxLines.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The example magnet: a ring (r 5..10) around a cylinder (r 3) magnetised the other way.
const Magnet kExample{{{-5, 5, 0, 3, 40, 1, -9550}, {-5, 5, 5, 10, 40, 1, 9550}}};
const Magnet kRing{{{-5, 5, 5, 10, 40, 1, 9550}}};

// The range r from rr1 to rr2, z from zr1 to zr2.
CalcRange Range(double rr1, double rr2, double zr1, double zr2)
{
    CalcRange range;
    range.Rr1 = rr1, range.Rr2 = rr2, range.Zr1 = zr1, range.Zr2 = zr2;
    return range;
}

const char* Name(SolverKind s) { return s == SolverKind::Exact ? "exact" : "slices"; }

double SegmentDistance(FluxPoint p, FluxPoint a, FluxPoint b)
{
    const double dr = b.r - a.r, dz = b.z - a.z;
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((p.r - a.r) * dr + (p.z - a.z) * dz) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.r - (a.r + t * dr), p.z - (a.z + t * dz));
}

double PolylineDistance(FluxPoint p, const FluxContour& c)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 1; k < c.Points.size(); ++k)
        best = std::min(best, SegmentDistance(p, c.Points[k - 1], c.Points[k]));
    return best;
}

// Every promise a result makes about its own lines: each point on its level, in the range,
// consecutive points no further apart than the traced lines' step, closed lines closed exactly and
// open ones ending on the range's edges, no line twice.
void ExpectWellFormed(const FieldEvaluator& ev, const CalcRange& range, const FluxLinesResult& res)
{
    const double span = res.PsiMax - res.PsiMin;
    const double step = std::abs(range.Rr2 - range.Rr1) / 100;
    const double r0 = std::min(range.Rr1, range.Rr2), r1 = std::max(range.Rr1, range.Rr2);
    const double z0 = std::min(range.Zr1, range.Zr2), z1 = std::max(range.Zr1, range.Zr2);
    auto onEdge = [&](FluxPoint p) { return p.r == r0 || p.r == r1 || p.z == z0 || p.z == z1; };
    for (std::size_t n = 0; n < res.Contours.size(); ++n) {
        const FluxContour& c = res.Contours[n];
        SCOPED_TRACE("line " + std::to_string(n) + " of level " + std::to_string(c.Level));
        ASSERT_GE(c.Points.size(), 2u);
        const double level = res.Levels[static_cast<std::size_t>(c.Level)];
        for (std::size_t k = 0; k < c.Points.size(); ++k) {
            const FluxPoint p = c.Points[k];
            EXPECT_LE(std::abs(ev.Flux(p.r, p.z) - level), 1e-9 * span) << "point " << k;
            EXPECT_TRUE(r0 <= p.r && p.r <= r1 && z0 <= p.z && p.z <= z1) << "point " << k;
            if (k > 0) {
                EXPECT_LE(std::hypot(p.r - c.Points[k - 1].r, p.z - c.Points[k - 1].z), step) << "point " << k;
            }
        }
        if (c.Closed) {
            EXPECT_EQ(c.Points.front(), c.Points.back());
        } else if (!c.Capped) {
            EXPECT_TRUE(onEdge(c.Points.front()) && onEdge(c.Points.back()));
        }
        // No line twice: no other line of the level passes through this one's middle.
        for (std::size_t m = 0; m < n; ++m) {
            if (res.Contours[m].Level == c.Level) {
                EXPECT_GT(PolylineDistance(c.Points[c.Points.size() / 2], res.Contours[m]), 1e-3 * step)
                    << "line " << m;
            }
        }
    }
}

// No piece of a contour is missed: on a grid 2.5 times finer than the one the lines are seeded
// from, every edge whose ends lie on two sides of a level has a line of that level close to where
// the level crosses it.
void ExpectNothingMissed(const FieldEvaluator& ev, const CalcRange& range, const FluxLinesResult& res)
{
    constexpr int kCells = 250;
    const double r0 = std::min(range.Rr1, range.Rr2), r1 = std::max(range.Rr1, range.Rr2);
    const double z0 = std::min(range.Zr1, range.Zr2), z1 = std::max(range.Zr1, range.Zr2);
    const double dr = (r1 - r0) / kCells, dz = (z1 - z0) / kCells;
    std::vector<double> psi((kCells + 1) * (kCells + 1));
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i)
            psi[j * (kCells + 1) + i] = ev.Flux(r0 + i * dr, z0 + j * dz);
    for (std::size_t k = 0; k < res.Levels.size(); ++k) {
        const double level = res.Levels[k];
        std::vector<const FluxContour*> lines;
        for (const FluxContour& c : res.Contours)
            if (c.Level == static_cast<int>(k))
                lines.push_back(&c);
        int missed = 0;
        auto check = [&](int i, int j, int i2, int j2) {
            const double fa = psi[j * (kCells + 1) + i] - level, fb = psi[j2 * (kCells + 1) + i2] - level;
            if ((fa >= 0) == (fb >= 0))
                return;
            const double u = fa / (fa - fb);
            const FluxPoint x{r0 + (i + u * (i2 - i)) * dr, z0 + (j + u * (j2 - j)) * dz};
            double best = std::numeric_limits<double>::infinity();
            for (const FluxContour* c : lines)
                best = std::min(best, PolylineDistance(x, *c));
            if (best > std::hypot(dr, dz) && missed++ < 3)
                ADD_FAILURE() << "level " << k << ": no line near (" << x.r << ", " << x.z << ")";
        };
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i) {
                if (i < kCells)
                    check(i, j, i + 1, j);
                if (j < kCells)
                    check(i, j, i, j + 1);
            }
    }
}

TEST(FluxLines, Levels)
{
    struct Case {
        double min, max;
        int n;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {0, 1, 1, {0.5}},
        {0, 10, 4, {1.25, 3.75, 6.25, 8.75}},
        {-3, 1, 2, {-2, 0}},
        {-83239.5, 250705.5, 3, {-27582, 83733, 195048}},
    };
    for (const Case& c : cases) {
        const std::vector<double> levels = FluxLevels(c.min, c.max, c.n);
        ASSERT_EQ(levels.size(), c.levels.size());
        for (std::size_t k = 0; k < levels.size(); ++k)
            EXPECT_DOUBLE_EQ(levels[k], c.levels[k]) << c.min << ".." << c.max << " in " << c.n << ", level " << k;
    }
}

TEST(FluxLines, Refusals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Magnet magnet;
        CalcRange range;
        int n;
        const char* message;
    };
    const Case cases[] = {
        {"no levels", kExample, Range(0, 30, 0, 30), 0, "at least 1"},
        {"negative levels", kExample, Range(0, 30, 0, 30), -2, "found -2"},
        {"no width", kExample, Range(4, 4, 0, 30), 20, "no width"},
        {"no height", kExample, Range(0, 30, 7, 7), 20, "no height"},
        {"a range value that is not a number", kExample, Range(0, 30, nan, 30), 20, "Zr1 must be a finite number"},
        {"no coils", Magnet{}, Range(0, 30, 0, 30), 20, "no field in the range"},
        {"no current", Magnet{{{-5, 5, 5, 10, 40, 1, 0}}}, Range(0, 30, 0, 30), 20, "no field in the range"},
        {"psi overflows", Magnet{{{-5, 5, 5, 10, 40, 1, 1e308}}}, Range(0, 30, 0, 30), 20, "not a finite number"},
    };
    for (const Case& c : cases)
        for (SolverKind solver : {SolverKind::Slices, SolverKind::Exact}) {
            const FieldEvaluator ev(c.magnet, solver);
            try {
                ComputeFluxLines(ev, c.range, c.n, RunControl{});
                ADD_FAILURE() << c.what << " (" << Name(solver) << "): not refused";
            } catch (const InputError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                    << c.what << " (" << Name(solver) << "): " << e.what();
            }
        }
}

class FluxLinesOf : public testing::TestWithParam<SolverKind> {};

TEST_P(FluxLinesOf, ExampleMagnetOverTheDefaultRange)
{
    const FieldEvaluator ev(kExample, GetParam());
    const CalcRange range = Range(0, 30, 0, 30);
    const FluxLinesResult res = ComputeFluxLines(ev, range, 20, RunControl{});
    ASSERT_EQ(res.Outcome, RunOutcome::Done);
    EXPECT_EQ(res.CappedContours, 0);
    EXPECT_EQ(res.Levels, FluxLevels(res.PsiMin, res.PsiMax, 20));
    // The extremes: no point of a fine scan beyond them, and the scan comes close to them.
    double lo = 0, hi = 0;
    for (int i = 0; i <= 300; ++i)
        for (int j = 0; j <= 300; ++j) {
            const double psi = ev.Flux(i / 10.0, j / 10.0);
            lo = std::min(lo, psi);
            hi = std::max(hi, psi);
        }
    const double span = res.PsiMax - res.PsiMin;
    EXPECT_LE(res.PsiMin, lo);
    EXPECT_GE(res.PsiMax, hi);
    EXPECT_LT(lo - res.PsiMin, 1e-3 * span);
    EXPECT_LT(res.PsiMax - hi, 1e-3 * span);
    ExpectWellFormed(ev, range, res);
    ExpectNothingMissed(ev, range, res);
    // Every level crosses the mid-plane, whose field lines all come back to it: one line each.
    EXPECT_EQ(res.Contours.size(), 20u);
}

TEST_P(FluxLinesOf, ContoursAroundARingMagnetClose)
{
    // The whole magnet in the range: psi has its largest value on the outer sheet and its smallest
    // (below 0, the return flux in the hole) on the inner one, and every line around either sheet
    // closes on itself; the outer ones leave through the range's edges. A range given from its
    // upper ends is the same range.
    const FieldEvaluator ev(kRing, GetParam());
    const CalcRange range = Range(30, 0, 20, -20);
    const FluxLinesResult res = ComputeFluxLines(ev, range, 12, RunControl{});
    ASSERT_EQ(res.Outcome, RunOutcome::Done);
    ExpectWellFormed(ev, range, res);
    ExpectNothingMissed(ev, range, res);
    int closed = 0;
    for (const FluxContour& c : res.Contours) {
        if (!c.Closed)
            continue;
        ++closed;
        // It winds once around the middle of one of the sheets and not around the other.
        auto winding = [&](double r) {
            double w = 0;
            for (std::size_t k = 1; k < c.Points.size(); ++k)
                w += std::remainder(std::atan2(c.Points[k].z, c.Points[k].r - r) -
                                        std::atan2(c.Points[k - 1].z, c.Points[k - 1].r - r),
                                    2 * std::numbers::pi);
            return std::abs(w) / (2 * std::numbers::pi);
        };
        const double inner = winding(5), outer = winding(10);
        EXPECT_NEAR(inner + outer, 1, 1e-9) << "level " << c.Level;
        EXPECT_NEAR(inner * outer, 0, 1e-9) << "level " << c.Level;
        // Lines around the outer sheet have levels above 0, those around the inner one below.
        EXPECT_EQ(outer > 0.5, res.Levels[static_cast<std::size_t>(c.Level)] > 0) << "level " << c.Level;
    }
    EXPECT_GE(closed, 6);
}

TEST_P(FluxLinesOf, TwoRingsGiveTwoLinesPerLevelNearTheTop)
{
    // Two rings one above the other: psi peaks on each outer sheet, so each of the highest levels
    // is two closed lines, one around each ring.
    const FieldEvaluator ev(Magnet{{{-8, -2, 5, 10, 30, 1, 9550}, {2, 8, 5, 10, 30, 1, 9550}}}, GetParam());
    const CalcRange range = Range(0, 25, -25, 25);
    const FluxLinesResult res = ComputeFluxLines(ev, range, 10, RunControl{});
    ExpectWellFormed(ev, range, res);
    ExpectNothingMissed(ev, range, res);
    for (int k = 8; k < 10; ++k) {
        std::vector<const FluxContour*> lines;
        for (const FluxContour& c : res.Contours)
            if (c.Level == k)
                lines.push_back(&c);
        ASSERT_EQ(lines.size(), 2u) << "level " << k;
        EXPECT_TRUE(lines[0]->Closed && lines[1]->Closed) << "level " << k;
        // Found from the bottom up: the lower ring's line first.
        EXPECT_LT(lines[0]->Points.front().z, 0) << "level " << k;
        EXPECT_GT(lines[1]->Points.front().z, 0) << "level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Solvers, FluxLinesOf, testing::Values(SolverKind::Slices, SolverKind::Exact),
                         [](const testing::TestParamInfo<SolverKind>& p) { return Name(p.param); });

TEST(FluxLines, ExtremesInsideALongSolenoid)
{
    // psi grows with r and, by symmetry, is largest on the mid-plane: the largest value lies on the
    // range's right edge at z = 0, between two grid rows; the axis gives the smallest, 0.
    const FieldEvaluator ev(Magnet{{{-50, 50, 0, 2, 1, 1, 800}}}, SolverKind::Exact);
    const FluxLinesResult res = ComputeFluxLines(ev, Range(0.2, 1, -1.3, 2.1), 5, RunControl{});
    EXPECT_NEAR(res.PsiMax, ev.Flux(1, 0), 1e-12 * res.PsiMax);
    EXPECT_NEAR(res.PsiMin, ev.Flux(0.2, 2.1), 1e-12 * res.PsiMax);  // the axis is not in this range
    const FluxLinesResult withAxis = ComputeFluxLines(ev, Range(-1, 1, -1.3, 2.1), 5, RunControl{});
    EXPECT_EQ(withAxis.PsiMin, 0.0);
    EXPECT_NEAR(withAxis.PsiMax, ev.Flux(1, 0), 1e-12 * res.PsiMax);
}

TEST(FluxLines, CapThreadsProgressAndCancel)
{
    const FieldEvaluator ev(kExample, SolverKind::Exact);
    const CalcRange range = Range(0, 30, -30, 30);
    // A cap on the points of a line stops it there, and the result says how many were stopped.
    const FluxLinesResult capped = ComputeFluxLines(ev, range, 6, RunControl{}, {}, 10);
    int stopped = 0;
    for (const FluxContour& c : capped.Contours) {
        EXPECT_LE(c.Points.size(), 10u);
        stopped += c.Capped;
    }
    EXPECT_GT(stopped, 0);
    EXPECT_EQ(capped.CappedContours, stopped);

    // The same lines on one thread as on several, with progress up to 1.
    RunControl one;
    one.Threads = 1;
    std::vector<double> progress;
    RunControl three;
    three.Threads = 3;
    three.Progress = [&](double f) { progress.push_back(f); };
    const FluxLinesResult a = ComputeFluxLines(ev, range, 6, one);
    const FluxLinesResult b = ComputeFluxLines(ev, range, 6, three);
    ASSERT_EQ(a.Contours.size(), b.Contours.size());
    for (std::size_t n = 0; n < a.Contours.size(); ++n)
        EXPECT_EQ(a.Contours[n].Points, b.Contours[n].Points) << "line " << n;
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);

    // Cancelled at once, or halfway through the levels.
    for (double at : {0.0, 0.5}) {
        std::atomic<bool> cancel{at == 0};
        RunControl control;
        control.Cancel = &cancel;
        control.Progress = [&](double f) {
            if (f >= at)
                cancel = true;
        };
        const FluxLinesResult res = ComputeFluxLines(ev, range, 6, control);
        EXPECT_EQ(res.Outcome, RunOutcome::Cancelled) << "at " << at;
        EXPECT_TRUE(res.Contours.empty()) << "at " << at;
    }
}

}  // namespace
