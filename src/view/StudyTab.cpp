/*
 * Runs a parameter study of a design and shows its results as rows, as a line or colour map, and
 * as CSV. Run turns the form into a SweepPlan and hands it to a background job, which leaves
 * finished rows in a locked buffer; TakeRows moves them into m_values and the table, and ShowPlot
 * draws from there. One row number joins it all: m_values[k] belongs to m_plan->Rows[k], to table
 * row k and to one point or map cell. Double-clicking a point or row passes that design on through
 * designChosen. SetSource with a different design ends the run and drops the results.
 */
#include "view/StudyTab.h"

#include "gui/Platform.h"
#include "gui/ShowError.h"
#include "gui/UnitLabel.h"
#include "infra/CsvText.h"
#include "infra/OutputFile.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"
#include "view/FieldPlot.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Gives the widget an object name, by which it can be found from outside, and returns it for use
// in the same expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Number(double v) { return QString::fromStdString(ShortestNumber(v)); }

// The window lists every row: beyond this many designs the sweep command is the tool.
constexpr std::size_t kRowLimit = 20000;

// The order must match the header labels set in MakeWidgets, since cells are written and read by
// these numbers.
enum Column { kVary, kName, kValue, kValues };

// A parameter's suggested range: half to one and a half times its value in ten steps.
QString SuggestedRange(double value)
{
    // Half and one and a half times zero are both zero, which would leave no range to step
    // through.
    if (value == 0)
        return QStringLiteral("-1:1:10");
    // A value of 4 gives "2:6:10", which is eleven values from 2 to 6. A negative value gives a
    // falling range: -4 becomes "-2:-6:10".
    return Number(0.5 * value) + QLatin1Char(':') + Number(1.5 * value) + QStringLiteral(":10");
}

// How a parameter's values lie along a map axis: evenly spaced values cover their span (cell i
// of the axis at Cell[i] holds value i), others are shown by their place in the list.
struct MapAxis {
    bool Even = false;
    // The coordinates of the centres of the first and last cells, not of the map's outer edges;
    // ShowPlot adds half a cell on either side.
    double Lo = 0, Hi = 0;
    std::vector<int> Cell;  // the map cell of each value

    explicit MapAxis(const std::vector<double>& values)
    {
        const int n = static_cast<int>(values.size());
        Cell.resize(values.size());
        if (n >= 2) {
            const double step = (values.back() - values.front()) / (n - 1);
            // Equal ends give a step of zero, as in the list 1,2,1. Such values can't be laid out
            // by size and go by their place in the list.
            Even = step != 0;
            // Each value is compared with its ideal place, allowing for rounding: for 0, 0.1, 0.2
            // the tolerance is 1e-9 * 0.1 * 3 = 3e-10. One value further off makes the whole axis
            // uneven.
            for (int i = 0; i < n && Even; ++i)
                Even = std::abs(values[static_cast<std::size_t>(i)] - (values.front() + i * step)) <= 1e-9 * std::abs(step) * n;
            if (Even) {
                // The map's coordinates rise from Lo to Hi, so falling values fill the cells
                // backwards. For 3, 2, 1 this gives Lo = 1, Hi = 3 and the cells 2, 1, 0.
                const bool up = step > 0;
                Lo = up ? values.front() : values.back();
                Hi = up ? values.back() : values.front();
                for (int i = 0; i < n; ++i)
                    Cell[static_cast<std::size_t>(i)] = up ? i : n - 1 - i;
                return;
            }
        } else if (n == 1) {
            // One value: a cell one unit wide about it.
            Even = true;
            // With Lo equal to Hi the axis would have no width, so a lone value of 4 spans 3.5 to
            // 4.5.
            Lo = values[0] - 0.5;
            Hi = values[0] + 0.5;
            Cell[0] = 0;
            return;
        }
        // Uneven values sit at whole numbers, one per cell: the list 1, 2, 5 has cells at 0, 1 and
        // 2, and Label writes the real values there.
        Lo = 0;
        Hi = n - 1;
        for (int i = 0; i < n; ++i)
            Cell[static_cast<std::size_t>(i)] = i;
    }

    // The axis' ticks: the values themselves when they are not evenly spaced.
    void Label(QCPAxis* axis, const std::vector<double>& values) const
    {
        // The axis may still carry the text ticks of an earlier map, so an even axis is given a
        // new numeric ticker too.
        if (Even) {
            QSharedPointer<QCPAxisTicker> ticker(new QCPAxisTicker);
            ticker->setTickCount(4);
            axis->setTicker(ticker);
            return;
        }
        QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
        for (std::size_t i = 0; i < values.size(); ++i)
            ticker->addTick(static_cast<double>(Cell[i]), Number(values[i]));
        axis->setTicker(ticker);
    }
};

}  // namespace

