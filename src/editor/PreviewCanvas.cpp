/*
 * Draws the magnets' cross-section from the last inputs set, building a display list at the
 * widget's current size and replaying it.
 */
#include "editor/PreviewCanvas.h"

#include "drawing/DisplayList.h"
#include "render/PaintDisplayList.h"

#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::SetInputs(PreviewInputs inputs)
{
    m_inputs = std::move(inputs);
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    // A few dozen operations: drawn anew on every paint, nothing to keep.
    DisplayList list({width(), height()});
    DrawMagnetPreview(list, m_inputs);
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole rectangle must be
    // filled first.
    painter.fillRect(rect(), Qt::white);
    PaintDisplayList(painter, list.Ops());
}
