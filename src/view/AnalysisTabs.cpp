/*
 * Builds the analysis tabs under the map and runs the line plot and the force computation itself,
 * leaving the remaining tabs to their own classes. Line samples are taken at once on the calling
 * thread, while forces are computed by one background job whose finished signal brings the result
 * back for plotting. Lengths are kept in the file's unit and converted when shown, so a change of
 * display unit redraws from stored results. The text of each plot's CSV is kept with it, and an
 * empty force CSV means that no curve is shown.
 */
#include "view/AnalysisTabs.h"

#include "model/parts/Parts.h"
#include "analysis/AxialForce.h"
#include "analysis/CsvOutput.h"
#include "model/data/DesignFile.h"
#include "study/StudyForce.h"
#include "study/StudyForceCurrent.h"
#include "runs/RunField.h"
#include "model/data/InputError.h"
#include "gui/Platform.h"
#include "gui/ShowError.h"
#include "view/CoilsTab.h"
#include "view/PlotTools.h"
#include "view/ExposureTab.h"
#include "view/IntegralsTab.h"
#include "view/ProbeTab.h"
#include "view/StudyTab.h"
#include "gui/UnitLabel.h"
#include "infra/CsvText.h"
#include "infra/OutputFile.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <variant>

namespace {

// Gives the widget its object name and returns it with its own type, so a widget can be made,
// named and stored in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCustomPlot* MakePlot(QWidget* parent, const char* name)
{
    auto* plot = Named(new QCustomPlot(parent), name);
    plot->setMinimumHeight(80);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The legend in a row of its own above the axes, in one line: inside them it would cover the
    // curves wherever they run.
    plot->plotLayout()->insertRow(0);
    // The row inserted above moved the axes down to row 1 and left row 0 empty for the legend.
    // Adding the legend here takes it out of its usual place inside the axes.
    plot->plotLayout()->addElement(0, 0, plot->legend);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setMargins(QMargins(4, 2, 4, 2));
    // A stretch factor close to 0 leaves the height to the axes, so the legend's row stays about
    // as low as its text allows.
    plot->plotLayout()->setRowStretchFactor(0, 0.001);
    return plot;
}

// The moving list's items keep their text's parts: what the part is, and its extent in the
// file's lengths (z from, z to, r from, r to).
constexpr int kPrefixRole = Qt::UserRole + 1;
// Stored apart from the text so that ShowMovingLabels can write the label again in another unit
// without reading numbers back from it.
constexpr int kExtentRole = Qt::UserRole + 2;

// The index is clamped into the table, so the -1 of a box without a choice gives the first unit
// rather than a read outside it.
LengthUnit ForceUnitAt(int index)
{
    return kLengthUnits[std::clamp(index, 0, static_cast<int>(std::size(kLengthUnits)) - 1)];
}

}  // namespace

// The order of the tabs matters: Line is added first and so has index 0, which ScrollEveryTab and
// ShowLine select. ScrollEveryTab comes last because it wraps the pages that exist when it runs.
CAnalysisTabs::CAnalysisTabs(Platform& platform, QWidget* parent) : QTabWidget(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("Analysis"));
    MakeLineTab();
    MakeForceTab();
    m_probes = new CProbeTab(platform, this);
    addTab(m_probes, QStringLiteral("Probes"));
    m_coils = new CCoilsTab(platform, this);
    addTab(m_coils, QStringLiteral("Coils"));
    m_integrals = new CIntegralsTab(this);
    addTab(m_integrals, QStringLiteral("Integrals"));
    connect(m_integrals, &CIntegralsTab::segmentTyped, this, &CAnalysisTabs::segmentTyped);
    m_exposure = new CExposureTab(this);
    addTab(m_exposure, QStringLiteral("Exposure"));
    m_study = new CStudyTab(platform, this);
    addTab(m_study, QStringLiteral("Study"));
    ScrollEveryTab();
}

void CAnalysisTabs::ScrollEveryTab()
{
    // A tab taller than the room the window leaves scrolls, rather than pushing the map (and
    // the window) past a small screen.
    for (int i = 0; i < count(); ++i) {
        QWidget* page = widget(i);
        // A page that already scrolls is left alone, so running this again does not wrap it twice.
        if (qobject_cast<QScrollArea*>(page) != nullptr)
            continue;
        // Read before removeTab, after which index i belongs to the next tab.
        const QString text = tabText(i), tip = tabToolTip(i);
        // Removing a tab does not delete its page. The scroll area then takes the page over, and
        // inserting it at the same index keeps the order of the tabs.
        removeTab(i);
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidget(page);
        insertTab(i, area, text);
        setTabToolTip(i, tip);
    }
    // Taking tabs out and putting them back moves the selection, so it is set to the first tab
    // again.
    setCurrentIndex(0);
}

// Callers know the page and not the scroll area that ScrollEveryTab put around it, so a tab
// matches by its own widget or by the one inside.
void CAnalysisTabs::ShowPage(QWidget* page)
{
    for (int i = 0; i < count(); ++i) {
        auto* area = qobject_cast<QScrollArea*>(widget(i));
        if (widget(i) == page || (area != nullptr && area->widget() == page))
            setCurrentIndex(i);
    }
}