CStudyTab::CStudyTab(Platform& platform, QWidget* parent) : QWidget(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("StudyTab"));
    MakeWidgets();
    LayOut();

    // One button starts and stops; SetRunning changes its caption to match.
    connect(m_run, &QPushButton::clicked, this, [this] { Running() ? Cancel() : Run(); });
    connect(&m_job, &BackgroundJob::progressed, this, [this](double fraction) {
        // The bar counts in thousandths, to match its range of 0 to 1000.
        m_progress->setValue(static_cast<int>(std::lround(fraction * 1000)));
        TakeRows();
    });
    connect(&m_job, &BackgroundJob::finished, this, &CStudyTab::Finished);
    connect(m_addOutput, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // Entry 0 is the "Add..." caption and adds nothing.
        if (index <= 0)
            return;
        const QString add = m_addOutput->itemData(index).toString();
        const QString now = m_outputs->text().trimmed();
        m_outputs->setText(now.isEmpty() ? add : now + QStringLiteral("; ") + add);
        // Back to the caption, so the box reads "Add..." again. The activated signal comes from
        // the user's choice alone, so this doesn't call the handler again.
        m_addOutput->setCurrentIndex(0);
        m_outputs->setFocus();
    });
    connect(m_plotOutput, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { ShowPlot(); });
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* event) {
        if (const auto row = RowAtPixel(event->position()))
            OpenRow(*row);
    });
    connect(m_rows, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OpenRow(static_cast<std::size_t>(row)); });
    connect(m_rows, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table loses its current cell, and the old choice then stands.
        if (row >= 0 && static_cast<std::size_t>(row) < m_values.size())
            m_chosen = static_cast<std::size_t>(row);
        m_save->setEnabled(m_chosen.has_value());
    });
    connect(m_export, &QPushButton::clicked, this, &CStudyTab::ExportCsv);
    connect(m_save, &QPushButton::clicked, this, &CStudyTab::SaveDesign);
    // Starts the tab in the same state as losing its design: empty tables, no results and Run
    // disabled.
    SetSource(std::nullopt, {}, {});
}

// The job's signals lead to handlers that use this tab's widgets and members, so the job has to
// end while those still exist.
CStudyTab::~CStudyTab() { m_job.CancelAndWait(); }

void CStudyTab::MakeWidgets()
{
    m_parameters = Named(new QTableWidget(0, 4, this), "StudyParameters");
    m_parameters->setHorizontalHeaderLabels(
        {QStringLiteral("Vary"), QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Values")});
    m_parameters->horizontalHeaderItem(kValues)->setToolTip(
        QStringLiteral("START:STOP:STEPS (STEPS + 1 evenly spaced values) or a list a,b,c"));
    m_parameters->horizontalHeader()->setSectionResizeMode(kVary, QHeaderView::ResizeToContents);
    m_parameters->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::ResizeToContents);
    m_parameters->horizontalHeader()->setSectionResizeMode(kValue, QHeaderView::ResizeToContents);
    m_parameters->horizontalHeader()->setSectionResizeMode(kValues, QHeaderView::Stretch);
    m_parameters->verticalHeader()->setVisible(false);
    m_parameters->verticalHeader()->setDefaultSectionSize(m_parameters->fontMetrics().height() + 6);
    m_parameters->setMinimumHeight(70);

    m_outputs = Named(new QLineEdit(this), "StudyOutputs");
    m_outputs->setToolTip(QStringLiteral("The outputs of every design, separated by ';': force, stiffness, B@r,z, "
                                         "Br@r,z, Bz@r,z, B_mean@r0,z0,r1,z1, B_uniformity@r0,z0,r1,z1, flux@r,z, "
                                         "demag_margin, kF, L[@N], R[@N], volume, mass (points in the design's unit)"));
    m_addOutput = Named(new QComboBox(this), "StudyAddOutput");
    m_addOutput->addItem(QStringLiteral("Add..."));
    // The second text goes into the outputs box. Entries that need a place carry sample
    // coordinates for the user to overwrite, such as "B@0,0".
    const struct {
        const char* label;
        const char* text;
    } outputs[] = {
        {"force (N)", "force"},
        {"stiffness", "stiffness"},
        {"|B| at a point", "B@0,0"},
        {"Bz at a point", "Bz@0,0"},
        {"Br at a point", "Br@0,0"},
        {"mean |B| over a box or segment", "B_mean@0,0,1,0"},
        {"uniformity over a box or segment", "B_uniformity@0,0,1,0"},
        {"flux through a disc", "flux@1,0"},
        {"demagnetisation margin", "demag_margin"},
        {"force constant kF", "kF"},
        {"coil inductance L", "L"},
        {"coil resistance R", "R"},
        {"magnet volume", "volume"},
        {"magnet mass (g)", "mass"},
    };
    for (const auto& o : outputs)
        m_addOutput->addItem(QString::fromLatin1(o.label), QString::fromLatin1(o.text));

    m_moving = Named(new QListWidget(this), "StudyMoving");
    m_moving->setToolTip(QStringLiteral("The parts that move, for force, stiffness and kF"));
    m_moving->setMaximumHeight(72);
    m_dz = Named(new QLineEdit(QStringLiteral("0"), this), "StudyOffset");
    m_dz->setToolTip(QStringLiteral("The moving parts' offset along z"));
    m_dz->setMaximumWidth(70);
    m_dzUnit = new QLabel(this);

    m_run = Named(new QPushButton(QStringLiteral("Run"), this), "StudyRun");
    m_progress = Named(new QProgressBar(this), "StudyProgress");
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    m_message = Named(new QLabel(this), "StudyMessage");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_plotOutput = Named(new QComboBox(this), "StudyPlotOutput");
    m_plot = Named(new QCustomPlot(this), "StudyPlot");
    m_plot->setMinimumHeight(120);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // ShowPlot reaches the two graphs by number: this one must be made first, as graph 0, and the
    // ring for the chosen point second, as graph 1.
    QCPGraph* line = m_plot->addGraph();
    line->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
    m_map = new QCPColorMap(m_plot->xAxis, m_plot->yAxis);
    m_map->setGradient(MagnitudeGradient());
    // Each cell is one computed design, so it is painted in one flat colour; blending would
    // suggest values between designs that nobody computed.
    m_map->setInterpolate(false);
    // The point on show, ringed over the line or the map (made after the map, so drawn
    // over it).
    QCPGraph* chosen = m_plot->addGraph();
    chosen->setLineStyle(QCPGraph::lsNone);
    chosen->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(QColor(0xd6, 0x27, 0x28), 2), Qt::NoBrush, 11));
    m_scale = new QCPColorScale(m_plot);
    m_map->setColorScale(m_scale);
    m_scale->setGradient(MagnitudeGradient());  // the map takes its scale's
    // The scale joins the plot's layout only while a map is on show.
    m_plot->setToolTip(QStringLiteral("Double-click a point to open that design"));

    m_rows = Named(new QTableWidget(0, 0, this), "StudyRows");
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height() + 4);
    m_rows->setToolTip(QStringLiteral("Double-click a row to open that design"));
    m_export = Named(new QPushButton(QStringLiteral("Export CSV..."), this), "StudyExport");
    m_save = Named(new QPushButton(QStringLiteral("Save Design..."), this), "StudySaveDesign");
    m_save->setToolTip(QStringLiteral("Save the design of the row chosen, with its parameters' values"));
}

