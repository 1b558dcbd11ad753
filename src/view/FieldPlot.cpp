/*
 * Draws a map over r and z in a QCustomPlot: a colour map tied to its scale, and above it
 * outlines, lines, labels and hatched cells. SetMap and SetValues fill the same colour map, set
 * its range, call MapShown and end with the note on values beyond the scale; ClearMap hides all
 * three and can show a text instead. The overlay setters replace what they drew before, so the
 * pointer lists must match what the plot holds. ShowRegion sets the axis ranges, which
 * SetLevelLines reads to place its labels, so the view has to be chosen first. None of these
 * functions calls replot.
 */
#include "view/FieldPlot.h"

#include "drawing/PartSketch.h"

#include "model/parts/Parts.h"
#include "infra/OutputFile.h"
#include "picture/ColourStops.h"
#include "view/PlotExport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <variant>

namespace {

// Room for the tick labels and axis titles. Fixed, so the map's area (and with it the equal
// scales) is known from the widget's size before anything is drawn; FieldMapArea
// (picture/FieldPicture.h) gives the same area for the command line's picture.
const QMargins kAxisMargins(62, 12, 8, 46);
// The top 12 and bottom 46 must equal those of kAxisMargins, or the bar no longer lines up with
// the map's upper and lower edges.
const QMargins kScaleMargins(6, 12, 0, 46);
constexpr int kScaleLabelRoom = 78;
constexpr int kScaleBar = 14;

// The outlines and lines are drawn twice, dark and wide under light and thin, so they stay
// visible on every colour of either gradient.
const QColor kHalo(0, 0, 0, 170);
const QColor kMagnetColour(255, 255, 255);
const QColor kCoilColour(255, 150, 40);
const QColor kIronFill(128, 128, 128, 150);
const QColor kIronEdge(60, 60, 60);
const QColor kFluxColour(255, 255, 255, 230);
const QColor kSegmentColour(255, 64, 160);
const QColor kLevelColour(255, 160, 0);
const QColor kPinColour(255, 40, 40);

// Items are moved to this layer by name, so the constructor must have added it before any setter
// runs.
const QString kTopLayer = QStringLiteral("top");

}  // namespace

// Spreads the n stops evenly from 0 to 1: with five they lie at 0, 0.25, 0.5, 0.75 and 1. At least
// two are needed, as n - 1 is the divisor. NaN cells come out transparent, which is how SetMap and
// SetValues leave out cells with no value to show.
QCPColorGradient MagnitudeGradient()
{
    QCPColorGradient g;
    g.clearColorStops();
    const std::vector<QColor> stops = MagnitudeStops();
    const int n = static_cast<int>(stops.size());
    for (int k = 0; k < n; ++k)
        g.setColorStopAt(static_cast<double>(k) / (n - 1), stops[k]);
    g.setColorInterpolation(QCPColorGradient::ciRGB);
    g.setNanHandling(QCPColorGradient::nhTransparent);
    return g;
}

// Needs five stops from DivergingStops. The third lies at 0.5, so it falls on zero only when the
// data range is symmetric about zero, as when SetValues widens a centred range to -extreme and
// extreme.
QCPColorGradient DivergingGradient(bool negativeRed)
{
    QCPColorGradient g;
    g.clearColorStops();
    const std::vector<QColor> stops = DivergingStops(negativeRed);
    for (int k = 0; k < 5; ++k)
        g.setColorStopAt(k / 4.0, stops[static_cast<std::size_t>(k)]);
    g.setColorInterpolation(QCPColorGradient::ciRGB);
    g.setNanHandling(QCPColorGradient::nhTransparent);
    return g;
}

