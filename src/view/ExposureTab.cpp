/*
 * Computes what each magnet of a design irreversibly loses in an exposure to a temperature and,
 * optionally, other coil currents. Compute parses the typed exposure and starts a background job
 * on copies of the inputs; Finished turns the resulting rows into the table and a summary message.
 * The cells lost go out through regionsChanged, for a map to hatch. Clear sends an empty list, so
 * the hatching disappears together with the table whenever a design is set or a new run begins.
 */
#include "view/ExposureTab.h"

#include "infra/CsvText.h"
#include "model/data/Cancelled.h"
#include "model/data/InputError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Four significant digits, with an exponent for large values: 1234.56 gives 1235 and 12345.6 gives
// 1.235e+04.
QString Four(double v) { return QString::number(v, 'g', 4); }

}  // namespace

CExposureTab::CExposureTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExposureTab"));
    m_exposure = Named(new QLineEdit(QStringLiteral("120"), this), "ExposureText");
    m_exposure->setToolTip(QStringLiteral("The temperature of the exposure in \u00b0C, then the coils' currents "
                                          "in A if they differ from the design's: 150 or 150, 2.5, -1"));
    m_exposure->setMaximumWidth(160);
    m_cells = Named(new QSpinBox(this), "ExposureCells");
    // Cells grow with the square of this number: 64 a side makes 4096 cells for a magnet, 512
    // makes 262144.
    m_cells->setRange(4, 512);
    m_cells->setValue(64);  // the demag command's grid
    m_cells->setToolTip(QStringLiteral("Cells a side of each magnet's grid"));
    m_compute = Named(new QPushButton(QStringLiteral("Compute"), this), "ExposureCompute");
    m_message = Named(new QLabel(this), "ExposureMessage");
    m_message->setWordWrap(true);
    m_table = Named(new QTableWidget(0, 6, this), "ExposureTable");
    m_table->setHorizontalHeaderLabels({QStringLiteral("Magnet"), QStringLiteral("HcJ (kA/m)"),
                                        QStringLiteral("Worst margin (kA/m)"), QStringLiteral("Lost volume (%)"),
                                        QStringLiteral("Flux loss (%)"), QStringLiteral("Flux at 20 \u00b0C (Wb)")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Exposure at (\u00b0C[, currents A])"), this));
    form->addWidget(m_exposure);
    form->addWidget(new QLabel(QStringLiteral("cells a side"), this));
    form->addWidget(m_cells);
    form->addWidget(m_compute);
    form->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(m_table, 1);

    // One button starts and cancels. Cancel just asks the worker to stop; the label changes back
    // when Finished runs.
    connect(m_compute, &QPushButton::clicked, this, [this] { Running() ? m_job.Cancel() : Compute(); });
    // Return can start a run but not cancel one, because Compute does nothing while a job is
    // running.
    connect(m_exposure, &QLineEdit::returnPressed, this, &CExposureTab::Compute);
    connect(&m_job, &BackgroundJob::finished, this, &CExposureTab::Finished);
    // Its regionsChanged reaches nobody, as no listener can be connected during construction.
    SetDesign(std::nullopt, SolverKind::Exact);
}

// The worker is stopped before the members go.
CExposureTab::~CExposureTab() { m_job.CancelAndWait(); }

void CExposureTab::SetDesign(const std::optional<Design>& design, SolverKind solver)
{
    // Ends the old design's run before the design and the solver are replaced, so its rows can't
    // be taken for the new one's.
    m_job.CancelAndWait();
    m_design = design;
    m_solver = solver;
    // A run stopped just above may have left "Cancel" on the button.
    m_compute->setText(QStringLiteral("Compute"));
    m_compute->setEnabled(design.has_value());
    Clear();
    ShowMessage(design ? QString() : QStringLiteral("No design is read."), false);
}

void CExposureTab::Clear()
{
    m_rows.clear();
    m_table->setRowCount(0);
    emit regionsChanged({});
}

void CExposureTab::ShowMessage(const QString& text, bool error)
{
    m_message->setText(text);
    m_message->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

QString CExposureTab::Message() const { return m_message->text(); }

// Old rows and hatching are dropped before the text is parsed, so a mistyped exposure leaves an
// empty table beside its error message.
void CExposureTab::Compute()
{
    if (Running() || !m_design)
        return;
    Clear();
    Exposure exposure;
    try {
        QString text = m_exposure->text();
        // Lets the tooltip's form be typed as it stands: "150, 2.5, -1" reaches the parser as
        // "150,2.5,-1".
        text.remove(QLatin1Char(' '));
        exposure = ParseExposure(text.toStdString());
    } catch (const InputError& e) {
        // The parser names the command's option; here it is the box.
        QString message = QString::fromStdString(e.what());
        message.replace(QStringLiteral("--exposure: "), QStringLiteral("Exposure: "));
        ShowMessage(message, true);
        return;
    }
    // Each run gets its own vector, held by the job and by m_result together; Finished reads it
    // after the worker is done.
    auto result = std::make_shared<std::vector<LossRow>>();
    m_result = result;
    // Local copies for the lambda to capture by value, so that the worker reads neither members
    // nor widgets.
    const Design design = *m_design;
    const SolverKind solver = m_solver;
    const int n = m_cells->value();
    ShowMessage(QStringLiteral("Computing..."), false);
    m_compute->setText(QStringLiteral("Cancel"));
    m_job.Start([design, solver, n, exposure, result](const BackgroundJob::Context& context) {
        try {
            // The cancel flag is passed to the field's sources too, so that building an evaluator
            // can be interrupted. The loss calculation receives a function rather than one
            // evaluator, because it supplies the design whose field it needs.
            SourcesControl sources;
            sources.Cancel = context.Control().Cancel;
            *result = IrreversibleLoss(design, exposure, n, [&](const Design& d) {
                return FieldEvaluator(d, solver, EvalPath::Fast, SimdLevel::Best, sources);
            });
        } catch (const Cancelled&) {
            return RunOutcome::Cancelled;
        }
        // Catches a cancel that came without an exception, so that such a run isn't presented as a
        // finished one.
        return context.Control().Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
    });
}

void CExposureTab::Finished()
{
    // Done first, since the error and cancel paths return early and need the button back as well.
    m_compute->setText(QStringLiteral("Compute"));
    if (!m_job.Error().empty()) {
        ShowMessage(QString::fromStdString(m_job.Error()), true);
        return;
    }
    if (m_job.Outcome() != RunOutcome::Done) {
        ShowMessage(QStringLiteral("Cancelled."), false);
        return;
    }
    m_rows = *m_result;
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    std::vector<FieldPlot::LostRegion> regions;
    int lost = 0;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const LossRow& row = m_rows[static_cast<std::size_t>(i)];
        // The part's number, then its name in quotes if it has one, such as 2 "ring".
        const QString name = QStringLiteral("%1%2").arg(row.Part).arg(
            row.Name.empty() ? QString() : QStringLiteral(" \"%1\"").arg(QString::fromStdString(row.Name)));
        // Without an HcJ there is nothing to measure a margin or lost cells against, so three
        // columns read "none"; the two flux columns are filled regardless. The lost fraction is
        // shown in percent, 0.05 as 5.
        const QString cells[] = {name,
                                 row.HcJ ? Four(*row.HcJ) : QStringLiteral("none"),
                                 row.HcJ ? Four(row.WorstMargin) : QStringLiteral("none"),
                                 row.HcJ ? Four(100 * row.LostFraction) : QStringLiteral("none"),
                                 Four(row.FluxLossPercent),
                                 QString::number(row.FluxBefore, 'g', 5)};
        for (int c = 0; c < 6; ++c)
            m_table->setItem(i, c, new QTableWidgetItem(cells[c]));
        // A magnet without lost cells keeps its table row but gets no region and isn't counted.
        if (row.Lost.empty())
            continue;
        ++lost;
        // Cells are rectangles in the r-z plane with the lower z as the QRectF's y: r from 10 to
        // 12 and z from -1 to 1 becomes (10, -1, 2, 2).
        FieldPlot::LostRegion region;
        for (const PartBox& b : row.Lost)
            region.Cells.push_back(QRectF(b.RInner, b.ZBottom, b.ROuter - b.RInner, b.ZTop - b.ZBottom));
        region.Label = QStringLiteral("%1: \u2212%2 % flux").arg(row.Part).arg(Four(row.FluxLossPercent));
        regions.push_back(std::move(region));
    }
    // Sent even when the list is empty, so a listener always gets the state that matches the
    // table.
    emit regionsChanged(regions);
    // `lost` counts magnets, not cells: two affected magnets out of six read "2 of 6".
    ShowMessage(lost == 0 ? QStringLiteral("No magnet loses any of its magnetisation at this exposure.")
                          : QStringLiteral("%1 of %2 magnets lose cells (hatched on the map); their flux is "
                                           "measured through each magnet's mid-section back at 20 \u00b0C.")
                                .arg(lost)
                                .arg(m_rows.size()),
                false);
}