void CStudyTab::LayOut()
{
    // The widgets were created with the tab as parent. Adding them to a pane's layout moves them
    // to that pane, so the splitter sizes each group as one.
    auto* controls = new QWidget(this);
    auto* left = new QVBoxLayout(controls);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_parameters, 1);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(new QLabel(QStringLiteral("Outputs"), this));
    outputs->addWidget(m_outputs, 1);
    outputs->addWidget(m_addOutput);
    left->addLayout(outputs);
    auto* moving = new QHBoxLayout;
    auto* movingLabel = new QVBoxLayout;
    movingLabel->addWidget(new QLabel(QStringLiteral("Moving"), this));
    movingLabel->addStretch(1);
    moving->addLayout(movingLabel);
    moving->addWidget(m_moving, 1);
    auto* offset = new QVBoxLayout;
    auto* dz = new QHBoxLayout;
    dz->addWidget(new QLabel(QStringLiteral("dz"), this));
    dz->addWidget(m_dz);
    dz->addWidget(m_dzUnit);
    offset->addLayout(dz);
    offset->addStretch(1);
    moving->addLayout(offset);
    left->addLayout(moving);
    auto* run = new QHBoxLayout;
    run->addWidget(m_run);
    run->addWidget(m_progress, 1);
    left->addLayout(run);
    left->addWidget(m_message);

    auto* plotSide = new QWidget(this);
    auto* middle = new QVBoxLayout(plotSide);
    middle->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Plot"), this));
    choice->addWidget(m_plotOutput, 1);
    middle->addLayout(choice);
    middle->addWidget(m_plot, 1);

    auto* rowSide = new QWidget(this);
    auto* right = new QVBoxLayout(rowSide);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_rows, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    right->addLayout(buttons);

    auto* split = Named(new QSplitter(Qt::Horizontal, this), "StudySplit");
    split->addWidget(controls);
    split->addWidget(plotSide);
    split->addWidget(rowSide);
    // Spare width is shared 3 : 6 : 3, so the plot takes half of it.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 6);
    split->setStretchFactor(2, 3);
    // Keeps a pane from being dragged down to nothing.
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split, 1);
}

