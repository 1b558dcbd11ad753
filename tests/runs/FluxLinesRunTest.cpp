/*
 * Runs RunFluxLines on a two-coil magnet and checks its file, its drawing and what it leaves when
 * it cannot finish. The expected output comes from other functions: the contours from
 * ComputeFluxLines, the frame from TraceFieldLines run without start points. The second test goes
 * through refusals, a failed write and a cancel, and the old file must outlast them all.
 */
#include "../runs/RunFolder.h"

#include "runs/FluxLinesRun.h"
#include "drawing/DisplayList.h"
#include "model/data/InputError.h"
#include "runs/FieldLines.h"
#include "infra/OutputFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

const Magnet kExample{{{-5, 5, 0, 3, 40, 1, -9550}, {-5, 5, 5, 10, 40, 1, 9550}}};

class FluxLinesRun : public RunFolder {
protected:
    FluxLinesInput Input(int levels) const
    {
        FluxLinesInput in;
        in.Range.Zr1 = -30;  // the whole magnet: closed lines around both sheets
        in.NLevels = levels;
        in.BLinesFile = Path("BLines.txt");
        return in;
    }

    FieldEvaluator field{kExample, SolverKind::Exact};
    DisplayList list{ClientSize{700, 400}};
};

TEST_F(FluxLinesRun, WritesTheTracedLinesFileFormatAndDrawsInTheTracersFrame)
{
    const FluxLinesInput in = Input(7);
    const FluxLinesRunResult run = RunFluxLines(field, in, list, RunControl{});
    ASSERT_EQ(run.Outcome, RunOutcome::Done);
    // Computes the contours again from the same arguments, so the test relies on equal input
    // giving equal points.
    const FluxLinesResult lines = ComputeFluxLines(field, in.Range, 7, RunControl{});
    ASSERT_EQ(run.NLines, static_cast<int>(lines.Contours.size()));
    EXPECT_EQ(run.NLevels, 7);
    EXPECT_EQ(run.StoppedLines, 0);

    // Per line: its points as the traced lines write them (%.5g in fields of 10), then "next".
    std::string expected;
    for (const FluxContour& c : lines.Contours) {
        for (const FluxPoint& p : c.Points) {
            std::string record;
            AppendNumber(record, p.r, 10, false);
            AppendNumber(record, p.z, 10, true);
            // Two fields of 10 make 20 only if both numbers fit; -1.2345e-05, for one, takes 11
            // characters.
            ASSERT_EQ(record.size(), 20u) << record;
            expected += record + "\n";
        }
        expected += "next\n";
    }
    EXPECT_EQ(Read("BLines.txt"), expected);
    EXPECT_EQ(Names(), std::vector<std::string>{"BLines.txt"});

    // The tracer's frame, labels and coils first (a trace from no start points draws just those),
    // then each line from a move to its first point.
    DisplayList tracer{ClientSize{700, 400}};
    TraceInput none;
    none.Range = in.Range;
    none.BLinesFile = Path("traced.txt");
    // Comes after the check of the folder's names, because this run has an output file of its own.
    TraceFieldLines(field, none, tracer, RunControl{});
    const std::vector<DrawOp> frame = tracer.Ops(), ops = list.Ops();
    // std::equal below reads as many ops from list as the frame has, so list must be at least that
    // long.
    ASSERT_GT(ops.size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), ops.begin()));
    std::size_t k = frame.size();
    for (const FluxContour& c : lines.Contours) {
        ASSERT_LT(k, ops.size());
        EXPECT_EQ(ops[k].kind, DrawOp::Kind::MoveTo);
        // A line takes one move and one op per point, so k lands on the next line's move, or on
        // the end after the last line.
        k += 1 + c.Points.size();
    }
    EXPECT_EQ(k, ops.size());
}

TEST_F(FluxLinesRun, RefusedOrCancelledRunsLeaveTheOldFile)
{
    Write("BLines.txt", "old\n");
    // Refused: nothing is drawn either.
    EXPECT_THROW(RunFluxLines(field, Input(0), list, RunControl{}), InputError);
    // The refusals go first, while list is still empty, so a count of 0 proves that they drew
    // nothing.
    EXPECT_EQ(list.Count(), 0u);
    FluxLinesInput flat = Input(5);
    flat.Range.Zr2 = flat.Range.Zr1;
    EXPECT_THROW(RunFluxLines(field, flat, list, RunControl{}), InputError);
    const FieldEvaluator none{Magnet{}, SolverKind::Exact};
    EXPECT_THROW(RunFluxLines(none, Input(5), list, RunControl{}), InputError);
    EXPECT_EQ(list.Count(), 0u);
    // A file that cannot be written.
    FluxLinesInput nowhere = Input(5);
    nowhere.BLinesFile = Path("no/such/folder/BLines.txt");
    EXPECT_THROW(RunFluxLines(field, nowhere, list, RunControl{}), InputError);
    // Cancelled halfway.
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Cancel = &cancel;
    control.Progress = [&](double f) {
        if (f > 0.5)
            cancel = true;
    };
    // A cancel is reported through the outcome, not by an exception.
    EXPECT_EQ(RunFluxLines(field, Input(5), list, control).Outcome, RunOutcome::Cancelled);
    EXPECT_EQ(Read("BLines.txt"), "old\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"BLines.txt"});
}

}  // namespace