// Builds the Line tab. The graphs are added in the order Br, Bz, |B|, and ShowLineSamples fills
// them by those numbers, so the order here and there must agree.
void CAnalysisTabs::MakeLineTab()
{
    auto* line = new QWidget(this);
    m_linePlot = MakePlot(line, "LinePlot");
    const QColor colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x20, 0x20, 0x20)};
    const char* names[] = {"Br", "Bz", "|B|"};
    for (int k = 0; k < 3; ++k) {
        QCPGraph* g = m_linePlot->addGraph();
        g->setName(QString::fromLatin1(names[k]));
        g->setPen(QPen(colours[k], k == 2 ? 2.0 : 1.5));
    }
    m_linePlot->legend->setVisible(true);
    m_linePlot->xAxis->setLabel(QStringLiteral("s (cm)"));
    m_linePlot->yAxis->setLabel(QStringLiteral("B (G)"));
    m_linePoints = Named(new QSpinBox(line), "LinePoints");
    m_linePoints->setRange(2, 100000);
    m_linePoints->setValue(101);  // the line command's default
    m_lineExport = Named(new QPushButton(QStringLiteral("Export CSV..."), line), "LineExport");
    // Nothing to export yet; ShowLineSamples enables the button once there is a CSV, and
    // ClearPlots disables it again.
    m_lineExport->setEnabled(false);
    const char* endNames[] = {"LineR1", "LineZ1", "LineR2", "LineZ2"};
    for (int k = 0; k < 4; ++k) {
        m_lineEnds[k] = Named(new QLineEdit(line), endNames[k]);
        m_lineEnds[k]->setMaximumWidth(80);
    }
    m_linePlotButton = Named(new QPushButton(QStringLiteral("Plot"), line), "LinePlotButton");
    m_linePlotButton->setToolTip(QStringLiteral("Plot the field along the typed segment"));
    m_lineAxis = Named(new QComboBox(line), "LineAxis");
    m_lineAxis->addItems({QStringLiteral("s"), QStringLiteral("r"), QStringLiteral("z")});
    m_lineAxis->setToolTip(QStringLiteral("Across: the distance s along the segment, or r, or z"));
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(new QLabel(QStringLiteral("From r, z"), line));
    lineRow->addWidget(m_lineEnds[0]);
    lineRow->addWidget(m_lineEnds[1]);
    lineRow->addWidget(new QLabel(QStringLiteral("to r, z"), line));
    lineRow->addWidget(m_lineEnds[2]);
    lineRow->addWidget(m_lineEnds[3]);
    lineRow->addWidget(m_linePlotButton);
    lineRow->addWidget(new QLabel(QStringLiteral("Points"), line));
    lineRow->addWidget(m_linePoints);
    lineRow->addWidget(new QLabel(QStringLiteral("Across"), line));
    lineRow->addWidget(m_lineAxis);
    m_lineReadout = new PlotReadout(m_linePlot, {m_linePlot->graph(0), m_linePlot->graph(1), m_linePlot->graph(2)});
    m_lineKeep = new KeptCurves(m_linePlot, {m_linePlot->graph(0), m_linePlot->graph(1), m_linePlot->graph(2)}, line);
    m_lineKeep->Button()->setObjectName(QStringLiteral("LineKeep"));
    lineRow->addStretch(1);
    lineRow->addWidget(m_lineKeep->Button());
    lineRow->addWidget(m_lineExport);
    auto* lineLayout = new QVBoxLayout(line);
    lineLayout->addLayout(lineRow);
    lineLayout->addWidget(m_linePlot, 1);
    addTab(line, QStringLiteral("Line"));
    connect(m_lineExport, &QPushButton::clicked, this, [this] { ExportCsv(m_lineCsv, QStringLiteral("line.csv")); });
    // Reads the four boxes and announces the segment, without plotting it here. The first box that
    // is not a finite number stops it with a message, so a half-typed segment is not sent.
    auto typed = [this] {
        double v[4];
        for (int k = 0; k < 4; ++k) {
            bool ok = false;
            v[k] = m_lineEnds[k]->text().trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v[k])) {
                m_platform.Message(this, QStringLiteral("The segment's ends r and z must be numbers."),
                                   QStringLiteral("Field View"), MessageKind::Warning);
                return;
            }
        }
        // The boxes are in the display unit and the signal in the file's lengths. For a design in
        // cm shown in mm the factor is 10, so a typed 25 goes out as 2.5.
        const double f = LengthFactor();
        emit segmentTyped(v[0] / f, v[1] / f, v[2] / f, v[3] / f);
    };
    connect(m_linePlotButton, &QPushButton::clicked, this, typed);
    // Return in an end's box plots; it must not reach the window's default button.
    m_plotTyped = typed;
    for (QLineEdit* e : m_lineEnds)
        e->installEventFilter(this);
    // The CSV and the plot always belong to the points asked for: another count computes anew.
    connect(m_linePoints, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
        // The stored segment is used rather than the boxes, so text typed there but not yet
        // plotted does not take part; ShowLine writes the boxes afresh.
        if (m_segment)
            ShowLine((*m_segment)[0], (*m_segment)[1], (*m_segment)[2], (*m_segment)[3]);
    });
    connect(m_lineAxis, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // The samples hold s, r and z together, so another axis needs a redraw and no new field
        // values. Without samples there is just the label to change.
        if (!m_lineSamples.empty())
            ShowLineSamples();
        else
            m_linePlot->xAxis->setLabel(QStringLiteral("%1 (%2)").arg(m_lineAxis->currentText(),
                                                                      UnitLabel(m_units.Length)));
        m_linePlot->replot();
    });
}

// Watches the four end boxes for both Return keys. Returning true ends the key press here; other
// events go on to the base class.
bool CAnalysisTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && std::find(std::begin(m_lineEnds), std::end(m_lineEnds), watched) !=
                                                 std::end(m_lineEnds)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_plotTyped();
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

