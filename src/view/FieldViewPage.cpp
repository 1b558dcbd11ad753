/*
 * Joins one design, read from a file or handed in unsaved, to its field evaluators, the colour map
 * and the analysis tabs, and keeps them in step. Reload reads the design and either builds the
 * evaluators at once or, with iron parts, starts a background solve that ends in BuildFinished;
 * both ways lead to UseField, which hands the field to the tabs and asks for a map. Recompute
 * submits the shown region to the map job, and OnStage takes its stages back, dropping those of an
 * older request. Lengths are held in the file's unit and fields in gauss, and are converted where
 * they are shown or typed.
 */
#include "view/FieldViewPage.h"

#include "model/parts/Parts.h"
#include "analysis/Demagnetisation.h"
#include "analysis/EdgeCircle.h"
#include "analysis/FieldGrid.h"
#include "analysis/MapQuantities.h"
#include "model/data/InputError.h"
#include "model/data/DesignFile.h"
#include "model/data/MagnetReader.h"
#include "model/field/IronReactionSource.h"
#include "runs/RunField.h"
#include "runs/RunState.h"
#include "analysis/CsvOutput.h"
#include "analysis/GridContours.h"
#include "gui/FileUnitLabel.h"
#include "gui/Platform.h"
#include "gui/ShowError.h"
#include "gui/UnitLabel.h"
#include "view/AnalysisTabs.h"
#include "view/FieldPlot.h"
#include "view/MapJob.h"
#include "view/PlotExport.h"
#include "view/ExposureTab.h"
#include "view/IntegralsTab.h"
#include "view/ProbeTab.h"
#include "view/StudyTab.h"
#include "model/data/Cancelled.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>
#include <string_view>
#include <vector>

namespace {

// The edges of the mesh's triangles in the meridian plane itself (not those of the mapped copy
// of the space outside it), each once.
std::vector<QLineF> PhysicalMeshEdges(const IronMesh& mesh)
{
    // An edge is kept as a pair of node numbers, so the copies that neighbouring triangles
    // contribute can be found by comparing integers and not coordinates.
    std::vector<std::pair<int, int>> edges;
    edges.reserve(mesh.Triangles.size() * 3);
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
        // Region runs parallel to Triangles. Triangles marked -2 are those of the mapped copy,
        // whose nodes do not lie where the outside space really is; drawn, they would put false
        // edges over the map.
        if (mesh.Region[t] == -2)
            continue;
        const auto& tri = mesh.Triangles[t];
        for (int k = 0; k < 3; ++k) {
            const int a = tri[k], b = tri[(k + 1) % 3];
            // The smaller node goes first: one triangle gives the edge as 7-3 and its neighbour as
            // 3-7, and both become (3, 7).
            edges.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    // unique removes only neighbouring equals, so the sort has to come first.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<QLineF> lines;
    lines.reserve(edges.size());
    for (const auto& [a, b] : edges)
        lines.emplace_back(mesh.Nodes[a][0], mesh.Nodes[a][1], mesh.Nodes[b][0], mesh.Nodes[b][1]);
    return lines;
}


// Turns the map job's plain number pairs into the plot's points. Lines keep their number and
// order, and an empty line stays an empty line.
std::vector<std::vector<QPointF>> ToPoints(const std::vector<std::vector<std::pair<double, double>>>& lines)
{
    std::vector<std::vector<QPointF>> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        std::vector<QPointF> points;
        points.reserve(line.size());
        for (const auto& [r, z] : line)
            points.emplace_back(r, z);
        out.push_back(std::move(points));
    }
    return out;
}

// Six significant digits, so 12345.678 reads 12345.7. The range and level boxes are filled with
// this text too, and a range taken over from the scale is therefore the rounded one.
QString Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return QString::fromLatin1(text);
}

// The unit of a derived quantity as the scale and the probe show it.
QString BaseUnitLabel(QuantityBase base, const Units& units)
{
    // Two of the units are fixed and two follow the user's choice. Values shown in kA/m or T²/m
    // must reach the label already in that unit, while those in the field's unit are converted by
    // the caller.
    switch (base) {
    case QuantityBase::KiloAmperePerMetre: return QStringLiteral("kA/m");
    case QuantityBase::GaussPerLength: return UnitLabel(units.Field) + QLatin1Char('/') + UnitLabel(units.Length);
    case QuantityBase::TeslaSquaredPerMetre: return QStringLiteral("T\u00b2/m");
    default: return UnitLabel(units.Field);
    }
}

// Gives the widget back with its own type, so that it can be created, named and stored in a member
// in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

CFieldViewPage::CFieldViewPage(RunState& state, Platform& platform, QWidget* parent)
    : QWidget(parent), m_state(state), m_platform(platform), m_fileName(QStringLiteral("MagData1.txt"))
{
    // The order matters: the widgets must exist before they are laid out and connected, and the
    // jobs before the signals that may use them. The file is loaded last because that reaches the
    // plot, the controls, the tabs and the jobs.
    setObjectName(QStringLiteral("FieldView"));
    MakePlot();
    MakeControls();
    LayOut();
    StartJob();
    ConnectView();
    ConnectControls();
    // The name equals m_fileName already, so without `true` SetMagnetFile would return before
    // reading anything.
    SetMagnetFile(m_fileName, true);
}

void CFieldViewPage::MakePlot()
{
    m_plot = new FieldPlot(this);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    m_plot->setMinimumSize(240, 120);
    // The page sees the plot's events first: eventFilter takes the keys, prepares the Ctrl drag
    // and notes when the mouse leaves or the size changes.
    m_plot->installEventFilter(this);
    // Moves are reported with no button held as well, which the probe under the cursor depends on.
    m_plot->setMouseTracking(true);
}

void CFieldViewPage::MakeControls()
{
    // Nothing is connected to these widgets yet, so the values set here start no reload and no
    // computation.
    m_fileLabel = Named(new QLabel(this), "MagFile");
    // A long name is shown elided rather than widening the row past the window.
    m_fileLabel->setMinimumWidth(40);
    m_backButton = Named(new QPushButton(QStringLiteral("Back to File"), this), "BackToFile");
    m_backButton->setToolTip(QStringLiteral("Show the file again instead of the study's design"));
    m_backButton->hide();
    m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_quantityBox = Named(new QComboBox(this), "Quantity");
    // In MapQuantity's order.
    m_quantityBox->addItems({QStringLiteral("|B|"), QStringLiteral("Br"), QStringLiteral("Bz"), QStringLiteral("|H|"),
                             QStringLiteral("Demag. margin"), QStringLiteral("|grad |B||"),
                             QStringLiteral("B\u00b7grad B")});
    // The item numbers count from 0 in the list above: 3 is |H| and 6 is B·grad B. An entry put in
    // between shifts these tooltips as well as the casts from the box's index to MapQuantity.
    m_quantityBox->setItemData(3, QStringLiteral("H = B/\u03bc0 - M, M of the magnet the point is in (kA/m)"),
                               Qt::ToolTipRole);
    m_quantityBox->setItemData(4,
                               QStringLiteral("Inside magnets with a grade: HcJ + H\u00b7M/|M| (kA/m); below 0 the "
                                              "magnet risks irreversible demagnetisation"),
                               Qt::ToolTipRole);
    m_quantityBox->setItemData(5, QStringLiteral("The gradient of |B| (field unit per length unit; exact solver)"),
                               Qt::ToolTipRole);
    m_quantityBox->setItemData(6,
                               QStringLiteral("|B| |grad |B||, the force density on soft particles (T\u00b2/m; "
                                              "exact solver)"),
                               Qt::ToolTipRole);
    m_logBox = Named(new QCheckBox(QStringLiteral("Log"), this), "Log");
    m_mirrorBox = Named(new QCheckBox(QStringLiteral("Mirror"), this), "Mirror");
    m_meshBox = Named(new QCheckBox(QStringLiteral("Mesh"), this), "Mesh");
    m_meshBox->setToolTip(QStringLiteral("Draw the finite-element mesh the iron is solved on"));
    // UpdateMesh enables the box once a field with an iron solution is there.
    m_meshBox->setEnabled(false);
    m_ironBox = Named(new QCheckBox(QStringLiteral("Iron"), this), "IronOverlay");
    m_ironBox->setToolTip(QStringLiteral("Draw the iron parts over the map (untick to see the field inside them)"));
    m_ironBox->setChecked(true);
    m_limitsBox = Named(new QLineEdit(this), "ViewLimits");
    m_limitsBox->setPlaceholderText(QStringLiteral("r0, r1, z0, z1"));
    m_limitsBox->setToolTip(QStringLiteral("The region to show: r from, r to, z from, z to, in the length unit "
                                           "(Return applies; the plot keeps equal scales)"));
    m_limitsBox->setMaximumWidth(230);
    m_solveButton = Named(new QPushButton(this), "SolveIron");
    // In a dialog an auto-default button could take the Return key, and a stray Return would then
    // stop or start a solve.
    m_solveButton->setAutoDefault(false);
    m_solveButton->hide();
    m_solverBox = Named(new QComboBox(this), "Solver");
    m_solverBox->addItems({QStringLiteral("Slices"), QStringLiteral("Exact")});
    m_solverBox->setCurrentIndex(1);  // the accurate one
    m_fitButton = Named(new QPushButton(QStringLiteral("Fit"), this), "Fit");
    m_lineTool = Named(new QPushButton(QStringLiteral("Line"), this), "LineTool");
    m_lineTool->setCheckable(true);
    m_lineTool->setToolTip(QStringLiteral("Drag a segment on the map to plot the field along it"));
    m_fluxLines = Named(new QSpinBox(this), "FluxLines");
    // 0 is a real setting: no lines are requested, and the map counts as finished with its full
    // stage.
    m_fluxLines->setRange(0, 200);
    m_fluxLines->setValue(12);
    m_fluxLines->setToolTip(QStringLiteral("Equal-flux lines over the map (0: none)"));
    m_analysis = new CAnalysisTabs(m_platform, this);
    m_exportButton = Named(new QPushButton(QStringLiteral("Export..."), this), "Export");
    m_exportWidth = Named(new QSpinBox(this), "ExportWidth");
    m_exportHeight = Named(new QSpinBox(this), "ExportHeight");
    for (QSpinBox* s : {m_exportWidth, m_exportHeight}) {
        // The range comes before the value: a spin box starts with a maximum of 99 and would cut
        // 1200 down to it.
        s->setRange(16, 16384);
        s->setValue(s == m_exportWidth ? 1200 : 900);
    }
    m_message = Named(new QLabel(this), "Message");
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->hide();
    m_fixedBox = Named(new QCheckBox(QStringLiteral("Fixed range"), this), "FixedRange");
    m_fixedBox->setToolTip(QStringLiteral("Keep the colour scale from min to max while the view moves, so views compare"));
    m_rangeLo = Named(new QLineEdit(this), "RangeMin");
    m_rangeHi = Named(new QLineEdit(this), "RangeMax");
    for (QLineEdit* e : {m_rangeLo, m_rangeHi}) {
        e->setMaximumWidth(90);
        // The two boxes can be edited only while the fixed range is ticked; ConnectControls
        // switches them with the tick.
        e->setEnabled(false);
    }
    m_levelsBox = Named(new QLineEdit(this), "Levels");
    m_levelsBox->setPlaceholderText(QStringLiteral("e.g. 5, 20"));
    m_levelsBox->setToolTip(QStringLiteral("|B| values, in the field unit, whose lines are drawn and labelled"));
    m_levelsBox->setMaximumWidth(160);
    m_exportData = Named(new QPushButton(QStringLiteral("Export data..."), this), "ExportData");
    m_exportData->setToolTip(QStringLiteral("The map's values as CSV: r, z, Br, Bz, |B|"));
    m_probeLabel = Named(new QLabel(this), "Probe");
    m_probeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines, the field and then what is derived from it, kept at that height so the plot does
    // not jump as the mouse moves; a long line is cut rather than widening the window.
    m_probeLabel->setMinimumWidth(40);
    m_probeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_probeLabel->setFixedHeight(2 * m_probeLabel->fontMetrics().lineSpacing() + 4);
    m_progress = Named(new QLabel(this), "Progress");
}

