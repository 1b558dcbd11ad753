#pragma once
// The two pictures of the "Plot" page, drawn from plain inputs (no run state here): the field
// lines mirrored into four quadrants around the axis (centred layout), and the field vectors of
// the last field map as red arrows (corner layout), each over the coil cross-sections.
//
// In both pictures r runs to the right and z upward. Every point is placed by
// PlotFrame::MapToPixel, every computed coordinate truncated toward zero (TruncToInt). Nothing is
// clipped to the frame. The caller clears the surface before a picture; the pictures only add.

#include "drawing/Surface.h"
#include "model/data/Magnet.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

struct PlotInputs {
    double Rr1 = 0, Rr2 = 0, Zr1 = 0, Zr2 = 0;  // the range of the most recent run
    std::vector<Coil> Coils;                    // coil table order; only the cross-sections are drawn
};

// The plot frame; rewritten at the start of every picture.
struct PlotFrame {
    double PlotR1 = 0, PlotR2 = 0, PlotZ1 = 0, PlotZ2 = 0;
    int PlotOriginX = 0, PlotOriginY = 0;
    int PlotScaleR = 1, PlotScaleZ = 1;

    // x = trunc((r - PlotR1) * PlotScaleR + PlotOriginX), y = trunc((PlotZ1 - z) * PlotScaleZ +
    // PlotOriginY), formed in double. A mirror image is drawn by mapping the negated coordinate.
    void MapToPixel(double r, double z, int& x, int& y) const;
};

// The red of the arrows.
inline constexpr Rgb kArrowColour{225, 0, 0};
// The blue of the coil cross-sections.
inline constexpr Rgb kCoilColour{0, 0, 255};

// Plot start, centred layout: the square frame of half-side a = (H - 5) / 2 around
// (cx, cy) = ((W + 1) / 2 + 30, (H + 1) / 2), its labels, origin (cx, cy) and the two independent
// scales trunc(a / width of range). Then the coil cross-sections and their images at -r, then
// the two axis lines.
PlotFrame StartCentredPlot(Surface& surface, const PlotInputs& in);
// Plot start, corner layout: the square frame of side d = H - 5 with the origin at its bottom-left
// corner, its labels, and the r scale trunc(d / width of r range) used for both axes. Then the
// coil cross-sections (no images).
PlotFrame StartCornerPlot(Surface& surface, const PlotInputs& in);
// A range of zero width gives a scale of 0 (every point on the origin's column or row).

// A picture of a run's file draws at most this many points of field lines (over its four
// mirrored passes) and this many arrows; the rest of the file is still read (and checked), and
// the picture says what it left out.
inline constexpr std::size_t kMaxPlotLinePoints = 1000000;
inline constexpr long long kMaxPlotArrows = 100000;

// How the reading of a file drawn into a picture ended, for the caller to tell the user.
struct FileReading {
    bool ReadError = false;  // a read error (not the end of the file) stopped it
    long long Records = 0;   // vector records read (at most kMaxPlotArrows of them drawn)
    bool Unusable = false;   // the vector records stopped at a text that is not a finite number...
    std::string Token;       // ...in this record, as the file holds it from its start to the line end
};

// The field-line picture: StartCentredPlot, then four passes over the field-line file, each
// opening it anew and mapping every pair (r, z) as (r, z), (-r, z), (r, -z), (-r, -z) in turn.
// A file that cannot be opened draws no lines (and is no error: the frame and coils stand). A
// read error ends the picture where it stands and is noted in `reading`.
PlotFrame DrawFieldLinePlot(Surface& surface, const PlotInputs& in, const std::string& bLinesFile,
                            FileReading* reading = nullptr);

// One pass over a field-line file: pairs of numbers (r then z), each line followed by "next".
// Every pair is mapped as (rSign * r, zSign * z). A failed read raises the pen, clears the
// stream's error, discards one character and reads the pair once more; a second failure leaves
// the stream failed, so the next round fails at once and discards the next character. Any run of
// text that is not a number therefore only breaks the polylines. The pass ends when a read fails
// at the end of the input; a pair whose last digit is the last character of the input is drawn.
// A read error (the stream's badbit: a file that became a folder, a failing disk) ends the pass
// at once, and the result is false; else true. With `budget`, only that many points are drawn (it
// is counted down) and the rest are read.
bool DrawFieldLinePass(Surface& surface, const PlotFrame& frame, std::istream& in, double rSign, double zSign,
                       std::size_t* budget = nullptr);

// The vector picture: StartCornerPlot, then one red arrow per record of the vector file; how
// the reading ended goes to `reading`.
PlotFrame DrawVectorPlot(Surface& surface, const PlotInputs& in, const std::string& bVectFile, double FieldStepZ,
                         double FieldMaxB, FileReading* reading = nullptr);

// Records of four numbers (r, z, direction angle in radians, magnitude m), until a record cannot
// be read in full; a record whose last digit is the last character of the input is drawn. Each
// becomes an arrow centred on (r, z) with half-length h = m * FieldStepZ / FieldMaxB (the largest
// magnitude gets an arrow two z steps long). FieldMaxB 0 means every magnitude was 0: h is then
// taken as 0 and each record shows the small wedge of a zero-length arrow. The result says
// whether the reading stopped at the end, at a read error, or at a text that is not a number
// (such as "inf", which a field too large for a double leaves in the file).
FileReading DrawVectorRecords(Surface& surface, const PlotFrame& frame, std::istream& in, double FieldStepZ,
                              double FieldMaxB);

// One arrow from the tail (r1, z1) to the head (r2, z2) in the colour, with its own pen; the
// surface's pen is as before afterwards.
void DrawArrow(Surface& surface, const PlotFrame& frame, double r1, double z1, double r2, double z2, Rgb colour);
// The shaft from (x1, y1) to (x2, y2) in pixels and two 5-pixel barbs at 20 degrees either side
// of it at the head, pointing back toward the tail, with the pen currently selected. Tail and head
// on one pixel give a wedge opening toward +x.
void DrawArrowHead(Surface& surface, float x1, float y1, float x2, float y2);
