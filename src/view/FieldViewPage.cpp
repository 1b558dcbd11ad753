#include "view/FieldViewPage.h"

#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "runs/RunState.h"
#include "pages/Platform.h"
#include "pages/UnitLabel.h"
#include "view/AnalysisTabs.h"
#include "view/FieldPlot.h"
#include "view/MapJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

QString Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return QString::fromLatin1(text);
}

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
    setObjectName(QStringLiteral("FieldView"));
    m_plot = new FieldPlot(this);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    m_plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    m_plot->setMinimumSize(320, 240);
    m_plot->installEventFilter(this);
    m_plot->setMouseTracking(true);

    m_fileLabel = Named(new QLabel(this), "MagFile");
    m_quantityBox = Named(new QComboBox(this), "Quantity");
    m_quantityBox->addItems({QStringLiteral("|B|"), QStringLiteral("Br"), QStringLiteral("Bz")});
    m_logBox = Named(new QCheckBox(QStringLiteral("Log"), this), "Log");
    m_mirrorBox = Named(new QCheckBox(QStringLiteral("Mirror"), this), "Mirror");
    m_solverBox = Named(new QComboBox(this), "Solver");
    m_solverBox->addItems({QStringLiteral("Slices"), QStringLiteral("Exact")});
    m_solverBox->setCurrentIndex(1);  // the accurate one
    m_fitButton = Named(new QPushButton(QStringLiteral("Fit"), this), "Fit");
    m_lineTool = Named(new QPushButton(QStringLiteral("Line"), this), "LineTool");
    m_lineTool->setCheckable(true);
    m_lineTool->setToolTip(QStringLiteral("Drag a segment on the map to plot the field along it"));
    m_fluxLines = Named(new QSpinBox(this), "FluxLines");
    m_fluxLines->setRange(0, 200);
    m_fluxLines->setValue(12);
    m_fluxLines->setToolTip(QStringLiteral("Equal-flux lines over the map (0: none)"));
    m_analysis = new CAnalysisTabs(platform, this);
    m_exportButton = Named(new QPushButton(QStringLiteral("Export..."), this), "Export");
    m_exportWidth = Named(new QSpinBox(this), "ExportWidth");
    m_exportHeight = Named(new QSpinBox(this), "ExportHeight");
    for (QSpinBox* s : {m_exportWidth, m_exportHeight}) {
        s->setRange(16, 16384);
        s->setValue(s == m_exportWidth ? 1200 : 900);
    }
    m_message = Named(new QLabel(this), "Message");
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->hide();
    m_probeLabel = Named(new QLabel(this), "Probe");
    m_probeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress = Named(new QLabel(this), "Progress");

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Magnet Data File :"), this));
    controls->addWidget(m_fileLabel);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("Show"), this));
    controls->addWidget(m_quantityBox);
    controls->addWidget(m_logBox);
    controls->addWidget(m_mirrorBox);
    controls->addWidget(new QLabel(QStringLiteral("Solver"), this));
    controls->addWidget(m_solverBox);
    controls->addWidget(new QLabel(QStringLiteral("Flux lines"), this));
    controls->addWidget(m_fluxLines);
    controls->addWidget(m_fitButton);
    controls->addWidget(m_lineTool);
    controls->addStretch(1);
    controls->addWidget(m_exportWidth);
    controls->addWidget(new QLabel(QStringLiteral("x"), this));
    controls->addWidget(m_exportHeight);
    controls->addWidget(m_exportButton);

    auto* status = new QHBoxLayout;
    status->addWidget(m_probeLabel, 1);
    status->addWidget(m_progress);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(m_plot, 1);
    upperLayout->addLayout(status);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Split"));
    split->addWidget(upper);
    split->addWidget(m_analysis);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_message);
    layout->addWidget(split, 1);

    // Stages arrive on the worker thread; the page takes them on its own. A page already gone
    // drops them.
    QPointer<CFieldViewPage> self(this);
    m_job = std::make_unique<MapJob>([self](std::shared_ptr<MapStage> stage) {
        QMetaObject::invokeMethod(
            qApp,
            [self, stage] {
                if (self)
                    self->OnStage(stage);
            },
            Qt::QueuedConnection);
    });

    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(0);
    connect(&m_rangeTimer, &QTimer::timeout, this, &CFieldViewPage::Recompute);
    connect(m_plot->xAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this,
            [this] { m_rangeTimer.start(); });
    connect(m_plot->yAxis, QOverload<const QCPRange&>::of(&QCPAxis::rangeChanged), this,
            [this] { m_rangeTimer.start(); });
    connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseMove); });
    connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseButtonPress); });
    connect(m_plot, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent* e) { PlotMouse(e, QEvent::MouseButtonRelease); });
    connect(m_lineTool, &QPushButton::toggled, this, [this](bool on) {
        // While the tool is on, a drag draws a segment instead of moving the view.
        m_plot->setInteraction(QCP::iRangeDrag, !on);
        m_dragFrom.reset();
    });
    connect(m_fluxLines, QOverload<int>::of(&QSpinBox::valueChanged), this, &CFieldViewPage::Recompute);
    connect(m_fitButton, &QPushButton::clicked, this, &CFieldViewPage::Fit);
    connect(m_exportButton, &QPushButton::clicked, this, &CFieldViewPage::OnExport);
    connect(m_quantityBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CFieldViewPage::SettingsChanged);
    connect(m_logBox, &QCheckBox::toggled, this, &CFieldViewPage::SettingsChanged);
    connect(m_mirrorBox, &QCheckBox::toggled, this, [this] {
        m_plot->SetMagnet(m_magnet, m_mirrorBox->isChecked());
        Fit();
    });
    connect(m_solverBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { Reload(); });
    // Editors often write a file anew and rename it over the old one: the watch then ends, so the
    // name is watched again after each change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { Reload(); });

    SetMagnetFile(m_fileName, true);
}