void CFieldViewPage::LayOut()
{
    // The file on a row of its own: its name with its kind and unit is long.
    auto* file = new QHBoxLayout;
    // The rows are created without a parent and get one when they are added to the page's layout
    // at the end.
    file->addWidget(new QLabel(QStringLiteral("Magnet Data File :"), this));
    file->addWidget(m_fileLabel, 1);
    file->addWidget(m_backButton);
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Show"), this));
    controls->addWidget(m_quantityBox);
    controls->addWidget(m_logBox);
    controls->addWidget(m_mirrorBox);
    controls->addWidget(m_meshBox);
    controls->addWidget(m_ironBox);
    controls->addWidget(new QLabel(QStringLiteral("Solver"), this));
    controls->addWidget(m_solverBox);
    controls->addWidget(new QLabel(QStringLiteral("Flux lines"), this));
    controls->addWidget(m_fluxLines);
    controls->addStretch(1);
    controls->addWidget(m_fitButton);
    controls->addWidget(m_lineTool);

    // The second row: the colour scale, the level lines and the exports.
    auto* more = new QHBoxLayout;
    more->addWidget(m_fixedBox);
    more->addWidget(new QLabel(QStringLiteral("min"), this));
    more->addWidget(m_rangeLo);
    more->addWidget(new QLabel(QStringLiteral("max"), this));
    more->addWidget(m_rangeHi);
    more->addSpacing(12);
    more->addWidget(new QLabel(QStringLiteral("|B| lines at"), this));
    more->addWidget(m_levelsBox);
    more->addStretch(1);
    more->addWidget(m_exportData);
    more->addSpacing(12);
    more->addWidget(m_exportWidth);
    more->addWidget(new QLabel(QStringLiteral("x"), this));
    more->addWidget(m_exportHeight);
    more->addWidget(m_exportButton);

    auto* status = new QHBoxLayout;
    status->addWidget(m_probeLabel, 1);
    status->addWidget(m_progress);
    status->addWidget(m_solveButton);
    status->addWidget(new QLabel(QStringLiteral("View"), this));
    status->addWidget(m_limitsBox);

    // The plot and its status row form one pane, so the splitter's handle moves between them and
    // the analysis tabs and the probe's text stays with the plot.
    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(m_plot, 1);
    upperLayout->addLayout(status);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Split"));
    split->addWidget(upper);
    split->addWidget(m_analysis);
    // Extra height goes three parts to the plot and one part to the tabs.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // Neither pane can be dragged down to nothing, so neither can seem to have vanished.
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(controls);
    layout->addLayout(more);
    // The message takes no height while it is hidden, which is its state whenever its text is
    // empty.
    layout->addWidget(m_message);
    layout->addWidget(split, 1);
}

void CFieldViewPage::StartJob()
{
    // The stages come back through this callback into the page, so the job has to end before the
    // members OnStage uses; the destructor sees to that.
    m_job = std::make_unique<MapJob>([this](std::shared_ptr<MapStage> stage) { OnStage(std::move(stage)); });
    connect(&m_buildJob, &BackgroundJob::finished, this, &CFieldViewPage::BuildFinished);
    connect(&m_buildJob, &BackgroundJob::progressed, this, [this](double fraction) {
        // A report that arrives after the solve has ended, or after it was overtaken by a newer
        // file, must not overwrite the newer text. The percentage is cut, not rounded: 0.378 shows
        // as 37 %.
        if (m_buildJob.Active() && !m_buildStale)
            m_progress->setText(
                QStringLiteral("Solving the iron... %1 %").arg(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100)));
    });
}

void CFieldViewPage::ConnectView()
{
    // With an interval of 0 the timer fires once the events at hand are dealt with. A zoom changes
    // both axes and so starts it twice, yet leads to one Recompute.
    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(0);
    connect(&m_rangeTimer, &QTimer::timeout, this, &CFieldViewPage::Recompute);
    for (QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis})
        connect(axis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this, &CFieldViewPage::ViewMoved);
    connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseMove); });
    connect(m_plot->selectionRect(), &QCPSelectionRect::accepted, this, [this](const QRect& rect, QMouseEvent*) {
        // Back to no selection rectangle, so that the next plain drag pans again. It is done
        // before the size test because a box too small to zoom ends the mode as well.
        m_plot->setSelectionRectMode(QCP::srmNone);
        // A click with Ctrl, or a box a few pixels across, is no zoom.
        if (rect.width() < 4 || rect.height() < 4)
            return;
        // In pixels the top left corner has the larger z; ZoomToBox puts the corners in order.
        ZoomToBox(m_plot->ToPlot(rect.topLeft()), m_plot->ToPlot(rect.bottomRight()));
    });
    connect(m_plot->selectionRect(), &QCPSelectionRect::canceled, this,
            [this] { m_plot->setSelectionRectMode(QCP::srmNone); });
    connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseButtonPress); });
    connect(m_plot, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseButtonRelease); });
    // A double click pins the point under the cursor.
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* e) {
        const QPointF p = m_plot->ToPlot(e->position());
        m_analysis->Probes().Pin(p.x(), p.y());
        // The pin alone could go unseen behind another tab, so the probes' page is brought to the
        // front.
        m_analysis->ShowPage(&m_analysis->Probes());
    });
    connect(&m_analysis->Probes(), &CProbeTab::showAt, this, [this](double r, double z) {
        // The mouse's pixel is forgotten, or the next move of the view would put the probe back
        // under the cursor and away from the point asked for.
        m_mousePixel.reset();
        ProbeAt(r, z);
    });
    connect(&m_analysis->Probes(), &CProbeTab::pinsChanged, this, [this](const std::vector<QPointF>& points) {
        m_plot->SetPins(points);
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    });
    connect(m_analysis, &CAnalysisTabs::segmentTyped, this, &CFieldViewPage::SetSegment);
    // Editors often write a file anew and rename it over the old one: the watch then ends, so the
    // name is watched again after each change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { Reload(); });
}

