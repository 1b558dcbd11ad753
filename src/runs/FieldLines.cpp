#include "runs/FieldLines.h"

#include "drawing/PixelMath.h"
#include "model/FieldAtPoint.h"
#include "model/InputError.h"
#include "model/MagnetData.h"
#include "runs/OutputFile.h"
#include "runs/OutputFormat.h"
#include "runs/ParallelInOrder.h"
#include "runs/RunField.h"

#include <cmath>

namespace {

// The square frame, in pixels.
constexpr int kFrame = 330;
constexpr int kFrameOffsetX = 30;
constexpr Rgb kCoilColour{0, 0, 255};

void RequireFinite(double v, const char* name)
{
    if (!std::isfinite(v))
        throw InputError(std::string(name) + " must be a finite number, found " + FormatGeneral(v, 6));
}

// Whole pixels per length unit; a range of no width has no scale and gets 0.
int WholeScale(double pixels, double width)
{
    return width == 0 ? 0 : TruncToInt(pixels / width);
}

// r grows to the right from Rr1 at x0, z upward from Zr1 at y0.
struct LineFrame {
    double Rr1 = 0, Zr1 = 0;
    int x0 = 0, y0 = 0, Sr = 0, Sz = 0;
    int X(double r) const { return TruncToInt((r - Rr1) * Sr + x0); }
    int Y(double z) const { return TruncToInt((Zr1 - z) * Sz + y0); }
};

struct CloseStream {
    TokenReader& stream;
    ~CloseStream() { stream.Close(); }
};

TracedLine TraceLine(const RunField& field, const TraceRange& range, double stepLength, LinePoint start,
                     const RunControl& control, const std::function<void(const LinePoint&, std::size_t index)>& onPoint)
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
        r = r + stepLength * f.Br / f.Bmag;
        z = z + stepLength * f.Bz / f.Bmag;
        line.Points.push_back({r, z});
        if (onPoint)
            onPoint(line.Points.back(), line.Points.size() - 1);
        if (!range.Inside(r, z)) {
            line.Ending = TracedLine::End::LeftRange;
            break;
        }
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
    LinePoint start;
    TracedLine line;
    std::string records;  // its point records
};

}  // namespace

TracedLine TraceFieldLine(const CoilTable& coils, SolverKind solver, const TraceRange& range, double stepLength,
                          LinePoint start, const RunControl& control,
                          const std::function<void(const LinePoint&, std::size_t index)>& onPoint)
{
    return TraceLine(RunField(coils, solver, control), range, stepLength, start, control, onPoint);
}

