/*
 * Traces field lines from a list of start points, writes their points to a file and draws them in
 * a frame on the page. A run state is first turned into a range, start points and a field
 * evaluator, then takes the same path as a caller that brings its own evaluator. Workers trace and
 * format each line in a slot of their own; one ordered step alone writes, draws and counts the
 * lines. The file is committed only after the last line, so a cancelled run ends without it.
 */
#include "runs/FieldLines.h"

#include "runs/RunField.h"

#include "drawing/PixelMath.h"
#include "model/data/InputError.h"
#include "runs/MagnetData.h"
#include "runs/FieldLineFile.h"
#include "infra/OutputFile.h"
#include "infra/OutputFormat.h"
#include "infra/ParallelInOrder.h"
#include "runs/TracerFrame.h"

#include <cmath>

namespace {

// Steps of `stepLength` along B from `start` until a point is not strictly inside the range, the
// field is zero (or not a finite number: the step has no direction), kMaxStepsPerLine points have
// been written, or the run is cancelled.
TracedLine TraceLine(const FieldEvaluator& field, const CalcRange& range, double stepLength, LinePoint start,
                     const RunControl& control)
{
    TracedLine line;
    double r = start.r, z = start.z;
    for (;;) {
        if (control.Cancelled()) {
            line.Ending = TracedLine::End::Cancelled;
            break;
        }
        const FieldSample f = field.At(r, z);
        // A zero field gives the step no direction: the line ends where it stands.
        if (!(f.Bmag > 0) || !std::isfinite(f.Bmag)) {
            line.Ending = TracedLine::End::ZeroField;
            break;
        }
        // Dividing by Bmag leaves only the direction, so a step is equally long in weak and strong
        // field. With stepLength 0.5, Br 3, Bz 4 and Bmag 5 the point moves by 0.3 in r and 0.4 in
        // z.
        r = r + stepLength * f.Br / f.Bmag;
        z = z + stepLength * f.Bz / f.Bmag;
        line.Points.push_back({r, z});
        // The test comes after the push, so the point outside is kept for the drawing. A NaN
        // coordinate fails every comparison in InsideRange and also ends the line here.
        if (!InsideRange(range, r, z)) {
            line.Ending = TracedLine::End::LeftRange;
            break;
        }
        // Counted only once the point is known to be inside: a line that leaves at its first step
        // has one point and Written 0.
        line.Written = line.Points.size();
        if (line.Written >= static_cast<std::size_t>(kMaxStepsPerLine)) {
            line.Ending = TracedLine::End::StepLimit;
            break;
        }
    }
    return line;
}

// One traced line on its way from a worker to the file and the page.
struct LineSlot {
    // Set when the line is handed out, read by the worker, and read again by the ordered step to
    // report an empty line.
    LinePoint start;
    TracedLine line;
    std::string records;  // its point records
};

}  // namespace

std::vector<LinePoint> DefaultStartPoints(const Magnet& magnet, const CalcRange& range, int n,
                                          const std::string& magName)
{
    if (n < 0)
        throw InputError("No. of Lines must not be negative, found " + std::to_string(n));
    if (n > kMaxLines)
        throw InputError("No. of Lines must be at most " + std::to_string(kMaxLines) + ", found " + std::to_string(n));
    // Zero lines are allowed without coils; front() and back() below need at least one coil.
    if (n > 0 && magnet.Coils.empty())
        throw InputError(magName + ": the magnet has no coils, so there are no default start points (they lie between "
                                   "the first coil's Rmin and the last coil's Rmax); use line data or 0 lines");
    std::vector<LinePoint> starts;
    if (n == 0)
        return starts;
    const double first = magnet.Coils.front().Rmin;
    // With a first Rmin of 10, a last Rmax of 30 and n = 4, h is 5 and the points lie at r = 15,
    // 20, 25 and 30. First and last mean the order of the coil list, not the order of the radii.
    const double h = (magnet.Coils.back().Rmax - first) / n;
    // The points lie on the edge z = Zr1, which InsideRange does not count as inside. TraceLine
    // tests only the points after a step, so a line gets going where B leads into the range.
    for (int j = 0; j < n; ++j)
        starts.push_back({first + (j + 1) * h, range.Zr1});
    return starts;
}

