#pragma once
// Where the pages' pictures stand, as functions of the client size: the frames, scales and label
// places of the field map ("B Field"), the tracer ("B Lines") and the two plot layouts ("Plot").
// The runs and the plot pictures draw with these; the pages check with them that a window size
// leaves every frame and label clear of the controls.

#include "drawing/PixelMath.h"
#include "drawing/Surface.h"

#include <climits>

// Layout arithmetic is done in 64 bits so that no client size can overflow it; the results are
// narrowed here.
inline int NarrowToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Whole pixels per length unit: trunc(pixels / width). A range of no width has no scale: 0.
inline int WholeScale(double pixels, double width) { return width == 0 ? 0 : TruncToInt(pixels / width); }

struct LabelPlace {
    int x = 0, y = 0;  // top-left corner of the text
};

// The side of the runs' square frames, and the field map's gauss scale.
inline constexpr int kRunFrameSide = 330;
inline constexpr int kRunFrameOffsetX = 30;  // the frame's left edge, right of the client centre
inline constexpr double kMapPixelsPerB = 5.0;

// "B Field": the square frame right of the centre, centred vertically, the r axis across its
// middle at y0; "r" 3 pixels past the axis end, "B" 12 pixels left of the top-left corner.
struct FieldMapLayout {
    int x0 = 0, y0 = 0;  // left end of the r axis
    int left = 0, top = 0, right = 0, bottom = 0;
    LabelPlace rLabel, bLabel;
};

inline FieldMapLayout FieldMapLayoutFor(ClientSize size)
{
    FieldMapLayout l;
    l.x0 = TruncToInt(static_cast<double>((static_cast<long long>(size.width) + 1) / 2 + kRunFrameOffsetX));
    l.y0 = TruncToInt(static_cast<double>((static_cast<long long>(size.height) + 1) / 2));
    l.left = l.x0;
    l.right = TruncToInt(static_cast<double>(l.x0) + kRunFrameSide);
    l.top = TruncToInt(static_cast<double>(l.y0) - kRunFrameSide / 2);
    l.bottom = TruncToInt(static_cast<double>(l.y0) + kRunFrameSide / 2);
    l.rLabel = {TruncToInt(static_cast<double>(l.x0) + kRunFrameSide + 3), l.y0};
    l.bLabel = {TruncToInt(static_cast<double>(l.x0) - 12), l.top};
    return l;
}

// "B Lines": the square frame right of the centre, centred vertically, with (Rr1, Zr1) at its
// lower-left corner (x0, y0); "r" at the lower-right corner, "z" 12 pixels left of the top-left.
struct TracerLayout {
    int x0 = 0, y0 = 0;  // lower-left corner
    int right = 0, top = 0;
    LabelPlace rLabel, zLabel;
};

inline TracerLayout TracerLayoutFor(ClientSize size)
{
    TracerLayout l;
    l.x0 = TruncToInt(static_cast<double>((static_cast<long long>(size.width) + 1) / 2 + kRunFrameOffsetX));
    l.y0 = TruncToInt(static_cast<double>((static_cast<long long>(size.height) + 1) / 2 + kRunFrameSide / 2));
    l.right = TruncToInt(static_cast<double>(l.x0) + kRunFrameSide);
    l.top = TruncToInt(static_cast<double>(l.y0) - kRunFrameSide);
    l.rLabel = {l.right, l.y0};
    l.zLabel = {TruncToInt(static_cast<double>(l.x0) - 12), l.top};
    return l;
}

// "Plot", both pictures: centred on the column 30 pixels right of the client centre.
struct PlotCentre {
    long long cx = 0, cy = 0;
};

inline PlotCentre PlotCentreFor(ClientSize size)
{
    return {(static_cast<long long>(size.width) + 1) / 2 + 30, (static_cast<long long>(size.height) + 1) / 2};
}

// "B-Lines": the square of half-side a = (H - 5) / 2 around the centre; "r" 3 pixels right of
// the right edge at the centre's height, "z" 12 pixels left of the top-left corner.
struct CentredPlotLayout {
    long long cx = 0, cy = 0, a = 0;
    LabelPlace rLabel, zLabel;
};

inline CentredPlotLayout CentredPlotLayoutFor(ClientSize size)
{
    CentredPlotLayout l;
    const PlotCentre c = PlotCentreFor(size);
    l.cx = c.cx;
    l.cy = c.cy;
    l.a = (static_cast<long long>(size.height) - 5) / 2;
    l.rLabel = {NarrowToInt(l.cx + l.a + 3), NarrowToInt(l.cy)};
    l.zLabel = {NarrowToInt(l.cx - l.a - 12), NarrowToInt(l.cy - l.a)};
    return l;
}

// "B-Vector": the square of side d = H - 5 with the origin (ox, oy) at its bottom-left corner;
// "r" 3 pixels right of the right edge, 12 above the bottom, "z" 12 pixels left of the top-left.
struct CornerPlotLayout {
    long long ox = 0, oy = 0, d = 0;
    LabelPlace rLabel, zLabel;
};

inline CornerPlotLayout CornerPlotLayoutFor(ClientSize size)
{
    CornerPlotLayout l;
    const PlotCentre c = PlotCentreFor(size);
    l.d = static_cast<long long>(size.height) - 5;
    l.ox = c.cx - l.d / 2;
    l.oy = c.cy + l.d / 2;
    l.rLabel = {NarrowToInt(l.ox + l.d + 3), NarrowToInt(l.oy - 12)};
    l.zLabel = {NarrowToInt(l.ox - 12), NarrowToInt(l.oy - l.d)};
    return l;
}
