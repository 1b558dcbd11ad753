/*
 * Computes a design's coil circuits, their inductance matrix and, for a coil chosen as moving, its
 * force and back-EMF constants along a stroke, then shows them as tables, a plot and a CSV.
 * SetDesign fills the coil box; Compute checks the inputs on the GUI thread and starts a
 * background job on a copy of the design. The job writes into a shared Result, which Finished
 * hands to Show once the job has ended as done. Rows and coil choices carry part indices into
 * m_design, so the design may change only after the running job has stopped.
 */
#include "view/CoilsTab.h"

#include "analysis/AxialForce.h"
#include "analysis/CoilInductance.h"
#include "analysis/CsvOutput.h"
#include "gui/Platform.h"
#include "gui/ShowError.h"
#include "gui/UnitLabel.h"
#include "infra/CsvText.h"
#include "infra/OutputFile.h"
#include "model/data/Cancelled.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/parts/Parts.h"
#include "study/StudyForce.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// Compute sets Constants and Offsets before the job starts and the worker fills in the rest; the
// widgets take their values from it only after the job has finished.
struct CCoilsTab::Result {
    std::vector<CoilCircuitRow> Rows;
    std::vector<std::string> Notes;
    std::vector<std::vector<double>> Matrix;
    std::string MatrixError;  // with iron, a coil without current
    bool Constants = false;
    std::vector<double> Offsets;
    ForceAnswer Force;
    CoilConstantsAnswer K;
};

namespace {

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString Number(double v) { return QString::fromStdString(ShortestNumber(v)); }
// A missing value becomes an empty cell, which keeps it distinct from a computed 0.
QString Cell(const std::optional<double>& v) { return v ? Number(*v) : QString(); }

// `part` is the zero-based index into the design's parts, not a count of coils: an unnamed coil at
// index 2 is called "coil 3" even if it is the first coil.
QString CoilName(const Design& design, int part)
{
    const std::string name = NameOf(design.Parts[static_cast<std::size_t>(part)]);
    return name.empty() ? QStringLiteral("coil %1").arg(part + 1) : QString::fromStdString(name);
}

void SetItem(QTableWidget* table, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, column, item);
}

// The share [from, to] of a run's progress.
RunControl Share(const RunControl& control, double from, double to)
{
    // The copy keeps the other settings of the control and replaces just the progress callback.
    // The lambda refers to `control`, which must therefore outlive the copy. For the share 0.3 to
    // 0.65, a step's own 0.5 is reported as 0.475.
    RunControl share = control;
    if (control.Progress)
        share.Progress = [&control, from, to](double f) { control.Progress(from + (to - from) * f); };
    return share;
}

}  // namespace