FieldPlot::FieldPlot(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("FieldPlot"));
    setBackground(Qt::white);
    axisRect()->setAutoMargins(QCP::msNone);
    axisRect()->setMargins(kAxisMargins);
    xAxis->setLabel(QStringLiteral("r (cm)"));
    yAxis->setLabel(QStringLiteral("z (cm)"));
    // Ticks on all four sides, labels on two.
    xAxis2->setVisible(true);
    yAxis2->setVisible(true);
    xAxis2->setTickLabels(false);
    yAxis2->setTickLabels(false);
    // The top and right axes follow the main ones through these signals, so setting xAxis and
    // yAxis is enough. While the main axes' signals are blocked, the other two stay where they
    // were.
    connect(xAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), xAxis2,
            QOverload<const QCPRange&>::of(&QCPAxis::setRange));
    connect(yAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), yAxis2,
            QOverload<const QCPRange&>::of(&QCPAxis::setRange));

    // The magnets and the segment on a layer of their own, above the map and the flux lines.
    addLayer(kTopLayer, layer(QStringLiteral("main")), QCustomPlot::limAbove);
    m_map = new QCPColorMap(xAxis, yAxis);
    m_map->setInterpolate(true);
    // The outer cells' centres lie on the ends of the data's ranges, and without a tight boundary
    // those cells reach half a cell beyond them.
    m_map->setTightBoundary(false);
    m_scale = new QCPColorScale(this);
    m_scale->setType(QCPAxis::atRight);
    m_scale->setBarWidth(kScaleBar);
    m_scale->setRangeDrag(false);
    m_scale->setRangeZoom(false);
    plotLayout()->addElement(0, 1, m_scale);
    // From here on the map and the scale share gradient, data range and scale type, so setting one
    // of these on either changes both.
    m_map->setColorScale(m_scale);
    m_map->setGradient(MagnitudeGradient());
    // The scale's bar spans the map's height exactly; its room is fixed like the axes'.
    m_scale->setAutoMargins(QCP::msNone);
    m_scale->setMargins(kScaleMargins);
    // The room for the scale's tick labels and title is fixed too (it would otherwise follow the
    // labels' widths, known only once the map is there); its column keeps only that room.
    m_scale->axis()->axisRect()->setAutoMargins(QCP::msNone);
    m_scale->axis()->axisRect()->setMargins(QMargins(0, 0, kScaleLabelRoom, 0));
    plotLayout()->setColumnStretchFactor(1, 0.001);
    UpdateScaleLabel();
    // A first view, so that the axes have equal scales before any design or map is given.
    ShowRegion({0, 30, 0, 30});
}

namespace {

// Ticks at round numbers of the shown unit, placed at the plot's own coordinates.
class ScaledTicker : public QCPAxisTicker {
public:
    explicit ScaledTicker(double scale) : m_scale(scale) {}

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                  QVector<double>* subTicks, QVector<QString>* tickLabels) override
    {
        // The base class picks round numbers in the shown unit and writes the labels from them;
        // only the positions are then divided back. With a scale of 10 and an axis from 0 to 3 it
        // works on 0 to 30: a tick at 20 keeps the label "20" and is placed at 2.
        QCPAxisTicker::generate(QCPRange(range.lower * m_scale, range.upper * m_scale), locale, formatChar, precision,
                                ticks, subTicks, tickLabels);
        for (double& t : ticks)
            t /= m_scale;
        if (subTicks)
            for (double& t : *subTicks)
                t /= m_scale;
    }

private:
    double m_scale;
};

}  // namespace

// Changes the tick numbers only; the plot's coordinates, ranges and curves stay in their own unit.
// The negated test also turns away NaN. The axis titles are set apart from this, by SetUnitLabels.
void FieldPlot::SetLengthScale(double scale)
{
    if (!(scale > 0) || scale == m_lengthScale)
        return;
    m_lengthScale = scale;
    for (QCPAxis* axis : {xAxis, yAxis, xAxis2, yAxis2}) {
        QSharedPointer<QCPAxisTicker> ticker = scale == 1.0 ? QSharedPointer<QCPAxisTicker>(new QCPAxisTicker)
                                                            : QSharedPointer<QCPAxisTicker>(new ScaledTicker(scale));
        // A new ticker starts with the default count, so the old one's is carried over before it
        // is replaced.
        ticker->setTickCount(axis->ticker()->tickCount());
        axis->setTicker(ticker);
    }
}

// Changes texts only: the numbers follow from SetLengthScale for the axes and from SetMap's
// fieldScale for the map.
void FieldPlot::SetUnitLabels(const QString& length, const QString& field)
{
    m_lengthUnit = length;
    m_fieldUnit = field;
    xAxis->setLabel(QStringLiteral("r (%1)").arg(length));
    yAxis->setLabel(QStringLiteral("z (%1)").arg(length));
    UpdateScaleLabel();
}