std::vector<LinePoint> StartPointsFrom(const LineStarts& in)
{
    std::vector<LinePoint> starts;
    // R and Z are paired by index and the longer list's tail is ignored: 3 radii and 2 heights
    // give 2 points.
    for (std::size_t k = 0; k < in.R.size() && k < in.Z.size(); ++k)
        starts.push_back({in.R[k], in.Z[k]});
    return starts;
}

std::vector<LinePoint> TraceStartPoints(const RunState& state, const LinesOptions& options)
{
    // With line data NLines is not used: the section alone sets the count, which is held to the
    // same limit as the default points.
    if (options.UseLineData == 1) {
        std::vector<LinePoint> starts = StartPointsFrom(ReadLineStarts(state.MagTail));
        if (starts.size() > static_cast<std::size_t>(kMaxLines))
            throw InputError(state.MagFileName + ": the line data has " + std::to_string(starts.size()) +
                             " start points; a run traces at most " + std::to_string(kMaxLines));
        return starts;
    }
    return DefaultStartPoints(SourceOutlines(state), {state.Zr1, state.Zr2, state.Rr1, state.Rr2}, options.NLines,
                              state.MagFileName);
}

std::string EmptyLinesNote(const TraceResult& result)
{
    if (result.Empty.empty())
        return {};
    std::string leave, zero;
    int leaving = 0, zeros = 0;
    for (const EmptyLine& e : result.Empty) {
        // Sorts each start point under its reason, so that one sentence can list both groups.
        // Index counts from 0 and the message from 1.
        std::string& list = e.ZeroField ? zero : leave;
        (e.ZeroField ? zeros : leaving)++;
        if (!list.empty())
            list += ", ";
        list += std::to_string(e.Index + 1) + " (r " + FormatGeneral(e.Start.r, 6) + ", z " +
                FormatGeneral(e.Start.z, 6) + ")";
    }
    std::string text = std::to_string(result.Empty.size()) + " of " + std::to_string(result.NLines) +
                       " start points gave no line:";
    if (leaving > 0)
        text += std::string(leaving == 1 ? " start point " : " start points ") + leave +
                (leaving == 1 ? ", where" : ", where each") +
                " B points out of the range, so the first step leaves it";
    // The semicolon is needed only when the other group has already been named.
    if (zeros > 0)
        text += std::string(leaving > 0 ? ";" : "") + (zeros == 1 ? " start point " : " start points ") + zero +
                ", where there is no field to follow";
    return text + ".";
}

TraceResult TraceFieldLines(RunState& state, const LinesOptions& options, Surface& surface, const RunControl& control)
{
    TraceInput in;
    in.Range = {state.Zr1, state.Zr2, state.Rr1, state.Rr2};
    // The range and the start points are checked before RunField, so bad input is refused before
    // any work on the field.
    RequireFiniteRange(in.Range);
    in.Starts = TraceStartPoints(state, options);
    in.BLinesFile = state.BLinesFileName;
    const std::optional<FieldEvaluator> field = RunField(state, control);
    // No evaluator means the run was cancelled while the field was prepared; neither the surface
    // nor the file has been touched yet.
    if (!field) {
        TraceResult cancelled;
        cancelled.Outcome = RunOutcome::Cancelled;
        return cancelled;
    }
    const TraceResult result = TraceFieldLines(*field, in, surface, control);
    // Reached when the trace returns, cancelled or not; an exception passes it by and leaves the
    // report in place.
    state.CoilReport.clear();
    return result;
}

