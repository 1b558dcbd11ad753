#include "drawing/PlotPictures.h"

#include "drawing/PageLayout.h"
#include "drawing/PixelMath.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <istream>
#include <string>

namespace {

// The plot module's own constants: PI to ten significant digits, and the degree factor the arrow
// heads use.
constexpr double PI = 3.141592654;
const double DEG = PI / 180;

constexpr Rgb kBlack{0, 0, 0};

// Whole pixels per unit: trunc(side / (v2 - v1)); a range of zero width gets 0, which puts
// every point on the origin's column or row.
int ScaleFor(long long side, double v1, double v2) { return WholeScale(static_cast<double>(side), v2 - v1); }

PlotFrame FrameFor(const PlotInputs& in)
{
    PlotFrame frame;
    frame.PlotR1 = in.Rr1;
    frame.PlotR2 = in.Rr2;
    frame.PlotZ1 = in.Zr1;
    frame.PlotZ2 = in.Zr2;
    return frame;
}

void FillSection(Surface& surface, const PlotFrame& frame, double rMin, double zMin, double rMax, double zMax)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    frame.MapToPixel(rMin, zMin, x1, y1);
    frame.MapToPixel(rMax, zMax, x2, y2);
    surface.FillRect(x1, y1, x2, y2, kCoilColour);
}

// A double read the way a stream extracts it; a failed read leaves the old value in place.
void ReadNumber(std::istream& in, double& v)
{
    double t = 0;
    if (in >> t)
        v = t;
}

}  // namespace

void PlotFrame::MapToPixel(double r, double z, int& x, int& y) const
{
    x = TruncToInt((r - PlotR1) * PlotScaleR + PlotOriginX);
    y = TruncToInt((PlotZ1 - z) * PlotScaleZ + PlotOriginY);
}

PlotFrame StartCentredPlot(Surface& surface, const PlotInputs& in)
{
    PlotFrame frame = FrameFor(in);
    const CentredPlotLayout l = CentredPlotLayoutFor(surface.Size());
    const long long cx = l.cx, cy = l.cy, a = l.a;

    frame.PlotOriginX = NarrowToInt(cx);
    frame.PlotOriginY = NarrowToInt(cy);
    surface.Rectangle(NarrowToInt(cx - a), NarrowToInt(cy - a), NarrowToInt(cx + a), NarrowToInt(cy + a));
    surface.Text(l.rLabel.x, l.rLabel.y, "r");
    surface.Text(l.zLabel.x, l.zLabel.y, "z");
    frame.PlotScaleR = ScaleFor(a, frame.PlotR1, frame.PlotR2);
    frame.PlotScaleZ = ScaleFor(a, frame.PlotZ1, frame.PlotZ2);

    for (const Coil& c : in.Coils) {
        FillSection(surface, frame, c.Rmin, c.Zmin, c.Rmax, c.Zmax);
        FillSection(surface, frame, -c.Rmin, c.Zmin, -c.Rmax, c.Zmax);
    }

    // The axis lines, over the coils: r = PlotR1 as a line, z = PlotZ1 as a fill 1 pixel high
    // and 2a long.
    surface.MoveTo(NarrowToInt(cx), NarrowToInt(cy - a));
    surface.LineTo(NarrowToInt(cx), NarrowToInt(cy + a));
    surface.FillRect(NarrowToInt(cx - a), NarrowToInt(cy), NarrowToInt(cx - a + 2 * a), NarrowToInt(cy + 1), kBlack);
    return frame;
}

PlotFrame StartCornerPlot(Surface& surface, const PlotInputs& in)
{
    PlotFrame frame = FrameFor(in);
    const CornerPlotLayout l = CornerPlotLayoutFor(surface.Size());
    const long long ox = l.ox, oy = l.oy, d = l.d;

    frame.PlotOriginX = NarrowToInt(ox);
    frame.PlotOriginY = NarrowToInt(oy);
    surface.Rectangle(NarrowToInt(ox), NarrowToInt(oy - d), NarrowToInt(ox + d), NarrowToInt(oy));
    surface.Text(l.rLabel.x, l.rLabel.y, "r");
    surface.Text(l.zLabel.x, l.zLabel.y, "z");
    frame.PlotScaleR = ScaleFor(d, frame.PlotR1, frame.PlotR2);
    frame.PlotScaleZ = frame.PlotScaleR;

    for (const Coil& c : in.Coils)
        FillSection(surface, frame, c.Rmin, c.Zmin, c.Rmax, c.Zmax);
    return frame;
}

bool DrawFieldLinePass(Surface& surface, const PlotFrame& frame, std::istream& in, double rSign, double zSign,
                       std::size_t* budget)
{
    double r = 0, z = 0;
    bool penUp = true;
    for (;;) {
        ReadNumber(in, r);
        ReadNumber(in, z);
        // Clearing a read error and reading on would fail again without end.
        if (in.bad())
            return false;
        if (in.fail()) {
            penUp = true;
            in.clear();
            in.ignore(1);
            ReadNumber(in, r);
            ReadNumber(in, z);
        }
        // Every round either reads a pair, discards a character, or ends here.
        if (in.bad())
            return false;
        if (in.fail() && in.eof())
            break;
        if (budget != nullptr) {
            if (*budget == 0)
                continue;
            --*budget;
        }
        int x = 0, y = 0;
        frame.MapToPixel(rSign * r, zSign * z, x, y);
        if (penUp)
            surface.MoveTo(x, y);
        surface.LineTo(x, y);
        penUp = false;
    }
    return true;
}