void CStudyTab::SetSource(const std::optional<Design>& design, const std::string& text, const std::string& fileName)
{
    // The same parameters (the design saved, or a point of the study on show): the ranges, the
    // outputs and the results stay.
    auto names = [](const std::optional<Design>& d) {
        // Names alone are compared, in their order. A design with other values for the same
        // parameters still counts as the same study.
        std::vector<std::string> out;
        if (d)
            for (const auto& [name, value] : d->Parameters)
                out.push_back(name);
        return out;
    };
    // Has to be worked out before m_design and m_fileName are overwritten just below. With no
    // design before or none now, the result is false and the tab starts afresh.
    const bool same = design && m_design && names(design) == names(m_design) &&
                      design->Parts.size() == m_design->Parts.size() && fileName == m_fileName;
    m_design = design;
    m_text = text;
    m_fileName = fileName;
    m_dzUnit->setText(design ? UnitLabel(design->Unit) : QString());
    // A run in progress carries on in this case, as it works from its own plan. The names match,
    // so the table has one row per parameter and the index into Parameters holds.
    if (same) {
        // The values shown are the new design's.
        for (int i = 0; i < m_parameters->rowCount(); ++i)
            m_parameters->item(i, kValue)->setText(Number(design->Parameters[static_cast<std::size_t>(i)].second));
        return;
    }
    // The worker must have stopped before the results are cleared; m_plan, m_values and m_chosen
    // are then dropped together, because they refer to each other by row number.
    m_job.CancelAndWait();
    SetRunning(false);
    m_plan.reset();
    m_values.clear();
    m_refused = 0;
    m_chosen.reset();
    FillParameters();
    ShowPlot();
    const bool usable = design && !design->Parameters.empty();
    m_run->setEnabled(usable);
    if (!design)
        ShowMessage(QStringLiteral("A study varies a design file's [parameters]."), false);
    else if (design->Parameters.empty())
        ShowMessage(QStringLiteral("This design has no [parameters] to vary: give numbers names in a [parameters] "
                                   "table and write the parts' numbers as expressions of them."),
                    false);
    else
        ShowMessage({}, false);
}

void CStudyTab::FillParameters()
{
    m_parameters->setRowCount(0);
    m_moving->clear();
    m_outputs->clear();
    if (!m_design)
        return;
    const auto& parameters = m_design->Parameters;
    m_parameters->setRowCount(static_cast<int>(parameters.size()));
    for (int i = 0; i < static_cast<int>(parameters.size()); ++i) {
        const auto& [name, value] = parameters[static_cast<std::size_t>(i)];
        auto* vary = new QTableWidgetItem;
        vary->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The first parameter starts out ticked, so Run has something to vary without further
        // input.
        vary->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
        m_parameters->setItem(i, kVary, vary);
        auto* label = new QTableWidgetItem(QString::fromStdString(name));
        // Name and value can't be edited, as they come from the design. The item in the Values
        // column keeps the default flags and so can be typed into.
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_parameters->setItem(i, kName, label);
        auto* shown = new QTableWidgetItem(Number(value));
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_parameters->setItem(i, kValue, shown);
        m_parameters->setItem(i, kValues, new QTableWidgetItem(SuggestedRange(value)));
    }
    for (std::size_t i = 0; i < m_design->Parts.size(); ++i) {
        // Parts are numbered from 1 on screen, while Run and SetMoving use the list position,
        // counted from 0.
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(i + 1).arg(QString::fromStdString(KindLabel(*m_design, i))),
                                         m_moving);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // The list is made tall enough for one to three parts: with five parts three are visible and
    // the others are scrolled to.
    const int shown = std::clamp(m_moving->count(), 1, 3);
    m_moving->setMaximumHeight(shown * (m_moving->fontMetrics().height() + 4) + 2 * m_moving->frameWidth() + 2);
    // Two parts or more: the force on the last, as a spring or an actuator is studied; one part:
    // its magnets' volume, which needs nothing more.
    if (m_design->Parts.size() >= 2) {
        m_moving->item(m_moving->count() - 1)->setCheckState(Qt::Checked);
        m_outputs->setText(QStringLiteral("force"));
    } else {
        m_outputs->setText(QStringLiteral("volume"));
    }
}

void CStudyTab::SetRange(const QString& parameter, const QString& values)
{
    for (int i = 0; i < m_parameters->rowCount(); ++i) {
        if (m_parameters->item(i, kName)->text() != parameter)
            continue;
        // An empty text unticks the parameter and leaves its typed values in place, so ticking it
        // again brings them back. A name that isn't in the table changes nothing.
        m_parameters->item(i, kVary)->setCheckState(values.isEmpty() ? Qt::Unchecked : Qt::Checked);
        if (!values.isEmpty())
            m_parameters->item(i, kValues)->setText(values);
    }
}

void CStudyTab::SetOutputs(const QStringList& outputs) { m_outputs->setText(outputs.join(QStringLiteral("; "))); }

void CStudyTab::SetMoving(const std::vector<int>& parts)
{
    // The numbers given are positions from 0 and replace the earlier choice: parts not named are
    // unticked, and a number with no part is ignored.
    for (int i = 0; i < m_moving->count(); ++i)
        m_moving->item(i)->setCheckState(std::find(parts.begin(), parts.end(), i) != parts.end() ? Qt::Checked
                                                                                                  : Qt::Unchecked);
}

void CStudyTab::SetOffset(double dz) { m_dz->setText(Number(dz)); }

void CStudyTab::SetRunning(bool running)
{
    m_run->setText(running ? QStringLiteral("Cancel") : QStringLiteral("Run"));
    m_parameters->setEnabled(!running);
    m_outputs->setEnabled(!running);
    m_addOutput->setEnabled(!running);
    m_moving->setEnabled(!running);
    m_dz->setEnabled(!running);
    // Export and Save depend on the results as well as on the run, so m_values and m_chosen must
    // be up to date before this is called.
    m_export->setEnabled(!running && !m_values.empty());
    m_save->setEnabled(!running && m_chosen.has_value());
}

