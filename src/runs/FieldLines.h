#pragma once
// The field-line tracer behind "B Lines" Run: start points (evenly spaced, or the line-data
// section of the magnet data file), fixed-length steps along B until a line leaves the range,
// the field-line file, and the frame, coils and lines drawn on the page.

#include "drawing/Surface.h"
#include "model/RunState.h"
#include "runs/RunControl.h"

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
};

// Expects ReadMagnetData to have left state.MagStream open; closes it in every case. Writes
// state.BLinesFileName through a temporary file. Throws InputError for bad line data, a negative
// line count, default start points with no coils, or a file that cannot be written.
TraceResult TraceFieldLines(RunState& state, LinesPage& page, Surface& surface, const RunControl& control);