void FieldPlot::UpdateScaleLabel()
{
    // A unit given to SetValues goes before the field's unit; SetMap clears it, so a field map
    // falls back to m_fieldUnit. UpdateOverRange chooses its unit in the same way.
    m_scale->axis()->setLabel(QStringLiteral("%1 (%2)").arg(m_quantity, m_valueUnit.isEmpty() ? m_fieldUnit : m_valueUnit));
}

// Adds the wide dark curve first and the coloured one second, so the halo lies beneath. Both are
// appended to the list, and TakeSketch counts on the last two entries being this pair. A QCPCurve
// joins the points in the order given, where a QCPGraph would sort them by r and spoil a closed
// outline.
QCPCurve* FieldPlot::AddHaloCurve(const QVector<double>& r, const QVector<double>& z, const QColor& colour,
                                  double width, QVector<QCPCurve*>& into)
{
    QCPCurve* top = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        auto* c = new QCPCurve(xAxis, yAxis);
        c->setData(r, z);
        c->setPen(pass == 0 ? QPen(kHalo, width + 2) : QPen(colour, width));
        c->setLineStyle(QCPCurve::lsLine);
        c->setScatterStyle(QCPScatterStyle::ssNone);
        c->setSelectable(QCP::stNone);
        into.push_back(c);
        top = c;
    }
    return top;
}

// removePlottable and removeItem delete the objects, so the lists must be emptied at once: a
// pointer left in them would be removed a second time by the next call.
void FieldPlot::ClearOutlines()
{
    for (QVector<QCPCurve*>* curves : {&m_magnetCurves, &m_partCurves})
        for (QCPCurve* c : *curves)
            removePlottable(c);
    m_magnetCurves.clear();
    m_partCurves.clear();
    for (QCPItemLine* a : m_arrows)
        removeItem(a);
    m_arrows.clear();
}

void FieldPlot::AddArrow(double r0, double z0, double r1, double z1)
{
    for (int pass = 0; pass < 2; ++pass) {
        auto* a = new QCPItemLine(this);
        a->start->setCoords(r0, z0);
        a->end->setCoords(r1, z1);
        a->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, pass == 0 ? 12 : 10, pass == 0 ? 14 : 12));
        a->setPen(pass == 0 ? QPen(kHalo, 4) : QPen(kMagnetColour, 2));
        a->setSelectable(false);
        a->setLayer(kTopLayer);
        m_arrows.push_back(a);
    }
}

// Replaces the whole of the last sketch, so SetMagnet and SetDesign displace each other's
// outlines. Magnets and coils go to m_magnetCurves in halo pairs, the other strokes to
// m_partCurves as single curves.
void FieldPlot::TakeSketch(const PartSketch& sketch)
{
    ClearOutlines();
    for (const SketchLine& line : sketch.Lines) {
        QVector<double> rs, zs;
        for (const auto& [r, z] : line.Points) {
            rs << r;
            zs << z;
        }
        if (line.Stroke == SketchStroke::Magnet || line.Stroke == SketchStroke::Coil) {
            AddHaloCurve(rs, zs, line.Stroke == SketchStroke::Magnet ? kMagnetColour : kCoilColour, 1.5,
                         m_magnetCurves);
            // Moving to a layer puts a curve on top of what is already there, so the halo has to
            // be moved before its coloured curve or it would cover it.
            m_magnetCurves[m_magnetCurves.size() - 2]->setLayer(kTopLayer);
            m_magnetCurves.back()->setLayer(kTopLayer);
            continue;
        }
        auto* curve = new QCPCurve(xAxis, yAxis);
        curve->setData(rs, zs);
        if (line.Stroke == SketchStroke::Hatch) {
            curve->setPen(QPen(kCoilColour, 1));
        } else {
            // Filled grey, translucent: the field in the iron still shows through.
            curve->setPen(QPen(kIronEdge, 1.5));
            curve->setBrush(QBrush(kIronFill));
        }
        curve->setScatterStyle(QCPScatterStyle::ssNone);
        curve->setSelectable(QCP::stNone);
        curve->setLayer(kTopLayer);
        m_partCurves.push_back(curve);
    }
    for (const SketchArrow& a : sketch.Arrows)
        AddArrow(a.R0, a.Z0, a.R1, a.Z1);
}

void FieldPlot::SetMagnet(const Magnet& magnet, bool mirror) { TakeSketch(SketchOf(magnet, mirror)); }

void FieldPlot::SetDesign(const Design& design, bool mirror) { TakeSketch(SketchOf(design, mirror)); }