void CStudyTab::Run()
{
    // The form is read and checked in full before anything is replaced. An InputError on the way
    // shows its message and leaves the previous study on screen, with its plan and rows intact.
    if (Running() || !m_design)
        return;
    std::shared_ptr<SweepPlan> plan;
    try {
        std::vector<ParameterRange> ranges;
        std::size_t designs = 1;
        for (int i = 0; i < m_parameters->rowCount(); ++i) {
            if (m_parameters->item(i, kVary)->checkState() != Qt::Checked)
                continue;
            const QString name = m_parameters->item(i, kName)->text();
            const QString values = m_parameters->item(i, kValues)->text().trimmed();
            if (values.contains(QStringLiteral("..")))
                throw InputError(name.toStdString() + ": give START:STOP:STEPS or a list a,b,c");
            ranges.push_back(ParseParameterRange(name.toStdString() + "=" + values.toStdString(), name.toStdString()));
            // The designs are the combinations of the ticked values: two parameters of 11 values
            // make 121, a third makes 1331. Testing after each factor stops a runaway product
            // early; 101 by 200 is 20200 and is refused.
            designs *= ranges.back().Values.size();
            if (designs > kRowLimit)
                throw InputError("more than " + std::to_string(kRowLimit) +
                                 " designs: fewer steps here, or the sweep command for a larger study");
        }
        if (ranges.empty())
            throw InputError("tick a parameter to vary");
        std::vector<StudyOutput> outputs;
        // Blank pieces are passed over, so "force; ; mass;" asks for two outputs.
        for (const QString& o : m_outputs->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!o.trimmed().isEmpty())
                outputs.push_back(ParseStudyOutput(o.trimmed().toStdString(), "output"));
        OutputQuestion question;
        for (int i = 0; i < m_moving->count(); ++i)
            if (m_moving->item(i)->checkState() == Qt::Checked)
                question.Moving.push_back(i);
        bool ok = false;
        question.Offset = m_dz->text().toDouble(&ok);
        // The text "inf" converts without error, so the offset is tested for being finite as well.
        if (!ok || !std::isfinite(question.Offset))
            throw InputError("dz: expected a number, found \"" + m_dz->text().toStdString() + "\"");
        // The plan is shared because the worker keeps its own reference, which stays valid when
        // the tab replaces or drops m_plan.
        plan = std::make_shared<SweepPlan>(
            MakeSweepPlan(m_text, m_fileName, std::move(ranges), std::move(outputs), std::move(question), kRowLimit));
    } catch (const InputError& e) {
        ShowMessage(QString::fromStdString(e.what()), true);
        return;
    }
    m_plan = plan;
    m_values.clear();
    m_refused = 0;
    m_chosen.reset();
    // Each run has a buffer of its own, so a row delivered late by an earlier worker can't land
    // among the new ones.
    m_done = std::make_shared<Done>();

    // The rows' table: the parameters, then the outputs with their units.
    const int columns = static_cast<int>(plan->Ranges.size() + plan->Outputs.size());
    m_rows->clear();
    m_rows->setRowCount(0);
    m_rows->setColumnCount(columns);
    QStringList headers;
    for (const ParameterRange& r : plan->Ranges)
        headers << QString::fromStdString(r.Name);
    {
        // Clearing and filling the box changes its current index, which would redraw the plot
        // halfway through. One ShowPlot follows when the list is complete.
        const QSignalBlocker quiet(m_plotOutput);
        m_plotOutput->clear();
        for (const StudyOutput& o : plan->Outputs) {
            headers << QString::fromStdString(OutputHeader(o, plan->Unit));
            m_plotOutput->addItem(QString::fromStdString(OutputHeader(o, plan->Unit)));
        }
    }
    m_rows->setHorizontalHeaderLabels(headers);
    ShowPlot();

    ShowMessage(QStringLiteral("Computing %1 designs...").arg(plan->Rows.size()), false);
    m_progress->setValue(0);
    SetRunning(true);
    auto done = m_done;
    // The worker is given the plan and the buffer but not the tab, so it can't touch a widget from
    // its thread.
    m_job.Start([plan, done](const BackgroundJob::Context& context) {
        // The callback's row index goes unused. TakeRows pairs results with the plan by order of
        // arrival, so this relies on rows being reported in the plan's order, refused designs
        // included.
        return RunSweepPlan(*plan, context.Control(), [&done](std::size_t, const std::vector<double>& values,
                                                               const std::string& error) {
            const std::lock_guard<std::mutex> lock(done->Lock);
            done->Values.push_back(values);
            done->Errors.push_back(error);
        });
    });
}

// Just asks the job to stop. The controls come back in Finished, and the rows computed by then are
// kept.
void CStudyTab::Cancel() { m_job.Cancel(); }