// Builds the Force tab. Its graphs are used by number elsewhere: 0 is the force, 1 the present
// position, 2 kz and 3 kr, so a new graph belongs after them.
void CAnalysisTabs::MakeForceTab()
{
    // Force
    auto* force = new QWidget(this);
    m_moving = Named(new QListWidget(force), "MovingCoils");
    m_moving->setFixedWidth(230);
    m_dzFrom = Named(new QLineEdit(QStringLiteral("-5"), force), "DzFrom");
    m_dzTo = Named(new QLineEdit(QStringLiteral("5"), force), "DzTo");
    m_dzSteps = Named(new QSpinBox(force), "DzSteps");
    m_dzSteps->setRange(1, 100000);
    m_dzSteps->setValue(40);
    m_unit = Named(new QComboBox(force), "ForceUnit");
    for (LengthUnit u : kLengthUnits)
        m_unit->addItem(UnitLabel(u));
    // Set before the box is connected below, so no clearing is triggered while the tab is being
    // built; UpdateForceAxis is called by hand afterwards to write the label.
    m_unit->setCurrentIndex(1);  // cm
    m_unit->setToolTip(QStringLiteral("The length unit of the magnet data file: it sets the size, and so the force"));
    m_compute = Named(new QPushButton(QStringLiteral("Compute"), force), "ComputeForce");
    m_forceExport = Named(new QPushButton(QStringLiteral("Export CSV..."), force), "ForceExport");
    m_forceExport->setEnabled(false);
    m_forceMessage = Named(new QLabel(force), "ForceMessage");
    m_forceMessage->setWordWrap(true);
    m_forcePlot = MakePlot(force, "ForcePlot");
    QCPGraph* curve = m_forcePlot->addGraph();
    curve->setName(QStringLiteral("Fz"));
    curve->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2));
    QCPGraph* here = m_forcePlot->addGraph();
    here->setName(QStringLiteral("present position"));
    here->setLineStyle(QCPGraph::lsNone);
    here->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0xd6, 0x27, 0x28), 9));
    // The stiffness on the right-hand axis, when asked for.
    QCPGraph* kz = m_forcePlot->addGraph(m_forcePlot->xAxis, m_forcePlot->yAxis2);
    kz->setName(QStringLiteral("kz"));
    kz->setPen(QPen(QColor(0x2c, 0xa0, 0x2c), 1.5));
    QCPGraph* kr = m_forcePlot->addGraph(m_forcePlot->xAxis, m_forcePlot->yAxis2);
    kr->setName(QStringLiteral("kr"));
    kr->setPen(QPen(QColor(0x94, 0x67, 0xbd), 1.5, Qt::DashLine));
    // Hidden and out of the legend until ShowForceCurve has stiffness values for them;
    // ClearStiffness brings them back to this state.
    for (QCPGraph* g : {kz, kr}) {
        g->setVisible(false);
        g->removeFromLegend();
    }
    m_forcePlot->legend->setVisible(true);
    m_forcePlot->yAxis->setLabel(QStringLiteral("Fz (N)"));
    m_stiffness = Named(new QCheckBox(QStringLiteral("Stiffness"), force), "ForceStiffness");
    m_stiffness->setToolTip(QStringLiteral("Also kz = -dFz/dz (and kr = -kz/2 where it holds: without iron), "
                                           "on the right-hand axis"));

    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("dz from"), force));
    form->addWidget(m_dzFrom);
    form->addWidget(new QLabel(QStringLiteral("to"), force));
    form->addWidget(m_dzTo);
    form->addWidget(new QLabel(QStringLiteral("steps"), force));
    form->addWidget(m_dzSteps);
    form->addWidget(new QLabel(QStringLiteral("unit"), force));
    form->addWidget(m_unit);
    form->addWidget(m_compute);
    m_forceReadout = new PlotReadout(m_forcePlot, {curve, kz, kr});
    m_forceKeep = new KeptCurves(m_forcePlot, {curve, kz}, force);
    m_forceKeep->Button()->setObjectName(QStringLiteral("ForceKeep"));
    form->addStretch(1);
    form->addWidget(m_forceKeep->Button());
    form->addWidget(m_forceExport);
    // Against a coil's current: the force at one offset, I from .. to in steps.
    m_againstCurrent = Named(new QCheckBox(QStringLiteral("Against current"), force), "ForceAgainstCurrent");
    m_againstCurrent->setToolTip(QStringLiteral("The force at one offset against a coil's current (the design "
                                                "computed again at each current: with iron it saturates)"));
    // A widget of its own around the current's inputs, so that ShowCurrentRow can show or hide the
    // whole row with one call.
    m_currentRow = new QWidget(force);
    m_currentCoil = Named(new QComboBox(m_currentRow), "ForceCurrentCoil");
    m_iFrom = Named(new QLineEdit(QStringLiteral("-2"), m_currentRow), "ForceIFrom");
    m_iTo = Named(new QLineEdit(QStringLiteral("2"), m_currentRow), "ForceITo");
    m_iSteps = Named(new QSpinBox(m_currentRow), "ForceISteps");
    m_iSteps->setRange(1, 9999);
    m_iSteps->setValue(20);
    m_atDz = Named(new QLineEdit(QStringLiteral("0"), m_currentRow), "ForceAtDz");
    for (QLineEdit* e : {m_iFrom, m_iTo, m_atDz})
        e->setMaximumWidth(70);
    auto* currentRow = new QHBoxLayout(m_currentRow);
    currentRow->setContentsMargins(0, 0, 0, 0);
    currentRow->addWidget(new QLabel(QStringLiteral("current of"), m_currentRow));
    currentRow->addWidget(m_currentCoil);
    currentRow->addWidget(new QLabel(QStringLiteral("I from"), m_currentRow));
    currentRow->addWidget(m_iFrom);
    currentRow->addWidget(new QLabel(QStringLiteral("to"), m_currentRow));
    currentRow->addWidget(m_iTo);
    currentRow->addWidget(new QLabel(QStringLiteral("A, steps"), m_currentRow));
    currentRow->addWidget(m_iSteps);
    currentRow->addWidget(new QLabel(QStringLiteral("at dz"), m_currentRow));
    currentRow->addWidget(m_atDz);
    currentRow->addStretch(1);
    m_currentRow->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Moving magnets"), force));
    left->addWidget(m_moving, 1);
    left->addWidget(m_stiffness);
    left->addWidget(m_againstCurrent);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_currentRow);
    right->addWidget(m_forceMessage);
    right->addWidget(m_forcePlot, 1);
    auto* forceLayout = new QHBoxLayout(force);
    forceLayout->addLayout(left);
    forceLayout->addLayout(right, 1);
    addTab(force, QStringLiteral("Force"));
    connect(m_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CAnalysisTabs::UpdateForceAxis);
    connect(m_againstCurrent, &QCheckBox::toggled, this, [this] {
        // The old curve is cleared first, since its horizontal axis is the other quantity;
        // ShowCurrentRow then relabels the axis and switches the inputs.
        ClearForce();
        ShowCurrentRow();
    });
    UpdateForceAxis();
    connect(m_compute, &QPushButton::clicked, this, &CAnalysisTabs::ComputeForce);
    connect(m_forceExport, &QPushButton::clicked, this, [this] { ExportCsv(m_forceCsv, QStringLiteral("force.csv")); });
    connect(&m_forceJob, &BackgroundJob::finished, this, &CAnalysisTabs::ForceFinished);
    // A curve is exported only with the inputs it was computed for.
    connect(m_dzFrom, &QLineEdit::textEdited, this, &CAnalysisTabs::ClearForce);
    connect(m_dzTo, &QLineEdit::textEdited, this, &CAnalysisTabs::ClearForce);
    connect(m_dzSteps, QOverload<int>::of(&QSpinBox::valueChanged), this, &CAnalysisTabs::ClearForce);
    connect(m_moving, &QListWidget::itemChanged, this, &CAnalysisTabs::ClearForce);
    connect(m_stiffness, &QCheckBox::toggled, this, &CAnalysisTabs::ClearForce);
}

// The job's function writes into members of this object, so it must have ended before they are
// destroyed.
CAnalysisTabs::~CAnalysisTabs() { m_forceJob.CancelAndWait(); }

