/*
 * Plots one iron's curve twice, as B over H and as relative permeability over B, for the entry
 * picked in a combo box. The entries are the built-in grades, preceded by a part's own iron once
 * ShowIron has been given one. A change of entry or of the Log H box runs ShowCurve, which reads
 * the widgets and the stored part afresh and rebuilds both plots and the message. Entry 0 means
 * the part exactly when m_part is set, so the box and m_part have to change together.
 */
#include "view/BHCurveDialog.h"

#include "model/data/InputError.h"
#include "model/iron/BHCurve.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Graph 0 is the line and graph 1 the dots; ShowCurve addresses them by these indices, so the
// order of the addGraph calls matters.
QCustomPlot* MakePlot(QWidget* parent, const char* name, const QString& x, const QString& y)
{
    auto* plot = new QCustomPlot(parent);
    plot->setObjectName(QString::fromLatin1(name));
    plot->setMinimumSize(320, 260);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->xAxis->setLabel(x);
    plot->yAxis->setLabel(y);
    QCPGraph* curve = plot->addGraph();
    curve->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2));
    QCPGraph* points = plot->addGraph();
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(0xd6, 0x27, 0x28), 1.5),
                                            Qt::white, 6));
    return plot;
}

}  // namespace

CBHCurveDialog::CBHCurveDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BHCurveDialog"));
    setWindowTitle(QStringLiteral("B-H Curves"));
    m_curve = new QComboBox(this);
    m_curve->setObjectName(QStringLiteral("BHCurveChoice"));
    for (const std::string& name : BuiltInIronMaterials())
        m_curve->addItem(QString::fromStdString(name));
    m_logH = new QCheckBox(QStringLiteral("Log H"), this);
    m_logH->setObjectName(QStringLiteral("BHLogH"));
    m_bh = MakePlot(this, "BHPlot", QStringLiteral("H (kA/m)"), QStringLiteral("B (T)"));
    m_mu = MakePlot(this, "MuPlot", QStringLiteral("B (T)"), QStringLiteral("\u03bcr"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("BHMessage"));
    m_message->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Curve"), this));
    top->addWidget(m_curve, 1);
    top->addWidget(m_logH);
    auto* plots = new QHBoxLayout;
    plots->addWidget(m_bh, 1);
    plots->addWidget(m_mu, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(plots, 1);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_curve, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { ShowCurve(); });
    connect(m_logH, &QCheckBox::toggled, this, [this] { ShowCurve(); });
    // The box was filled before its signal was connected, so the first curve has to be drawn by
    // hand.
    ShowCurve();
}

void CBHCurveDialog::ShowIron(const QString& label, const IronPart& iron)
{
    if (m_part)
        m_curve->removeItem(0);
    // Stored before the insertion, because changing the box can already run ShowCurve, which reads
    // both.
    m_part = iron;
    m_partLabel = label;
    m_curve->insertItem(0, label);
    m_curve->setCurrentIndex(0);
    // setCurrentIndex signals only a change of index, and inserting into an empty box already
    // selects entry 0. This call draws the final state whatever was signalled before.
    ShowCurve();
}

bool CBHCurveDialog::Choose(const QString& text)
{
    // An exact, case-sensitive match; the first hit counts, so a part whose label equals a grade's
    // name is found before the grade.
    const int i = m_curve->findText(text);
    if (i >= 0)
        m_curve->setCurrentIndex(i);
    return i >= 0;
}

QString CBHCurveDialog::Message() const { return m_message->text(); }

