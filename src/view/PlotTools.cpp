/*
 * Fits a plot's axes around its curves, reads the curves at the cursor and keeps pale copies of
 * them for comparison. Mouse moves over the axis rectangle become a key, which GraphValueAt turns
 * into one value per live graph for the text item and the cursor line. Leaving the rectangle or
 * the widget hides both. The kept copies are separate graphs on the same axes, so new data in the
 * live ones leaves them as they were.
 */
#include "view/PlotTools.h"

#include <qcustomplot.h>

#include <QEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>

void RescaleWithMargin(QCustomPlot* plot, double margin)
{
    // With true, hidden graphs don't count towards the ranges. A value range of 0 to 100 with a
    // margin of 0.06 then becomes -6 to 106.
    plot->rescaleAxes(true);
    QCPRange y = plot->yAxis->range();
    const double span = y.upper - y.lower;
    const double grow = span > 0 ? margin * span : std::max(std::fabs(y.upper), 1.0) * 0.5;
    plot->yAxis->setRange(y.lower - grow, y.upper + grow);
}

double GraphValueAt(const QCPGraph* graph, double key)
{
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    // The empty test must come first, since the two others read the first and last points.
    if (data->isEmpty() || key < data->constBegin()->key || key > (data->constEnd() - 1)->key)
        return std::nan("");
    auto after = std::lower_bound(data->constBegin(), data->constEnd(), key,
                                  [](const QCPGraphData& p, double k) { return p.key < k; });
    if (after == data->constEnd())
        return (data->constEnd() - 1)->value;
    // A key right on a point needs no interpolation, and the first point has no neighbour before
    // it to interpolate from.
    if (after == data->constBegin() || after->key == key)
        return after->value;
    const auto before = after - 1;
    // Here before->key < key < after->key, so the divisor is above zero. Between (1, 10) and (3,
    // 20), key 1.5 gives t = 0.25 and the value 12.5.
    const double t = (key - before->key) / (after->key - before->key);
    return before->value + t * (after->value - before->value);
}

namespace {

QString Short(double v)
{
    return QString::number(v, 'g', 5);
}

// "B (G)" -> "G"; "Fz (N)" -> "N"; a label without a unit gives none.
QString UnitOf(const QString& label)
{
    const qsizetype open = label.lastIndexOf(QLatin1Char('(')), close = label.lastIndexOf(QLatin1Char(')'));
    return open >= 0 && close > open ? label.mid(open + 1, close - open - 1) : QString();
}

QString NameOf(const QString& label)
{
    // A label that starts with the bracket is kept whole, as cutting there would leave no name.
    const qsizetype open = label.lastIndexOf(QLatin1Char('('));
    return (open > 0 ? label.left(open) : label).trimmed();
}

}  // namespace

PlotReadout::PlotReadout(QCustomPlot* plot, std::vector<QCPGraph*> graphs)
    : QObject(plot), m_plot(plot), m_graphs(std::move(graphs))
{
    m_text = new QCPItemText(plot);
    // Placed by fractions of the axis rectangle, the text stays in its corner when the axes are
    // zoomed or dragged.
    m_text->position->setType(QCPItemPosition::ptAxisRectRatio);
    m_text->position->setCoords(0.005, 0.02);
    m_text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setBrush(QBrush(QColor(255, 255, 255, 225)));
    m_text->setPadding(QMargins(4, 1, 4, 1));
    m_text->setClipToAxisRect(true);
    m_line = new QCPItemStraightLine(plot);
    m_line->setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
    m_line->setClipToAxisRect(true);
    Hide();
    plot->setMouseTracking(true);
    // No mouse move arrives once the cursor has left the widget, so eventFilter watches for the
    // Leave event.
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        if (m_plot->axisRect()->rect().contains(e->pos()))
            ShowAt(m_plot->xAxis->pixelToCoord(e->position().x()));
        else
            Hide();
    });
}

void PlotReadout::ShowAt(double key)
{
    QStringList parts;
    for (const QCPGraph* g : m_graphs) {
        const double v = GraphValueAt(g, key);
        if (!g->visible() || !std::isfinite(v))
            continue;
        const QString unit = UnitOf(g->valueAxis()->label());
        parts << QStringLiteral("%1 = %2%3").arg(g->name(), Short(v), unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
    }
    if (parts.isEmpty()) {
        Hide();
        return;
    }
    const QString keyUnit = UnitOf(m_plot->xAxis->label());
    parts.prepend(QStringLiteral("%1 = %2%3")
                      .arg(NameOf(m_plot->xAxis->label()), Short(key),
                           keyUnit.isEmpty() ? QString() : QLatin1Char(' ') + keyUnit));
    m_text->setText(parts.join(QStringLiteral("   ")));
    m_text->setVisible(true);
    // Two points with one key make the line vertical. It runs on past both, so the values 0 and 1
    // just give its direction.
    m_line->point1->setCoords(key, 0);
    m_line->point2->setCoords(key, 1);
    m_line->setVisible(true);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void PlotReadout::Hide()
{
    // Moves outside the axis rectangle call this again and again; without the test each would cost
    // a replot.
    if (!m_text->visible() && !m_line->visible())
        return;
    m_text->setVisible(false);
    m_line->setVisible(false);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

QString PlotReadout::Text() const { return m_text->visible() ? m_text->text() : QString(); }

bool PlotReadout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot && event->type() == QEvent::Leave)
        Hide();
    return QObject::eventFilter(watched, event);
}

KeptCurves::KeptCurves(QCustomPlot* plot, std::vector<QCPGraph*> graphs, QWidget* buttonParent)
    : QObject(plot), m_plot(plot), m_graphs(std::move(graphs))
{
    m_button = new QPushButton(QStringLiteral("Keep"), buttonParent);
    m_button->setCheckable(true);
    m_button->setAutoDefault(false);
    m_button->setToolTip(QStringLiteral("Keep the curves shown now, in grey, to compare the next ones with"));
    connect(m_button, &QPushButton::toggled, this, &KeptCurves::Toggled);
}

int KeptCurves::KeptCount() const
{
    int n = 0;
    for (const QCPGraph* g : m_kept)
        n += g->dataCount();
    return n;
}

void KeptCurves::Toggled(bool on)
{
    // removeGraph deletes the graph, so the pointers in m_kept are dangling until the clear below.
    for (QCPGraph* g : m_kept)
        m_plot->removeGraph(g);
    m_kept.clear();
    if (on) {
        for (const QCPGraph* live : m_graphs) {
            if (live->dataCount() == 0)
                continue;
            QCPGraph* copy = m_plot->addGraph(live->keyAxis(), live->valueAxis());
            // The points are copied into the new graph's own container; sharing the live one would
            // make the copy follow it.
            copy->data()->set(*live->data());
            QPen pen = live->pen();
            QColor c = pen.color();
            c.setAlpha(110);
            pen.setColor(c);
            pen.setStyle(Qt::DashLine);
            copy->setPen(pen);
            copy->setLineStyle(live->lineStyle());
            QCPScatterStyle scatter = live->scatterStyle();
            if (!scatter.isNone())
                scatter.setPen(pen);
            copy->setScatterStyle(scatter);
            copy->setName(live->name() + QStringLiteral(" (kept)"));
            copy->setSelectable(QCP::stNone);
            m_kept.push_back(copy);
        }
        if (m_kept.empty()) {
            // Nothing was there to keep, so the button springs back. Unblocked, setChecked would
            // call Toggled again from within itself.
            const QSignalBlocker quiet(m_button);
            m_button->setChecked(false);
        }
    }
    m_plot->replot();
}