// Changes the display units without computing anything again. With a design, texts and curves are
// converted, since its size is fixed by its own unit. Without one, the length unit is also the
// size of the magnet data file, so the force shown no longer holds and is dropped.
void CAnalysisTabs::SetUnits(const Units& units)
{
    // Kept before m_units is overwritten; the factor for the typed offsets runs from this unit to
    // the new one.
    const LengthUnit before = m_units.Length;
    m_units = units;
    m_linePlot->xAxis->setLabel(QStringLiteral("%1 (%2)").arg(m_lineAxis->currentText(), UnitLabel(units.Length)));
    m_linePlot->yAxis->setLabel(QStringLiteral("B (%1)").arg(UnitLabel(units.Field)));
    const int index = static_cast<int>(std::find(std::begin(kLengthUnits), std::end(kLengthUnits), units.Length) -
                                       std::begin(kLengthUnits));
    if (m_designUnit) {
        // The design keeps its size: the offsets typed and computed are said again in the new unit.
        const double f = LengthScale(before, units.Length);
        for (QLineEdit* e : {m_dzFrom, m_dzTo, m_atDz}) {
            bool ok = false;
            const double v = e->text().toDouble(&ok);
            if (ok && f != 1.0)
                e->setText(QString::number(v * f, 'g', 10));
        }
        if (const std::optional<QPointF> typed = m_probes->TypedPoint(); typed && f != 1.0)
            m_probes->SetTypedPoint(typed->x() * f, typed->y() * f);
        // Without the blocker the new index would reach UpdateForceAxis, which clears the curve
        // that is about to be redrawn.
        const QSignalBlocker quiet(m_unit);
        m_unit->setCurrentIndex(index);
        m_forcePlot->xAxis->setLabel(QStringLiteral("dz (%1)").arg(m_unit->currentText()));
        // While a job runs or no curve is shown there is nothing to convert. A finished curve is
        // drawn again from its stored offsets or currents, which also rewrites its CSV.
        if (!m_forceJob.Active() && !m_forceCsv.empty())
            m_currentSweep ? ShowForceAgainstCurrent() : ShowForceCurve();
        else
            m_forcePlot->replot();
        // Comes after the label was set to dz above, as it puts back the current's label when that
        // mode is on.
        ShowCurrentRow();
    } else {
        // The signal is let through on purpose: UpdateForceAxis then drops a force that was
        // computed for the other size.
        m_unit->setCurrentIndex(index);
    }
    ShowMovingLabels();
    // Written from the stored segment rather than by scaling the text, so switching units to and
    // fro does not add up rounding.
    if (m_segment)
        for (int k = 0; k < 4; ++k)
            m_lineEnds[k]->setText(QString::number((*m_segment)[static_cast<std::size_t>(k)] * LengthFactor(), 'g', 10));
    if (!m_lineSamples.empty())
        ShowLineSamples();
    m_linePlot->replot();
    m_probes->SetUnits(units, LengthFactor());
}

// Keeps the unit and passes the factor on to the probes. The force box and the list's labels
// follow when SetDesign or SetMagnet runs, so this has to be called before them.
void CAnalysisTabs::SetFileUnit(std::optional<LengthUnit> designUnit)
{
    m_designUnit = designUnit;
    m_probes->SetUnits(m_units, LengthFactor());
}

// Multiply a file length by this to show it, divide a typed one by it to get back. Without a
// design unit the lengths have no unit of their own and are shown as they are, factor 1.
double CAnalysisTabs::LengthFactor() const
{
    return m_designUnit ? LengthScale(*m_designUnit, m_units.Length) : 1.0;
}

// The unit that sets the magnet's size: the design's own where it has one, otherwise the choice in
// the box.
LengthUnit CAnalysisTabs::ForceUnit() const
{
    return m_designUnit ? *m_designUnit : ForceUnitAt(m_unit->currentIndex());
}

void CAnalysisTabs::UpdateForceAxis()
{
    // A force computed at another size is not the force of this one: it goes (and a computation
    // under way stops), and Compute gives the new one.
    if (m_forceJob.Active() || !m_forceCsv.empty())
        ClearForce();
    m_forcePlot->xAxis->setLabel(QStringLiteral("dz (%1)").arg(m_unit->currentText()));
    m_forcePlot->replot();
}

// Drops the force curve along with whatever depends on it. It is connected to the inputs, so it
// runs on each edit of them and must be cheap when there is nothing to drop.
void CAnalysisTabs::ClearForce()
{
    // Returning here also leaves a message standing, such as one about a wrong input when no curve
    // followed it.
    if (!m_forceJob.Active() && m_forceCsv.empty() && m_forcePlot->graph(0)->dataCount() == 0)
        return;
    // The job is stopped before anything is cleared, and the button that ComputeForce disabled is
    // enabled here, so a cancelled job does not leave it grey.
    m_forceJob.CancelAndWait();
    m_compute->setEnabled(true);
    m_forcePlot->graph(0)->data()->clear();
    m_forcePlot->graph(1)->data()->clear();
    ClearStiffness();
    m_forceCsv.clear();
    m_forceExport->setEnabled(false);
    ShowForceMessage({});
    m_forcePlot->replot();
}

// Takes a new design and its field. The running job is stopped before the parts are replaced, the
// list of movable parts is filled anew, and the plots of the earlier design are cleared.
void CAnalysisTabs::SetDesign(const Design& design, std::shared_ptr<const FieldEvaluator> field)
{
    // Without other kinds of parts the design is handled like a magnet data file, as a table of
    // coils, and SetMagnet does the rest.
    if (!HoldsOtherKinds(design)) {
        SetMagnet(AxialCoils(design), std::move(field));
        return;
    }
    m_coils->SetDesign(design);
    m_forceJob.CancelAndWait();
    m_compute->setEnabled(true);
    m_moving->clear();
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        if (KindOf(design.Parts[i]) == PartKind::Iron)
            continue;  // iron stays where it is
        const QString kind = QString::fromUtf8(KindInfo(design.Parts[i]).Brief);
        const QString name = QString::fromStdString(NameOf(design.Parts[i]));
        const PartBox b = BoxOf(design.Parts[i]);
        const double r0 = b.RInner, r1 = b.ROuter, z0 = b.ZBottom, z1 = b.ZTop;
        auto* item = new QListWidgetItem(m_moving);
        // The part's number is its place in the design counted from 1, with iron counted too, so
        // it can differ from the row in the list.
        item->setData(kPrefixRole, QStringLiteral("%1 %2%3").arg(kind).arg(i + 1).arg(
                                       name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name)));
        // The order z from, z to, r from, r to is the one ShowMovingLabels reads, in the file's
        // lengths.
        item->setData(kExtentRole, QVariantList{z0, z1, r0, r1});
        // Iron has no row, so a row's number is not the part's index. With iron, coil, magnet the
        // rows 0 and 1 hold the indices 1 and 2, which the force computations read back.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // From here on the force is asked of m_design, with moving parts named by the indices stored
    // in the rows.
    m_partsForce = true;
    LockForceUnit();
    m_design = design;
    m_magnet = AxialCoils(design);
    m_field = std::move(field);
    ShowMovingLabels();
    ClearPlots();
    ShowCurrentRow();
}