CCoilsTab::CCoilsTab(Platform& platform, QWidget* parent) : QWidget(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("CoilsTab"));
    m_compute = Named(new QPushButton(QStringLiteral("Compute"), this), "ComputeCoils");
    m_movingCoil = Named(new QComboBox(this), "MovingCoil");
    m_movingCoil->setToolTip(QStringLiteral("The coil whose force and back-EMF constants are computed along its stroke"));
    m_dzFrom = Named(new QLineEdit(QStringLiteral("-5"), this), "CoilDzFrom");
    m_dzTo = Named(new QLineEdit(QStringLiteral("5"), this), "CoilDzTo");
    m_dzSteps = Named(new QSpinBox(this), "CoilDzSteps");
    m_dzSteps->setRange(1, 100000);
    m_dzSteps->setValue(20);
    m_dzUnit = new QLabel(this);
    m_message = Named(new QLabel(this), "CoilsMessage");
    m_message->setWordWrap(true);
    m_table = Named(new QTableWidget(0, 5, this), "CoilTable");
    m_table->setHorizontalHeaderLabels({QStringLiteral("Coil"), QStringLiteral("Resistance (Ω)"),
                                        QStringLiteral("L (H)"), QStringLiteral("λ (Wb)"), QStringLiteral("Power (W)")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setVisible(false);
    m_matrixTable = Named(new QTableWidget(0, 0, this), "InductanceMatrix");
    m_matrixTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_export = Named(new QPushButton(QStringLiteral("Export CSV..."), this), "ConstantsExport");
    m_export->setEnabled(false);

    m_plot = Named(new QCustomPlot(this), "ConstantsPlot");
    m_plot->setMinimumHeight(150);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Graph 0 is kF and graph 1 is ke; Clear and Show rely on this order.
    QCPGraph* kf = m_plot->addGraph();
    kf->setName(QStringLiteral("kF (N/A)"));
    kf->setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2));
    QCPGraph* ke = m_plot->addGraph();
    ke->setName(QStringLiteral("ke (V s/m)"));
    // In SI units the two constants of an ideal coil have the same number, so the curves can
    // coincide; a thin dashed line over the thick one leaves both visible.
    ke->setPen(QPen(QColor(0xd6, 0x27, 0x28), 1, Qt::DashLine));
    m_plot->legend->setVisible(true);
    m_plot->yAxis->setLabel(QStringLiteral("kF (N/A), ke (V s/m)"));
    m_plot->xAxis->setLabel(QStringLiteral("dz"));

    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Moving coil"), this));
    form->addWidget(m_movingCoil);
    form->addWidget(new QLabel(QStringLiteral("dz from"), this));
    form->addWidget(m_dzFrom);
    form->addWidget(new QLabel(QStringLiteral("to"), this));
    form->addWidget(m_dzTo);
    form->addWidget(new QLabel(QStringLiteral("steps"), this));
    form->addWidget(m_dzSteps);
    form->addWidget(m_dzUnit);
    form->addWidget(m_compute);
    form->addStretch(1);
    form->addWidget(m_export);
    auto* tables = new QVBoxLayout;
    tables->addWidget(new QLabel(QStringLiteral("Coils"), this));
    tables->addWidget(m_table, 1);
    tables->addWidget(new QLabel(QStringLiteral("Inductance matrix (H)"), this));
    tables->addWidget(m_matrixTable, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(tables, 1);
    body->addWidget(m_plot, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addLayout(body, 1);

    connect(m_compute, &QPushButton::clicked, this, &CCoilsTab::Compute);
    connect(&m_job, &BackgroundJob::finished, this, &CCoilsTab::Finished);
    connect(m_export, &QPushButton::clicked, this, [this] {
        const QString path = m_platform.GetSaveFileName(this, QStringLiteral("Export CSV"),
                                                        QStringLiteral("constants.csv"), QStringLiteral("CSV file (*.csv)"));
        // An empty path means that the dialog was dismissed.
        if (path.isEmpty())
            return;
        try {
            // A failure in any of the three steps throws, so Commit is reached only after the
            // whole text has been written.
            OutputFile file;
            file.Open(QFile::encodeName(path).toStdString(), "CSV file");
            file.Write(m_csv);
            file.Commit();
        } catch (const std::exception& e) {
            ShowError(m_platform, this, e, QStringLiteral("Field View"));
        }
    });
    // The curve is exported only with the inputs it was computed for.
    auto stale = [this] {
        // Drops the CSV text alone; the plot and the tables stay on show until the next Compute or
        // design.
        m_csv.clear();
        m_export->setEnabled(false);
    };
    // textEdited reports the user's typing but not a setText from code, unlike the two value
    // signals below, which fire for both.
    connect(m_dzFrom, &QLineEdit::textEdited, this, stale);
    connect(m_dzTo, &QLineEdit::textEdited, this, stale);
    connect(m_dzSteps, QOverload<int>::of(&QSpinBox::valueChanged), this, stale);
    connect(m_movingCoil, QOverload<int>::of(&QComboBox::currentIndexChanged), this, stale);
    // Sets up the state without a design: "none" as the sole choice, Compute disabled and the hint
    // shown.
    SetDesign(std::nullopt);
}

// Stops the worker while the tab's members still exist.
CCoilsTab::~CCoilsTab() { m_job.CancelAndWait(); }

void CCoilsTab::SetDesign(const std::optional<Design>& design)
{
    // The old job has to end before m_design is replaced: Show looks up names by part index, and
    // indices from the old design could point at other parts of the new one.
    m_job.CancelAndWait();
    m_design = design;
    const std::vector<int> coils = design ? inductance::CoilIndices(*design) : std::vector<int>{};
    {
        // Refilling the box would otherwise signal a change of index and run the stale handler in
        // the middle of it.
        const QSignalBlocker quiet(m_movingCoil);
        m_movingCoil->clear();
        // The item data is what Compute reads: -1 for no moving coil, else the part index. With
        // coils at parts 1 and 3, box rows 1 and 2 carry 1 and 3.
        m_movingCoil->addItem(QStringLiteral("none"), -1);
        for (const int i : coils)
            m_movingCoil->addItem(CoilName(*design, i), i);
    }
    m_dzUnit->setText(design ? UnitLabel(design->Unit) : QString());
    m_plot->xAxis->setLabel(design ? QStringLiteral("dz (%1)").arg(UnitLabel(design->Unit)) : QStringLiteral("dz"));
    m_compute->setEnabled(!coils.empty());
    Clear();
    ShowMessage(coils.empty() ? QStringLiteral("A design file's [[coil]] tables are the coils shown here.") : QString(),
                false);
}

// Empties both the stored results and the widgets showing them, so the accessors and the display
// agree. The message is left to the caller.
void CCoilsTab::Clear()
{
    m_rows.clear();
    m_matrix.clear();
    m_csv.clear();
    m_export->setEnabled(false);
    m_table->setRowCount(0);
    m_matrixTable->setRowCount(0);
    m_matrixTable->setColumnCount(0);
    // Only the data goes; the two graphs keep their pens and legend names for the next result.
    for (int g = 0; g < 2; ++g)
        m_plot->graph(g)->data()->clear();
    m_plot->replot();
}

void CCoilsTab::ShowMessage(const QString& text, bool error)
{
    m_message->setText(text);
    // An empty style sheet takes away the red of an earlier error.
    m_message->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

QString CCoilsTab::Message() const { return m_message->text(); }

// Input errors are reported here, before the job starts, and leave the tab cleared but ready for
// another try. The button is disabled just before the start and comes back in Finished.
void CCoilsTab::Compute()
{
    // The method is public, so the disabled button alone doesn't keep out a second run or one
    // without a design.
    if (m_job.Active() || !m_design)
        return;
    Clear();
    auto result = std::make_shared<Result>();
    const int moving = m_movingCoil->currentData().toInt();
    if (moving >= 0) {
        bool okFrom = false, okTo = false;
        const double from = m_dzFrom->text().toDouble(&okFrom), to = m_dzTo->text().toDouble(&okTo);
        if (!okFrom || !okTo || !std::isfinite(from) || !std::isfinite(to)) {
            ShowMessage(QStringLiteral("dz from and to must be numbers."), true);
            return;
        }
        result->Constants = true;
        // Kept in the result, so the force run, the constants run, the plot and the CSV share one
        // list, whatever is typed in the boxes meanwhile.
        result->Offsets = EvenOffsets(from, to, m_dzSteps->value());
        try {
            ForceQuestion q;
            q.Moving = {moving};
            q.Offsets = result->Offsets;
            // Both questions are checked now, so that unsuitable offsets or coils are reported at
            // once instead of after the tables have been computed.
            CheckForceQuestion(*m_design, SolverKind::Exact, q);
            CheckStudyCoilConstants(*m_design, {moving}, result->Offsets);
        } catch (const InputError& e) {
            ShowMessage(QString::fromStdString(e.what()), true);
            return;
        }
    }
    // The worker reads its own copy and doesn't touch m_design; the lambda's shared pointers keep
    // the copy and the result alive as long as it needs them.
    auto design = std::make_shared<const Design>(*m_design);
    m_result = result;
    ShowMessage(QStringLiteral("Computing..."), false);
    m_compute->setEnabled(false);
    m_job.Start([design, result, moving](const BackgroundJob::Context& context) {
        const RunControl& control = context.Control();
        // The tables' share of the progress bar. With constants, the tables run to 0.3, the forces
        // from 0.3 to 0.65 and the constants from there to 1; without them, circuits and matrix
        // take one half each.
        const double tables = result->Constants ? 0.3 : 1.0;
        try {
            result->Rows = CoilCircuits(*design, result->Notes, false, Share(control, 0, tables / 2));
            try {
                result->Matrix = CoilInductances(*design, Share(control, tables / 2, tables));
            } catch (const Cancelled&) {
                // A cancel goes on to the outer handler and ends the run. An InputError concerns
                // the matrix alone: its text is kept for the message, and the rows already
                // computed are still shown.
                throw;
            } catch (const InputError& e) {
                result->MatrixError = e.what();
            }
        } catch (const Cancelled&) {
            return RunOutcome::Cancelled;
        }
        if (!result->Constants)
            return RunOutcome::Done;
        ForceQuestion q;
        q.Moving = {moving};
        q.Offsets = result->Offsets;
        // The forces come first because the CSV puts the constants' columns beside them; any
        // outcome but Done ends the whole run as cancelled.
        if (StudyForce(*design, SolverKind::Exact, q, Share(control, tables, 0.5 + tables / 2), result->Force) !=
            RunOutcome::Done)
            return RunOutcome::Cancelled;
        return StudyCoilConstants(*design, SolverKind::Exact, {moving}, result->Offsets,
                                  Share(control, 0.5 + tables / 2, 1), result->K);
    });
}

void CCoilsTab::Finished()
{
    // Comes before the early returns, so that the button is usable again after an error or a
    // cancel as well.
    m_compute->setEnabled(m_design.has_value());
    // An error takes precedence over the outcome. In both early returns the tables stay empty, as
    // Compute has cleared them.
    if (!m_job.Error().empty()) {
        ShowMessage(QString::fromStdString(m_job.Error()), true);
        return;
    }
    if (m_job.Outcome() != RunOutcome::Done) {
        ShowMessage(QStringLiteral("Cancelled."), false);
        return;
    }
    Show(*m_result);
}

// Expects m_design to be the design the result was computed for, since the coil names are looked
// up in it.
void CCoilsTab::Show(const Result& r)
{
    m_rows = r.Rows;
    m_matrix = r.Matrix;
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const CoilCircuitRow& row = m_rows[static_cast<std::size_t>(i)];
        SetItem(m_table, i, 0, CoilName(*m_design, row.Part));
        SetItem(m_table, i, 1, Cell(row.Winding.Resistance));
        SetItem(m_table, i, 2, Cell(row.SelfInductance));
        SetItem(m_table, i, 3, Number(row.FluxLinkage));
        SetItem(m_table, i, 4, Cell(row.Winding.Power));
    }
    // Zero when the matrix failed; the table then has no cells and the reason appears among the
    // notes.
    const int n = static_cast<int>(m_matrix.size());
    m_matrixTable->setRowCount(n);
    m_matrixTable->setColumnCount(n);
    QStringList names;
    for (const CoilCircuitRow& row : m_rows)
        names << CoilName(*m_design, row.Part);
    // The names come from the circuit rows, so they serve as headers only if the matrix has one
    // row for each of them; coil order is taken to be the same in both.
    if (n == static_cast<int>(names.size())) {
        m_matrixTable->setHorizontalHeaderLabels(names);
        m_matrixTable->setVerticalHeaderLabels(names);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            SetItem(m_matrixTable, i, j, Number(m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));

    QStringList notes;
    for (const std::string& note : r.Notes)
        notes << QString::fromStdString(note);
    if (!r.MatrixError.empty())
        notes << QString::fromStdString(r.MatrixError);
    if (r.Constants) {
        // The values are paired by position: entry i of the constants belongs to offset i.
        QVector<double> dz(r.Offsets.begin(), r.Offsets.end()), kf, ke;
        for (const CoilConstants& k : r.K.K) {
            kf << k.KF;
            ke << k.KE;
        }
        m_plot->graph(0)->setData(dz, kf, true);
        m_plot->graph(1)->setData(dz, ke, true);
        m_plot->rescaleAxes();
        // The text is put together now and kept, so the export writes this result without
        // computing again.
        m_csv = WithConstantColumns(ForceCsv(r.Offsets, r.Force.Fz), r.K);
        m_export->setEnabled(true);
        // The steps quoted are the ones returned with the answer. As an example of such a
        // difference, forces of 10.2 N and 9.8 N at currents 0.1 A above and below give kF = 0.4 /
        // 0.2 = 2 N/A.
        if (r.K.Iron)
            notes << QStringLiteral("With iron kF is the central difference of the forces at the current -/+ %1 A, ke "
                                    "that of the flux linkage at dz -/+ %2.")
                         .arg(Number(r.K.CurrentStep), Number(r.K.ZStep));
    }
    m_plot->replot();
    // Without notes the text is empty, which removes "Computing...".
    ShowMessage(notes.join(QStringLiteral("\n")), false);
}
