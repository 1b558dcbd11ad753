/*
 * Paints a map of values over the r-z plane with flux lines, part outlines, arrows, axes and a
 * colour scale, into a picture of fixed size. The setters only store what is to be drawn: curves
 * and arrows in r and z, the values as an image with one pixel per grid point. Paint converts all
 * of it to pixels through ToPixel, so the region may change without setting the rest again. SetMap
 * and SetValues write the same image, range and colour stops, so the later call decides the map
 * and its scale.
 */
#include "picture/FieldPicture.h"


#include "drawing/PartSketch.h"
#include "picture/ColourStops.h"
#include "picture/PictureFile.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace {

// The field view page's layout: fixed room for the tick labels and the axis titles round the
// map, and the colour scale's column beside it, five pixels apart.
const QMargins kAxisMargins(62, 12, 8, 46);
// The top and bottom margins equal those of the map, so the bar and the map start and end at the
// same heights.
const QMargins kScaleMargins(6, 12, 0, 46);
constexpr int kScaleLabelRoom = 78;
constexpr int kScaleBar = 14;
constexpr int kColumnSpacing = 5;
constexpr int kLeastMap = 50;
constexpr int kTickLength = 5, kSubTickLength = 2, kPadding = 5;

// The width of the map's column. Past the two columns' least widths the scale's column keeps its
// least width and the map's takes the rest; below, the width is shared in proportion to them.
int MapColumnWidth(int width)
{
    const int total = width - kColumnSpacing;
    if (total <= 0)
        return 0;
    const int leastMap = kLeastMap + kAxisMargins.left() + kAxisMargins.right();
    const int leastScale = kScaleMargins.left() + kScaleMargins.right() + kScaleBar + kScaleLabelRoom;
    // The least widths are 120 for the map's column and 98 for the scale's. A picture 800 wide
    // gives the map 795 - 98 = 697; one 114 wide leaves 109, half of 218, and the map gets 60.
    if (total < leastMap + leastScale)
        return static_cast<int>(std::lround(static_cast<double>(total) * leastMap / (leastMap + leastScale)));
    return total - leastScale;
}

// The outlines and lines are drawn twice, dark and wide under light and thin, so they stay
// visible on every colour of either gradient.
const QColor kHalo(0, 0, 0, 170);
const QColor kMagnetColour(255, 255, 255);
const QColor kCoilColour(255, 150, 40);
const QColor kIronFill(128, 128, 128, 150);
const QColor kIronEdge(60, 60, 60);
const QColor kFluxColour(255, 255, 255, 230);

// Ticks at round steps (1, 2, 2.5 or 5 times a power of ten), about five over the range.
struct Ticks {
    // Major ticks are drawn long and labelled, minor ones short and without a label. Both lists
    // stay empty for a range that cannot be divided.
    std::vector<double> Major, Minor;
};

Ticks LinearTicks(double lo, double hi)
{
    Ticks t;
    // Written as a negation so that a NaN bound is turned away as well.
    if (!(hi > lo) || !std::isfinite(hi - lo))
        return t;
    // For 0 to 30 the exact step is just under 6; 5 is the nearest round mantissa, so the major
    // ticks stand at 0, 5, ... 30 and the minor ones at every 1.
    const double exact = (hi - lo) / (5 + 1e-10);
    const double magnitude = std::pow(10.0, std::floor(std::log10(exact)));
    const double mantissa = exact / magnitude;
    double best = 1;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - mantissa) < std::fabs(best - mantissa))
            best = m;
    const double step = best * magnitude;
    // A step of 2 is cut into four parts of 0.5; the other steps are cut into five, which also
    // gives round values (2.5 into 0.5).
    const int subs = best == 2.0 ? 3 : 4;
    // Starts at or below `lo`, so that the minor ticks before the first major tick inside the
    // range are found too.
    const double first = std::floor(lo / step), last = std::ceil(hi / step);
    if (last - first > 1000)
        return t;
    // Rounding in k * step can put a tick just outside a bound it should meet; the slack keeps
    // that tick.
    const double slack = step * 1e-9;
    for (double k = first; k <= last; ++k) {
        double v = k * step;
        if (std::fabs(v) < slack)
            v = 0;
        if (v >= lo - slack && v <= hi + slack)
            t.Major.push_back(v);
        for (int s = 1; s <= subs; ++s) {
            const double m = v + s * step / (subs + 1);
            if (m >= lo && m <= hi)
                t.Minor.push_back(m);
        }
    }
    return t;
}