QSize FieldPlot::MapPixels()
{
    // The axis rectangle gets its size from the layout, so without this a viewport just changed
    // would still give the old size.
    updateLayout();
    return axisRect()->rect().size();
}

// The ranges set are those EqualScales returns for the map's present pixels, so ShownRegion can
// differ from the region asked for, and the result depends on the viewport at the time of the
// call.
void FieldPlot::ShowRegion(const Region& region)
{
    const QSize px = MapPixels();
    const Region r = EqualScales(region, px.width(), px.height());
    xAxis->setRange(r.R0, r.R1);
    yAxis->setRange(r.Z0, r.Z1);
}

Region FieldPlot::ShownRegion() const
{
    return {xAxis->range().lower, xAxis->range().upper, yAxis->range().lower, yAxis->range().upper};
}

QPointF FieldPlot::ToPlot(const QPointF& pixel) const
{
    return {xAxis->pixelToCoord(pixel.x()), yAxis->pixelToCoord(pixel.y())};
}

void FieldPlot::SetMap(const FieldGrid& grid, MapQuantity quantity, bool log, double fieldScale)
{
    const GridBox& b = grid.Box;
    // A logarithmic scale is kept to B; the other quantities get the diverging colours, whose two
    // halves need a linear scale through zero.
    const bool logScale = log && quantity == MapQuantity::B;
    auto* cells = new QCPColorMapData(b.Cols, b.Rows, QCPRange(b.R0, b.R1), QCPRange(b.Z0, b.Z1));
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i) {
            double v = QuantityOf(grid.At(i, j), quantity) * fieldScale;
            // Zero and negative values have no logarithm, so on that scale they become NaN like
            // the non-finite ones, and stay transparent.
            if (!std::isfinite(v) || (logScale && !(v > 0)))
                v = std::nan("");
            cells->setCell(i, j, v);
        }
    // With false the map takes over the object itself and frees the one before. The pointer stays
    // good for the reads below, but must not be deleted here.
    m_map->setData(cells, false);
    const ValueRange range = ColourRange(grid, quantity, logScale);
    m_map->setGradient(quantity == MapQuantity::B ? MagnitudeGradient() : DivergingGradient());
    m_scale->setDataScaleType(logScale ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    // Changing the scale type leaves the axis's ticker as it was, so the fitting one is set in
    // both cases; otherwise a linear map after a logarithmic one would keep its ticks.
    if (logScale)
        m_scale->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    else
        m_scale->axis()->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    // A fixed range wins over the computed one and is taken as it stands, without fieldScale, so
    // it has to be in the shown unit.
    if (m_fixedRange)
        m_map->setDataRange(QCPRange(m_fixedRange->first, m_fixedRange->second));
    else
        m_map->setDataRange(QCPRange(range.Lo * fieldScale, range.Hi * fieldScale));
    MapShown();
    m_quantity = QString::fromLatin1(QuantityLabel(quantity));
    // Must come before the two updates below, which would otherwise still show the unit of an
    // earlier SetValues.
    m_valueUnit.clear();
    UpdateScaleLabel();
    // Read back from the cells rather than the grid, so that the note compares scaled values with
    // the scaled range and passes over the cells left out.
    std::vector<double> shown;
    shown.reserve(static_cast<std::size_t>(b.Cols) * static_cast<std::size_t>(b.Rows));
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i)
            shown.push_back(cells->cell(i, j));
    UpdateOverRange(shown, quantity != MapQuantity::B);
}

