/*
 * Replays recorded drawing operations through a QPainter, for a page or for a file.
 * SavePictureFile picks the SVG generator or a white image as the target and sends the same replay
 * to either, so the two formats come from the same operations.
 */
#include "pages/PictureIO.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>

#include <string>

namespace {

QColor ToColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

}  // namespace

// Carries two pieces of state from one operation to the next: the current point, which MoveTo sets
// and LineTo advances, and a stack of pen colours. The save and restore around the loop give the
// caller's painter back as it was.
void PaintPicture(QPainter& painter, const std::vector<DrawOp>& ops)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The bottom entry is black and is never popped, so a RestorePen without a matching Pen leaves
    // black, and pens.back() is valid throughout.
    std::vector<QColor> pens{QColor(0, 0, 0)};
    // Width 0 makes a cosmetic pen, one pixel wide under any scaling.
    QPen pen(pens.back(), 0);
    painter.setPen(pen);
    QPoint current(0, 0);
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Rect:
            painter.setBrush(Qt::white);
            // The corners may come in any order. A QRect made from two points includes both, so
            // the -1 makes the width x2 - x1: 10 and 50 give 40.
            painter.drawRect(QRect(QPoint(std::min(op.x1, op.x2), std::min(op.y1, op.y2)),
                                   QPoint(std::max(op.x1, op.x2) - 1, std::max(op.y1, op.y2) - 1)));
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawOp::Kind::MoveTo:
            current = QPoint(op.x1, op.y1);
            break;
        case DrawOp::Kind::LineTo:
            painter.drawLine(current, QPoint(op.x1, op.y1));
            current = QPoint(op.x1, op.y1);
            break;
        case DrawOp::Kind::Text: {
            const QFontMetrics fm(painter.font());
            // The operation holds the top of the text, while drawText wants the baseline, hence
            // the ascent.
            painter.drawText(QPoint(op.x1, op.y1 + fm.ascent()), QString::fromStdString(op.text));
            break;
        }
        case DrawOp::Kind::Fill:
            // The far edges are left out: x from 10 to 50 fills columns 10 to 49, and equal
            // corners fill nothing.
            painter.fillRect(QRect(QPoint(std::min(op.x1, op.x2), std::min(op.y1, op.y2)),
                                   QPoint(std::max(op.x1, op.x2) - 1, std::max(op.y1, op.y2) - 1)),
                             ToColor(op.colour));
            break;
        case DrawOp::Kind::Pen:
            pens.push_back(ToColor(op.colour));
            painter.setPen(QPen(pens.back(), 0));
            break;
        case DrawOp::Kind::RestorePen:
            if (pens.size() > 1)
                pens.pop_back();
            painter.setPen(QPen(pens.back(), 0));
            break;
        }
    }
    painter.restore();
}

bool SavePictureFile(const DisplayList& picture, const std::string& path, std::string& error)
{
    const ClientSize size = picture.Size();
    const QString file = QString::fromStdString(path);
    if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(size.width, size.height));
        svg.setViewBox(QRect(0, 0, size.width, size.height));
        QPainter painter;
        if (!painter.begin(&svg)) {
            error = "cannot write " + path;
            return false;
        }
        PaintPicture(painter, picture.Ops());
        painter.end();
        return true;
    }
    // An image of zero size is null and cannot be painted on, so an empty picture becomes a single
    // white pixel.
    QImage image(std::max(1, size.width), std::max(1, size.height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        PaintPicture(painter, picture.Ops());
    }
    if (!image.save(file, "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