Ticks LogTicks(double lo, double hi)
{
    Ticks t;
    if (!(lo > 0) || !(hi > lo))
        return t;
    // Goes through the decades that touch the range and filters each tick. From 0.02 to 3 the
    // major ticks are 0.1 and 1; the minor ones begin at 0.02 and end at 3.
    for (double e = std::floor(std::log10(lo)); e <= std::ceil(std::log10(hi)); ++e) {
        const double v = std::pow(10.0, e);
        if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12))
            t.Major.push_back(v);
        for (int k = 2; k <= 9; ++k)
            if (k * v >= lo && k * v <= hi)
                t.Minor.push_back(k * v);
    }
    return t;
}

// The C locale keeps the decimal point the same whatever the user's language settings are.
QString TickLabel(double v) { return QLocale::c().toString(v, 'g', 6); }

// A polyline's runs between NaN points.
std::vector<QPolygonF> Runs(const QPolygonF& points)
{
    // There is at least one run, possibly empty. Several NaN points in a row open only one new
    // run, and a NaN at the end leaves an empty last run, so callers must check the size.
    std::vector<QPolygonF> runs(1);
    for (const QPointF& p : points) {
        if (std::isnan(p.x()) || std::isnan(p.y())) {
            if (!runs.back().isEmpty())
                runs.emplace_back();
            continue;
        }
        runs.back() << p;
    }
    return runs;
}

}  // namespace

QRect FieldMapArea(int width, int height)
{
    // A picture of 800 by 600 has a map column of 697, which leaves a map 627 wide and 542 high at
    // (62, 12).
    const int column = MapColumnWidth(width);
    return QRect(kAxisMargins.left(), kAxisMargins.top(), column - kAxisMargins.left() - kAxisMargins.right(),
                 height - kAxisMargins.top() - kAxisMargins.bottom());
}

QRect FieldScaleBar(int width, int height)
{
    // At a width of 800 the bar starts at 697 + 5 + 6 = 708; its 14 pixels and the 78 for labels
    // then end exactly at the right edge.
    const int left = MapColumnWidth(width) + kColumnSpacing + kScaleMargins.left();
    return QRect(left, kScaleMargins.top(), kScaleBar, height - kScaleMargins.top() - kScaleMargins.bottom());
}

FieldPicture::FieldPicture(int width, int height)
    : m_width(width), m_height(height), m_map(FieldMapArea(width, height)), m_bar(FieldScaleBar(width, height)),
      m_stops(MagnitudeStops())
{
    // Fitting the region needs the size of the map, which the initialisers above have already set.
    ShowRegion({0, 30, 0, 30});
}

void FieldPicture::SetUnitLabels(const QString& length, const QString& field)
{
    m_lengthUnit = length;
    m_fieldUnit = field;
}

void FieldPicture::ShowRegion(const Region& region)
{
    Region r = EqualScales(region, m_map.width(), m_map.height());
    // ToPixel and the tick functions rely on rising bounds: a reversed range would mirror the
    // picture and get no ticks.
    if (r.R0 > r.R1)
        std::swap(r.R0, r.R1);
    if (r.Z0 > r.Z1)
        std::swap(r.Z0, r.Z1);
    m_shown = r;
}

void FieldPicture::SetDesign(const Design& design, bool mirror) { TakeSketch(SketchOf(design, mirror)); }

void FieldPicture::TakeSketch(const PartSketch& sketch)
{
    // The new sketch replaces the old one whole; flux lines and the map are left alone.
    m_parts.clear();
    m_arrows.clear();
    for (const SketchLine& line : sketch.Lines) {
        Curve c;
        for (const auto& [r, z] : line.Points)
            c.Points << QPointF(r, z);
        switch (line.Stroke) {
        case SketchStroke::Magnet: c.Colour = kMagnetColour, c.Width = 1.5; break;
        case SketchStroke::Coil: c.Colour = kCoilColour, c.Width = 1.5; break;
        case SketchStroke::Hatch: c.Colour = kCoilColour, c.Halo = false; break;
        // Filled grey, translucent: the field in the iron still shows through.
        case SketchStroke::Iron: c.Colour = kIronEdge, c.Width = 1.5, c.Halo = false, c.Fill = kIronFill; break;
        }
        m_parts.push_back(c);
    }
    for (const SketchArrow& a : sketch.Arrows)
        m_arrows.push_back({{a.R0, a.Z0}, {a.R1, a.Z1}});
}