// Expects the values row by row, at least Cols times Rows of them and already in the unit given:
// with 4 columns, row 2 and column 1 is entry 9. The range comes from the values alone;
// m_fixedRange plays no part.
void FieldPlot::SetValues(const GridBox& b, const std::vector<double>& values, const QString& label,
                          const QString& unit, bool centred, bool negativeRed)
{
    auto* cells = new QCPColorMapData(b.Cols, b.Rows, QCPRange(b.R0, b.R1), QCPRange(b.Z0, b.Z1));
    for (int j = 0; j < b.Rows; ++j)
        for (int i = 0; i < b.Cols; ++i) {
            const double v = values[static_cast<std::size_t>(j) * static_cast<std::size_t>(b.Cols) +
                                    static_cast<std::size_t>(i)];
            cells->setCell(i, j, std::isfinite(v) ? v : std::nan(""));
        }
    m_map->setData(cells, false);
    ValueRange range = ColourRange(values, centred, false);
    // These values are bounded (no line of infinite field as at an edge circle): a small hot zone,
    // as in an air gap, keeps its colours rather than being cut at the percentile, unless it
    // lies far beyond the rest.
    double extreme = 0;
    for (double v : values)
        if (std::isfinite(v))
            extreme = std::max(extreme, std::fabs(v));
    // With an upper end of 1.0, an extreme of 1.8 widens the range to 1.8, and to -1.8 below if
    // centred. An extreme of 2.5 is more than twice the end, so the range stays and the note tells
    // of it. The extreme is an absolute value, which keeps a centred range symmetric.
    if (extreme > range.Hi && extreme <= 2 * range.Hi) {
        range.Hi = extreme;
        if (centred)
            range.Lo = -extreme;
    }
    m_map->setGradient(!centred ? MagnitudeGradient() : negativeRed ? DivergingGradient(true) : DivergingGradient());
    m_scale->setDataScaleType(QCPAxis::stLinear);
    m_scale->axis()->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    m_map->setDataRange(QCPRange(range.Lo, range.Hi));
    MapShown();
    m_quantity = label;
    m_valueUnit = unit;
    UpdateScaleLabel();
    UpdateOverRange(values, centred);
}

// Applies at once to the map now there and is kept for each later SetMap. Passing none only
// forgets it: the colours keep their range until the next map sets one.
void FieldPlot::SetFixedRange(std::optional<std::pair<double, double>> range)
{
    m_fixedRange = range;
    if (range)
        m_map->setDataRange(QCPRange(range->first, range->second));
}

// The label places are worked out from the axis ranges at the time of the call and are fixed
// coordinates afterwards, so after a change of view the lines have to be set again for the labels
// to be placed anew.
void FieldPlot::SetLevelLines(const std::vector<LevelLine>& lines)
{
    for (QCPCurve* c : m_levelCurves)
        removePlottable(c);
    m_levelCurves.clear();
    for (QCPItemText* t : m_levelLabels)
        removeItem(t);
    m_levelLabels.clear();
    for (const LevelLine& line : lines) {
        if (line.Pieces.empty())
            continue;
        // One curve per level, its pieces apart by a gap (a NaN point).
        QVector<double> r, z;
        r.reserve(static_cast<qsizetype>(line.Pieces.size() * 3));
        z.reserve(r.capacity());
        // The label goes where the line lies farthest out in r within the middle of the view's
        // height and short of its right edge, so it is seen and not clipped.
        const QCPRange rr = xAxis->range(), zr = yAxis->range();
        // For a view of 0 to 30 in both directions, a piece counts as inside if its first point
        // has r from 0 to 26.4 and z from 3 to 27.
        const double rMax = rr.upper - 0.12 * rr.size();
        const double zLo = zr.lower + 0.1 * zr.size(), zHi = zr.upper - 0.1 * zr.size();
        // Falls back to the first piece if none starts inside. The pointer is into the caller's
        // list, which is not changed here.
        const QLineF* far = &line.Pieces.front();
        bool inside = false;
        for (const QLineF& p : line.Pieces) {
            r << p.x1() << p.x2() << std::nan("");
            z << p.y1() << p.y2() << std::nan("");
            const bool in = p.x1() >= rr.lower && p.x1() <= rMax && p.y1() >= zLo && p.y1() <= zHi;
            // The first piece inside always displaces the fallback, even if that lies farther out;
            // after that only a larger r wins.
            if (in && (!inside || p.x1() > far->x1())) {
                far = &p;
                inside = true;
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            auto* c = new QCPCurve(xAxis, yAxis);
            c->setData(r, z);
            c->setPen(pass == 0 ? QPen(kHalo, 3) : QPen(kLevelColour, 1.5, Qt::DashLine));
            c->setScatterStyle(QCPScatterStyle::ssNone);
            c->setSelectable(QCP::stNone);
            c->setLayer(kTopLayer);
            m_levelCurves.push_back(c);
        }
        // The label where the line comes farthest up and out, usually in the open.
        auto* label = new QCPItemText(this);
        label->position->setCoords(far->x1(), far->y1());
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setText(line.Label);
        label->setColor(Qt::black);
        label->setBrush(QBrush(QColor(255, 255, 255, 210)));
        label->setPadding(QMargins(2, 0, 2, 0));
        label->setClipToAxisRect(true);
        label->setLayer(kTopLayer);
        m_levelLabels.push_back(label);
    }
}

// The graph is made at the first call and then only gets new data, so an empty list clears the
// pins. The false says the points are not sorted by r; the graph sorts them, which does no harm as
// no line joins them.
void FieldPlot::SetPins(const std::vector<QPointF>& points)
{
    if (!m_pins) {
        m_pins = new QCPGraph(xAxis, yAxis);
        m_pins->setLineStyle(QCPGraph::lsNone);
        m_pins->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kPinColour, 2), Qt::NoBrush, 9));
        m_pins->setSelectable(QCP::stNone);
        m_pins->setLayer(kTopLayer);
    }
    QVector<double> r, z;
    for (const QPointF& p : points) {
        r << p.x();
        z << p.y();
    }
    m_pins->setData(r, z, false);
}

