/*
 * Replays drawing operations on a QPainter: a Replay is built from a ReplayState, runs the
 * operations in order and hands its state back at the end. The current point, the pen colour and
 * the stack of replaced colours carry over from one operation to the next, so order matters.
 * Coordinates are tested, clamped or clipped against kLimit on the way to Qt. The painter is saved
 * before Replay changes its hint, brush and pen, and restored after the last operation.
 */
#include "render/PaintDisplayList.h"

#include <QColor>
#include <QFontMetrics>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

// Coordinates are kept within +-kLimit before they reach Qt: far beyond any device, and far
// from where Qt's integer and fixed-point arithmetic would overflow.
constexpr int kLimit = 1 << 22;

// For the edges of boxes only: moving the end of a slanted line this way would change its slope,
// so lines go through ClipSegment.
int Clamp(int v) { return std::clamp(v, -kLimit, kLimit); }

bool Inside(QPoint p) { return p.x() >= -kLimit && p.x() <= kLimit && p.y() >= -kLimit && p.y() <= kLimit; }

// Cuts the segment a-b to the square of +-kLimit; false when nothing of it lies inside.
bool ClipSegment(QPointF& a, QPointF& b)
{
    // t0..t1 is the part kept, as fractions of the way from a to b. Each edge of the square allows
    // the t with p * t <= q: a negative p raises t0, a positive one lowers t1. From (0, 0) to (2 *
    // kLimit, 0) the right edge gives t1 = 0.5, so b becomes (kLimit, 0).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() + kLimit, kLimit - a.x(), a.y() + kLimit, kLimit - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is wholly on one side, and a division by p
        // would be by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the old a, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}

QColor ToQColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

class Replay {
public:
    Replay(QPainter& painter, const ReplayState& state)
        : m_painter(painter), m_colour(state.Colour), m_saved(state.Saved), m_pos(state.Pos)
    {
        // An SVG reader centres a 1-unit stroke on its coordinate; half a unit across puts it on
        // the pixel the coordinate names, as on a raster device.
        const QPaintEngine* engine = painter.paintEngine();
        if (engine != nullptr && engine->type() == QPaintEngine::SVG)
            m_strokeShift = 0.5;
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setBrush(Qt::NoBrush);
        UsePen(m_colour);
    }

    void Do(const DrawOp& op)
    {
        switch (op.kind) {
        case DrawOp::Kind::Rect:
            Rect(op.x1, op.y1, op.x2, op.y2);
            break;
        case DrawOp::Kind::MoveTo:
            // The point is kept unclamped, so that a line starting far outside still has its true
            // slope when it is clipped.
            m_pos = QPoint(op.x1, op.y1);
            break;
        case DrawOp::Kind::LineTo:
            Line(m_pos, QPoint(op.x1, op.y1));
            m_pos = QPoint(op.x1, op.y1);
            break;
        case DrawOp::Kind::Text:
            Text(op.x1, op.y1, op.text);
            break;
        case DrawOp::Kind::Fill:
            Fill(op.x1, op.y1, op.x2, op.y2, ToQColor(op.colour));
            break;
        case DrawOp::Kind::Pen:
            // Pens nest: black, Pen red, Pen blue, RestorePen gives red again. A RestorePen with
            // nothing saved changes nothing.
            m_saved.push_back(m_colour);
            m_colour = ToQColor(op.colour);
            UsePen(m_colour);
            break;
        case DrawOp::Kind::RestorePen:
            if (!m_saved.empty()) {
                m_colour = m_saved.back();
                m_saved.pop_back();
                UsePen(m_colour);
            }
            break;
        }
    }

    ReplayState State() const { return {m_colour, m_saved, m_pos}; }

private:
    void UsePen(const QColor& colour)
    {
        QPen pen(colour);
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        m_painter.setPen(pen);
    }

    void Line(QPoint from, QPoint to)
    {
        if (from == to)
            return;
        const QPointF shift(m_strokeShift, m_strokeShift);
        // Integer drawing is for ends within the limit and no shift; an SVG line always takes the
        // floating-point way below.
        if (Inside(from) && Inside(to) && m_strokeShift == 0) {
            m_painter.drawLine(from, to);
            return;
        }
        QPointF a(from), b(to);
        if (!ClipSegment(a, b))
            return;
        m_painter.drawLine(QLineF(a + shift, b + shift));
    }

    void Rect(int x1, int y1, int x2, int y2)
    {
        const int l = Clamp(std::min(x1, x2)), r = Clamp(std::max(x1, x2));
        const int t = Clamp(std::min(y1, y2)), b = Clamp(std::max(y1, y2));
        m_painter.setBrush(Qt::white);
        // The outline adds a pixel to the width and height: corners (2, 3) and (5, 7) give a 3 by
        // 4 QRect whose outline covers columns 2..5 and rows 3..7.
        if (m_strokeShift == 0)
            m_painter.drawRect(QRect(l, t, r - l, b - t));
        else
            m_painter.drawRect(QRectF(l + m_strokeShift, t + m_strokeShift, r - l, b - t));
        m_painter.setBrush(Qt::NoBrush);
    }

    void Fill(int x1, int y1, int x2, int y2, const QColor& colour)
    {
        const int l = Clamp(std::min(x1, x2)), r = Clamp(std::max(x1, x2));
        const int t = Clamp(std::min(y1, y2)), b = Clamp(std::max(y1, y2));
        // Without an outline no half-unit shift is needed. Corners 5 and 2 across fill columns 2,
        // 3 and 4; equal corners fill nothing.
        if (r > l && b > t)
            m_painter.fillRect(QRect(l, t, r - l, b - t), colour);
    }

    void Text(int x, int y, const std::string& text)
    {
        // Text starting outside the limit is dropped, since clamping would move it into another
        // place.
        if (!Inside(QPoint(x, y)))
            return;
        const QString s = QString::fromStdString(text);
        const QFontMetrics metrics(m_painter.font());
        const QRect cell(x, y, metrics.horizontalAdvance(s), metrics.height());
        m_painter.fillRect(cell, Qt::white);
        m_painter.setPen(Qt::black);
        m_painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
        // Text is black whatever the current pen, so the pen in m_colour is put back for the next
        // operation.
        UsePen(m_colour);
    }

    QPainter& m_painter;
    QColor m_colour;
    std::vector<QColor> m_saved;
    QPoint m_pos;
    double m_strokeShift = 0;
};

}  // namespace

void PaintDisplayList(QPainter& painter, const std::vector<DrawOp>& ops)
{
    ReplayState state;
    PaintDisplayListFrom(painter, ops, state);
}

void PaintDisplayListFrom(QPainter& painter, const std::vector<DrawOp>& ops, ReplayState& state)
{
    painter.save();
    Replay replay(painter, state);
    for (const DrawOp& op : ops)
        replay.Do(op);
    // Colours still waiting for a RestorePen go back too, so a later piece of the list can restore
    // them.
    state = replay.State();
    painter.restore();
}
