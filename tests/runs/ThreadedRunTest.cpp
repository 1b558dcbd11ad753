// The map and the trace on several threads: the same files and the same drawing whatever the
// number of threads, and the plain path's files up to rounding noise.

#include "RunFolder.h"

#include "drawing/DisplayList.h"
#include "runs/MagnetData.h"
#include "runs/FieldLines.h"
#include "runs/FieldMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Mirror-symmetric about z = 0 (so Br on the mid-plane is rounding noise), with a solid
// cylinder between two rings.
const char* const kStack = "3\n-2 -0.5 0.5 1.5 6 1 1000\n-0.5 0.5 0 1 5 1 800\n0.5 2 0.5 1.5 6 1 1000\n";

// The text of what one run leaves, for comparing runs: Map leaves lines empty, Trace fills only
// lines and ops.
struct Outputs {
    std::string br, bz, vect, lines, ops;
};

class ThreadedRun : public RunFolder {
protected:
    void SetUp() override
    {
        RunFolder::SetUp();
        Write("Mag.txt", kStack);
        state.MagFileName = Path("Mag.txt");
        state.BrFileName = Path("Br.txt");
        state.BzFileName = Path("Bz.txt");
        state.BvectFileName = mapPage.BvectFile = Path("Bvect.txt");
        state.BLinesFileName = Path("BLines.txt");
        // z starts at 0, so the map takes in the mid-plane, where Br is only rounding noise.
        state.Zr1 = 0, state.Zr2 = 6, state.Rr1 = 0, state.Rr2 = 6;
        state.N_Zr = 12, state.N_Rr = 24;
        linesPage.NLines = 12;
    }

    // The field of the state's coils through the fast evaluator, or the plain reference path.
    FieldEvaluator Field(bool plain) const
    {
        return FieldEvaluator(ToMagnet(state.Coils), state.Solver, plain ? EvalPath::Plain : EvalPath::Fast);
    }

    Outputs Map(RunControl control, bool plain = false)
    {
        // This has to come before Field, which takes its coils from the state.
        ReadMagnetData(state);
        DisplayList list{ClientSize{700, 400}};
        std::ostringstream trace;
        const FieldMapResult result =
            ComputeFieldMap(Field(plain), FieldMapInputFrom(state, mapPage), list, control, trace);
        EXPECT_EQ(result.Outcome, RunOutcome::Done);
        // This form of ComputeFieldMap returns the largest field in its result; the tests read it
        // from the state.
        state.FieldMaxB = result.FieldMaxB;
        // The trace text is joined to the drawing, so a difference in either shows in ops.
        return {Read("Br.txt"), Read("Bz.txt"), Read("Bvect.txt"), "", list.ToText() + trace.str()};
    }
    Outputs Trace(RunControl control, bool plain = false)
    {
        ReadMagnetData(state);
        DisplayList list{ClientSize{700, 400}};
        TraceInput in;
        in.Range = {state.Zr1, state.Zr2, state.Rr1, state.Rr2};
        in.Starts = TraceStartPoints(state, linesPage);
        in.BLinesFile = state.BLinesFileName;
        EXPECT_EQ(TraceFieldLines(Field(plain), in, list, control).Outcome, RunOutcome::Done);
        return {"", "", "", Read("BLines.txt"), list.ToText()};
    }

    RunState state;
    FieldMapInput mapPage;
    LinesOptions linesPage;
};

RunControl Threads(int n)
{
    RunControl c;
    c.Threads = n;
    return c;
}

// The two texts token by token: equal, or both numbers below `noise`.
void ExpectSameUpToNoise(const std::string& a, const std::string& b, double noise, const char* what)
{
    std::istringstream x(a), y(b);
    std::string s, t;
    int differing = 0;
    while (x >> s) {
        ASSERT_TRUE(y >> t) << what << " is shorter";
        if (s == t)
            continue;
        // With a noise of 1e-6, 3e-13 against -2e-13 passes, while 1.2346 against 1.2345 fails:
        // the bound is on the size of both numbers, not on their difference.
        const double u = std::strtod(s.c_str(), nullptr), v = std::strtod(t.c_str(), nullptr);
        EXPECT_TRUE(std::abs(u) < noise && std::abs(v) < noise) << what << ": " << s << " against " << t;
        ++differing;
    }
    // The loop ends with a, so b must have no token left either.
    EXPECT_FALSE(y >> t) << what << " is longer";
    // Line breaks and spaces must match as well: only a number's own width may differ.
    if (differing == 0) {
        EXPECT_EQ(a, b) << what;
    }
}

// ThreadedRun is a testing::Test already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ThreadedBySolver : public ThreadedRun, public testing::WithParamInterface<SolverKind> {};

