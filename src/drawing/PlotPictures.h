#pragma once
// The two pictures of the "Plot" page, drawn from plain inputs (no run state here): the field
// lines mirrored into four quadrants around the axis (centred layout), and the field vectors of
// the last field map as red arrows (corner layout), each over the coil cross-sections.

#include "drawing/Surface.h"

#include <string>
#include <vector>

struct CoilSection {
    double Zmin = 0, Zmax = 0, Rmin = 0, Rmax = 0;
};

struct PlotInputs {
    double Rr1 = 0, Rr2 = 0, Zr1 = 0, Zr2 = 0;  // the range of the most recent run
    std::vector<CoilSection> Coils;             // coil table order
};

// The plot frame; rewritten at the start of every picture.
struct PlotFrame {
    double PlotR1 = 0, PlotR2 = 0, PlotZ1 = 0, PlotZ2 = 0;
    int PlotOriginX = 0, PlotOriginY = 0;
    int PlotScaleR = 1, PlotScaleZ = 1;

    void MapToPixel(double r, double z, int& x, int& y) const;
};

// Draws onto `surface` laid out for surface.Size(). Return the frame they used.
PlotFrame DrawFieldLinePlot(Surface& surface, const PlotInputs& in, const std::string& bLinesFile);
PlotFrame DrawVectorPlot(Surface& surface, const PlotInputs& in, const std::string& bVectFile, double FieldStepZ,
                         double FieldMaxB);
