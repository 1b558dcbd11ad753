/*
 * Runs the flux-line computation and turns its callbacks into output. The ready hook draws the
 * frame and opens the file, the level hook draws one level's contours and writes their records,
 * and the file is committed when the outcome is Done. The hooks share the file, frame and result
 * by reference while ComputeFluxLines runs. The overload for the run state builds the input and
 * the field, then hands over to the first.
 */
#include "runs/FluxLinesRun.h"

#include "runs/RunField.h"

#include "runs/FieldLineFile.h"
#include "infra/OutputFile.h"
#include "runs/TracerFrame.h"

FluxLinesRunResult RunFluxLines(const FieldEvaluator& field, const FluxLinesInput& in, Surface& surface,
                                const RunControl& control)
{
    OutputFile file;
    TracerFrame frame;
    FluxLinesRunResult result;
    result.NLevels = in.NLevels;
    std::string records;
    FluxLinesHooks hooks;
    // Nothing is drawn or opened for a refused run.
    hooks.Ready = [&](const FluxLinesResult&) {
        frame = DrawTracerFrame(surface, in.Range, DrawnParts(field));
        file.Open(in.BLinesFile, "field-line file");
    };
    hooks.LevelDone = [&](const std::vector<FluxContour>& lines) {
        records.clear();
        for (const FluxContour& c : lines) {
            for (std::size_t k = 0; k < c.Points.size(); ++k) {
                const FluxPoint& p = c.Points[k];
                // The first point gets a MoveTo and then a LineTo to the same pixel, so the pen
                // does not join this contour to the one before it.
                if (k == 0)
                    surface.MoveTo(frame.X(p.r), frame.Y(p.z));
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
    if (result.Outcome == RunOutcome::Done) {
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
    const FieldEvaluator field = RunField(state);
    const FluxLinesRunResult result = RunFluxLines(field, in, surface, control);
    // Emptied after a cancelled run as well as a finished one; an exception from the run skips
    // this line and the report stays.
    state.CoilReport.clear();
    return result;
}