// Moves the rows finished since the last call from the worker's buffer into m_values and the
// table. It fills widgets, so it has to run on the GUI thread.
void CStudyTab::TakeRows()
{
    if (!m_done || !m_plan)
        return;
    std::vector<std::vector<double>> values;
    std::vector<std::string> errors;
    {
        // The lock is held for two swaps and no longer, so the worker doesn't wait while table
        // cells are built.
        const std::lock_guard<std::mutex> lock(m_done->Lock);
        values.swap(m_done->Values);
        errors.swap(m_done->Errors);
    }
    if (values.empty())
        return;
    const int first = m_rows->rowCount();
    m_rows->setRowCount(first + static_cast<int>(values.size()));
    for (std::size_t k = 0; k < values.size(); ++k) {
        // m_values grows by one at the end of each pass, so its size is the number of the row
        // being added: with 10 rows held and 3 arriving, the passes see 10, 11 and 12.
        const std::size_t row = m_values.size();
        const int r = first + static_cast<int>(k);
        const std::vector<double>& parameters = m_plan->Rows[row];
        int c = 0;
        for (double p : parameters)
            m_rows->setItem(r, c++, new QTableWidgetItem(QString::number(p, 'g', 10)));
        // Six digits to read at a glance; the CSV and the cell's tip have every digit.
        for (double v : values[k]) {
            auto* item = new QTableWidgetItem(std::isnan(v) ? QStringLiteral("nan") : QString::number(v, 'g', 6));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A refused design shows its reason as the tip, in place of the full number.
            item->setToolTip(errors[k].empty() ? Number(v) : QString::fromStdString(errors[k]));
            m_rows->setItem(r, c++, item);
        }
        if (!errors[k].empty())
            ++m_refused;
        // The move empties values[k], so it comes after the cells have been made from it.
        m_values.push_back(std::move(values[k]));
    }
    ShowPlot();
}

void CStudyTab::Finished()
{
    // Rows may have arrived after the last progress signal. They are fetched first, because
    // SetRunning and the messages below depend on the final m_values and m_refused.
    TakeRows();
    m_rows->resizeColumnsToContents();
    SetRunning(false);
    const std::size_t total = m_plan ? m_plan->Rows.size() : 0;
    QString refused;
    if (m_refused)
        refused = QStringLiteral(" %1 of the designs were refused (their outputs nan; a cell's tip says why).").arg(m_refused);
    // An error is reported ahead of the other outcomes. After a cancel the count is of rows
    // received: "Cancelled after 40 of 121 designs."
    if (!m_job.Error().empty())
        ShowMessage(QString::fromStdString(m_job.Error()), true);
    else if (m_job.Outcome() == RunOutcome::Cancelled)
        ShowMessage(QStringLiteral("Cancelled after %1 of %2 designs.").arg(m_values.size()).arg(total) + refused, false);
    else
        ShowMessage(QStringLiteral("%1 designs. Double-click a point or a row to open that design.").arg(total) + refused,
                    false);
    // A completed run fills the bar, whatever fraction was last reported; otherwise it stays where
    // the run stopped.
    m_progress->setValue(m_job.Outcome() == RunOutcome::Done ? 1000 : m_progress->value());
}

