/*
 * Turns the contours of equal flux into a field-line file and a drawing in one pass. The run over
 * a state checks the level count, builds the field and hands over to the run over an evaluator,
 * which passes two hooks to ComputeFluxLines. The first hook sets the frame and opens the file,
 * and the second uses both for each level, so it must come first. The file takes the place of the
 * old one only at the commit after a finished run.
 */
#include "runs/FluxLinesRun.h"

#include "runs/RunField.h"

#include "model/data/InputError.h"
#include "runs/FieldLineFile.h"
#include "infra/OutputFile.h"
#include "runs/TracerFrame.h"

namespace {

// Tests the upper bound alone: 100000 passes and 100001 throws, while zero or a negative count
// goes on to ComputeFluxLines.
void CheckLevelCount(int levels)
{
    if (levels > kMaxLines)
        throw InputError("No. of Lines must be at most " + std::to_string(kMaxLines) +
                         " for equal-flux lines (it is the number of levels), found " + std::to_string(levels));
}

}  // namespace

FluxLinesRunResult RunFluxLines(const FieldEvaluator& field, const FluxLinesInput& in, Surface& surface,
                                const RunControl& control)
{
    CheckLevelCount(in.NLevels);
    OutputFile file;
    TracerFrame frame;
    FluxLinesRunResult result;
    result.NLevels = in.NLevels;
    std::string records;
    double drawn = 0;  // points on the page
    int drawnLevels = 0, levels = 0;
    FluxLinesHooks hooks;
    // Nothing is drawn or opened for a refused run.
    hooks.Ready = [&](const FluxLinesResult&) {
        frame = DrawTracerFrame(surface, in.Range, DrawnParts(field));
        file.Open(in.BLinesFile, "field-line file");
    };
    hooks.LevelDone = [&](const std::vector<FluxContour>& lines) {
        records.clear();
        // Levels in order while the page has room; the first that would overflow it ends the drawing.
        double points = 0;
        for (const FluxContour& c : lines)
            points += static_cast<double>(c.Points.size());
        // Once a level is skipped, drawnLevels stays behind levels, so no later level is drawn
        // even if it would fit. With levels of 400000, 500000, 200000 and 50000 points, the third
        // would make 1100000 and is left out, and so is the fourth.
        const bool draw = drawnLevels == levels++ && drawn + points <= kMaxDrawnPoints;
        if (draw) {
            drawn += points;
            ++drawnLevels;
        }
        for (const FluxContour& c : lines) {
            for (std::size_t k = 0; k < c.Points.size(); ++k) {
                const FluxPoint& p = c.Points[k];
                if (draw && k == 0)
                    surface.MoveTo(frame.X(p.r), frame.Y(p.z));
                if (draw)
                    surface.LineTo(frame.X(p.r), frame.Y(p.z));
                AppendPointRecord(records, p.r, p.z);
            }
            // Every line has points, so no "next" is ever the file's first record.
            AppendNextRecord(records, false);
            ++result.NLines;
            result.StoppedLines += c.Capped;
        }
        file.Write(records);
    };
    const FluxLinesResult lines = ComputeFluxLines(field, in.Range, in.NLevels, control, hooks);
    result.Outcome = lines.Outcome;
    // A cancelled run gets neither the note nor the commit.
    if (result.Outcome == RunOutcome::Done) {
        if (drawnLevels < levels)
            surface.Text(5, 5, "The page shows the first " + std::to_string(drawnLevels) + " of " +
                                   std::to_string(levels) + " levels: it draws at most " +
                                   std::to_string(static_cast<long>(kMaxDrawnPoints)) + " points");
        file.Commit();
        control.Report(1.0);
    }
    return result;
}

FluxLinesRunResult RunFluxLines(RunState& state, int nLevels, Surface& surface, const RunControl& control)
{
    FluxLinesInput in;
    in.Range = {state.Zr1, state.Zr2, state.Rr1, state.Rr2};
    in.NLevels = nLevels;
    in.BLinesFile = state.BLinesFileName;
    CheckLevelCount(nLevels);  // before the iron is solved
    const std::optional<FieldEvaluator> field = RunField(state, control);
    if (!field) {
        FluxLinesRunResult cancelled;
        cancelled.Outcome = RunOutcome::Cancelled;
        return cancelled;
    }
    const FluxLinesRunResult result = RunFluxLines(*field, in, surface, control);
    // Reached after a run cancelled during the contours too, but not when RunField gave no field
    // or something threw.
    state.CoilReport.clear();
    return result;
}