void FieldPicture::SetMap(const FieldGrid& grid, MapQuantity quantity, bool log, double fieldScale)
{
    const GridBox& b = grid.Box;
    // Only the magnitude can be logarithmic. The other quantities are shown on a scale centred on
    // 0, where a logarithm has no meaning for the negative half.
    const bool logScale = log && quantity == MapQuantity::B;
    std::vector<double> values(static_cast<std::size_t>(b.Cols) * static_cast<std::size_t>(b.Rows));
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i)
            values[static_cast<std::size_t>(j) * b.Cols + i] = QuantityOf(grid.At(i, j), quantity) * fieldScale;
    // The range is taken from the unscaled grid, so its ends are multiplied by `fieldScale` below,
    // just as the values are here.
    const ValueRange range = ColourRange(grid, quantity, logScale);
    // Must come before the range is stored: SetValues sets its own linear range and turns the
    // logarithm off. The empty unit makes PaintScale print the field unit instead.
    SetValues(b, values, QString::fromLatin1(QuantityLabel(quantity)), QString(), quantity != MapQuantity::B, false);
    m_lo = range.Lo * fieldScale;
    m_hi = range.Hi * fieldScale;
    m_log = logScale;
    // The colours again, for the field's own range.
    const ColourLevels levels(m_stops);
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i)
            m_image.setPixel(i, b.Rows - 1 - j,
                             levels.At(values[static_cast<std::size_t>(j) * b.Cols + i], m_lo, m_hi, m_log));
}

void FieldPicture::SetValues(const GridBox& b, const std::vector<double>& values, const QString& label,
                             const QString& unit, bool centred, bool negativeRed)
{
    // `values` holds Cols entries for each row, the row at Z0 first, and must have Cols * Rows of
    // them.
    const ValueRange range = ColourRange(values, centred, false);
    m_lo = range.Lo;
    m_hi = range.Hi;
    m_log = false;
    m_stops = !centred ? MagnitudeStops() : DivergingStops(negativeRed);
    m_quantity = label;
    m_valueUnit = unit;
    m_box = b;
    // At least one pixel each way, so an empty grid still gives a valid image. A new QImage has
    // undefined contents, hence the fill.
    m_image = QImage(std::max(b.Cols, 1), std::max(b.Rows, 1), QImage::Format_ARGB32);
    m_image.fill(Qt::transparent);
    const ColourLevels levels(m_stops);
    // Image rows count downwards while z grows upwards, so row j is written from the bottom: with
    // 50 rows, j = 0 goes to image row 49.
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i)
            m_image.setPixel(i, b.Rows - 1 - j,
                             levels.At(values[static_cast<std::size_t>(j) * b.Cols + i], m_lo, m_hi, false));
}

void FieldPicture::SetFluxLines(const std::vector<std::vector<std::pair<double, double>>>& lines)
{
    // The former lines are dropped, so an empty list clears them from the picture.
    m_flux.clear();
    for (const auto& line : lines) {
        Curve c;
        for (const auto& [r, z] : line)
            c.Points << QPointF(r, z);
        c.Colour = kFluxColour;
        m_flux.push_back(c);
    }
}

QPointF FieldPicture::ToPixel(double r, double z) const
{
    // Pixel y runs against z. On a map 600 by 600 at (62, 12) showing 0 to 30 both ways, r = 15
    // and z = 30 give (362, 12). Points outside the region are converted too and land outside the
    // map, where Paint's clipping hides them.
    return {m_map.left() + (r - m_shown.R0) / (m_shown.R1 - m_shown.R0) * m_map.width(),
            m_map.top() + (m_shown.Z1 - z) / (m_shown.Z1 - m_shown.Z0) * m_map.height()};
}