CFieldViewPage::~CFieldViewPage()
{
    m_job.reset();  // before the plot and the evaluator go
}

void CFieldViewPage::SetMagnetFile(const QString& name, bool reread)
{
    if (name == m_fileName && !reread)
        return;
    if (name != m_fileName)
        m_fitPending = true;
    m_fileName = name;
    Reload();
}

void CFieldViewPage::WatchFile()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    const QFileInfo info(m_fileName);
    if (info.isFile())
        m_watcher.addPath(info.absoluteFilePath());
}

void CFieldViewPage::Reload()
{
    m_fileLabel->setText(m_fileName);
    WatchFile();
    const SolverKind solver = m_solverBox->currentIndex() == 0 ? SolverKind::Slices : SolverKind::Exact;
    try {
        if (m_fileName.trimmed().isEmpty())
            throw InputError("no magnet data file is named on the computing pages");
        const ::MagnetFile file = ReadMagnetFile(QFile::encodeName(m_fileName).toStdString());
        m_magnet = file.magnet;
        m_field = std::make_shared<const FieldEvaluator>(m_magnet, solver, EvalPath::Fast);
        m_probeField = std::make_unique<FieldEvaluator>(m_magnet, solver, EvalPath::Plain);
    } catch (const std::exception& e) {
        // Nothing of an older file stays on show: the picture would not be of the named file.
        m_field.reset();
        m_probeField.reset();
        m_magnet = {};
        m_plot->ClearMap();
        m_mapStage.reset();
        m_plot->SetFluxLines({});
        m_plot->SetSegment(std::nullopt);
        m_linesShown = false;
        m_analysis->SetMagnet(m_magnet, nullptr);
        m_plot->SetMagnet(m_magnet, false);
        m_plot->replot();
        ShowMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    ShowMessage({});
    m_plot->SetMagnet(m_magnet, m_mirrorBox->isChecked());
    m_plot->SetFluxLines({});
    m_plot->SetSegment(std::nullopt);
    m_linesShown = false;
    m_analysis->SetMagnet(m_magnet, m_field);
    if (m_fitPending)
        Fit();
    else
        Recompute();
}

void CFieldViewPage::Fit()
{
    m_fitPending = false;
    m_plot->ShowRegion(FitRegion(m_magnet, m_mirrorBox->isChecked()));
    Recompute();
}

void CFieldViewPage::SettingsChanged()
{
    // The map holds every component: another quantity or scale needs no new computation.
    m_logBox->setEnabled(m_quantityBox->currentIndex() == 0);
    ShowMapStage();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::Recompute()
{
    if (m_reequalise) {
        m_reequalise = false;
        m_plot->ShowRegion(m_plot->ShownRegion());
    }
    m_rangeTimer.stop();
    if (!m_field) {
        m_plot->replot();
        return;
    }
    MapRequest request;
    request.Field = m_field;
    request.Shown = m_plot->ShownRegion();
    const QSize px = m_plot->MapPixels();
    request.Cols = std::max(2, px.width());
    request.Rows = std::max(2, px.height());
    request.FluxLines = m_fluxLines->value();
    m_lastId = m_job->Submit(request);
    m_linesShown = false;
    if (request.FluxLines == 0)
        m_plot->SetFluxLines({});
    m_progress->setText(QStringLiteral("Computing..."));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::OnStage(std::shared_ptr<MapStage> stage)
{
    if (stage->Id != m_lastId)
        return;  // an older view's
    if (!stage->Error.empty()) {
        ShowMessage(QString::fromStdString(stage->Error));
        m_progress->clear();
        return;
    }
    if (stage->Stage == MapStage::Coarse || stage->Stage == MapStage::Full) {
        m_mapStage = stage;
        ShowMapStage();
        m_shownId = stage->Id;
        m_fullShown = stage->Stage == MapStage::Full;
        if (m_fullShown && m_fluxLines->value() == 0)
            m_progress->clear();
    } else if (stage->Stage == MapStage::Lines) {
        std::vector<std::vector<QPointF>> lines;
        lines.reserve(stage->FluxLines.size());
        for (const auto& line : stage->FluxLines) {
            std::vector<QPointF> points;
            points.reserve(line.size());
            for (const auto& [r, z] : line)
                points.emplace_back(r, z);
            lines.push_back(std::move(points));
        }
        m_plot->SetFluxLines(lines);
        m_linesShown = true;
        m_progress->clear();
    }
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ShowMapStage()
{
    if (!m_mapStage)
        return;
    const auto quantity = static_cast<MapQuantity>(m_quantityBox->currentIndex());
    m_plot->SetMap(m_mapStage->Grid, quantity, m_logBox->isChecked(), FromGauss(1.0, m_units.Field));
}

void CFieldViewPage::SetUnits(const Units& units)
{
    m_units = units;
    m_plot->SetUnitLabels(UnitLabel(units.Length), UnitLabel(units.Field));
    m_analysis->SetUnits(units);
    ShowMapStage();
    ShowProbe();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

void CFieldViewPage::ShowMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

QString CFieldViewPage::Message() const { return m_message->text(); }

void CFieldViewPage::ProbeAt(double r, double z)
{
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
    m_probeFlux = m_probeField->Flux(std::fabs(r), z);
    m_probeAt = QPointF(r, z);
    ShowProbe();
}

void CFieldViewPage::ShowProbe() { m_probeLabel->setText(ProbeText()); }

QString CFieldViewPage::ProbeText() const
{
    if (!m_probe || !m_probeFlux || !m_probeAt)
        return {};
    // Lengths as the file gives them, under the length unit's name; the field in its unit, psi in
    // the field unit times the length unit squared.
    const QString len = UnitLabel(m_units.Length), b = UnitLabel(m_units.Field);
    const FieldUnit f = m_units.Field;
    return QStringLiteral("r = %1 %7   z = %2 %7   Br = %3 %8   Bz = %4 %8   |B| = %5 %8   \u03c8 = %6 %8 %7\u00b2")
        .arg(Number(m_probeAt->x()), Number(m_probeAt->y()), Number(FromGauss(m_probe->Br, f)),
             Number(FromGauss(m_probe->Bz, f)), Number(FromGauss(m_probe->Bmag, f)), Number(FromGauss(*m_probeFlux, f)),
             len, b);
}

void CFieldViewPage::SetSegment(double r1, double z1, double r2, double z2)
{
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
    if (type == QEvent::MouseMove)
        ProbeAt(p.x(), p.y());
    if (!m_lineTool->isChecked())
        return;
    if (type == QEvent::MouseButtonPress && event->button() == Qt::LeftButton) {
        m_dragFrom = p;
    } else if (m_dragFrom && type == QEvent::MouseMove) {
        m_plot->SetSegment(QLineF(*m_dragFrom, p));
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    } else if (m_dragFrom && type == QEvent::MouseButtonRelease) {
        const QPointF from = *m_dragFrom;
        m_dragFrom.reset();
        if (from != p)
            SetSegment(from.x(), from.y(), p.x(), p.y());
    }
}

void CFieldViewPage::ExportView(const QString& path, int width, int height)
{
    m_plot->SaveFile(QFile::encodeName(path).toStdString(), width, height);
}

void CFieldViewPage::OnExport()
{
    const QString path =
        m_platform.GetSaveFileName(this, QStringLiteral("Export Field View"), QStringLiteral("FieldView.png"),
                                   QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        ExportView(path, m_exportWidth->value(), m_exportHeight->value());
    } catch (const std::exception& e) {
        m_platform.Message(this, QString::fromLocal8Bit(e.what()), Title(), MessageKind::Warning);
    }
}

bool CFieldViewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot && event->type() == QEvent::Resize) {
        // The plot lays itself out for the new size after this filter: equal scales for the new
        // shape are restored when the map is asked for.
        m_reequalise = true;
        m_rangeTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void CFieldViewPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_plot->ShowRegion(m_fitPending ? FitRegion(m_magnet, m_mirrorBox->isChecked()) : m_plot->ShownRegion());
    m_fitPending = false;
    Recompute();
}