// Hides the map with all that describes it, while outlines, lines and marks stay. The note is
// placed by a ratio of the axis rectangle, so it stays in the middle whatever the view; an empty
// text shows none. MapShown undoes this when the next map is set.
void FieldPlot::ClearMap(const QString& note)
{
    m_map->data()->clear();
    m_map->setVisible(false);
    // The scale of a map no longer shown would read as this one's.
    m_scale->setVisible(false);
    if (m_overRange)
        m_overRange->setVisible(false);
    if (!m_note) {
        m_note = new QCPItemText(this);
        m_note->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_note->position->setCoords(0.5, 0.5);
        m_note->setPositionAlignment(Qt::AlignCenter);
        m_note->setColor(QColor(90, 90, 90));
        m_note->setBrush(QBrush(QColor(255, 255, 255, 210)));
        m_note->setPadding(QMargins(6, 3, 6, 3));
        m_note->setLayer(kTopLayer);
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// Compares the values with the range the map has now, so it must run after setDataRange and after
// m_valueUnit is set. With a scale of 0 to 1.5 and a largest value of 2.3, the note says up to
// 2.3.
void FieldPlot::UpdateOverRange(const std::vector<double>& values, bool centred)
{
    const QCPRange span = m_map->dataRange();
    // With no finite value at all these stay infinite, and the isfinite tests below then give no
    // note.
    double hi = -std::numeric_limits<double>::infinity(), lo = std::numeric_limits<double>::infinity();
    for (double v : values)
        if (std::isfinite(v)) {
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    // Beyond the scale by more than a rounding: those colours are the scale's end colour, so the
    // map says how far the values go.
    const double slack = 1e-6 * std::max(std::fabs(span.upper), std::fabs(span.lower));
    QStringList parts;
    const QString unit = m_valueUnit.isEmpty() ? m_fieldUnit : m_valueUnit;
    if (std::isfinite(hi) && hi > span.upper + slack)
        parts << QStringLiteral("\u25b2 above the scale: up to %1 %2").arg(QString::number(hi, 'g', 4), unit);
    // Only a centred map reports values below its scale.
    if (centred && std::isfinite(lo) && lo < span.lower - slack)
        parts << QStringLiteral("\u25bc below the scale: down to %1 %2").arg(QString::number(lo, 'g', 4), unit);
    if (!m_overRange) {
        m_overRange = new QCPItemText(this);
        m_overRange->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_overRange->position->setCoords(0.995, 0.01);
        m_overRange->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
        m_overRange->setTextAlignment(Qt::AlignRight);
        m_overRange->setColor(Qt::black);
        m_overRange->setBrush(QBrush(QColor(255, 255, 255, 220)));
        m_overRange->setPadding(QMargins(4, 1, 4, 1));
        m_overRange->setLayer(kTopLayer);
    }
    m_overRange->setText(parts.join(QLatin1Char('\n')));
    m_overRange->setVisible(!parts.isEmpty());
}

// Empty unless both the note and the map are visible, so it gives what the user can read.
QString FieldPlot::OverRangeText() const
{
    return m_overRange && m_overRange->visible() && m_map->visible() ? m_overRange->text() : QString();
}

void FieldPlot::SetMarks(const std::vector<Mark>& marks)
{
    if (!m_marks) {
        m_marks = new QCPGraph(xAxis, yAxis);
        m_marks->setLineStyle(QCPGraph::lsNone);
        m_marks->setScatterStyle(
            QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(255, 255, 255), 2.5), QBrush(QColor(200, 0, 0)), 11));
        m_marks->setSelectable(QCP::stNone);
        m_marks->setLayer(kTopLayer);
    }
    for (QCPItemText* t : m_markLabels)
        removeItem(t);
    m_markLabels.clear();
    QVector<double> r, z;
    for (const Mark& m : marks) {
        r << m.R;
        z << m.Z;
        auto* label = new QCPItemText(this);
        label->position->setCoords(m.R, m.Z);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setText(m.Label);
        label->setColor(Qt::black);
        label->setBrush(QBrush(QColor(255, 255, 255, 220)));
        // The wider left and bottom padding moves the text 8 pixels right of the mark and 6 above
        // it, clear of the circle.
        label->setPadding(QMargins(8, 0, 2, 6));
        label->setClipToAxisRect(true);
        label->setLayer(kTopLayer);
        m_markLabels.push_back(label);
    }
    m_marks->setData(r, z, false);
}

// Hatches each cell by itself and puts one label on each region. A region without a label still
// gets its hatching; one without cells gets nothing.
void FieldPlot::SetLostRegions(const std::vector<LostRegion>& regions)
{
    for (QCPItemRect* r : m_lostCells)
        removeItem(r);
    for (QCPItemText* t : m_lostLabels)
        removeItem(t);
    m_lostCells.clear();
    m_lostLabels.clear();
    const QColor hatch(200, 0, 0);
    for (const LostRegion& region : regions) {
        double top = -INFINITY, left = INFINITY;
        for (const QRectF& c : region.Cells) {
            auto* rect = new QCPItemRect(this);
            // In a QRectF y grows downwards, but z grows upwards here, so bottom() is the higher
            // z. A cell from z = 2 with height 4 has top() 2 and bottom() 6, and its upper left
            // corner goes to 6.
            rect->topLeft->setCoords(c.left(), c.bottom());
            rect->bottomRight->setCoords(c.right(), c.top());
            rect->setPen(QPen(hatch, 0.8));
            rect->setBrush(QBrush(hatch, Qt::BDiagPattern));
            rect->setSelectable(false);
            rect->setClipToAxisRect(true);
            rect->setLayer(kTopLayer);
            m_lostCells.push_back(rect);
            top = std::max(top, c.bottom());
            left = std::min(left, c.left());
        }
        if (region.Label.isEmpty() || region.Cells.empty())
            continue;
        auto* label = new QCPItemText(this);
        // Above the cells from their inner edge (a disc's would be cut by the axis if centred).
        label->position->setCoords(left, top);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setText(region.Label);
        label->setColor(hatch.darker(130));
        label->setBrush(QBrush(QColor(255, 255, 255, 220)));
        label->setPadding(QMargins(3, 1, 3, 1));
        label->setClipToAxisRect(true);
        label->setLayer(kTopLayer);
        m_lostLabels.push_back(label);
    }
}

// In the order the regions were given, without those that got no label.
QStringList FieldPlot::LostLabels() const
{
    QStringList labels;
    for (const QCPItemText* t : m_lostLabels)
        labels << t->text();
    return labels;
}

QString FieldPlot::MapNote() const { return m_note && m_note->visible() ? m_note->text() : QString(); }

bool FieldPlot::ScaleShown() const { return m_scale->visible(); }

// Leaves the over-range note alone, as UpdateOverRange shows or hides it at the end of both
// callers.
void FieldPlot::MapShown()
{
    m_map->setVisible(true);
    m_scale->setVisible(true);
    if (m_note)
        m_note->setVisible(false);
}

// These curves stay on the layer they are made on, over the map, which was made before them, and
// under the outlines on the top layer.
void FieldPlot::SetFluxLines(const std::vector<std::vector<QPointF>>& lines)
{
    for (QCPCurve* c : m_fluxCurves)
        removePlottable(c);
    m_fluxCurves.clear();
    for (const std::vector<QPointF>& line : lines) {
        QVector<double> r, z;
        r.reserve(static_cast<qsizetype>(line.size()));
        z.reserve(static_cast<qsizetype>(line.size()));
        for (const QPointF& p : line) {
            r.push_back(p.x());
            z.push_back(p.y());
        }
        AddHaloCurve(r, z, kFluxColour, 1.0, m_fluxCurves);
    }
}

// Counts the edges as given in m_meshEdges, without the mirrored copies. An empty list leaves no
// curve, with m_mesh null so that the next call removes nothing.
void FieldPlot::SetMesh(const std::vector<QLineF>& edges, bool mirror)
{
    if (m_mesh != nullptr) {
        removePlottable(m_mesh);
        m_mesh = nullptr;
    }
    m_meshEdges = static_cast<int>(edges.size());
    if (edges.empty())
        return;
    // One curve for every edge, each ended by a NaN point (a gap): tens of thousands of edges
    // draw as one plottable.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    QVector<double> r, z;
    // Each edge takes three points, its two ends and the gap, and twice that when mirrored: 1000
    // edges make 3000 or 6000 points.
    const qsizetype n = static_cast<qsizetype>(edges.size()) * (mirror ? 6 : 3);
    r.reserve(n);
    z.reserve(n);
    for (double side : {1.0, -1.0}) {
        if (side < 0 && !mirror)
            break;
        for (const QLineF& e : edges) {
            r << side * e.x1() << side * e.x2() << gap;
            z << e.y1() << e.y2() << gap;
        }
    }
    m_mesh = new QCPCurve(xAxis, yAxis);
    m_mesh->setData(r, z);
    // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the painter's scale.
    m_mesh->setPen(QPen(QColor(255, 255, 255, 120), 0));
    m_mesh->setScatterStyle(QCPScatterStyle::ssNone);
    m_mesh->setSelectable(QCP::stNone);
    m_mesh->setAntialiased(false);
}

void FieldPlot::SetSegment(const std::optional<QLineF>& segment)
{
    for (QCPCurve* c : m_segmentCurves)
        removePlottable(c);
    m_segmentCurves.clear();
    if (segment) {
        AddHaloCurve({segment->x1(), segment->x2()}, {segment->y1(), segment->y2()}, kSegmentColour, 2.0,
                     m_segmentCurves);
        for (QCPCurve* c : m_segmentCurves)
            c->setLayer(kTopLayer);
    }
}

// Tells what a picture of this size would show, by giving the plot that viewport for a moment and
// then putting viewport, ranges and layout back.
Region FieldPlot::RegionForSize(int width, int height, QSize* mapPixels)
{
    const QRect oldViewport = viewport();
    const QCPRange oldR = xAxis->range(), oldZ = yAxis->range();
    // Keeps the passing ranges from those who listen to rangeChanged. The top and right axes do
    // not follow either, which is right as the main ranges are back before the blocks end.
    const QSignalBlocker blockR(xAxis), blockZ(yAxis);
    setViewport(QRect(0, 0, width, height));
    ShowRegion(ShownRegion());
    const Region region = ShownRegion();
    // Has to be read while the picture's viewport is still set.
    if (mapPixels)
        *mapPixels = MapPixels();
    setViewport(oldViewport);
    xAxis->setRange(oldR);
    yAxis->setRange(oldZ);
    updateLayout();
    return region;
}

// Fits the view to the picture's shape, draws it and restores the widget's own view. The axes'
// signals are not blocked here, unlike in RegionForSize: the top and right axes must follow the
// fitted ranges to be drawn with the right ticks.
std::string FieldPlot::FileBytes(const std::string& path, int width, int height)
{
    CheckPlotFile(path, width, height);
    const QRect oldViewport = viewport();
    const QCPRange oldR = xAxis->range(), oldZ = yAxis->range();
    setViewport(QRect(0, 0, width, height));
    ShowRegion(ShownRegion());
    std::string bytes;
    try {
        bytes = PlotFileBytes(*this, path, width, height);
    } catch (...) {
        // A failed picture must not leave the widget with the picture's viewport and ranges, so
        // they are put back before the exception goes on to the caller.
        setViewport(oldViewport);
        xAxis->setRange(oldR);
        yAxis->setRange(oldZ);
        throw;
    }
    setViewport(oldViewport);
    xAxis->setRange(oldR);
    yAxis->setRange(oldZ);
    updateLayout();
    return bytes;
}

void FieldPlot::SaveFile(const std::string& path, int width, int height)
{
    // Checked before the file is opened. Commit is reached only if the picture was made and
    // written without an exception.
    CheckPlotFile(path, width, height);
    OutputFile file;
    file.Open(path, "picture");
    file.Write(FileBytes(path, width, height));
    file.Commit();
}