// Draws the plot anew from m_plan, m_values, the output selected and m_chosen. One parameter gives
// a line, two give a colour map, more give no picture. It can be called at any time, with no plan
// or with part of the rows.
void CStudyTab::ShowPlot()
{
    QCPGraph* line = m_plot->graph(0);
    QCPGraph* chosen = m_plot->graph(1);
    line->data()->clear();
    chosen->data()->clear();
    m_map->data()->clear();
    m_map->setVisible(false);
    line->setVisible(false);
    const bool mapMode = m_plan && m_plan->Ranges.size() == 2;
    if (!mapMode && m_plot->plotLayout()->hasElement(0, 1)) {
        // take removes the scale from the layout without deleting it, so a later map can put it
        // back; simplify then closes the empty column.
        m_plot->plotLayout()->take(m_scale);
        m_plot->plotLayout()->simplify();
    }
    const int output = m_plotOutput->currentIndex();
    if (!m_plan || output < 0 || m_plan->Ranges.size() > 2) {
        if (m_plan && m_plan->Ranges.size() > 2)
            m_plot->xAxis->setLabel(QStringLiteral("three or more parameters: the rows are listed beside"));
        m_plot->replot();
        return;
    }
    const std::string unit = OutputUnit(m_plan->Outputs[static_cast<std::size_t>(output)], m_plan->Unit);
    const QString quantity = QString::fromStdString(m_plan->Outputs[static_cast<std::size_t>(output)].Text + " [" + unit + "]");
    const auto& ranges = m_plan->Ranges;
    if (!mapMode) {
        QVector<double> x, y;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            x << m_plan->Rows[i][0];
            y << m_values[i][static_cast<std::size_t>(output)];
        }
        // A list is drawn in its own order; a range is sorted either way.
        line->setData(x, y, false);
        line->setVisible(true);
        // x and y are still in row order, whatever order the graph keeps its points in, so the row
        // number finds the right point.
        if (m_chosen && *m_chosen < m_values.size())
            chosen->addData(x[static_cast<int>(*m_chosen)], y[static_cast<int>(*m_chosen)]);
        // A map of uneven values may have left its text ticks on these axes.
        m_plot->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        m_plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        m_plot->xAxis->setLabel(QString::fromStdString(ranges[0].Name));
        m_plot->yAxis->setLabel(quantity);
        // The key axis covers the planned values and not just those computed, so it holds still
        // while rows come in.
        const auto [lo, hi] = std::minmax_element(ranges[0].Values.begin(), ranges[0].Values.end());
        // A single value of 5 gets the range 4 to 6, as a range without width can't be shown.
        m_plot->xAxis->setRange(*lo == *hi ? *lo - 1 : *lo, *lo == *hi ? *hi + 1 : *hi);
        bool found = false;
        const QCPRange span = line->getValueRange(found);
        if (found)
            m_plot->yAxis->setRange(span.lower == span.upper ? QCPRange(span.lower - 1, span.upper + 1) : span);
        // Widens the range by a tenth about its middle, so no extreme lies on the frame: 0 to 10
        // becomes -0.5 to 10.5.
        m_plot->yAxis->scaleRange(1.1);
        m_plot->replot();
        return;
    }
    if (!m_plot->plotLayout()->hasElement(0, 1))
        m_plot->plotLayout()->addElement(0, 1, m_scale);
    const MapAxis ax(ranges[0].Values), ay(ranges[1].Values);
    const int nx = static_cast<int>(ranges[0].Values.size()), ny = static_cast<int>(ranges[1].Values.size());
    m_map->data()->setSize(nx, ny);
    m_map->data()->setRange(QCPRange(ax.Lo, ax.Hi), QCPRange(ay.Lo, ay.Hi));
    // A cell holds NaN until its design is computed, so a run in progress doesn't pass off zeros
    // as results.
    m_map->data()->fill(std::numeric_limits<double>::quiet_NaN());
    for (std::size_t k = 0; k < m_values.size(); ++k) {
        // The second parameter varies fastest in the rows. With ny = 3, row 7 is i = 2 and j = 1:
        // the third value of the first parameter with the second of the other.
        const std::size_t i = k / static_cast<std::size_t>(ny), j = k % static_cast<std::size_t>(ny);
        // The Cell lookup puts falling values in the right place; i and j are positions in the
        // lists, not on the map.
        m_map->data()->setCell(ax.Cell[i], ay.Cell[j], m_values[k][static_cast<std::size_t>(output)]);
    }
    m_map->setVisible(true);
    ax.Label(m_plot->xAxis, ranges[0].Values);
    ay.Label(m_plot->yAxis, ranges[1].Values);
    if (m_chosen && *m_chosen < m_values.size()) {
        const std::size_t i = *m_chosen / static_cast<std::size_t>(ny), j = *m_chosen % static_cast<std::size_t>(ny);
        double key = 0, value = 0;
        m_map->data()->cellToCoord(ax.Cell[i], ay.Cell[j], &key, &value);
        chosen->addData(key, value);
    }
    m_plot->xAxis->setLabel(QString::fromStdString(ranges[0].Name));
    m_plot->yAxis->setLabel(QString::fromStdString(ranges[1].Name));
    m_scale->axis()->setLabel(quantity);
    // With true the colour limits are found from the cells again, as the limits kept while filling
    // started out from NaN.
    m_map->rescaleDataRange(true);
    // Lo and Hi are cell centres, so half a cell is added to show the outer cells whole. Eleven
    // values from 0 to 10 give hx = 0.5 and an axis from -0.5 to 10.5.
    const double hx = nx > 1 ? 0.5 * (ax.Hi - ax.Lo) / (nx - 1) : 0.5 * (ax.Hi - ax.Lo);
    const double hy = ny > 1 ? 0.5 * (ay.Hi - ay.Lo) / (ny - 1) : 0.5 * (ay.Hi - ay.Lo);
    m_plot->xAxis->setRange(ax.Lo - hx, ax.Hi + hx);
    m_plot->yAxis->setRange(ay.Lo - hy, ay.Hi + hy);
    m_plot->replot();
}