PlotFrame DrawFieldLinePlot(Surface& surface, const PlotInputs& in, const std::string& bLinesFile, FileReading* reading)
{
    const PlotFrame frame = StartCentredPlot(surface, in);
    static constexpr double kSigns[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    // Each mirror image shows the same lines.
    bool cut = false;
    for (const auto& sign : kSigns) {
        std::ifstream file(bLinesFile);
        std::size_t budget = kMaxPlotLinePoints / 4;
        if (!DrawFieldLinePass(surface, frame, file, sign[0], sign[1], &budget)) {
            if (reading != nullptr)
                reading->ReadError = true;
            break;
        }
        cut = cut || budget == 0;
    }
    if (cut)
        surface.Text(5, 5, "The plot shows the field lines' first " + std::to_string(kMaxPlotLinePoints / 4) +
                               " points: it draws at most " + std::to_string(kMaxPlotLinePoints));
    return frame;
}

FileReading DrawVectorRecords(Surface& surface, const PlotFrame& frame, std::istream& in, double FieldStepZ,
                              double FieldMaxB)
{
    FileReading reading;
    const bool opened = !in.fail();  // a file that could not be opened has nothing to read
    std::streampos start = in.tellg();
    double r = 0, z = 0, angle = 0, m = 0;
    while (in >> r >> z >> angle >> m) {
        // FieldMaxB is 0 only when every magnitude written was 0: no arrow has a length then.
        const double h = FieldMaxB == 0 ? 0.0 : m * 0.5 * FieldStepZ * 2 / FieldMaxB;
        const double r1 = r + h * std::cos(angle + PI);
        const double z1 = z + h * std::sin(angle + PI);
        const double r2 = r + h * std::cos(angle);
        const double z2 = z + h * std::sin(angle);
        if (reading.Records < kMaxPlotArrows)
            DrawArrow(surface, frame, r1, z1, r2, z2, kArrowColour);
        ++reading.Records;
        start = in.tellg();
    }
    if (reading.Records > kMaxPlotArrows)
        surface.Text(5, 5, "The plot shows the first " + std::to_string(kMaxPlotArrows) + " of " +
                               std::to_string(reading.Records) + " arrows: it draws at most " +
                               std::to_string(kMaxPlotArrows));
    if (in.bad()) {
        reading.ReadError = true;
    } else if (opened && !in.eof()) {
        // Stopped short of the end, at a text the stream does not take for a number (a record
        // cut short by the end of the input is not one of these): the record as the file has it.
        in.clear();
        if (start != std::streampos(-1))
            in.seekg(start);
        std::getline(in >> std::ws, reading.Token);
        reading.Unusable = true;
    }
    return reading;
}

PlotFrame DrawVectorPlot(Surface& surface, const PlotInputs& in, const std::string& bVectFile, double FieldStepZ,
                         double FieldMaxB, FileReading* reading)
{
    const PlotFrame frame = StartCornerPlot(surface, in);
    std::ifstream file(bVectFile);
    const FileReading read = DrawVectorRecords(surface, frame, file, FieldStepZ, FieldMaxB);
    if (reading != nullptr)
        *reading = read;
    return frame;
}

void DrawArrow(Surface& surface, const PlotFrame& frame, double r1, double z1, double r2, double z2, Rgb colour)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    frame.MapToPixel(r1, z1, x1, y1);
    frame.MapToPixel(r2, z2, x2, y2);
    surface.SelectPen(colour);
    surface.MoveTo(x1, y1);
    surface.LineTo(x2, y2);
    DrawArrowHead(surface, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                  static_cast<float>(y2));
    surface.RestorePen();
}

void DrawArrowHead(Surface& surface, float x1, float y1, float x2, float y2)
{
    surface.MoveTo(TruncToInt(x1), TruncToInt(y1));
    surface.LineTo(TruncToInt(x2), TruncToInt(y2));

    const double alpha = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x1 - x2));
    const double phi = 20 * DEG;
    const float dx1 = static_cast<float>(std::cos(alpha - phi) * 5);
    const float dy1 = static_cast<float>(std::sin(alpha - phi) * 5);
    const float dx2 = static_cast<float>(std::cos(alpha + phi) * 5);
    const float dy2 = static_cast<float>(std::sin(alpha + phi) * 5);

    surface.LineTo(TruncToInt(x2 + dx1), TruncToInt(y2 + dy1));
    surface.MoveTo(TruncToInt(x2), TruncToInt(y2));
    surface.LineTo(TruncToInt(x2 + dx2), TruncToInt(y2 + dy2));
}