TraceResult TraceFieldLines(RunState& state, LinesPage& page, Surface& surface, const RunControl& control)
{
    CloseStream closer{state.MagStream};
    const TraceRange range{state.Rr1, state.Rr2, state.Zr1, state.Zr2};
    const CoilTable& coils = state.Coils;
    RequireFinite(range.Zr1, "Zr1");
    RequireFinite(range.Zr2, "Zr2");
    RequireFinite(range.Rr1, "Rr1");
    RequireFinite(range.Rr2, "Rr2");

    // Start points: the line-data section, or n points evenly spaced on z = Zr1 from just past
    // the first coil's inner radius to the last coil's outer radius.
    std::vector<double> startR, startZ;
    int n = 0;
    const bool useLineData = page.UseLineData() == 1;
    if (useLineData) {
        ReadLineData(state, startR, startZ);
        n = static_cast<int>(startR.size());
        page.SetNLines(n);
    } else {
        state.MagStream.Close();
        n = page.NLines();
        if (n < 0)
            throw InputError("No. of Lines must not be negative, found " + std::to_string(n));
        if (n > 0 && coils.NCoil < 1)
            throw InputError(state.MagFileName +
                             ": the magnet has no coils, so there are no default start points (they lie between "
                             "the first coil's Rmin and the last coil's Rmax); use line data or 0 lines");
    }
    const double h = n > 0 && !useLineData ? (coils.Rmax[coils.NCoil] - coils.Rmin[1]) / n : 0;
    auto startPoint = [&](int j) {
        if (useLineData)
            return LinePoint{startR[j], startZ[j]};
        return LinePoint{coils.Rmin[1] + (j + 1) * h, range.Zr1};
    };

    const double stepLength = std::fabs(range.Rr2 - range.Rr1) * 0.01;

    // The frame: a square whose lower-left corner is (x0, y0), right of the middle.
    const ClientSize size = surface.Size();
    LineFrame frame;
    frame.Rr1 = range.Rr1;
    frame.Zr1 = range.Zr1;
    frame.x0 = TruncToInt(static_cast<double>((static_cast<long long>(size.width) + 1) / 2 + kFrameOffsetX));
    frame.y0 = TruncToInt(static_cast<double>((static_cast<long long>(size.height) + 1) / 2 + kFrame / 2));
    const int right = TruncToInt(static_cast<double>(frame.x0) + kFrame);
    const int top = TruncToInt(static_cast<double>(frame.y0) - kFrame);
    surface.Rectangle(frame.x0, frame.y0, right, top);
    surface.Text(right, frame.y0, "r");
    surface.Text(TruncToInt(static_cast<double>(frame.x0) - 12), top, "z");
    frame.Sr = WholeScale(kFrame, range.Rr2 - range.Rr1);
    frame.Sz = WholeScale(kFrame, range.Zr2 - range.Zr1);

    for (int i = 1; i <= coils.NCoil; ++i)
        surface.FillRect(frame.X(coils.Rmin[i]), frame.Y(coils.Zmin[i]), frame.X(coils.Rmax[i]),
                         frame.Y(coils.Zmax[i]), kCoilColour);

    OutputFile file;
    file.Open(state.BLinesFileName, "field-line file");
    state.CoilReport.clear();

    TraceResult result;
    result.NLines = n;
    // The lines are traced on all threads, each into a slot, and written and drawn here in line
    // order (line j as soon as lines 0 to j are done), so the file and the picture do not depend
    // on the number of threads.
    const RunField field(coils, state.Solver, control);
    const int threads = field.Threads(control);
    std::vector<LineSlot> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    bool firstRecord = true;
    bool cancelled = false;
    std::string next;
    const bool complete = ParallelInOrder::Run(
        threads,
        [&](int j, int slot) {
            if (j >= n)
                return false;
            slots[static_cast<std::size_t>(slot)].start = startPoint(j);
            return true;
        },
        [&](int, int slot) {
            LineSlot& s = slots[static_cast<std::size_t>(slot)];
            s.line = TraceLine(field, range, stepLength, s.start, control, {});
            s.records.clear();
            for (std::size_t k = 0; k < s.line.Written; ++k) {
                AppendNumber(s.records, s.line.Points[k].r, 10, false);
                AppendNumber(s.records, s.line.Points[k].z, 10, true);
                s.records += '\n';
            }
        },
        [&](int j, int slot) {
            LineSlot& s = slots[static_cast<std::size_t>(slot)];
            const TracedLine& line = s.line;
            if (line.Ending == TracedLine::End::Cancelled) {
                cancelled = true;
                return;
            }
            if (line.Ending == TracedLine::End::StepLimit)
                ++result.StoppedLines;
            for (std::size_t k = 0; k < line.Points.size(); ++k) {
                const LinePoint& p = line.Points[k];
                if (k == 0)
                    surface.MoveTo(frame.X(p.r), frame.Y(p.z));
                surface.LineTo(frame.X(p.r), frame.Y(p.z));
            }
            if (line.Written > 0) {
                file.Write(s.records);
                firstRecord = false;
            }
            // Only the very first record of the file is padded to five characters.
            next.clear();
            AppendField(next, "next", firstRecord ? 5 : 0, false);
            next += '\n';
            firstRecord = false;
            file.Write(next);
            s.line = {};
            control.Report(static_cast<double>(j + 1) / n);
        },
        [&] { return cancelled || control.Cancelled(); });
    if (!complete || cancelled) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }
    if (control.Cancelled()) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }
    file.Commit();
    control.Report(1.0);
    return result;
}