std::optional<std::size_t> CStudyTab::RowAtPixel(const QPointF& pixel) const
{
    if (!m_plan || m_values.empty() || m_plan->Ranges.size() > 2)
        return std::nullopt;
    const int output = m_plotOutput->currentIndex();
    if (output < 0)
        return std::nullopt;
    if (m_plan->Ranges.size() == 1) {
        // The nearest point drawn, within a few pixels.
        std::optional<std::size_t> best;
        // Also the limit: a point 12 pixels away or more is not taken. Of two equally near points
        // the earlier row wins.
        double bestDistance = 12;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            const double y = m_values[i][static_cast<std::size_t>(output)];
            if (std::isnan(y))
                continue;
            // Distances are measured on screen, since the two axes have different units and
            // scales.
            const QPointF at(m_plot->xAxis->coordToPixel(m_plan->Rows[i][0]), m_plot->yAxis->coordToPixel(y));
            const double d = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    const auto& ranges = m_plan->Ranges;
    // Built from the same values as in ShowPlot, so the cells found here are the cells drawn
    // there.
    const MapAxis ax(ranges[0].Values), ay(ranges[1].Values);
    const double key = m_plot->xAxis->pixelToCoord(pixel.x()), value = m_plot->yAxis->pixelToCoord(pixel.y());
    int ci = 0, cj = 0;
    m_map->data()->coordToCell(key, value, &ci, &cj);
    if (ci < 0 || cj < 0 || ci >= m_map->data()->keySize() || cj >= m_map->data()->valueSize())
        return std::nullopt;
    // Outside the map's cells coordToCell clamps: a click off the map opens nothing.
    const double hx = m_map->data()->keySize() > 1 ? 0.5 * (ax.Hi - ax.Lo) / (m_map->data()->keySize() - 1) : 0.5;
    const double hy = m_map->data()->valueSize() > 1 ? 0.5 * (ay.Hi - ay.Lo) / (m_map->data()->valueSize() - 1) : 0.5;
    if (key < ax.Lo - hx || key > ax.Hi + hx || value < ay.Lo - hy || value > ay.Hi + hy)
        return std::nullopt;
    // Goes back from a map cell to the position in the list. For the values 3, 2, 1 the leftmost
    // cell 0 belongs to position 2.
    const auto i = static_cast<std::size_t>(std::find(ax.Cell.begin(), ax.Cell.end(), ci) - ax.Cell.begin());
    const auto j = static_cast<std::size_t>(std::find(ay.Cell.begin(), ay.Cell.end(), cj) - ay.Cell.begin());
    // Reverses the division in ShowPlot: i = 2, j = 1 with three values in the second list gives
    // row 7.
    const std::size_t row = i * ranges[1].Values.size() + j;
    // The cell is on the map but its design hasn't been computed yet.
    if (row >= m_values.size())
        return std::nullopt;
    return row;
}

QString CStudyTab::RowLabel(std::size_t row) const
{
    QStringList parts;
    // Names the row by the parameters varied, joined by commas. The caller must have a plan and a
    // valid row, which OpenRow checks.
    for (std::size_t j = 0; j < m_plan->Ranges.size(); ++j)
        parts << QString::fromStdString(m_plan->Ranges[j].Name) + QStringLiteral(" = ") + Number(m_plan->Rows[row][j]);
    return parts.join(QStringLiteral(", "));
}

void CStudyTab::OpenRow(std::size_t row)
{
    if (!m_plan || row >= m_values.size())
        return;
    try {
        // Comes first because it may throw: a design that can't be built then leaves the choice,
        // the ring and the selection as they were.
        const Design design = SweepRowDesign(*m_plan, row);
        m_chosen = row;
        {
            // m_chosen is already set, so the table's own handler for a new current cell isn't
            // needed here.
            const QSignalBlocker quiet(m_rows);
            m_rows->selectRow(static_cast<int>(row));
        }
        m_rows->scrollTo(m_rows->model()->index(static_cast<int>(row), 0));
        m_save->setEnabled(!Running());
        ShowPlot();
        ShowMessage(QStringLiteral("On show: the design at %1.").arg(RowLabel(row)), false);
        // Sent last, when the selection, the ring and the message already agree, so a listener
        // that calls back into the tab finds it in its final state.
        emit designChosen(design, QStringLiteral("study point %1").arg(RowLabel(row)));
    } catch (const InputError& e) {
        ShowMessage(QString::fromStdString(e.what()), true);
    }
}

// After a cancelled run m_values is shorter than the plan's list of rows; both are passed on as
// they stand.
std::string CStudyTab::CsvText() const { return m_plan ? SweepCsv(*m_plan, m_values) : std::string(); }

void CStudyTab::ExportCsv()
{
    if (!m_plan || m_values.empty())
        return;
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export CSV"), QStringLiteral("sweep.csv"),
                                                    QStringLiteral("CSV file (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        OutputFile file;
        file.Open(QFile::encodeName(path).toStdString(), "CSV file");
        file.Write(CsvText());
        // Commit follows the last Write; an exception before it skips it and ends in the message
        // below.
        file.Commit();
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, QStringLiteral("Field View"));
    }
}

void CStudyTab::SaveDesign()
{
    if (!m_plan || !m_chosen)
        return;
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Save Design"), QStringLiteral("design.toml"),
                                                    QStringLiteral("Design file (*.toml)"));
    if (path.isEmpty())
        return;
    try {
        // The text is made before the file is opened, so a design that can't be built is reported
        // without touching the file.
        const std::string text = FormatDesign(SweepRowDesign(*m_plan, *m_chosen));
        OutputFile file;
        file.Open(QFile::encodeName(path).toStdString(), "design file");
        file.Write(text);
        file.Commit();
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, QStringLiteral("Field View"));
    }
}

void CStudyTab::ShowMessage(const QString& text, bool error)
{
    m_message->setText(text);
    // The empty style sheet takes the red of an earlier error away again.
    m_message->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

QString CStudyTab::Message() const { return m_message->text(); }