// Takes a plain table of coils. Here a row's number is the coil's index, so no index is stored
// with the items, and m_partsForce = false tells ComputeForce to use the row.
void CAnalysisTabs::SetMagnet(const Magnet& magnet, std::shared_ptr<const FieldEvaluator> field)
{
    m_coils->SetDesign(std::nullopt);  // a magnet data file's coils are magnets
    m_partsForce = false;
    m_design = {};
    LockForceUnit();
    m_forceJob.CancelAndWait();
    m_compute->setEnabled(true);
    // The ticks stay where the coil count stays: a file read again after an edit keeps them.
    std::vector<bool> ticked;
    // Collected before the list is cleared below, which deletes the items.
    for (int i = 0; i < m_moving->count(); ++i)
        ticked.push_back(m_moving->item(i)->checkState() == Qt::Checked);
    // Compares counts alone: three ticks on a list of five coils survive a file that again has
    // five, and go when it has four or six.
    const bool keep = ticked.size() == magnet.Coils.size();
    m_moving->clear();
    for (std::size_t i = 0; i < magnet.Coils.size(); ++i) {
        const Coil& c = magnet.Coils[i];
        auto* item = new QListWidgetItem(m_moving);
        item->setData(kPrefixRole, QStringLiteral("Coil %1").arg(i + 1));
        item->setData(kExtentRole, QVariantList{c.Zmin, c.Zmax, c.Rmin, c.Rmax});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(keep && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    m_magnet = magnet;
    m_field = std::move(field);
    ShowMovingLabels();
    ClearPlots();
    ShowCurrentRow();
}

// Sets a range symmetric about 0 in the display unit. Values that are not finite or not above 0
// are ignored, leaving the range as it was.
void CAnalysisTabs::SuggestOffsets(double half)
{
    if (!std::isfinite(half) || !(half > 0))
        return;
    // Two significant digits: 0.123 gives the range -0.12 to 0.12.
    const QString text = QString::number(half, 'g', 2);
    m_dzFrom->setText(QStringLiteral("-") + text);
    m_dzTo->setText(text);
    ClearForce();
}

// Writes the list's texts from the stored prefix and extents in the display unit, then fits the
// list's width to them. Needs to run after a change of the parts or of the unit.
void CAnalysisTabs::ShowMovingLabels()
{
    const double f = LengthFactor();
    // Unblocked, setText would raise itemChanged, and through it ClearForce would drop the curve.
    const QSignalBlocker quiet(m_moving);  // a new text is not a new choice
    for (int i = 0; i < m_moving->count(); ++i) {
        QListWidgetItem* item = m_moving->item(i);
        const QVariantList e = item->data(kExtentRole).toList();
        if (e.size() != 4)
            continue;
        item->setText(QStringLiteral("%1: z %2..%3, r %4..%5")
                          .arg(item->data(kPrefixRole).toString())
                          .arg(e[0].toDouble() * f)
                          .arg(e[1].toDouble() * f)
                          .arg(e[2].toDouble() * f)
                          .arg(e[3].toDouble() * f));
        item->setToolTip(item->text());
    }
    // As wide as the longest entry (within reason), so the parts' names are not cut.
    int widest = 0;
    for (int i = 0; i < m_moving->count(); ++i)
        widest = std::max(widest, m_moving->fontMetrics().horizontalAdvance(m_moving->item(i)->text()));
    // Room for the text, the frame on both sides and a fixed allowance for the rest of the row; a
    // list of more than four rows also gets the width of a scroll bar.
    const int room = widest + 2 * m_moving->frameWidth() + 36 +
                     (m_moving->count() > 4 ? m_moving->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    // Held between 150 and 420: a computed 90 becomes 150, and 500 becomes 420.
    m_moving->setFixedWidth(std::clamp(room, 150, 420));
}

// Forgets the stiffness values and hides their graphs and axis. It does not replot, so the caller
// does that once its other changes are made.
void CAnalysisTabs::ClearStiffness()
{
    m_kz.clear();
    m_kzError.clear();
    m_hasKr = false;
    m_krNote.clear();
    for (int g : {2, 3}) {
        m_forcePlot->graph(g)->data()->clear();
        m_forcePlot->graph(g)->setVisible(false);
        m_forcePlot->graph(g)->removeFromLegend();
    }
    m_forcePlot->yAxis2->setVisible(false);
    m_forcePlot->yAxis2->setLabel(QString());
}

// Empties both plots for a new magnet. It does not stop a running job, so SetDesign and SetMagnet
// cancel theirs before they come here.
void CAnalysisTabs::ClearPlots()
{
    for (int k = 0; k < 3; ++k)
        m_linePlot->graph(k)->data()->clear();
    m_forcePlot->graph(0)->data()->clear();
    m_forcePlot->graph(1)->data()->clear();
    ClearStiffness();
    m_lineSamples.clear();
    // With no segment, a change of the number of points or of the unit does not bring back a line
    // of the earlier magnet.
    m_segment.reset();
    m_lineCsv.clear();
    m_forceCsv.clear();
    m_lineExport->setEnabled(false);
    m_forceExport->setEnabled(false);
    ShowForceMessage({});
    m_linePlot->replot();
    m_forcePlot->replot();
}

// Plots the field along a segment given in the file's lengths. The segment is kept, so another
// number of points or another unit can show it again; without a field nothing happens.
void CAnalysisTabs::ShowLine(double r1, double z1, double r2, double z2)
{
    if (!m_field)
        return;
    m_segment = std::array<double, 4>{r1, z1, r2, z2};
    const double ends[] = {r1, z1, r2, z2};
    // The boxes show the segment in the display unit, also when it did not come from typing.
    for (int k = 0; k < 4; ++k)
        m_lineEnds[k]->setText(QString::number(ends[k] * LengthFactor(), 'g', 10));
    SegmentInput input{r1, z1, r2, z2, m_linePoints->value()};
    std::vector<LineSample> samples;
    // A few hundred points of one segment take well under a frame: no worker needed.
    if (FieldAlongSegment(*m_field, input, RunControl{}, samples) != RunOutcome::Done)
        return;
    m_lineSamples = std::move(samples);
    ShowLineSamples();
    m_integrals->SetSegment(r1, z1, r2, z2);
    // A disc shown from the Integrals tab stays there; a segment drawn or typed shows its line.
    if (currentWidget() == nullptr || qobject_cast<QScrollArea*>(currentWidget()) == nullptr ||
        static_cast<QScrollArea*>(currentWidget())->widget() != m_integrals)
        setCurrentIndex(0);
}

// Fills the graphs and the CSV from the stored samples. It can be called again after a change of
// unit or axis, as nothing it does alters m_lineSamples.
void CAnalysisTabs::ShowLineSamples()
{
    // In the field unit chosen, each component converted as the line command's --b-unit does.
    std::vector<LineSample> shown = m_lineSamples;
    QVector<double> s, br, bz, b;
    const double f = LengthFactor();
    for (LineSample& p : shown) {
        p.B = FromGauss(p.B, m_units.Field);
        if (f != 1.0) {
            p.S *= f;
            p.R *= f;
            p.Z *= f;
        }
        const int across = m_lineAxis->currentIndex();
        s.push_back(across == 1 ? p.R : across == 2 ? p.Z : p.S);
        br.push_back(p.B.Br);
        bz.push_back(p.B.Bz);
        b.push_back(p.B.Bmag);
    }
    // Along r or z the values come in the segment's order, which may run backwards.
    const bool sorted = m_lineAxis->currentIndex() == 0;
    // With sorted = false QCustomPlot puts the points in order of their key itself. A segment from
    // z = 5 to z = -5 needs that; along s the values already rise, and the sort is saved.
    m_linePlot->graph(0)->setData(s, br, sorted);
    m_linePlot->graph(1)->setData(s, bz, sorted);
    m_linePlot->graph(2)->setData(s, b, sorted);
    m_linePlot->xAxis->setLabel(QStringLiteral("%1 (%2)").arg(m_lineAxis->currentText(), UnitLabel(m_units.Length)));
    RescaleWithMargin(m_linePlot);
    m_linePlot->replot();
    // Made from the converted copy, so the file has the units of the plot. The rows stay in the
    // segment's order, whichever axis is chosen.
    m_lineCsv = LineCsv(shown);
    m_lineExport->setEnabled(true);
}

// Text given here is shown in red and an empty one takes the style away. ShowForceCurve sets its
// note on the label directly to have it in the plain colour.
void CAnalysisTabs::ShowForceMessage(const QString& text)
{
    m_forceMessage->setText(text);
    m_forceMessage->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("color: #b00000;"));
}

QString CAnalysisTabs::ForceMessage() const { return m_forceMessage->text(); }

// Checks the inputs, puts together the question and starts the job. What can be refused is refused
// here, on the calling thread, before the button is disabled; the result arrives in ForceFinished.
void CAnalysisTabs::ComputeForce()
{
    if (m_forceJob.Active() || m_moving->count() == 0)
        return;
    // The tick can outlast the design it was set for. When the present one has no coils,
    // ShowCurrentRow has disabled the box, and the curve along dz is computed instead.
    if (m_againstCurrent->isChecked() && m_againstCurrent->isEnabled()) {
        ComputeForceAgainstCurrent();
        return;
    }
    // Tells ForceFinished and SetUnits which kind of curve belongs to the coming result.
    m_currentSweep = false;
    bool okFrom = false, okTo = false;
    const double from = m_dzFrom->text().toDouble(&okFrom), to = m_dzTo->text().toDouble(&okTo);
    // Whatever was shown before is not the curve of these inputs.
    ClearForce();
    if (!okFrom || !okTo || !std::isfinite(from) || !std::isfinite(to)) {
        ShowForceMessage(QStringLiteral("dz from and to must be numbers."));
        return;
    }
    std::vector<int> moving;
    // A design's row gives the part index stored with it, a coil table's row gives its own number.
    for (int i = 0; i < m_moving->count(); ++i)
        if (m_moving->item(i)->checkState() == Qt::Checked)
            moving.push_back(m_partsForce ? m_moving->item(i)->data(Qt::UserRole).toInt() : i);
    // Compared with the number of parts, not of rows. In a design of two magnets and one iron part
    // both magnets may be ticked, since the iron stays behind.
    if (m_partsForce && (moving.empty() || moving.size() == m_design.Parts.size())) {
        ShowForceMessage(QStringLiteral("Tick the parts that move: at least one, and not every one."));
        return;
    }
    // Both ends exact, as the force command spaces its offsets.
    TakeOffsets(EvenOffsets(from, to, m_dzSteps->value()));
    // The force command's question: the design at its own size, or the coil table at the box's.
    auto design = std::make_shared<Design>(m_partsForce ? m_design : DesignOfMagnet(m_magnet, ForceUnit()));
    const SolverKind solver = m_field ? m_field->Solver() : SolverKind::Exact;
    auto question = std::make_shared<ForceQuestion>();
    question->Moving = moving;
    question->Offsets = m_fileOffsets;
    question->Stiffness = m_stiffness->isChecked();
    // A question that cannot be answered is turned down here with its reason, and no job is
    // started.
    try {
        CheckForceQuestion(*design, solver, *question);
    } catch (const InputError& e) {
        ShowForceMessage(QString::fromStdString(e.what()));
        return;
    }
    // The magnets where the file puts them, dz = 0, as one more offset when the curve misses it.
    m_hereAdded = false;
    // The search is for an exact 0. A range from 1 to 5 does not hold it, so the force at the
    // present position is asked for as well.
    if (std::find(m_fileOffsets.begin(), m_fileOffsets.end(), 0.0) == m_fileOffsets.end()) {
        question->Offsets.push_back(0);
        // The extra offset is a convenience: if the check refuses it, it is taken off again and
        // the curve is computed without the red point. It goes at the end, where ForceFinished can
        // remove it without shifting the others.
        try {
            CheckForceQuestion(*design, solver, *question);
            m_hereAdded = true;
        } catch (const InputError&) {
            question->Offsets.pop_back();
        }
    }
    m_fz.clear();
    m_fzHere.reset();
    ShowForceMessage(QStringLiteral("Computing..."));
    m_compute->setEnabled(false);
    // The answer is written to m_forceAnswer by the worker and taken over in ForceFinished, once
    // the job has ended. The shared pointers are copied, which keeps the design and question alive
    // until then.
    m_forceJob.Start([this, design, question, solver](const BackgroundJob::Context& context) {
        return StudyForce(*design, solver, *question, context.Control(), m_forceAnswer);
    });
}

// Runs when the job has ended. An error is looked at before the outcome, so its text is shown
// rather than a cancellation, and results are taken over only from a job that was done.
void CAnalysisTabs::ForceFinished()
{
    m_compute->setEnabled(true);
    if (!m_forceJob.Error().empty()) {
        ShowForceMessage(QString::fromStdString(m_forceJob.Error()));
        return;
    }
    if (m_forceJob.Outcome() != RunOutcome::Done) {
        ShowForceMessage(QStringLiteral("Cancelled."));
        return;
    }
    ShowForceMessage({});
    if (m_currentSweep) {
        ShowForceAgainstCurrent();
        return;
    }
    m_fz = m_forceAnswer.Fz;
    m_kz = m_forceAnswer.Kz;
    m_kzError = m_forceAnswer.KzError;
    m_hasKr = m_forceAnswer.HasKr;
    m_krNote = QString::fromStdString(m_forceAnswer.KrNote);
    // The last value belongs to the added offset 0. Taking it off makes m_fz match m_offsets
    // again: of 42 forces for 41 offsets, the last becomes the red point. The stiffness and its
    // error lose their last entry in the same way.
    if (m_hereAdded) {
        m_fzHere = m_fz.back();
        m_fz.pop_back();
        if (!m_kz.empty())
            m_kz.pop_back();
        if (!m_kzError.empty())
            m_kzError.pop_back();
    }
    ShowForceCurve();
}

// Draws the force along dz and writes its CSV from the stored results, in the present display
// unit. SetUnits calls it again after a change, so it must not alter the stored offsets and
// forces.
void CAnalysisTabs::ShowForceCurve()
{
    // The offsets are kept in the unit they were typed in. Typed in cm and shown in mm, the factor
    // is 10, applied to a copy.
    const double f = LengthScale(m_offsetsUnit, m_units.Length);
    std::vector<double> shown = m_offsets;
    if (f != 1.0)
        for (double& v : shown)
            v *= f;
    QVector<double> dz(shown.begin(), shown.end()), fz(m_fz.begin(), m_fz.end());
    m_forcePlot->graph(0)->setData(dz, fz, true);
    // The magnets where the file puts them: dz = 0.
    QVector<double> hereX, hereY;
    // An offset of exactly 0 on the curve supplies the red point itself; otherwise the separately
    // computed force does, if there is one.
    for (std::size_t i = 0; i < m_offsets.size(); ++i)
        if (m_offsets[i] == 0) {
            hereX.push_back(0);
            hereY.push_back(m_fz[i]);
        }
    if (hereX.isEmpty() && m_fzHere) {
        hereX.push_back(0);
        hereY.push_back(*m_fzHere);
    }
    m_forcePlot->graph(1)->setData(hereX, hereY, true);
    m_forceCsv = ForceCsv(shown, m_fz);
    // There is stiffness to show only if it was asked for; the sizes must agree because the loop
    // reads both lists by the same index.
    if (m_kz.size() == m_fz.size() && !m_kz.empty()) {
        // N per shown length: the force command's columns, its kz per the design's length said
        // per the display's.
        const double perShown = 1.0 / LengthScale(ForceUnit(), m_units.Length);
        QVector<double> kz, kr;
        m_forceCsv = m_hasKr ? "dz,Fz,kz,kr\n" : "dz,Fz,kz,kz_error\n";
        for (std::size_t i = 0; i < m_kz.size(); ++i) {
            const double k = m_kz[i] * perShown;
            kz.push_back(k);
            kr.push_back(-k / 2);
            // The columns must match the header chosen above: kr where it holds, otherwise the
            // error of kz, with 0 written where no error is given.
            if (m_hasKr)
                AppendCsvRow(m_forceCsv, {shown[i], m_fz[i], k, -k / 2});
            else
                AppendCsvRow(m_forceCsv, {shown[i], m_fz[i], k, i < m_kzError.size() ? m_kzError[i] * perShown : 0.0});
        }
        m_forcePlot->graph(2)->setData(dz, kz, true);
        m_forcePlot->graph(2)->setVisible(true);
        m_forcePlot->graph(2)->addToLegend();
        if (m_hasKr) {
            m_forcePlot->graph(3)->setData(dz, kr, true);
            m_forcePlot->graph(3)->setVisible(true);
            m_forcePlot->graph(3)->addToLegend();
        }
        m_forcePlot->yAxis2->setVisible(true);
        m_forcePlot->yAxis2->setLabel(QStringLiteral("k (N/%1)").arg(UnitLabel(m_units.Length)));
        // Without kr the reason is said, as the force command says it.
        if (!m_hasKr && !m_krNote.isEmpty()) {
            m_forceMessage->setText(QStringLiteral("kz by differences of forces solved again; ") + m_krNote);
            m_forceMessage->setStyleSheet(QString());
        }
    }
    RescaleWithMargin(m_forcePlot);
    m_forcePlot->replot();
    m_forceExport->setEnabled(true);
}

// Brings the current sweep's inputs in line with the design and the tick. Called after a change of
// either, and after a change of unit, because it decides what the horizontal axis says.
void CAnalysisTabs::ShowCurrentRow()
{
    // Only a design's coils carry a current to sweep.
    std::vector<int> coils;
    if (m_partsForce)
        for (std::size_t i = 0; i < m_design.Parts.size(); ++i)
            if (KindOf(m_design.Parts[i]) == PartKind::Coil)
                coils.push_back(static_cast<int>(i));
    // The coil chosen before is remembered by its part index, -1 for none, and chosen again below
    // if the new list still has a coil with that index.
    const int before = m_currentCoil->currentData().isValid() ? m_currentCoil->currentData().toInt() : -1;
    {
        const QSignalBlocker quiet(m_currentCoil);
        m_currentCoil->clear();
        for (int i : coils) {
            const QString name = QString::fromStdString(NameOf(m_design.Parts[static_cast<std::size_t>(i)]));
            m_currentCoil->addItem(name.isEmpty() ? QStringLiteral("coil %1").arg(i + 1)
                                                  : QStringLiteral("coil %1 \"%2\"").arg(i + 1).arg(name),
                                   i);
        }
        const int keep = m_currentCoil->findData(before);
        if (keep >= 0)
            m_currentCoil->setCurrentIndex(keep);
    }
    m_againstCurrent->setEnabled(!coils.empty());
    m_againstCurrent->setToolTip(coils.empty() ? QStringLiteral("A design's coils carry a current to sweep")
                                               : QStringLiteral("The force at one offset against a coil's current "
                                                                "(the design computed again at each current: with "
                                                                "iron it saturates)"));
    // The tick alone is not enough: a design without coils hides the row even if the box is still
    // ticked.
    const bool on = m_againstCurrent->isChecked() && !coils.empty();
    m_currentRow->setVisible(on);
    // The range of dz and the stiffness have no part in a sweep of the current, so they cannot be
    // changed while it is on.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dzFrom, m_dzTo, m_dzSteps, m_stiffness})
        w->setEnabled(!on);
    m_forcePlot->xAxis->setLabel(on ? QStringLiteral("I (A)") : QStringLiteral("dz (%1)").arg(m_unit->currentText()));
    // The present position is a point of the curve along dz only.
    if (on)
        m_forcePlot->graph(1)->removeFromLegend();
    else
        m_forcePlot->graph(1)->addToLegend();
    m_forcePlot->replot();
}

// The counterpart of ComputeForce for a sweep of one coil's current at a fixed offset. It is
// reached only with the box enabled, which needs a design with coils, so the rows hold part
// indices.
void CAnalysisTabs::ComputeForceAgainstCurrent()
{
    ClearForce();
    bool okFrom = false, okTo = false, okDz = false;
    const double from = m_iFrom->text().toDouble(&okFrom), to = m_iTo->text().toDouble(&okTo);
    const double dz = m_atDz->text().toDouble(&okDz);
    if (!okFrom || !okTo || !okDz || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(dz)) {
        ShowForceMessage(QStringLiteral("I from, to and dz must be numbers."));
        return;
    }
    std::vector<int> moving;
    for (int i = 0; i < m_moving->count(); ++i)
        if (m_moving->item(i)->checkState() == Qt::Checked)
            moving.push_back(m_moving->item(i)->data(Qt::UserRole).toInt());
    if (moving.empty() || moving.size() == m_design.Parts.size()) {
        ShowForceMessage(QStringLiteral("Tick the parts that move: at least one, and not every one."));
        return;
    }
    const int coil = m_currentCoil->currentData().toInt();
    // Evenly spaced, the span times k divided by the steps: round currents come out round (0
    // between -1 and 2), the last exactly `to`.
    m_currents.clear();
    const int steps = m_iSteps->value();
    // Three steps from -1 to 2 give -1, 0 and 1 here and 2 from the line after the loop: one
    // current more than there are steps.
    for (int k = 0; k < steps; ++k)
        m_currents.push_back(from + (to - from) * k / steps);
    m_currents.push_back(to);
    auto design = std::make_shared<const Design>(m_design);
    const SolverKind solver = m_field ? m_field->Solver() : SolverKind::Exact;
    // dz typed in the display unit, the design's own for the force.
    const double offset = dz / LengthFactor();
    try {
        // Checked before the mode is switched and the job started; after a refusal ClearForce has
        // already emptied the plot, and the message stands alone.
        CheckForceAgainstCurrent(*design, solver, moving, coil, offset, m_currents);
    } catch (const InputError& e) {
        ShowForceMessage(QString::fromStdString(e.what()));
        return;
    }
    m_currentSweep = true;
    m_currentFz.clear();
    ShowForceMessage(QStringLiteral("Computing..."));
    m_compute->setEnabled(false);
    // The worker gets a copy, so it does not read m_currents from another thread. Its results go
    // to m_currentFz, which is read when the job has finished.
    const std::vector<double> currents = m_currents;
    m_forceJob.Start([this, design, solver, moving, coil, offset, currents](const BackgroundJob::Context& context) {
        return StudyForceAgainstCurrent(*design, solver, moving, coil, offset, currents, context.Control(), m_currentFz);
    });
}

// Draws the force against the current. The currents are in ampere whatever the length unit, so
// nothing is converted when SetUnits calls this again.
void CAnalysisTabs::ShowForceAgainstCurrent()
{
    m_fz = m_currentFz;
    QVector<double> i(m_currents.begin(), m_currents.end()), fz(m_fz.begin(), m_fz.end());
    m_forcePlot->graph(0)->setData(i, fz, true);
    // The present position is a point along dz and has no place on this axis.
    m_forcePlot->graph(1)->data()->clear();
    m_forcePlot->xAxis->setLabel(QStringLiteral("I (A)"));
    m_forceCsv = ForceCurrentCsv(m_currents, m_fz);
    RescaleWithMargin(m_forcePlot);
    m_forcePlot->replot();
    m_forceExport->setEnabled(true);
}

// Keeps the offsets twice: as typed, with their unit, for the plot and the CSV, and in the file's
// lengths for the computation. With a design in cm shown in mm the factor is 10, so an offset of
// -50 is computed as -5.
void CAnalysisTabs::TakeOffsets(std::vector<double> offsets)
{
    m_offsets = std::move(offsets);
    m_offsetsUnit = m_units.Length;
    m_fileOffsets = m_offsets;
    const double f = LengthFactor();
    if (f != 1.0)
        for (double& v : m_fileOffsets)
            v /= f;
}

void CAnalysisTabs::LockForceUnit()
{
    // A design's unit sets its size, and so the force: the offsets are in the display unit and
    // the box only names it. A magnet data file's size is the box's choice.
    const QSignalBlocker quiet(m_unit);
    // Signals are blocked above, since the new index would otherwise reach UpdateForceAxis and
    // clear the force.
    if (m_designUnit)
        m_unit->setCurrentIndex(static_cast<int>(
            std::find(std::begin(kLengthUnits), std::end(kLengthUnits), m_units.Length) - std::begin(kLengthUnits)));
    // Open to choice only without a design unit, where the box decides the size that ForceUnit
    // returns.
    m_unit->setEnabled(!m_designUnit);
    m_unit->setToolTip(m_designUnit ? QStringLiteral("The offsets' unit; the design's lengths are in %1, which sets "
                                                     "its size and so the force")
                                          .arg(UnitLabel(*m_designUnit))
                                    : QStringLiteral("The length unit of the magnet data file: it sets the size, and "
                                                     "so the force"));
    m_forcePlot->xAxis->setLabel(QStringLiteral("dz (%1)").arg(m_unit->currentText()));
}

// Commit comes last, after the whole text has been written. Exceptions are left to the caller;
// ExportCsv shows them.
void CAnalysisTabs::WriteCsv(const std::string& path, const std::string& text)
{
    OutputFile file;
    file.Open(path, "CSV file");
    file.Write(text);
    file.Commit();
}

// Asks for a file name and writes the text there. The buttons pass m_lineCsv or m_forceCsv at the
// moment of the click, so the file holds what is plotted then.
void CAnalysisTabs::ExportCsv(const std::string& text, const QString& suggestion)
{
    const QString path =
        m_platform.GetSaveFileName(this, QStringLiteral("Export CSV"), suggestion, QStringLiteral("CSV file (*.csv)"));
    // An empty path means that no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    try {
        WriteCsv(QFile::encodeName(path).toStdString(), text);
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, QStringLiteral("Field View"));
    }
}
