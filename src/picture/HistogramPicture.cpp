/*
 * Draws a whole histogram page through the painter it is given: non-finite values are dropped, the
 * rest are counted into equal bins, and bars, axes, labels and marks follow in that order, later
 * strokes lying over earlier ones. The range found from the data sets the bins, the horizontal
 * mapping and the end labels alike, while the marks come ready computed from the caller. Nothing
 * is kept between calls, but the painter's font, pen and brush are left changed.
 */
#include "picture/HistogramPicture.h"

#include "infra/CsvText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

void PaintHistogram(QPainter& p, int width, int height, const std::vector<double>& values, int bins,
                    const HistogramMarks& marks, const std::string& title, const std::string& axis)
{
    std::vector<double> finite;
    for (double v : values)
        if (std::isfinite(v))
            finite.push_back(v);
    p.fillRect(0, 0, width, height, Qt::white);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int left = 60, right = 20, top = 36, bottom = 50;
    const QRectF plot(left, top, width - left - right, height - top - bottom);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 6, width, 24), Qt::AlignCenter, QString::fromStdString(title));
    p.drawText(QRectF(0, height - 24, width, 20), Qt::AlignCenter, QString::fromStdString(axis));
    if (finite.empty() || bins < 1) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("no values"));
        return;
    }
    double lo = *std::min_element(finite.begin(), finite.end());
    double hi = *std::max_element(finite.begin(), finite.end());
    // Equal values would make hi - lo zero and the divisions below undefined, so the range is
    // widened on both sides: all values 5 give 4.999995 to 5.000005, all 0 give -1 to 1.
    if (hi <= lo) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 1e-6;
        lo -= pad;
        hi += pad;
    }
    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    for (double v : finite) {
        // The largest value maps to `bins` itself, one past the end, and is cut back to the last
        // bin. With a range of 0 to 10 and 5 bins, 5 gives 2.5 and falls in bin 2, while 10 gives
        // 5 and goes to bin 4.
        const int k = std::min(bins - 1, static_cast<int>((v - lo) / (hi - lo) * bins));
        ++counts[static_cast<std::size_t>(std::max(0, k))];
    }
    const int most = *std::max_element(counts.begin(), counts.end());
    auto xOf = [&](double v) { return plot.left() + (v - lo) / (hi - lo) * plot.width(); };
    p.setPen(QPen(QColor(40, 70, 120), 1));
    p.setBrush(QColor(110, 150, 210));
    for (int k = 0; k < bins; ++k) {
        // `most` is at least 1, since `finite` is not empty here. The fullest bin reaches the
        // plot's top.
        const double h = plot.height() * counts[static_cast<std::size_t>(k)] / most;
        p.drawRect(QRectF(plot.left() + plot.width() * k / bins, plot.bottom() - h, plot.width() / bins, h));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    // The count axis: its top; the value axis: its ends and the mean.
    p.drawText(QRectF(0, plot.top() - 8, left - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(most));
    p.drawText(QRectF(0, plot.bottom() - 8, left - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    auto label = [&](double v, Qt::Alignment align) {
        const QString text = QString::fromStdString(ShortestNumber(v)).left(10);
        const double x = xOf(v);
        const int w = fm.horizontalAdvance(text);
        // The low end's text starts at its value and the high end's stops there, so neither label
        // sticks out past its own end of the axis.
        const double x0 = align == Qt::AlignLeft ? x : align == Qt::AlignRight ? x - w : x - w / 2.0;
        p.drawText(QPointF(x0, plot.bottom() + 16), text);
    };
    label(lo, Qt::AlignLeft);
    label(hi, Qt::AlignRight);
    struct Mark {
        double V;
        QColor C;
        const char* Name;
    } markList[] = {{marks.Mean, QColor(200, 30, 30), "mean"},
                    {marks.P1, QColor(230, 140, 0), "1%"},
                    {marks.P99, QColor(230, 140, 0), "99%"}};
    for (const Mark& m : markList) {
        if (!std::isfinite(m.V))
            continue;
        p.setPen(QPen(m.C, 2, m.Name[0] == 'm' ? Qt::SolidLine : Qt::DashLine));
        const double x = xOf(m.V);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        // The 99% label sits 14 pixels lower, so that it stays readable when its line is close to
        // another mark.
        p.drawText(QPointF(x + 3, plot.top() + 12 + (m.Name[0] == '9' ? 14 : 0)), QString::fromLatin1(m.Name));
    }
}
