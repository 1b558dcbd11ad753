#include "RunFolder.h"

#include "drawing/DisplayList.h"
#include "model/field/FieldAtPoint.h"
#include "model/data/InputError.h"
#include "runs/MagnetData.h"
#include "runs/FieldLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

// A ring magnet magnetised toward +z in the middle of the default range, few slices for speed.
const char* const kRing = "1\n-1 1 1 2 4 1 1000\n";

// The page's two inputs of the tracer, under the names the cases use.
struct TestPage {
    int use = 0;
    int n = 8;
    LinesOptions Options() const { return {use, n}; }
};

struct FileLine {
    std::vector<LinePoint> points;
};

class FieldLinesTest : public RunFolder {
protected:
    void SetUp() override
    {
        RunFolder::SetUp();
        state.BLinesFileName = Path("BLines.txt");
        state.Zr1 = 0;
        state.Zr2 = 30;
        state.Rr1 = 0;
        state.Rr2 = 30;
    }
    void Magnet(const std::string& text)
    {
        Write("Mag.txt", text);
        state.MagFileName = Path("Mag.txt");
        ReadMagnetData(state);
    }
    TraceResult Run(const RunControl& control = {}) { return TraceFieldLines(state, page.Options(), list, control); }

    // The lines of the field-line file; every point record is two numbers in fields of 10.
    std::vector<FileLine> FileLines() const
    {
        std::vector<FileLine> lines(1);
        for (const std::string& record : Lines("BLines.txt")) {
            if (record == "next" || record == " next") {
                lines.emplace_back();
                continue;
            }
            const auto t = Tokens(record);
            EXPECT_EQ(t.size(), 2u) << record;
            EXPECT_GE(record.size(), 20u) << record;
            if (t.size() == 2)
                lines.back().points.push_back({std::stod(t[0]), std::stod(t[1])});
        }
        EXPECT_TRUE(lines.back().points.empty()) << "the file does not end with next";
        lines.pop_back();
        return lines;
    }
    // The drawn lines: for each move, the number of line-to operations that follow it.
    std::vector<int> DrawnSegments() const
    {
        std::vector<int> segments;
        for (const DrawOp& op : list.Ops()) {
            if (op.kind == DrawOp::Kind::MoveTo)
                segments.push_back(0);
            else if (op.kind == DrawOp::Kind::LineTo && !segments.empty())
                ++segments.back();
        }
        return segments;
    }

    RunState state;
    TestPage page;
    DisplayList list{ClientSize{700, 400}};
};

double Distance(LinePoint a, LinePoint b) { return std::hypot(a.r - b.r, a.z - b.z); }

TEST_F(FieldLinesTest, DefaultStartPointsOnTheFirstZBound)
{
    Magnet(kRing);
    const TraceResult result = Run();
    EXPECT_EQ(result.Outcome, RunOutcome::Done);
    EXPECT_EQ(result.NLines, 8);
    EXPECT_EQ(result.StoppedLines, 0);
    EXPECT_EQ(state.CoilReport, "");

    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 8u);
    const auto drawn = DrawnSegments();
    ASSERT_EQ(drawn.size(), 8u);
    int traced = 0;
    for (int j = 0; j < 8; ++j) {
        // From 1 + 0.125 to 2, on z = Zr1; a line goes up only where Bz at its start is positive.
        const LinePoint start{1 + (j + 1) * 0.125, 0};
        const auto& pts = lines[static_cast<std::size_t>(j)].points;
        EXPECT_EQ(!pts.empty(), FieldAtPoint(state.Coils, start.r, start.z).Bz > 0) << "line " << j;
        // Every written point plus the first one outside is drawn.
        EXPECT_EQ(drawn[static_cast<std::size_t>(j)], static_cast<int>(pts.size()) + 1) << "line " << j;
        if (pts.empty())
            continue;
        ++traced;
        EXPECT_NEAR(Distance(start, pts[0]), 0.3, 2e-3) << "line " << j;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            EXPECT_TRUE(pts[k].r > 0 && pts[k].r < 30 && pts[k].z > 0 && pts[k].z < 30);
            if (k > 0) {
                EXPECT_NEAR(Distance(pts[k - 1], pts[k]), 0.3, 2e-3) << "line " << j << " point " << k;
            }
        }
    }
    EXPECT_GT(traced, 3);

    // Both scales are 11 pixels per unit; the frame's lower-left corner is (380, 365).
    const auto ops = list.Ops();
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(FormatDrawOp(ops[0]), "rect 380 365 710 35");
    EXPECT_EQ(FormatDrawOp(ops[1]), "text 710 365 r");
    EXPECT_EQ(FormatDrawOp(ops[2]), "text 368 35 z");
    EXPECT_EQ(FormatDrawOp(ops[3]), "fill 391 376 402 354 0 0 255");
}

