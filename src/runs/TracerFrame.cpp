/*
 * Draws the frame and its labels, works out the mapping from lengths to pixels, and returns that
 * mapping for the lines drawn later.
 */
#include "runs/TracerFrame.h"

#include "drawing/PageLayout.h"
#include "drawing/PlotPictures.h"

TracerFrame DrawTracerFrame(Surface& surface, const CalcRange& range, const Magnet& magnet)
{
    const TracerLayout l = TracerLayoutFor(surface.Size());
    TracerFrame frame;
    frame.Rr1 = range.Rr1;
    frame.Zr1 = range.Zr1;
    frame.x0 = l.x0;
    frame.y0 = l.y0;
    surface.Rectangle(l.x0, l.y0, l.right, l.top);
    surface.Text(l.rLabel.x, l.rLabel.y, "r");
    surface.Text(l.zLabel.x, l.zLabel.y, "z");
    // Both scales must be set before the coils are drawn: at 0, X and Y would put each corner at
    // (x0, y0).
    frame.Sr = WholeScale(kRunFrameSide, range.Rr2 - range.Rr1);
    frame.Sz = WholeScale(kRunFrameSide, range.Zr2 - range.Zr1);
    for (const Coil& c : magnet.Coils)
        surface.FillRect(frame.X(c.Rmin), frame.Y(c.Zmin), frame.X(c.Rmax), frame.Y(c.Zmax), kCoilColour);
    return frame;
}