void CBHCurveDialog::ShowCurve()
{
    // Emptied first, so that an iron rejected below leaves blank plots instead of the previous
    // entry's curve under an error message.
    for (QCustomPlot* plot : {m_bh, m_mu})
        for (int g = 0; g < 2; ++g)
            plot->graph(g)->data()->clear();
    const bool part = m_part && m_curve->currentIndex() == 0;
    const std::string name = m_curve->currentText().toStdString();
    std::vector<std::array<double, 2>> table;
    QString note;
    try {
        // A placeholder that each branch below replaces. For a part, its own table wins over its
        // grade, and the grade over its linear value, which defaults to 1.
        BHCurve curve = BHCurve::Linear(1);
        if (part && !m_part->BH.empty()) {
            table = m_part->BH;
            curve = BHCurve::Table(m_partLabel.toStdString(), table);
            note = QStringLiteral("The part's own table (dots) through a monotone cubic");
        } else if (part && !m_part->Material.empty()) {
            curve = BHCurve::Material(m_partLabel.toStdString(), m_part->Material);
            note = QStringLiteral("The library's %1").arg(QString::fromStdString(m_part->Material));
        } else if (part) {
            curve = BHCurve::Linear(m_part->MuR.value_or(1));
            note = QStringLiteral("A linear iron of \u03bcr %1").arg(m_part->MuR.value_or(1));
        } else {
            curve = BHCurve::Material(name, name);
            note = QStringLiteral("The library's %1").arg(m_curve->currentText());
        }
        // Up to the table's last point (past it H grows by B / mu0, which would squeeze the
        // table into the axis), or where the iron has saturated (mu_r below 5, 2 T for a linear
        // one).
        double top = 0;
        if (!table.empty()) {
            for (const auto& p : table)
                top = std::max(top, p[1]);
        } else if (curve.IsLinear()) {
            top = 2;
        } else {
            // Steps of 0.05 T up to the first B with a relative permeability of 5 or less, then
            // 0.1 T more, capped at 3 T. If it first drops to 5 at 2.12 T, the loop stops at 2.15
            // and the plot ends at 2.25 T.
            for (top = 0.05; top < 3 && 1 / curve.Nu(top) > 5; top += 0.05) {
            }
            top = std::min(3.0, top + 0.1);
        }
        const int n = 400;
        QVector<double> h, b, mu;
        // B is the parameter, since the curve yields H from B: 401 samples, 0.005 T apart for a
        // top of 2 T.
        for (int i = 0; i <= n; ++i) {
            const double bi = top * i / n;
            const double hi = curve.H(bi);
            // A logarithmic axis has no place for H = 0. The sample is dropped from the
            // permeability plot too, which keeps the three vectors equally long.
            if (m_logH->isChecked() && hi <= 0)
                continue;
            h << hi / 1000;
            b << bi;
            mu << 1 / curve.Nu(bi);
        }
        // The last argument tells QCustomPlot that the keys already ascend, so it doesn't sort
        // them; H must not fall as B rises.
        m_bh->graph(0)->setData(h, b, true);
        m_mu->graph(0)->setData(b, mu, true);
        QVector<double> th, tb, tmu;
        for (const auto& p : table) {
            if (p[0] <= 0 && m_logH->isChecked())
                continue;
            th << p[0] / 1000;
            tb << p[1];
            // B / (mu0 H) needs H above 0. A point of 1 T at 1000 A/m gives about 796.
            if (p[0] > 0)
                tmu << p[1] / (kMu0 * p[0]);
        }
        m_bh->graph(1)->setData(th, tb, true);
        // Repeats the H > 0 test that filled tmu, so that keys and values pair up; tb may also
        // hold a point at H = 0.
        QVector<double> tbm;
        for (const auto& p : table)
            if (p[0] > 0)
                tbm << p[1];
        m_mu->graph(1)->setData(tbm, tmu, true);
        m_message->setText(curve.IsLinear() ? note + QLatin1Char('.')
                                            : note + QStringLiteral("; beyond its last point B rises with slope \u03bc0."));
        m_message->setStyleSheet(QString());
    } catch (const InputError& e) {
        m_message->setText(QString::fromStdString(e.what()));
        m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    }
    // Scale and ticker change together, as the ticker decides where the marks fall: at powers of
    // the base on a logarithmic axis, evenly spaced on a linear one.
    m_bh->xAxis->setScaleType(m_logH->isChecked() ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    m_bh->xAxis->setTicker(m_logH->isChecked() ? QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog)
                                               : QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    for (QCustomPlot* plot : {m_bh, m_mu}) {
        // Fits the data first; the upper ends found here are then widened, 2 becoming 2.16 on the
        // y axis. The 1e-12 floor keeps a range from shrinking to zero width. A logarithmic x axis
        // keeps its fitted range, since it can't start at 0.
        plot->rescaleAxes();
        // From 0, with a margin above (a flat mu_r of a linear iron too).
        plot->yAxis->setRange(0, 1.08 * std::max(plot->yAxis->range().upper, 1e-12));
        // Room for the last dot.
        if (plot->xAxis->scaleType() == QCPAxis::stLinear)
            plot->xAxis->setRange(0, 1.03 * std::max(plot->xAxis->range().upper, 1e-12));
        plot->replot();
    }
}