void FieldPicture::PaintCurve(QPainter& painter, const Curve& curve) const
{
    QPolygonF px;
    // NaN points are kept, because Runs splits the line at them.
    for (const QPointF& p : curve.Points)
        px << (std::isnan(p.x()) ? p : ToPixel(p.x(), p.y()));
    // A visible fill marks a closed part: it is drawn as one polygon, without a halo and without
    // splitting at NaN points.
    if (curve.Fill.alpha() > 0) {
        painter.setPen(QPen(curve.Colour, curve.Width));
        painter.setBrush(curve.Fill);
        painter.drawPolygon(px);
        // The brush must not stay set, or the frame drawn by PaintAxes would be filled and cover
        // the map.
        painter.setBrush(Qt::NoBrush);
        return;
    }
    for (const QPolygonF& run : Runs(px)) {
        if (run.size() < 2)
            continue;
        if (curve.Halo) {
            // Two pixels wider than the line itself, which leaves a dark edge of one pixel on
            // either side.
            painter.setPen(QPen(kHalo, curve.Width + 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawPolyline(run);
        }
        painter.setPen(QPen(curve.Colour, curve.Width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPolyline(run);
    }
}

void FieldPicture::PaintArrow(QPainter& painter, const Arrow& arrow, const QColor& colour, double width,
                              double headWidth, double headLength) const
{
    // Widths and head sizes are in pixels, so an arrow keeps its weight whatever region is shown.
    const QPointF from = ToPixel(arrow.From.x(), arrow.From.y()), to = ToPixel(arrow.To.x(), arrow.To.y());
    const QLineF line(from, to);
    // An arrow without length has no direction, and the next step would divide by zero.
    if (line.length() <= 0)
        return;
    const QPointF along = (to - from) / line.length(), across(-along.y(), along.x());
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
    // The shaft stops at the notch of the head, so its square end does not blunt the tip. A head
    // 12 long puts the notch 9.6 pixels behind the tip.
    painter.drawLine(from, to - along * headLength * 0.8);
    // A spike: the tip, the barbs and a notch between them.
    QPolygonF head;
    head << to << to - along * headLength + across * headWidth / 2 << to - along * headLength * 0.8
         << to - along * headLength - across * headWidth / 2;
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    painter.drawPolygon(head);
    painter.setBrush(Qt::NoBrush);
}

void FieldPicture::PaintAxes(QPainter& painter) const
{
    const QFontMetricsF metrics(painter.font());
    painter.setPen(QPen(Qt::black, 0));
    // Straight lines one pixel wide stay sharp without antialiasing. The setting lasts until Paint
    // restores the painter.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A QRectF ends at top + height, where ToPixel puts Z0; the bottom() of the integer rectangle
    // is one less.
    const QRectF frame(m_map.left(), m_map.top(), m_map.width(), m_map.height());
    painter.drawRect(frame);
    const Ticks r = LinearTicks(m_shown.R0, m_shown.R1), z = LinearTicks(m_shown.Z0, m_shown.Z1);
    for (const auto& [ticks, length] : {std::pair{&r.Major, kTickLength}, std::pair{&r.Minor, kSubTickLength}})
        for (double t : *ticks) {
            const double x = ToPixel(t, m_shown.Z0).x();
            painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - length));
            painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() + length));
        }
    for (const auto& [ticks, length] : {std::pair{&z.Major, kTickLength}, std::pair{&z.Minor, kSubTickLength}})
        for (double t : *ticks) {
            const double y = ToPixel(m_shown.R0, t).y();
            painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + length, y));
            painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() - length, y));
        }
    const double lineHeight = metrics.height();
    for (double t : r.Major) {
        const QString text = TickLabel(t);
        const double x = ToPixel(t, m_shown.Z0).x();
        // The box is much wider than a label and serves only to centre the text on its tick.
        painter.drawText(QRectF(x - 100, frame.bottom() + kPadding, 200, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         text);
    }
    double widest = 0;
    for (double t : z.Major) {
        const QString text = TickLabel(t);
        widest = std::max(widest, metrics.horizontalAdvance(text));
        const double y = ToPixel(m_shown.R0, t).y();
        painter.drawText(QRectF(0, y - lineHeight / 2, frame.left() - kPadding, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // Two lines of text and their paddings must fit the bottom margin of 46, which holds for a
    // line height up to 18.
    painter.drawText(QRectF(frame.left(), frame.bottom() + kPadding + lineHeight + kPadding, frame.width(), lineHeight),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("r (%1)").arg(m_lengthUnit));
    painter.save();
    const double x = frame.left() - kPadding - widest - kPadding - lineHeight;
    painter.translate(x, frame.center().y());
    // After this turn the local x axis points up the page and the local y axis to the right, so
    // the text box extends from x towards the labels.
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("z (%1)").arg(m_lengthUnit));
    painter.restore();
}

void FieldPicture::PaintScale(QPainter& painter) const
{
    if (m_bar.width() <= 0 || m_bar.height() <= 0)
        return;
    // The bar: one row of the gradient per level, the top the scale's high end.
    const ColourLevels levels(m_stops);
    QImage bar(1, 350, QImage::Format_ARGB32);
    for (int k = 0; k < bar.height(); ++k)
        bar.setPixel(0, bar.height() - 1 - k, levels.AtPlace(static_cast<double>(k) / (bar.height() - 1)));
    painter.drawImage(QRectF(m_bar), bar);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));
    const QRectF frame(m_bar.left(), m_bar.top(), m_bar.width(), m_bar.height());
    painter.drawRect(frame);
    const auto place = [&](double v) {
        // The same formula as in ColourLevels::At, so each tick meets the colour of its value. On
        // a logarithmic scale from 0.01 to 1, the value 0.1 lies at half height.
        const double t = m_log ? std::log(v / m_lo) / std::log(m_hi / m_lo) : (v - m_lo) / (m_hi - m_lo);
        return frame.bottom() - t * frame.height();
    };
    const Ticks ticks = m_log ? LogTicks(m_lo, m_hi) : LinearTicks(m_lo, m_hi);
    for (double t : ticks.Minor)
        painter.drawLine(QPointF(frame.right(), place(t)), QPointF(frame.right() - kSubTickLength, place(t)));
    const QFontMetricsF metrics(painter.font());
    const double lineHeight = metrics.height();
    double widest = 0;
    for (double t : ticks.Major) {
        const double y = place(t);
        painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() - kTickLength, y));
        const QString text = TickLabel(t);
        widest = std::max(widest, metrics.horizontalAdvance(text));
        painter.drawText(QRectF(frame.right() + kPadding, y - lineHeight / 2, kScaleLabelRoom, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // The title reads downwards beside the labels.
    painter.save();
    // Turned this way the local y axis points left, so the origin is set one line height further
    // out and the text box reaches back towards the labels.
    painter.translate(frame.right() + kPadding + widest + kPadding + lineHeight, frame.center().y());
    painter.rotate(90);
    painter.drawText(QRectF(-frame.height() / 2, 0, frame.height(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("%1 (%2)").arg(m_quantity, m_valueUnit.isEmpty() ? m_fieldUnit : m_valueUnit));
    painter.restore();
}

void FieldPicture::Paint(QPainter& painter, bool vector) const
{
    painter.save();
    if (vector)
        painter.fillRect(QRect(0, 0, m_width, m_height), Qt::white);
    // Lines and the image may reach beyond the shown region; the clip keeps them off the labels
    // and the scale.
    painter.setClipRect(m_map);
    if (!m_image.isNull() && m_box.Cols > 0 && m_box.Rows > 0) {
        // The grid's points are the centres of the image's pixels.
        const double dr = m_box.Cols > 1 ? (m_box.R1 - m_box.R0) / (m_box.Cols - 1) : 0;
        const double dz = m_box.Rows > 1 ? (m_box.Z1 - m_box.Z0) / (m_box.Rows - 1) : 0;
        // Half a grid step is added on each side. With 31 columns from 0 to 30 the image spans
        // -0.5 to 30.5, and the centre of its first pixel falls on r = 0.
        const QPointF topLeft = ToPixel(m_box.R0 - dr / 2, m_box.Z1 + dz / 2);
        const QPointF bottomRight = ToPixel(m_box.R1 + dr / 2, m_box.Z0 - dz / 2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(topLeft, bottomRight), m_image);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Later layers cover earlier ones: flux lines, then parts, then arrows.
    for (const Curve& c : m_flux)
        PaintCurve(painter, c);
    for (const Curve& c : m_parts)
        PaintCurve(painter, c);
    for (const Arrow& a : m_arrows) {
        // The dark arrow is wider in the shaft and larger in the head, so it shows as an edge
        // round the light one drawn over it.
        PaintArrow(painter, a, kHalo, 4, 12, 14);
        PaintArrow(painter, a, kMagnetColour, 2, 10, 12);
    }
    // The axis labels and the scale lie outside the map, so the clip has to end first.
    painter.setClipping(false);
    PaintAxes(painter);
    PaintScale(painter);
    painter.restore();
}

std::string FieldPicture::FileBytes(const std::string& path) const
{
    // Paint is handed over as a callback, so the file is made by the same drawing code, at the
    // size given to the constructor.
    return PaintedFileBytes([this](QPainter& painter, bool vector) { Paint(painter, vector); }, path, m_width,
                            m_height, QStringLiteral("MorvantM field view"));
}
