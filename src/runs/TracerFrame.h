#pragma once
// The picture of "B Lines" Run, whichever kind of lines it draws: the square frame of the tracer's
// layout with its "r" and "z" labels, the coils' cross-sections in blue, and the mapping of lengths
// to pixels (whole pixels per length unit, (Rr1, Zr1) at the frame's lower-left corner).

#include "drawing/PixelMath.h"
#include "drawing/Surface.h"
#include "model/data/Magnet.h"
#include "runs/RunInputs.h"

struct TracerFrame {
    double Rr1 = 0, Zr1 = 0;
    int x0 = 0, y0 = 0, Sr = 0, Sz = 0;
    int X(double r) const { return TruncToInt((r - Rr1) * Sr + x0); }
    int Y(double z) const { return TruncToInt((Zr1 - z) * Sz + y0); }
};

// Draws the frame, its labels and the coils, laid out for the surface's size.
TracerFrame DrawTracerFrame(Surface& surface, const CalcRange& range, const Magnet& magnet);
