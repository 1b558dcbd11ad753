#pragma once
// Replays recorded drawing operations with a QPainter, the same way on a window's canvas, into an
// image and into an SVG document: no antialiasing, solid 1-pixel cosmetic pens, so a coordinate
// is a pixel.
//
// Pixel conventions:
// - a line covers the pixels from its start to its end; which of the two end pixels Qt leaves
//   out is Qt's affair, and a line from a point to itself leaves no mark;
// - "rect" is outlined with the current pen through both corners (columns x1..x2, rows y1..y2)
//   and filled white inside;
// - "fill" covers columns min(x1, x2) .. max(x1, x2) - 1 and rows min(y1, y2) .. max(y1, y2) - 1,
//   so a fill of corner (x, y) and size (w, h) covers exactly w by h pixels;
// - text is black on a white cell in the painter's font (the application's default font),
//   with the cell's top-left corner at the point;
// - "pen" selects a colour and remembers the one it replaces; "restorepen" goes back to it. The
//   pen starts black. The painter's own pen, brush and font are as before afterwards.
// Coordinates far beyond any device are clipped before they reach Qt.
//
// Text needs fonts, and fonts need a QGuiApplication: create one before painting.

#include "drawing/DisplayList.h"

#include <QColor>
#include <QPoint>

#include <vector>

class QPainter;

void PaintDisplayList(QPainter& painter, const std::vector<DrawOp>& ops);

// Where a replay stands after some operations (the current point and the pens), so that a
// picture that grows can be painted on by its new operations only.
struct ReplayState {
    QColor Colour = Qt::black;
    std::vector<QColor> Saved;
    QPoint Pos;
};

// Paints `ops` as the continuation of the operations that left `state`, and updates it. Painting
// a list in pieces this way gives the same pixels as painting it whole.
void PaintDisplayListFrom(QPainter& painter, const std::vector<DrawOp>& ops, ReplayState& state);