void CFieldViewPage::ConnectControls()
{
    // SetMagnetFile drops the study's design even though the file name is the same, and then reads
    // the file again.
    connect(m_backButton, &QPushButton::clicked, this, [this] { SetMagnetFile(m_fileName, true); });
    connect(&m_analysis->Study(), &CStudyTab::designChosen, this, &CFieldViewPage::ShowStudyPoint);
    connect(&m_analysis->ExposureLoss(), &CExposureTab::regionsChanged, this,
            [this](const std::vector<FieldPlot::LostRegion>& regions) {
                m_plot->SetLostRegions(regions);
                m_plot->replot(QCustomPlot::rpQueuedReplot);
            });
    connect(m_lineTool, &QPushButton::toggled, this, [this](bool on) {
        // While the tool is on, a drag draws a segment instead of moving the view.
        m_plot->setInteraction(QCP::iRangeDrag, !on);
        // A drag begun before the switch must not end as a segment, or go on as one, under the
        // other setting.
        m_dragFrom.reset();
    });
    // The lines are computed together with the map, so another number of them needs a new request
    // and not just a redraw.
    connect(m_fluxLines, QOverload<int>::of(&QSpinBox::valueChanged), this, &CFieldViewPage::Recompute);
    connect(m_fitButton, &QPushButton::clicked, this, &CFieldViewPage::Fit);
    connect(m_exportButton, &QPushButton::clicked, this, &CFieldViewPage::OnExport);
    connect(m_exportData, &QPushButton::clicked, this, &CFieldViewPage::OnExportData);
    connect(m_fixedBox, &QCheckBox::toggled, this, [this](bool on) {
        m_rangeLo->setEnabled(on);
        m_rangeHi->setEnabled(on);
        // Numbers typed earlier are kept when the box is ticked again; the scale on show is taken
        // over only if one of the two is missing.
        if (on && (m_rangeLo->text().isEmpty() || m_rangeHi->text().isEmpty())) {
            // Start from the scale on show.
            const QCPRange span = m_plot->ColourSpan();
            m_rangeLo->setText(Number(span.lower));
            m_rangeHi->setText(Number(span.upper));
        }
        ApplyRangeBoxes();
    });
    // This signal serves the loss of focus. Return is handled in eventFilter, which takes the key
    // before the box sees it.
    connect(m_rangeLo, &QLineEdit::editingFinished, this, &CFieldViewPage::ApplyRangeBoxes);
    connect(m_rangeHi, &QLineEdit::editingFinished, this, &CFieldViewPage::ApplyRangeBoxes);
    connect(m_levelsBox, &QLineEdit::editingFinished, this, &CFieldViewPage::ApplyLevelBox);
    // Return in these boxes applies them; it must not reach the window's default button.
    for (QLineEdit* e : {m_rangeLo, m_rangeHi, m_levelsBox})
        e->installEventFilter(this);
    connect(m_quantityBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CFieldViewPage::SettingsChanged);
    connect(m_logBox, &QCheckBox::toggled, this, &CFieldViewPage::SettingsChanged);
    // The mesh belongs to the solved field and is merely drawn or removed, so no new map is asked
    // for.
    connect(m_meshBox, &QCheckBox::toggled, this, [this] {
        UpdateMesh();
        m_plot->replot();
    });
    connect(m_solveButton, &QPushButton::clicked, this, &CFieldViewPage::SolveButtonClicked);
    connect(m_ironBox, &QCheckBox::toggled, this, [this] {
        // The redraw is forced, since the side left of the axis has not changed and UpdateOutlines
        // would otherwise return early. The same holds for the mirror box below.
        UpdateOutlines(true);
        m_plot->replot();
    });
    m_limitsBox->installEventFilter(this);
    // The keys move the view once the plot has the focus (a click on it gives it).
    m_plot->setFocusPolicy(Qt::ClickFocus);
    connect(m_mirrorBox, &QCheckBox::toggled, this, [this] {
        UpdateOutlines(true);
        Fit();
    });
    // The solver is built into the evaluators, so another one needs the whole way through Reload,
    // and with iron a new solve.
    connect(m_solverBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { Reload(); });
}

CFieldViewPage::~CFieldViewPage()
{
    // The solve writes m_built through `this` on its own thread, so the page may not go until it
    // has ended.
    m_buildJob.CancelAndWait();
    m_job.reset();  // before the plot and the evaluator go
}

void CFieldViewPage::ShowUnsaved(const Design& design, const QString& path)
{
    // The same design as on show: nothing to do (the page is shown again without an edit).
    if (m_unsaved && m_unsaved->path == path && m_unsaved->design == design)
        return;
    // The empty last member is the study's label, which is set only for a point chosen in a study.
    m_unsaved = Unsaved{design, path, {}};
    Reload();
}

void CFieldViewPage::ShowStudyPoint(const Design& design, const QString& label)
{
    // The path of the design the study started from is kept, so that the label can still name it
    // and the point is not taken for another file.
    const QString path = m_unsaved ? m_unsaved->path : QFileInfo(m_fileName).absoluteFilePath();
    m_unsaved = Unsaved{design, path, label};
    Reload();
}

void CFieldViewPage::ShowStudySource()
{
    // While a point of the study is on show, the study keeps the design it started from; handing
    // it the point would make it vary its own result.
    if (ShowsStudyPoint())
        return;
    std::optional<Design> design;
    std::string text, name;
    // A plain magnet data file, or a read that failed, leaves `design` empty, and the study then
    // has no source.
    if (m_fileRead && m_designFile) {
        try {
            if (m_unsaved) {
                // Unsaved edits have no file text to quote, so the text is written from the
                // design; a saved design passes on the file's own text.
                text = FormatDesign(m_design);
                name = m_unsaved->path.isEmpty() ? std::string("unsaved design")
                                                 : QFile::encodeName(m_unsaved->path).toStdString();
            } else {
                name = QFile::encodeName(m_fileName).toStdString();
                text = ReadDesignText(name);
            }
            design = m_design;
        } catch (const InputError&) {
            // The file may have become unreadable since it was loaded. A design without its text
            // is not offered.
            design.reset();
        }
    }
    m_analysis->Study().SetSource(design, text, name);
}

void CFieldViewPage::SetMagnetFile(const QString& name, bool reread)
{
    if (m_unsaved) {
        // Back to the files: the edits were saved or undone.
        m_unsaved.reset();
        // The name may be the one already held, but what is on show is not the file, so the early
        // return below must not be taken.
        reread = true;
    }
    if (name == m_fileName && !reread)
        return;
    // Only another name asks for a new fit. The same file read again keeps the view.
    if (name != m_fileName)
        m_fitPending = true;
    m_fileName = name;
    Reload();
}

void CFieldViewPage::WatchFile()
{
    // The watcher warns when it is asked to remove an empty list, so the list is tested first.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    const QFileInfo info(m_fileName);
    // A path can be watched only while the file exists, so a missing one is left out.
    if (info.isFile())
        m_watcher.addPath(info.absoluteFilePath());
}

