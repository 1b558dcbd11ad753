#pragma once
// The field-line tracer behind "B Lines" Run: start points (evenly spaced, or the line-data
// section of the magnet data file), fixed-length steps along B until a line leaves the range,
// the field-line file, and the frame, coils and lines drawn on the page.

#include "drawing/Surface.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/MagnetReader.h"
#include "runs/RunState.h"
#include "infra/RunControl.h"
#include "runs/RunInputs.h"

#include <vector>

// What "B Lines" Run is asked for besides the run state.
struct LinesOptions {
    int UseLineData = 0;  // 1 when "Use Line Data from Data File" is ticked
    int NLines = kDefaultNLines;
};

// A line still inside the range after this many steps (one that closes on itself) ends there.
inline constexpr int kMaxStepsPerLine = 100000;

struct LinePoint {
    double r = 0, z = 0;
};

// A start point that gave no line: the file has only its separator record.
struct EmptyLine {
    int Index = 0;  // from 0, in start-point order
    LinePoint Start;
    bool ZeroField = false;  // no field at the start point; otherwise the first step left the range
};

struct TraceResult {
    RunOutcome Outcome = RunOutcome::Done;
    int StoppedLines = 0;  // lines ended by kMaxStepsPerLine
    int NLines = 0;        // lines traced (the count from the page or from the line data)
    std::vector<EmptyLine> Empty;
};

// Which start points gave no line and why, in one sentence; empty when every one gave a line.
std::string EmptyLinesNote(const TraceResult& result);

// What a trace needs besides the evaluator: the range, the start points and the file.
struct TraceInput {
    CalcRange Range;
    std::vector<LinePoint> Starts;
    std::string BLinesFile = kDefaultBLinesFile;
};

// n start points evenly spaced on z = Zr1 from just past the first coil's inner radius to the
// last coil's outer radius. Throws InputError for a negative n, or for n > 0 and no coils
// (`magName` names the file in that message).
std::vector<LinePoint> DefaultStartPoints(const Magnet& magnet, const CalcRange& range, int n,
                                          const std::string& magName);
// The start points of a line-data section.
std::vector<LinePoint> StartPointsFrom(const LineStarts& starts);
// The start points "B Lines" Run uses: the run state's line data, or the default ones.
std::vector<LinePoint> TraceStartPoints(const RunState& state, const LinesOptions& options);

// Traces a line from every start point, writes in.BLinesFile through a temporary file, and draws
// the frame, the coils and the lines on `surface` laid out for its Size(). Throws InputError for
// a range that is not finite or a file that cannot be written. The caller clears the surface.
TraceResult TraceFieldLines(const FieldEvaluator& field, const TraceInput& in, Surface& surface,
                            const RunControl& control);
// The same over the run state (its range, coils, solver, line data and field-line file name).
TraceResult TraceFieldLines(RunState& state, const LinesOptions& options, Surface& surface, const RunControl& control);

// One line, the piece a run is made of: traced from its start point on any thread, then
// written and drawn in line order.

// Strictly inside is inside.
inline bool InsideRange(const CalcRange& range, double r, double z)
{
    return range.Rr1 < r && r < range.Rr2 && range.Zr1 < z && z < range.Zr2;
}

struct TracedLine {
    enum class End { LeftRange, ZeroField, StepLimit, Cancelled };
    // Every point reached, in order (the start point is not one of them). When the line left
    // the range the last point is the first one outside: it is drawn but not written.
    std::vector<LinePoint> Points;
    std::size_t Written = 0;  // the first Written points go to the file
    End Ending = End::LeftRange;
};