TEST_P(ThreadedBySolver, MapSameFilesAndDrawingWhateverTheThreadCount)
{
    state.Solver = GetParam();
    const Outputs one = Map(Threads(1));
    // Copied because every Map call overwrites state.FieldMaxB.
    const double maxB = state.FieldMaxB;
    ASSERT_GT(maxB, 0);
    for (int n : {2, 3}) {
        const Outputs more = Map(Threads(n));
        EXPECT_EQ(more.br, one.br) << n << " threads";
        EXPECT_EQ(more.bz, one.bz) << n << " threads";
        EXPECT_EQ(more.vect, one.vect) << n << " threads";
        EXPECT_EQ(more.ops, one.ops) << n << " threads";
        EXPECT_EQ(state.FieldMaxB, maxB);
    }
    // The plain path differs only in values that are rounding noise; the exact solver's batch
    // path gives the plain path's values bit for bit.
    const Outputs plain = Map(Threads(1), true);
    // The bound follows the field's size: for a largest field of 1000 it is 1e-6.
    const double noise = 1e-9 * maxB;
    ExpectSameUpToNoise(plain.br, one.br, noise, "Br file");
    ExpectSameUpToNoise(plain.bz, one.bz, noise, "Bz file");
    ExpectSameUpToNoise(plain.vect, one.vect, noise, "vector file");
    if (GetParam() == SolverKind::Exact) {
        EXPECT_EQ(plain.br, one.br);
        EXPECT_EQ(plain.bz, one.bz);
        EXPECT_EQ(plain.vect, one.vect);
        EXPECT_EQ(plain.ops, one.ops);
    }
}

TEST_P(ThreadedBySolver, TraceSameFileAndDrawingWhateverTheThreadCount)
{
    state.Solver = GetParam();
    const Outputs one = Trace(Threads(1));
    // Makes sure there is a real trace to compare; empty files would be equal too.
    ASSERT_GT(std::count(one.lines.begin(), one.lines.end(), '\n'), 100);
    for (int n : {2, 3}) {
        const Outputs more = Trace(Threads(n));
        EXPECT_EQ(more.lines, one.lines) << n << " threads";
        EXPECT_EQ(more.ops, one.ops) << n << " threads";
    }
    const Outputs plain = Trace(Threads(1), true);
    // Unlike the map, the trace has to agree exactly between the two paths for both solvers.
    EXPECT_EQ(plain.lines, one.lines);
    EXPECT_EQ(plain.ops, one.ops);
}

INSTANTIATE_TEST_SUITE_P(Solver, ThreadedBySolver, testing::Values(SolverKind::Slices, SolverKind::Exact),
                         [](const testing::TestParamInfo<SolverKind>& p) {
                             // The returned name replaces the index in the test's name, and so in
                             // its folder's name.
                             return p.param == SolverKind::Exact ? "Exact" : "Slices";
                         });

class ThreadedCancel : public ThreadedRun, public testing::WithParamInterface<int> {};

TEST_P(ThreadedCancel, LeavesTheEarlierFiles)
{
    for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt", "BLines.txt"})
        Write(name, std::string("old ") + name);
    // The run reads this flag through control.Cancel while the callback below sets it, possibly on
    // another thread, so it is atomic.
    std::atomic<bool> cancel{false};
    RunControl control = Threads(GetParam());
    control.Cancel = &cancel;
    double last = 0;
    control.Progress = [&](double f) {
        // Progress may stand still but not go back. Past 0.3 the run is cancelled with part of its
        // work done.
        EXPECT_GE(f, last);
        last = f;
        if (f > 0.3)
            cancel = true;
    };

    ReadMagnetData(state);
    DisplayList list{ClientSize{700, 400}};
    std::ostringstream trace;
    EXPECT_EQ(ComputeFieldMap(state, mapPage, list, control, trace), RunOutcome::Cancelled);

    // Both are reset for the second run: with the flag still set, the cancellation would not come
    // from this run's own progress, and its first, smaller fraction would fail against the old
    // last.
    cancel = false;
    last = 0;
    ReadMagnetData(state);
    EXPECT_EQ(TraceFieldLines(state, linesPage, list, control).Outcome, RunOutcome::Cancelled);

    for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt", "BLines.txt"})
        EXPECT_EQ(Read(name), std::string("old ") + name);
    // Mag.txt is from SetUp; any other extra name would be a temporary left by a cancelled run.
    EXPECT_EQ(Names(), (std::vector<std::string>{"BLines.txt", "Br.txt", "Bvect.txt", "Bz.txt", "Mag.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadedCancel, testing::Values(1, 2, 3));

}  // namespace