TEST_F(FieldLinesTest, LineDataStartPointsInFileOrder)
{
    // The first start point is far outside: its line has no points, so the file begins " next".
    Magnet(std::string(kRing) + "3\n-5 1.5 1.6\n-5 0.5 0.5\n");
    page.use = 1;
    const TraceResult result = Run();
    EXPECT_EQ(result.NLines, 3);

    const std::string text = Read("BLines.txt");
    EXPECT_EQ(text.substr(0, 6), " next\n");
    const auto records = Lines("BLines.txt");
    EXPECT_EQ(std::count(records.begin(), records.end(), "next"), 2);
    EXPECT_EQ(records.back(), "next");

    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].points.empty());
    ASSERT_FALSE(lines[1].points.empty());
    ASSERT_FALSE(lines[2].points.empty());
    EXPECT_NEAR(Distance({1.5, 0.5}, lines[1].points[0]), 0.3, 2e-3);
    EXPECT_NEAR(Distance({1.6, 0.5}, lines[2].points[0]), 0.3, 2e-3);
}

struct TraceCase {
    const char* name;
    std::string magnet;
    int use, n;
    double rr1, rr2;
    const char* file;   // expected contents when the run succeeds
    const char* error;  // a part of the expected message when it is refused
    int ops = -1;       // the number of drawing operations, when checked
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class TraceEdge : public FieldLinesTest, public testing::WithParamInterface<TraceCase> {};

TEST_P(TraceEdge, WritesOrRefuses)
{
    const TraceCase& c = GetParam();
    Write("BLines.txt", "old\n");
    Magnet(c.magnet);
    page.use = c.use;
    page.n = c.n;
    state.Rr1 = c.rr1;
    state.Rr2 = c.rr2;
    if (c.error) {
        try {
            Run();
            ADD_FAILURE() << "the run succeeded";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_EQ(Read("BLines.txt"), "old\n");
    } else {
        EXPECT_EQ(Run().Outcome, RunOutcome::Done);
        EXPECT_EQ(Read("BLines.txt"), c.file);
    }
    if (c.ops >= 0) {
        EXPECT_EQ(list.Count(), static_cast<std::size_t>(c.ops)) << list.ToText();
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"BLines.txt", "Mag.txt"}));
    // Whatever is drawn of the lines lies on the frame's left edge when r has no scale.
    if (c.rr1 == c.rr2) {
        for (const DrawOp& op : list.Ops()) {
            if (op.kind == DrawOp::Kind::MoveTo || op.kind == DrawOp::Kind::LineTo) {
                EXPECT_EQ(op.x1, 380);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceEdge,
    testing::Values(
        // A zero field gives the step no direction: nothing is drawn or written for it.
        TraceCase{"ZeroFieldEndsTheLine", "0\n2\n1 2\n1 2\n", 1, 0, 0, 30, " next\nnext\n", nullptr, 3},
        TraceCase{"ReversedRangeAdmitsNoPoint", kRing, 0, 2, 30, 0, " next\nnext\n", nullptr},
        TraceCase{"ZeroWidthRangeHasScaleZero", kRing, 0, 2, 5, 5, " next\nnext\n", nullptr},
        TraceCase{"NoLines", kRing, 0, 0, 0, 30, "", nullptr},
        TraceCase{"NoLinesAndNoCoils", "0\n", 0, 0, 0, 30, "", nullptr},
        TraceCase{"NegativeLineCount", kRing, 0, -1, 0, 30, nullptr, "No. of Lines must not be negative, found -1"},
        TraceCase{"DefaultStartsNeedACoil", "0\n", 0, 8, 0, 30, nullptr, "the magnet has no coils"},
        TraceCase{"MissingLineData", kRing, 1, 8, 0, 30, nullptr, "line data, count"},
        TraceCase{"ShortLineData", std::string(kRing) + "2\n1 2\n1\n", 1, 8, 0, 30, nullptr, "z coordinates"}),
    [](const testing::TestParamInfo<TraceCase>& p) { return std::string(p.param.name); });

TEST_F(FieldLinesTest, ALineThatNeverLeavesStopsAtTheStepLimit)
{
    // Two opposed magnets on the axis: between them Bz points toward z = 0 from both sides, and
    // on the axis Br is 0, so a line started there swings about z = 0 for ever.
    Magnet("2\n-3 -1 0 1 4 1 1000\n1 3 0 1 4 1 -1000\n"
           "2\n0 0.5\n0.005 0.45\n");
    page.use = 1;
    state.Rr1 = -1;
    state.Rr2 = 1;
    state.Zr1 = -0.5;
    state.Zr2 = 0.5;
    const TraceResult result = Run();
    EXPECT_EQ(result.Outcome, RunOutcome::Done);
    EXPECT_EQ(result.StoppedLines, 1);
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points.size(), static_cast<std::size_t>(kMaxStepsPerLine));
    EXPECT_LT(lines[1].points.size(), 1000u);
}

TEST_F(FieldLinesTest, CancelledRunLeavesTheEarlierFile)
{
    Write("BLines.txt", "old\n");
    Magnet(kRing);
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Cancel = &cancel;
    control.Progress = [&](double f) {
        if (f >= 0.5)
            cancel = true;
    };
    EXPECT_EQ(Run(control).Outcome, RunOutcome::Cancelled);
    EXPECT_EQ(Read("BLines.txt"), "old\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"BLines.txt", "Mag.txt"}));
}

}  // namespace