TraceResult TraceFieldLines(const FieldEvaluator& field, const TraceInput& in, Surface& surface,
                            const RunControl& control)
{
    const CalcRange& range = in.Range;
    RequireFiniteRange(range);
    const int n = static_cast<int>(in.Starts.size());

    // One hundredth of the range's width in r, whatever its height: 0 to 50 gives steps of 0.5. At
    // zero width the step is 0, but no point is then strictly inside, so each line still ends at
    // once.
    const double stepLength = std::fabs(range.Rr2 - range.Rr1) * 0.01;

    // The frame: a square whose lower-left corner is (x0, y0), right of the middle.
    const TracerFrame frame = DrawTracerFrame(surface, range, DrawnParts(field));

    OutputFile file;
    file.Open(in.BLinesFile, "field-line file");

    TraceResult result;
    result.NLines = n;
    // The lines are traced on all threads, each into a slot, and written and drawn here in line
    // order (line j as soon as lines 0 to j are done), so the file and the picture do not depend
    // on the number of threads.
    const int threads = RunThreadCount(control.Threads);
    std::vector<LineSlot> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    bool firstRecord = true;
    bool cancelled = false;
    std::string next;
    double drawn = 0;  // points on the page
    int drawnLines = 0;
    // The four callbacks hand out a line, trace it on a worker, take it in line order, and tell
    // whether to stop.
    const bool complete = ParallelInOrder::Run(
        threads,
        [&](int j, int slot) {
            if (j >= n)
                return false;
            slots[static_cast<std::size_t>(slot)].start = in.Starts[static_cast<std::size_t>(j)];
            return true;
        },
        [&](int, int slot) {
            LineSlot& s = slots[static_cast<std::size_t>(slot)];
            s.line = TraceLine(field, range, stepLength, s.start, control);
            // Slots are reused, so the text of an earlier line may still be here.
            s.records.clear();
            for (std::size_t k = 0; k < s.line.Written; ++k)
                AppendPointRecord(s.records, s.line.Points[k].r, s.line.Points[k].z);
        },
        [&](int j, int slot) {
            LineSlot& s = slots[static_cast<std::size_t>(slot)];
            const TracedLine& line = s.line;
            // A line cut short by a cancel is dropped whole, before it is counted, drawn or
            // written.
            if (line.Ending == TracedLine::End::Cancelled) {
                cancelled = true;
                return;
            }
            if (line.Ending == TracedLine::End::StepLimit)
                ++result.StoppedLines;
            if (line.Written == 0)
                result.Empty.push_back({j, s.start, line.Ending == TracedLine::End::ZeroField});
            // Lines in order while the page has room; the first that would overflow it ends the drawing.
            if (drawnLines == j && drawn + static_cast<double>(line.Points.size()) <= kMaxDrawnPoints) {
                drawn += static_cast<double>(line.Points.size());
                ++drawnLines;
                // The curve begins at the first point reached, not at the start point, so a line
                // of one point gives only a stroke onto itself.
                for (std::size_t k = 0; k < line.Points.size(); ++k) {
                    const LinePoint& p = line.Points[k];
                    if (k == 0)
                        surface.MoveTo(frame.X(p.r), frame.Y(p.z));
                    surface.LineTo(frame.X(p.r), frame.Y(p.z));
                }
            }
            if (line.Written > 0) {
                file.Write(s.records);
                firstRecord = false;
            }
            next.clear();
            AppendNextRecord(next, firstRecord);
            firstRecord = false;
            file.Write(next);
            // Lets go of the points now, up to 100000 of them, rather than when the slot is next
            // used.
            s.line = {};
            // n is at least 1 here, since a line was handed out.
            control.Report(static_cast<double>(j + 1) / n);
        },
        [&] { return cancelled || control.Cancelled(); });
    if (!complete || cancelled) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }
    // Catches a cancel that came after the last line was taken, while the earlier file can still
    // be kept.
    if (control.Cancelled()) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }
    if (drawnLines < n)
        surface.Text(5, 5, "The page shows the first " + std::to_string(drawnLines) + " of " + std::to_string(n) +
                               " lines: it draws at most " + std::to_string(static_cast<long>(kMaxDrawnPoints)) +
                               " points");
    file.Commit();
    // Full progress is reported only once the file is in place; with no start points this is the
    // only report made here.
    control.Report(1.0);
    return result;
}