void CFieldViewPage::Reload()
{
    // A first text, which stays if this call ends early below. ShowLengthUnits replaces it with
    // the name, kind and unit once the design has been read.
    m_fileLabel->setText(m_unsaved ? QStringLiteral("unsaved edits of the Magnets page") : m_fileName);
    m_backButton->setVisible(ShowsStudyPoint());
    WatchFile();
    // The first entry is the slices and the other one the exact solver, in the order MakeControls
    // adds them.
    const SolverKind solver = m_solverBox->currentIndex() == 0 ? SolverKind::Slices : SolverKind::Exact;
    if (m_buildJob.Active()) {
        // The solve under way is of the old file or solver: it is stopped, and this comes again
        // once it has ended.
        m_buildStale = true;
        // Cancel only asks the solve to stop. BuildFinished finds the stale mark afterwards and
        // calls Reload again, so nothing of the new design is read until then.
        m_buildJob.Cancel();
        m_progress->setText(QStringLiteral("Solving the iron..."));
        return;
    }
    // `field` makes the map on the fast path, and `probe` answers for single points and the tabs
    // on the plain one. The two may be one object.
    std::shared_ptr<const FieldEvaluator> field, probe;
    try {
        if (m_unsaved) {
            // The Magnets page's edits, not yet in any file.
            m_design = m_unsaved->design;
            m_designFile = true;
        } else {
            // A blank name goes through the same catch as a file that cannot be read, so the page
            // is emptied and the reason shown.
            if (m_fileName.trimmed().isEmpty())
                throw InputError("no magnet data file is named on the computing pages");
            const std::string path = QFile::encodeName(m_fileName).toStdString();
            m_design = LoadDesignOrMagnetFile(path, std::nullopt);
            m_designFile = IsDesignFile(path);
        }
        // Set before the calls below, since ShowStudySource and ShowLengthUnits read it.
        m_fileRead = true;
        ShowStudySource();
        // This comes before ShowLengthUnits because it may rescale the shown region, whose limits
        // are then written into the limits box.
        FollowFileIdentity();
        ShowLengthUnits();
        m_magnet = AxialCoils(m_design);
        if (!HoldsOtherKinds(m_design)) {
            // Axial magnets only: their coil table, as the computing pages and `field` take it.
            field = std::make_shared<const FieldEvaluator>(m_magnet, solver, EvalPath::Fast);
            probe = std::make_shared<const FieldEvaluator>(m_magnet, solver, EvalPath::Plain);
        } else {
            // The check stands before the iron's branch, so what it throws is caught here and
            // shown at once, and not after a solve has been started.
            CheckRunSolver(m_design, solver);
            const bool iron = std::any_of(m_design.Parts.begin(), m_design.Parts.end(),
                                          [](const Part& p) { return KindOf(p) == PartKind::Iron; });
            if (iron) {
                StartBuild(solver);
                // The field is not there yet: BuildFinished calls UseField when the solve has
                // ended.
                return;
            }
            // One evaluator for the map and the probes: the other kinds have no separate plain path.
            field = std::make_shared<const FieldEvaluator>(m_design, solver, EvalPath::Fast);
            probe = field;
        }
    } catch (const std::exception& e) {
        // The state is emptied first because the calls below read it: ClearField redraws the
        // outlines from m_design, and FileLength goes by m_designFile.
        m_design = {};
        m_magnet = {};
        m_designFile = false;
        m_fileRead = false;
        ShowStudySource();
        ShowLengthUnits();
        ClearField();
        // File names were turned into the system's bytes with encodeName and may be part of the
        // message, so it is not read as UTF-8.
        ShowMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    UseField(std::move(field), std::move(probe));
}

void CFieldViewPage::FollowFileIdentity()
{
    // Another file is fitted; the same one (read again, or saved in another unit) keeps its view
    // and its pins where they were, in its new lengths.
    // A study point is the file's design with other values: its view stays.
    const QString path = ShowsStudyPoint() ? m_shownPath
                         : m_unsaved       ? QStringLiteral("unsaved:") + m_unsaved->path
                                           : QFileInfo(m_fileName).absoluteFilePath();
    // m_design must be the new design by now, while m_shownPath and m_shownUnit still describe the
    // one before; the comparison below rests on that.
    const LengthUnit unit = FileLength();
    if (path != m_shownPath) {
        m_fitPending = true;
        // Its force offsets follow its size: half its height either way.
        double z0 = 0, z1 = 0;
        bool any = false;
        for (const Part& part : m_design.Parts) {
            const PartBox b = BoxOf(part);
            // A part without finite ends in z has no height to count and would make the offsets
            // infinite.
            if (!std::isfinite(b.ZBottom) || !std::isfinite(b.ZTop))
                continue;
            // The first finite part sets both ends. Starting from 0 would stretch a design that
            // lies wholly above or below z = 0.
            z0 = any ? std::min(z0, b.ZBottom) : b.ZBottom;
            z1 = any ? std::max(z1, b.ZTop) : b.ZTop;
            any = true;
        }
        // For parts from z = -1 to 3 in a cm file shown in mm this suggests 0.5 * 4 * 10 = 20 mm.
        // With no finite part the offsets stay as they were.
        if (any)
            m_analysis->SuggestOffsets(0.5 * (z1 - z0) * LengthFactor());
    }
    // Takes old lengths to new ones: a file in cm that is read again in mm gives 10, and a view of
    // r from 0 to 5 becomes 0 to 50. The very first file has no earlier unit, hence 1.
    const double factor = m_shownUnit ? LengthScale(*m_shownUnit, unit) : 1.0;
    if (factor != 1.0) {
        // A pending fit replaces the region anyway, so only the pins need scaling then.
        if (!m_fitPending) {
            const Region r = m_plot->ShownRegion();
            m_plot->ShowRegion({r.R0 * factor, r.R1 * factor, r.Z0 * factor, r.Z1 * factor});
        }
        m_analysis->Probes().ScalePoints(factor);
    }
    // A read that fails does not get this far, so a file that is briefly unreadable keeps its view
    // when it can be read again.
    m_shownPath = path;
    m_shownUnit = unit;
}

void CFieldViewPage::ClearField(const QString& note)
{
    // The tabs let go of the old field along with the page, so that none of them goes on showing
    // values of a design that is no longer there.
    m_analysis->Integrals().SetField(nullptr, std::nullopt, FileLength());
    m_analysis->ExposureLoss().SetDesign(std::nullopt, SolverKind::Exact);
    m_field.reset();
    m_probeField.reset();
    m_plot->ClearMap(note);
    m_plot->SetMarks({});
    // This pointer is only compared, never followed. It must be cleared with the field, because a
    // later evaluator could be given the same address and be taken for the old one.
    m_demagField = nullptr;
    m_demagRows.clear();
    m_mapStage.reset();
    // Stages of the older field still on their way are not shown.
    m_lastId = 0;
    m_shownId = 0;
    m_fullShown = false;
    m_plot->SetFluxLines({});
    m_fluxPolylines.clear();
    m_plot->SetSegment(std::nullopt);
    m_linesShown = false;
    m_analysis->SetFileUnit(std::nullopt);
    m_analysis->SetMagnet({}, nullptr);
    m_analysis->Probes().SetField(nullptr);
    m_plot->SetLevelLines({});
    // Forced, because m_design may have changed while the side left of the axis did not.
    UpdateOutlines(true);
    UpdateMesh();
    m_plot->replot();
    // A point that is not finite makes ProbeAt clear the sample and the text. The mouse's pixel is
    // kept, so the probe comes back with the next field.
    ProbeAt(std::nan(""), std::nan(""));
}

void CFieldViewPage::StartBuild(SolverKind solver)
{
    // The parts are drawn at once, on a blank map that says what it waits for.
    ClearField(QStringLiteral("Solving the iron..."));
    ShowMessage({});
    // The pending mark is left set here on purpose, unlike in Fit.
    if (m_fitPending) {
        // Fit again once the field is there (and on show, when the page's size is known).
        m_plot->ShowRegion(FitRegion(m_design, m_mirrorBox->isChecked()));
        UpdateOutlines(false);
        m_plot->replot();
    }
    m_progress->setText(QStringLiteral("Solving the iron..."));
    m_solveButton->setText(QStringLiteral("Cancel"));
    m_solveButton->setToolTip(QStringLiteral("Stop solving the iron"));
    m_solveButton->show();
    m_buildStale = false;
    // The old result goes first: after a solve that failed, an empty m_built is one of the signs
    // BuildFinished looks for.
    m_built.reset();
    // The solver works on its own copy of the design, so it shares no design data with the page;
    // m_built is the one member it writes.
    m_buildJob.Start([this, design = m_design, solver](const BackgroundJob::Context& context) {
        const RunControl& control = context.Control();
        try {
            m_built = std::make_shared<const FieldEvaluator>(design, solver, EvalPath::Fast, SimdLevel::Best,
                                                             SourcesControl{control.Progress, control.Cancel, control.Log});
        } catch (const Cancelled&) {
            // Being stopped is an outcome and not an error. Other exceptions leave the function
            // and are not turned into an outcome here.
            return RunOutcome::Cancelled;
        }
        return RunOutcome::Done;
    });
}

void CFieldViewPage::SolveButtonClicked()
{
    // One button has two roles: Cancel while the solve runs, Solve after a cancel.
    if (m_buildJob.Active()) {
        // Without this a solve already overtaken by a newer file would be started anew by
        // BuildFinished, although the user has just asked for it to stop.
        m_buildStale = false;
        m_buildJob.Cancel();
        return;
    }
    // After a cancel: solve again.
    m_solveButton->hide();
    // The whole reload is run, so a file changed in the meantime is read as it is now.
    Reload();
}

void CFieldViewPage::BuildFinished()
{
    m_progress->clear();
    m_solveButton->hide();
    // This is tested first: whatever the solve came to, its result belongs to an older file or
    // solver and must not be shown.
    if (m_buildStale) {
        m_buildStale = false;
        Reload();
        return;
    }
    // The parts stay drawn and the view stays as it was; the note and the button tell how to go
    // on.
    if (m_buildJob.Outcome() == RunOutcome::Cancelled) {
        m_progress->setText(QStringLiteral("The iron's solve was cancelled"));
        m_plot->ClearMap(QStringLiteral("The iron's solve was cancelled"));
        m_plot->replot();
        m_solveButton->setText(QStringLiteral("Solve"));
        m_solveButton->setToolTip(QStringLiteral("Solve the iron again"));
        m_solveButton->show();
        return;
    }
    // Either sign is enough to refuse the field, so UseField below is not given an empty pointer.
    if (!m_buildJob.Error().empty() || !m_built) {
        m_plot->ClearMap();
        m_plot->replot();
        ShowMessage(QString::fromStdString(m_buildJob.Error()));
        return;
    }
    // With iron the map and the probes share one evaluator, as they do for the other designs that
    // hold more than axial magnets.
    UseField(m_built, m_built);
}

void CFieldViewPage::UseField(std::shared_ptr<const FieldEvaluator> field, std::shared_ptr<const FieldEvaluator> probe)
{
    m_field = std::move(field);
    m_probeField = std::move(probe);
    // Makes WorstDemagMarks work out its rows anew for this field.
    m_demagField = nullptr;
    ShowMessage({});
    UpdateOutlines(true);
    // Lines and segment belong to the field before this one. They are removed now and not left
    // over the new map until its own arrive.
    m_plot->SetFluxLines({});
    m_fluxPolylines.clear();
    m_plot->SetSegment(std::nullopt);
    m_linesShown = false;
    m_analysis->SetFileUnit(m_designFile ? std::optional<LengthUnit>(m_design.Unit) : std::nullopt);
    // A plain magnet file goes the same way as a design here; the tabs learn from the file unit
    // above which of the two it is.
    m_analysis->SetDesign(m_design, m_field);
    m_analysis->Probes().SetField(m_probeField);
    // A magnet data file's lengths are in the display unit; the energy takes its coils so.
    m_analysis->Integrals().SetField(m_probeField, m_designFile ? m_design : DesignOfMagnet(m_magnet, FileLength()),
                                     FileLength());
    m_analysis->Integrals().SetUnits(m_units, LengthFactor());
    m_analysis->ExposureLoss().SetDesign(m_designFile ? m_design : DesignOfMagnet(m_magnet, FileLength()),
                                         m_field->Solver());
    UpdateMesh();
    // Fit calls Recompute itself, so either branch asks for one map.
    if (m_fitPending)
        Fit();
    else
        Recompute();
    // The probe's values are of the new file or solver: at the point under the mouse, or at the
    // point last probed.
    RefreshProbe();
}

QString CFieldViewPage::QuantityUnitLabel(MapQuantity q) const
{
    return BaseUnitLabel(BaseOf(q), m_units);
}

// Multiplies the file's lengths into the shown unit: 10 for a cm file shown in mm. Typed lengths
// are divided by it. For a magnet data file it compares the display unit with itself.
double CFieldViewPage::LengthFactor() const { return LengthScale(FileLength(), m_units.Length); }

void CFieldViewPage::ShowLengthUnits()
{
    // A study's point is also held in m_unsaved, so it has to be tested before the plain unsaved
    // edits.
    if (ShowsStudyPoint())
        m_fileLabel->setText(QStringLiteral("%1 \u2014 %2 (not saved)")
                                 .arg(FileNameWithUnit(QFileInfo(m_unsaved->path).fileName(), true, FileLength()),
                                      m_unsaved->study));
    else if (m_unsaved)
        m_fileLabel->setText(QStringLiteral("%1 \u2014 unsaved edits of the Magnets page")
                                 .arg(FileNameWithUnit(m_unsaved->path.isEmpty() ? QStringLiteral("New design")
                                                                                 : QFileInfo(m_unsaved->path).fileName(),
                                                       true, FileLength())));
    else
        m_fileLabel->setText(m_fileRead ? FileNameWithUnit(m_fileName, m_designFile, FileLength()) : m_fileName);
    // The label is cut when the row is narrow; the tooltip gives the whole text.
    m_fileLabel->setToolTip(m_fileLabel->text());
    // Only the numbers on the axes change, because the plot goes on drawing in the file's lengths.
    m_plot->SetLengthScale(LengthFactor());
    ShowLimits();
}

// The answer depends on m_designFile and m_design together, so both must be up to date before
// lengths are converted.
LengthUnit CFieldViewPage::FileLength() const { return m_designFile ? m_design.Unit : m_units.Length; }

QString CFieldViewPage::StatusText() const { return m_progress->text(); }

void CFieldViewPage::ViewMoved()
{
    if (m_exporting)
        return;  // the export's own layout, undone before it returns
    // Starting it again merely puts it off, so a drag that sends many changes does not queue a map
    // for each.
    m_rangeTimer.start();
    // Not forced: during a pan the parts are redrawn only when the side left of the axis comes
    // into view or leaves it.
    UpdateOutlines(false);
    ShowLimits();
    // The point under a still mouse is another one once the view has moved.
    if (m_mousePixel)
        ProbeAt(m_plot->ToPlot(*m_mousePixel).x(), m_plot->ToPlot(*m_mousePixel).y());
}

void CFieldViewPage::UpdateMesh()
{
    // The iron's solution is found among the field's sources by its type. The pointer is borrowed
    // from m_field and is used only within this call.
    const IronReactionSource* iron = nullptr;
    if (m_field)
        for (const auto& source : m_field->Sources())
            if (const auto* s = dynamic_cast<const IronReactionSource*>(source.get()))
                iron = s;
    // The box is switched off without losing its tick, so the mesh shows again when a field with
    // iron returns.
    m_meshBox->setEnabled(iron != nullptr);
    if (iron == nullptr || !m_meshBox->isChecked()) {
        m_plot->SetMesh({}, false);
        return;
    }
    // The same rule for the left side as in UpdateOutlines, or the mesh would be missing from one
    // half of a picture that shows both.
    m_plot->SetMesh(PhysicalMeshEdges(iron->Solution().Mesh()), m_mirrorBox->isChecked() || m_plot->ShownRegion().R0 < 0);
}

void CFieldViewPage::UpdateOutlines(bool force)
{
    // The field left of the axis is drawn whenever the view reaches there: the magnets' images
    // are drawn there too.
    const bool left = m_mirrorBox->isChecked() || m_plot->ShownRegion().R0 < 0;
    // `force` is for a changed design or a changed tick, which this comparison cannot see.
    if (!force && left == m_outlinesLeft)
        return;
    m_outlinesLeft = left;
    if (m_ironBox->isChecked()) {
        m_plot->SetDesign(m_design, left);
    } else {
        // The iron is taken out of a copy. m_design stays whole, since the fit, the map's
        // quantities and the probe go by it.
        Design shown = m_design;
        std::erase_if(shown.Parts, [](const Part& p) { return KindOf(p) == PartKind::Iron; });
        m_plot->SetDesign(shown, left);
    }
    // The side may have changed with this call, and the mesh must be mirrored or not to match.
    if (m_meshBox->isChecked())
        UpdateMesh();
}

void CFieldViewPage::RefreshProbe()
{
    // The mouse comes first, because what lies under it may have moved. Without it the last point
    // is probed again, for example one shown from the pins' list.
    if (m_mousePixel) {
        const QPointF p = m_plot->ToPlot(*m_mousePixel);
        ProbeAt(p.x(), p.y());
    } else if (m_probeAt) {
        ProbeAt(m_probeAt->x(), m_probeAt->y());
    }
}

void CFieldViewPage::Fit()
{
    m_fitPending = false;
    // This moves the axes, so ViewMoved starts the timer; Recompute below stops it and submits the
    // request directly.
    m_plot->ShowRegion(FitRegion(m_design, m_mirrorBox->isChecked()));
    UpdateOutlines(false);
    Recompute();
}

void CFieldViewPage::SettingsChanged()
{
    // The map holds every component: another quantity or scale needs no new computation, unless
    // it needs the gradient the map was computed without.
    m_logBox->setEnabled(m_quantityBox->currentIndex() == 0);
    const auto quantity = static_cast<MapQuantity>(m_quantityBox->currentIndex());
    // A map computed for |B| alone carries no gradients, so changing to a gradient's quantity has
    // to ask for them. Once they are there, changing back and forth is a matter of colours.
    if (NeedsGradient(quantity) && m_mapStage && m_mapStage->Grid.Gradients.empty()) {
        Recompute();
        return;
    }
    ShowMapStage();
    ShowProbe();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::Recompute()
{
    // After a change of size the scales of r and z differ. The shown region is grown once more for
    // the new shape before it is read for the request.
    if (m_reequalise) {
        m_reequalise = false;
        m_plot->ShowRegion(m_plot->ShownRegion());
    }
    // Stopped after ShowRegion and not before: the axes it moves start the timer again, and the
    // same map would then be computed a second time.
    m_rangeTimer.stop();
    if (!m_field) {
        m_plot->replot();
        return;  // none yet (the iron being solved) or none to be had
    }
    MapRequest request;
    request.Field = m_field;
    // The region is read after any correction above, so the map covers just what the axes show.
    request.Shown = m_plot->ShownRegion();
    const QSize px = m_plot->MapPixels();
    // At least two columns and two rows, so that a plot squeezed to almost nothing still gives a
    // grid with a step between its points.
    request.Cols = std::max(2, px.width());
    request.Rows = std::max(2, px.height());
    request.FluxLines = m_fluxLines->value();
    request.Gradient = NeedsGradient(static_cast<MapQuantity>(m_quantityBox->currentIndex()));
    // The job's number for this request. OnStage compares it, which makes the results of earlier
    // requests fall away.
    m_lastId = m_job->Submit(request);
    m_linesShown = false;
    // No Lines stage will come to replace the old ones when none are asked for, so they are
    // removed here.
    if (request.FluxLines == 0) {
        m_fluxPolylines.clear();
        m_plot->SetFluxLines({});
    }
    m_progress->setText(QStringLiteral("Computing..."));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::OnStage(std::shared_ptr<MapStage> stage)
{
    // This also drops what a request sent before ClearField still delivers, since the number was
    // reset there.
    if (stage->Id != m_lastId)
        return;  // an older view's
    if (!stage->Error.empty()) {
        // The message goes over a blank map, not over an older one.
        m_plot->ClearMap();
        m_mapStage.reset();
        m_fullShown = false;
        ShowMessage(QString::fromStdString(stage->Error));
        m_progress->clear();
        return;
    }
    // The coarse map fills the view quickly and the full one takes its place. Both go through
    // ShowMapStage, so the settings of the moment apply to each.
    if (stage->Stage == MapStage::Coarse || stage->Stage == MapStage::Full) {
        m_mapStage = stage;
        ShowMapStage();
        m_shownId = stage->Id;
        m_fullShown = stage->Stage == MapStage::Full;
        // With lines asked for, the text stays until they have come too, at the Lines stage below.
        if (m_fullShown && m_fluxLines->value() == 0)
            m_progress->clear();
    } else if (stage->Stage == MapStage::Lines) {
        // Kept besides being drawn, because ExportView puts lines of its own in the plot and needs
        // these to restore the screen.
        m_fluxPolylines = ToPoints(stage->FluxLines);
        m_plot->SetFluxLines(m_fluxPolylines);
        m_linesShown = true;
        m_progress->clear();
    }
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ShowMapStage()
{
    if (m_mapStage)
        ShowGrid(m_mapStage->Grid);
}

void CFieldViewPage::ShowGrid(const FieldGrid& grid)
{
    // Takes the grid as an argument and does not read m_mapStage, so ExportView can show its own
    // grid with the same settings.
    const auto quantity = static_cast<MapQuantity>(m_quantityBox->currentIndex());
    if (BaseOf(quantity) != QuantityBase::Gauss) {
        // Computed from the map's field (and gradient) at the pixels, in the quantity's unit.
        std::vector<double> values = QuantityValues(grid, quantity, m_design, MetresPer(FileLength()),
                                                    m_field ? IronPermeability(*m_field) : PermeabilityAt{});
        const QString unit = QuantityUnitLabel(quantity);
        // Gauss per file length to the shown units: 500 G/cm shown in T and mm is 0.05 / 10 =
        // 0.005 T/mm. The other quantities in this branch are already in their own unit.
        if (BaseOf(quantity) == QuantityBase::GaussPerLength)
            for (double& v : values)
                v = FromGauss(v, m_units.Field) / LengthFactor();
        m_plot->SetValues(grid.Box, values, QString::fromLatin1(QuantityLabel(quantity)), unit,
                          CentredOnZero(quantity), quantity == MapQuantity::DemagMargin);
        // An empty list takes the rings away when another quantity is chosen.
        m_plot->SetMarks(quantity == MapQuantity::DemagMargin ? WorstDemagMarks() : std::vector<FieldPlot::Mark>{});
        ShowLevelLines(grid);
        return;
    }
    m_plot->SetMarks({});
    // The range is kept in gauss and converted at each showing, so it marks the same fields in
    // either unit. It is set before the map, which is coloured by it.
    if (m_fixedGauss)
        m_plot->SetFixedRange(
            std::pair{FromGauss(m_fixedGauss->first, m_units.Field), FromGauss(m_fixedGauss->second, m_units.Field)});
    else
        m_plot->SetFixedRange(std::nullopt);
    m_plot->SetMap(grid, quantity, m_logBox->isChecked(), FromGauss(1.0, m_units.Field));
    ShowLevelLines(grid);
}

std::vector<FieldPlot::Mark> CFieldViewPage::WorstDemagMarks()
{
    // Each graded magnet's worst point, as the study's Demag finds it on its grid: often on the
    // magnet's edge, under its outline, so it is marked rather than left to a pixel's colour.
    // The probes' evaluator: the values the demag command gives.
    if (!m_probeField)
        return {};
    // The rows are found once for each evaluator, because this runs again for each stage and each
    // change of the settings. The address tells whether the field is still the same.
    if (m_demagField != m_probeField.get()) {
        m_demagField = m_probeField.get();
        // Emptied after the address was noted: if the computation throws, the rows stay empty and
        // it is not tried again for this field.
        m_demagRows.clear();
        try {
            m_demagRows = Demagnetisation(*m_probeField, kDemagGrid);
        } catch (const std::exception&) {
            // No margin to be had (a solver without it): nothing to mark.
        }
    }
    std::vector<FieldPlot::Mark> marks;
    for (const DemagRow& row : m_demagRows) {
        // Without a coercivity there is no margin to speak of, so the part gets no mark.
        if (!row.HcJ)
            continue;
        // A field made of the axial magnets' coils numbers them in the design's order: the
        // design's name for the number where it has one.
        QString part = QString::fromStdString(row.Part);
        bool numbered = false;
        const int k = part.toInt(&numbered);
        // The numbers count from 1: "2" stands for Parts[1]. A number outside the design, or a
        // part without a name, keeps the text as it came.
        if (numbered && k >= 1 && k <= static_cast<int>(m_design.Parts.size()) &&
            !NameOf(m_design.Parts[static_cast<std::size_t>(k - 1)]).empty())
            part = QString::fromStdString(NameOf(m_design.Parts[static_cast<std::size_t>(k - 1)]));
        marks.push_back({row.R, row.Z, QStringLiteral("%1: worst %2 kA/m").arg(part, Number(row.Margin))});
    }
    return marks;
}

void CFieldViewPage::ShowLevelLines(const FieldGrid& grid)
{
    // The lines are those of |B| whichever quantity the colours show, so a level keeps its place
    // when the quantity is changed.
    std::vector<FieldPlot::LevelLine> lines;
    for (double level : m_levelsGauss) {
        FieldPlot::LevelLine line;
        line.Label = QStringLiteral("%1 %2").arg(Number(FromGauss(level, m_units.Field)), UnitLabel(m_units.Field));
        for (const ContourSegment& c : GridContour(grid, MapQuantity::B, level))
            line.Pieces.emplace_back(c.R0, c.Z0, c.R1, c.Z1);
        // A level the view does not reach is passed on too, with no pieces.
        lines.push_back(std::move(line));
    }
    m_plot->SetLevelLines(lines);
}

void CFieldViewPage::SetColourRange(std::optional<std::pair<double, double>> range)
{
    if (range) {
        const auto [lo, hi] = *range;
        // Written as !(lo < hi), which refuses equal ends as well. The tests come before the
        // assignment, so a refused range leaves the earlier one in force.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi))
            throw InputError("the colour range needs numbers with min < max");
        // The logarithm of 0 or less does not exist. This concerns |B| only, the one quantity the
        // log box applies to.
        if (m_logBox->isChecked() && m_quantityBox->currentIndex() == 0 && !(lo > 0))
            throw InputError("a logarithmic colour range needs min > 0");
        // Kept in gauss: another field unit shows the same colours.
        m_fixedGauss = std::pair{lo / FromGauss(1.0, m_units.Field), hi / FromGauss(1.0, m_units.Field)};
    } else {
        m_fixedGauss.reset();
    }
    // The map's values have not changed, so they are coloured again and not computed again.
    ShowMapStage();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ApplyRangeBoxes()
{
    // The typed numbers stay in their boxes for the next time; only the range itself is given up.
    if (!m_fixedBox->isChecked()) {
        SetColourRange(std::nullopt);
        return;
    }
    bool okLo = false, okHi = false;
    const double lo = m_rangeLo->text().trimmed().toDouble(&okLo), hi = m_rangeHi->text().trimmed().toDouble(&okHi);
    try {
        // A blank box counts as no number too, and the complaint goes the same way as those of
        // SetColourRange.
        if (!okLo || !okHi)
            throw InputError("the colour range's min and max must be numbers");
        SetColourRange(std::pair{lo, hi});
    } catch (const InputError& e) {
        ShowError(m_platform, this, e, Title());
    }
}

void CFieldViewPage::SetLevelLines(const std::vector<double>& levels)
{
    m_levelsGauss.clear();
    for (double v : levels) {
        if (!std::isfinite(v) || !(v > 0))
            throw InputError("a |B| line needs a positive value, found " + Number(v).toStdString());
        // Kept in gauss like the fixed range, so a change of unit alters the labels and not the
        // lines.
        m_levelsGauss.push_back(v / FromGauss(1.0, m_units.Field));
    }
    // Without a map there is nothing to trace. The levels are remembered, and ShowGrid draws them
    // with the next stage.
    if (m_mapStage)
        ShowLevelLines(m_mapStage->Grid);
    else
        m_plot->SetLevelLines({});
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ApplyLevelBox()
{
    std::vector<double> levels;
    try {
        // Commas, semicolons and blanks all separate, so "5, 20;40" gives three levels. An empty
        // box gives none and removes the lines.
        for (const QString& part : m_levelsBox->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                                            Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = part.toDouble(&ok);
            if (!ok)
                throw InputError("\"" + part.toStdString() + "\" in the |B| lines box is not a number");
            levels.push_back(v);
        }
        // Called only after the whole text has been read, so a word that is no number leaves the
        // lines as they were.
        SetLevelLines(levels);
    } catch (const InputError& e) {
        ShowError(m_platform, this, e, Title());
    }
}

void CFieldViewPage::SetUnits(const Units& units)
{
    m_units = units;
    // A magnet data file's numbers are read in the display unit: they stay as they are.
    if (m_shownUnit && !m_designFile)
        m_shownUnit = units.Length;
    // The boxes are written anew from the gauss kept: 5000 G becomes 0.5 T. Left alone, the old
    // number would be read in the new unit at the next apply.
    if (m_fixedGauss) {
        m_rangeLo->setText(Number(FromGauss(m_fixedGauss->first, units.Field)));
        m_rangeHi->setText(Number(FromGauss(m_fixedGauss->second, units.Field)));
    }
    if (!m_levelsGauss.empty()) {
        QStringList texts;
        for (double v : m_levelsGauss)
            texts << Number(FromGauss(v, units.Field));
        m_levelsBox->setText(texts.join(QStringLiteral(", ")));
    }
    m_plot->SetUnitLabels(UnitLabel(units.Length), UnitLabel(units.Field));
    // This comes after m_units is set, because the length factor for the axes and the limits box
    // is taken from it.
    ShowLengthUnits();
    m_analysis->SetUnits(units);
    m_analysis->Integrals().SetUnits(units, LengthFactor());
    // Units alter only how the stored grid is shown, so the last stage is drawn again without a
    // new request.
    ShowMapStage();
    ShowProbe();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ShowMessage(const QString& text)
{
    // An empty text hides the label, and that is how a message is taken back once a field has come
    // through.
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

QString CFieldViewPage::Message() const { return m_message->text(); }

void CFieldViewPage::ProbeAt(double r, double z)
{
    // Without a field or a finite point the old reading goes entirely, so no later refresh can
    // bring it back.
    if (!m_probeField || !std::isfinite(r) || !std::isfinite(z)) {
        m_probe.reset();
        m_probeFlux.reset();
        m_probeAt.reset();
        m_probeLabel->clear();
        return;
    }
    // Left of the axis is the same field seen from the other side: Br turns round, psi stays.
    FieldSample s = m_probeField->At(std::fabs(r), z);
    if (r < 0)
        s.Br = -s.Br;
    m_probe = s;
    // The flux is the same on both sides of the axis, so it needs no change of sign.
    m_probeFlux = m_probeField->Flux(std::fabs(r), z);
    // The signed r is kept, so the text shows the point where the user sees it, on the left as
    // well.
    m_probeAt = QPointF(r, z);
    // Cleared first: if the solver has no gradient, or the call throws, the probe must not keep
    // the one of the point before.
    m_probeGradient.reset();
    if (m_probeField->Solver() == SolverKind::Exact) {
        try {
            m_probeGradient = m_probeField->Gradient(std::fabs(r), z);
        } catch (const std::exception&) {
            // A source without a gradient (the iron's reaction): the probe goes without.
        }
    }
    ShowProbe();
}

void CFieldViewPage::ShowProbe() { m_probeLabel->setText(ProbeText()); }

QString CFieldViewPage::ProbeText() const
{
    if (!m_probe || !m_probeFlux || !m_probeAt)
        return {};
    // Lengths in the display unit; the field in its unit, psi in the field unit times the length
    // unit squared.
    const QString len = UnitLabel(m_units.Length), b = UnitLabel(m_units.Field);
    const FieldUnit f = m_units.Field;
    // Psi is a field times an area, so the length factor enters squared: 1 G cm² shown in T and
    // mm² is 0.0001 * 10 * 10 = 0.01.
    const double k = LengthFactor();
    QString text =
        QStringLiteral("r = %1 %7   z = %2 %7   Br = %3 %8   Bz = %4 %8   |B| = %5 %8   \u03c8 = %6 %8 %7\u00b2")
            .arg(Number(m_probeAt->x() * k), Number(m_probeAt->y() * k), Number(FromGauss(m_probe->Br, f)),
                 Number(FromGauss(m_probe->Bz, f)), Number(FromGauss(m_probe->Bmag, f)),
                 Number(FromGauss(*m_probeFlux, f) * k * k), len, b);
    // The derived values begin with a line break and so fill the label's second line; the notes on
    // edges and iron follow them.
    text += DerivedProbeText();
    // The value written there is the other sheets' Br only; beside the circle it is unbounded.
    if (OnEdgeCircle(m_magnet, m_probeAt->x(), m_probeAt->y()))
        text += QStringLiteral("   edge circle: Br is infinite here");
    // These are the edges of a design's parts; the test above knows only the axial magnets' coils.
    switch (PartEdgeAt(m_design, m_probeAt->x(), m_probeAt->y())) {
    case PartEdge::Infinite: text += QStringLiteral("   edge: B is infinite here"); break;
    case PartEdge::SheetEdge: text += QStringLiteral("   edge circle: Br is infinite here"); break;
    case PartEdge::Corner:
        if (m_probeGradient)
            text += QStringLiteral("   winding corner: the gradient is infinite here");
        break;
    case PartEdge::None: break;
    }
    if (m_probeField)
        for (const auto& source : m_probeField->Sources())
            if (const auto* iron = dynamic_cast<const IronReactionSource*>(source.get())) {
                // The iron is looked up at |r|, so a point left of the axis finds the part whose
                // image is drawn there.
                const double r = std::fabs(m_probeAt->x()), z = m_probeAt->y();
                // A negative number means that the point is in no iron part.
                if (iron->IronPartAt(r, z) >= 0)
                    text += QStringLiteral("   in iron, mu_r = %1").arg(Number(iron->MuRAt(r, z)));
            }
    return text;
}

QString CFieldViewPage::DerivedProbeText() const
{
    // |H| everywhere, the margin inside a magnet with a grade, the gradient's quantities where
    // the field has a gradient (not with the slices, nor with iron).
    const double r = m_probeAt->x(), z = m_probeAt->y(), metres = MetresPer(FileLength());
    const MarginZones zones(m_design);
    // This function object is empty without iron or without a field; |H| is then worked out with a
    // permeability of 1.
    const PermeabilityAt muR = m_probeField ? IronPermeability(*m_probeField) : PermeabilityAt{};
    QString text = QStringLiteral("\n|H| = %1 kA/m")
                       .arg(Number(QuantityAt(MapQuantity::H, m_design, zones, r, z, *m_probe, nullptr, metres,
                                              muR ? muR(r, z) : 1.0)));
    if (const std::optional<double> margin = zones.MarginAt(r, z, *m_probe))
        text += QStringLiteral("   margin = %1 kA/m").arg(Number(*margin));
    if (!m_probeGradient)
        return text;
    const double grad = QuantityAt(MapQuantity::GradB, m_design, zones, r, z, *m_probe, &*m_probeGradient, metres);
    const double force = QuantityAt(MapQuantity::BGradB, m_design, zones, r, z, *m_probe, &*m_probeGradient, metres);
    // Where the gradient is not finite both of its quantities are left out, and the rest of the
    // text stands.
    if (std::isfinite(grad))
        text += QStringLiteral("   |grad |B|| = %1 %2   B\u00b7grad B = %3 T\u00b2/m")
                    .arg(Number(FromGauss(grad, m_units.Field) / LengthFactor()), QuantityUnitLabel(MapQuantity::GradB),
                         Number(force));
    // The number is converted just as ShowGrid converts the map's values, so probe and colour
    // scale agree.
    return text;
}

void CFieldViewPage::SetSegment(double r1, double z1, double r2, double z2)
{
    // The segment is drawn before the values along it are asked for. If that fails, it stays on
    // show beside the message.
    m_plot->SetSegment(QLineF(r1, z1, r2, z2));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    try {
        m_analysis->ShowLine(r1, z1, r2, z2);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

void CFieldViewPage::PlotMouse(QMouseEvent* event, QEvent::Type type)
{
    const QPointF p = m_plot->ToPlot(event->position());
    if (type == QEvent::MouseMove) {
        // The pixel is kept and not just the point, because the same pixel means another r and z
        // once the view has moved.
        m_mousePixel = event->position();
        ProbeAt(p.x(), p.y());
    }
    // With the line tool on, a Ctrl drag still draws the zoom box, and that drag must not leave a
    // segment as well.
    if (!m_lineTool->isChecked() || m_plot->selectionRectMode() != QCP::srmNone)
        return;
    if (type == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
        // Kept in plot coordinates, so the start stays at its place in the field even if the view
        // changes during the drag.
        m_dragFrom = p;
    } else if (m_dragFrom && type == QEvent::MouseMove) {
        // A preview only: the values along the segment are computed once, on release.
        m_plot->SetSegment(QLineF(*m_dragFrom, p));
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    } else if (m_dragFrom && type == QEvent::MouseButtonRelease) {
        const QPointF from = *m_dragFrom;
        m_dragFrom.reset();
        // A click without a move has no length and is passed over.
        if (from != p)
            SetSegment(from.x(), from.y(), p.x(), p.y());
    }
}

void CFieldViewPage::ExportView(const QString& path, int width, int height)
{
    const std::string file = QFile::encodeName(path).toStdString();
    // The name and the size are checked before the field is sampled, so a wrong one is reported
    // without a long wait.
    CheckPlotFile(file, width, height);
    CheckMapPixels(width, height);
    // Without a map there is nothing to compute anew; the plot is saved as it stands, with its
    // parts and its note.
    if (!m_field || !m_mapStage) {
        m_plot->SaveFile(file, width, height);
        return;
    }
    // A picture of another shape than the screen's shows another region: its map and lines are
    // computed for exactly that region, at one value per pixel of the picture.
    MapRequest request;
    QSize px;
    // RegionForSize also gives the map's own pixels, which are fewer than the picture's because
    // the axes and the scale take their share.
    request.Shown = m_plot->RegionForSize(width, height, &px);
    request.Cols = std::max(2, px.width());
    request.Rows = std::max(2, px.height());
    const RunControl control;
    FieldGrid grid;
    // This runs to its end here and not in the map job, so the picture is written only from
    // complete values.
    SampleFieldGrid(*m_field, MapGridBox(request, false), control, grid);
    std::vector<std::vector<std::pair<double, double>>> lines;
    if (m_fluxLines->value() > 0)
        FluxLinesOfView(*m_field, request.Shown, m_fluxLines->value(), control, lines);

    // From here until `restore` the plot holds the picture's map and lines. The flag keeps
    // ViewMoved from taking the layout for the picture's size for a move by the user.
    m_exporting = true;
    auto restore = [this] {
        // The last stage and m_fluxPolylines were left untouched by the export, so the screen can
        // be put back without computing.
        ShowMapStage();
        m_plot->SetFluxLines(m_fluxPolylines);
        m_exporting = false;
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    };
    ShowGrid(grid);
    m_plot->SetFluxLines(ToPoints(lines));
    try {
        m_plot->SaveFile(file, width, height);
    } catch (...) {
        // The screen is put back on failure too, before the error goes on to the caller; otherwise
        // the flag would stay set and later moves of the view would be ignored.
        restore();
        throw;
    }
    restore();
}

void CFieldViewPage::ExportData(const QString& path)
{
    // The coarse stage alone is not enough: the file is written only from the full map.
    if (!m_mapStage || !m_fullShown)
        throw InputError(QFile::encodeName(path).toStdString() + ": no map is shown yet to export");
    CAnalysisTabs::WriteCsv(QFile::encodeName(path).toStdString(),
                            GridCsv(m_mapStage->Grid, m_units.Field, LengthFactor()));
}

void CFieldViewPage::OnExportData()
{
    const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export Field View Data"),
                                                    QStringLiteral("FieldView.csv"), QStringLiteral("CSV file (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        ExportData(path);
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, Title());
    }
}

void CFieldViewPage::OnExport()
{
    const QString path =
        m_platform.GetSaveFileName(this, QStringLiteral("Export Field View"), QStringLiteral("FieldView.png"),
                                   QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        // The picture's size comes from the two boxes and not from the window.
        ExportView(path, m_exportWidth->value(), m_exportHeight->value());
    } catch (const std::exception& e) {
        ShowError(m_platform, this, e, Title());
    }
}

void CFieldViewPage::ShowLimits()
{
    if (m_limitsBox->hasFocus())
        return;  // not under the user's typing
    const Region r = m_plot->ShownRegion();
    const double k = LengthFactor();
    // Four significant digits in the shown unit: 12.3456 cm shown in mm reads 123.5. Applying the
    // box unchanged can therefore move the view slightly.
    m_limitsBox->setText(QStringLiteral("%1, %2, %3, %4")
                             .arg(QString::number(r.R0 * k, 'g', 4), QString::number(r.R1 * k, 'g', 4),
                                  QString::number(r.Z0 * k, 'g', 4), QString::number(r.Z1 * k, 'g', 4)));
}

void CFieldViewPage::ShowLimits(double r0, double r1, double z0, double z1)
{
    // Written so that equal limits are refused as well as reversed ones; either would give a
    // region without an extent.
    if (!std::isfinite(r0) || !std::isfinite(r1) || !std::isfinite(z0) || !std::isfinite(z1) || !(r0 < r1) ||
        !(z0 < z1))
        throw InputError("the view's limits need four numbers r0 < r1 and z0 < z1");
    const double k = LengthFactor();
    // A region chosen by hand takes the place of a fit still waiting, which would otherwise throw
    // it away when the page is next shown.
    m_fitPending = false;
    // The numbers come in the shown unit and are divided back into the file's: 50 mm becomes 5 for
    // a file in cm.
    m_plot->ShowRegion({r0 / k, r1 / k, z0 / k, z1 / k});
    UpdateOutlines(false);
    Recompute();
}

void CFieldViewPage::ZoomToBox(QPointF a, QPointF b)
{
    m_fitPending = false;
    // The box may be dragged in any direction, and pixels count downwards while z counts upwards,
    // so the ends are sorted here. ShowRegion then grows the box to equal scales.
    m_plot->ShowRegion({std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.y(), b.y())});
    UpdateOutlines(false);
    Recompute();
    ShowLimits();
}

void CFieldViewPage::ApplyLimitsBox()
{
    const QStringList parts =
        m_limitsBox->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    double v[4] = {};
    // "0, 5, -3, 3" passes. Another count, or a word that is no number, ends the loop with `ok`
    // false, so a partly read set is not applied.
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i)
        v[i] = parts[i].toDouble(&ok);
    try {
        if (!ok)
            throw InputError("the view's limits are four numbers: r from, r to, z from, z to");
        ShowLimits(v[0], v[1], v[2], v[3]);
        // The focus has to leave the box first, because ShowLimits does not write into it while it
        // has the focus. The second call then shows the region as grown to equal scales, which may
        // be wider than the one typed.
        m_plot->setFocus();
        ShowLimits();
    } catch (const InputError& e) {
        ShowError(m_platform, this, e, Title());
    }
}

bool CFieldViewPage::PlotKey(int key)
{
    // + and - zoom about the middle, the arrows pan by a tenth of the view, Home fits.
    const Region r = m_plot->ShownRegion();
    // For r from 0 to 10 the middle is 5. Zooming in by 1 / 1.25 = 0.8 gives a half width of 4 and
    // so a view from 1 to 9, and zooming out once from there gives 0 to 10 again.
    const double w = r.R1 - r.R0, h = r.Z1 - r.Z0, rc = 0.5 * (r.R0 + r.R1), zc = 0.5 * (r.Z0 + r.Z1);
    double zoom = 1, dr = 0, dz = 0;
    switch (key) {
    case Qt::Key_Plus:
    // Plus and equals share a key on many keyboards, as minus and underscore do, so zooming needs
    // no Shift.
    case Qt::Key_Equal: zoom = 1 / 1.25; break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: zoom = 1.25; break;
    case Qt::Key_Left: dr = -0.1 * w; break;
    case Qt::Key_Right: dr = 0.1 * w; break;
    case Qt::Key_Up: dz = 0.1 * h; break;
    case Qt::Key_Down: dz = -0.1 * h; break;
    case Qt::Key_Home: Fit(); return true;
    // Other keys are reported as not used, and eventFilter lets them go on to the plot.
    default: return false;
    }
    const double hw = 0.5 * w * zoom, hh = 0.5 * h * zoom;
    // Both axes change by the same factor, so the scales stay equal without ShowRegion. The range
    // changes start the timer, which asks for the new map.
    m_plot->xAxis->setRange(rc + dr - hw, rc + dr + hw);
    m_plot->yAxis->setRange(zc + dz - hh, zc + dz + hh);
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    return true;
}

bool CFieldViewPage::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl and a drag draw a zoom box: the plot's selection rectangle, set up before the plot
    // sees the press (it would start a pan otherwise).
    if (watched == m_plot && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool box = mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier);
        // Set at each press, so a mode left over from an earlier drag cannot turn a plain pan into
        // a zoom box.
        m_plot->setSelectionRectMode(box ? QCP::srmCustom : QCP::srmNone);
    }
    if (event->type() == QEvent::KeyPress && watched == m_plot &&
        PlotKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    // The key is taken here and not passed on, so Return applies the limits without pressing a
    // button of the window.
    if (event->type() == QEvent::KeyPress && watched == m_limitsBox) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyLimitsBox();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == m_rangeLo || watched == m_rangeHi || watched == m_levelsBox)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_levelsBox)
                ApplyLevelBox();
            else
                ApplyRangeBoxes();
            // Reported as handled, so the box does not see the key and its editingFinished does
            // not apply the same text a second time.
            return true;
        }
    }
    // The reading stays on show, but it no longer follows the view once the mouse is off the plot.
    if (watched == m_plot && event->type() == QEvent::Leave)
        m_mousePixel.reset();
    if (watched == m_plot && event->type() == QEvent::Resize) {
        // The plot lays itself out for the new size after this filter: equal scales for the new
        // shape are restored when the map is asked for.
        m_reequalise = true;
        // Left to the timer, since the plot has not taken its new size yet. A window dragged
        // larger also sends many of these, which then share one map.
        m_rangeTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void CFieldViewPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The plot's size is known only now, and equal scales depend on it, so even a region that is
    // kept is grown again for that size.
    m_plot->ShowRegion(m_fitPending ? FitRegion(m_design, m_mirrorBox->isChecked()) : m_plot->ShownRegion());
    m_fitPending = false;
    Recompute();
}
