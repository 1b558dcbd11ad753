#pragma once
// The field-line tracer behind "B Lines" Run: start points (evenly spaced, or the line-data
// section of the magnet data file), fixed-length steps along B until a line leaves the range,
// the field-line file, and the frame, coils and lines drawn on the page.

#include "drawing/Surface.h"
#include "model/RunState.h"
#include "runs/RunControl.h"

#include <functional>
#include <vector>

// What the tracer needs of its page.
class LinesPage {
public:
    virtual ~LinesPage() = default;
    virtual int UseLineData() const = 0;  // 1 when "Use Line Data from Data File" is ticked
    virtual int NLines() const = 0;
    // Stores the count read from the data file and shows it at once (called before any line is
    // traced; may be called on the run's thread).
    virtual void SetNLines(int n) = 0;
};

// A line still inside the range after this many steps (one that closes on itself) ends there.
inline constexpr int kMaxStepsPerLine = 100000;

struct TraceResult {
    RunOutcome Outcome = RunOutcome::Done;
    int StoppedLines = 0;  // lines ended by kMaxStepsPerLine
    int NLines = 0;        // lines traced (the count from the page or from the line data)
};

// Expects ReadMagnetData to have left state.MagStream open; closes it in every case. Writes
// state.BLinesFileName through a temporary file. Throws InputError for bad line data, a negative
// line count, default start points with no coils, or a file that cannot be written.
// The caller clears the surface first.
TraceResult TraceFieldLines(RunState& state, LinesPage& page, Surface& surface, const RunControl& control);

// One line, the piece a run is made of: TraceFieldLine follows the field from a start point,
// and the run then writes and draws its points in line order.

struct TraceRange {
    double Rr1 = 0, Rr2 = 0, Zr1 = 0, Zr2 = 0;
    bool Inside(double r, double z) const { return Rr1 < r && r < Rr2 && Zr1 < z && z < Zr2; }
};

struct LinePoint {
    double r = 0, z = 0;
};

struct TracedLine {
    enum class End { LeftRange, ZeroField, StepLimit, Cancelled };
    // Every point reached, in order (the start point is not one of them). When the line left
    // the range the last point is the first one outside: it is drawn but not written.
    std::vector<LinePoint> Points;
    std::size_t Written = 0;  // the first Written points go to the file
    End Ending = End::LeftRange;
};

// Steps of `stepLength` along B from (r0, z0) until a point is not strictly inside the range, the
// field is zero (or not a finite number: the step has no direction), kMaxStepsPerLine points
// have been written, or the run is cancelled. `onPoint`, when given, sees each point as soon as
// it is reached (index 0 first), so a page can show the line while it is traced.
TracedLine TraceFieldLine(const CoilTable& coils, SolverKind solver, const TraceRange& range, double stepLength,
                          LinePoint start, const RunControl& control,
                          const std::function<void(const LinePoint&, std::size_t index)>& onPoint = {});
