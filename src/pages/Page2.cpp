/*
 * Produces magnetic field lines in one of two ways: stepped from start points, or as contours of
 * the flux function. Run loads the controls into members, copies what the work needs into the
 * shared RunState, reads the magnet, then hands StartRun two callbacks: one computes on the run's
 * thread, the other builds the closing message after that thread has ended. Results pass from the
 * first to the second through members such as m_stoppedLines. Completion sets LinesDone, which the
 * Plot page tests before it draws.
 */
#include "pages/Page2.h"

#include "runs/FluxLinesRun.h"
#include "drawing/PageLayout.h"
#include "runs/RunField.h"
#include "runs/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CPage2::CPage2(RunState& state, Platform& platform, QWidget* parent)
    : CRunPage(QStringLiteral("B Lines"), state, platform, parent)
{
    setObjectName(QStringLiteral("CPage2"));
    m_BLinesFileEdit = MakeEdit("BLinesFile", 12);
    m_NLinesEdit = MakeEdit("NLines", 5);
    m_UseLineDataBox = new QCheckBox(QStringLiteral("Use Line Data from Data File"), this);
    m_UseLineDataBox->setObjectName(QStringLiteral("UseLineData"));
    m_LinesBox = new QComboBox(this);
    m_LinesBox->setObjectName(QStringLiteral("Lines"));
    // The item order gives m_LinesKind its meaning: the handler below and OnRun both compare the
    // index with 1, so a new kind belongs at the end.
    m_LinesBox->addItem(QStringLiteral("Traced"));
    m_LinesBox->addItem(QStringLiteral("Equal flux"));
    m_LinesBox->setItemData(0, QStringLiteral("Stepped along the field from start points"), Qt::ToolTipRole);
    m_LinesBox->setItemData(1,
                            QStringLiteral("Contours of the flux function at No. of Lines evenly spaced levels: they "
                                           "close exactly, and crowd where the field is strong"),
                            Qt::ToolTipRole);
    m_LinesBox->setToolTip(QStringLiteral("Which field lines Run draws"));
    // Equal-flux lines have no start points.
    connect(m_LinesBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_UseLineDataBox->setEnabled(index != 1); });

    // Beside the solver, in the range group's grid.
    auto* grid = static_cast<QGridLayout*>(m_RangeGroup->layout());
    // The cast above is unchecked: the base class must already have given the range group a
    // QGridLayout, with columns 5 and 6 of row 2 free, because a grid lets two widgets in one cell
    // overlap.
    grid->addWidget(MakeLabel(QStringLiteral("Lines : "), m_LinesBox, m_RangeGroup), 2, 5);
    grid->addWidget(m_LinesBox, 2, 6);

    auto* fileRow = MakeFileRow();

    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(MakeLabel(QStringLiteral("No. of Lines : "), m_NLinesEdit, this));
    linesRow->addWidget(m_NLinesEdit);
    linesRow->addSpacing(16);
    linesRow->addWidget(m_UseLineDataBox);
    linesRow->addStretch(1);

    auto* output = new QGroupBox(QStringLiteral("Output File"), this);
    auto* outRow = new QHBoxLayout(output);
    outRow->addWidget(MakeLabel(QStringLiteral("BLines : "), m_BLinesFileEdit, output));
    outRow->addWidget(m_BLinesFileEdit);

    auto* left = new QVBoxLayout;
    left->addWidget(output);
    LayOutColumn(fileRow, linesRow, left);

    // Keyboard order as the page was designed.
    QWidget* order[] = {m_MagFileEdit, m_OpenFileButton, m_Zr1Edit,        m_Zr2Edit,
                        m_Rr1Edit,     m_Rr2Edit,        m_N_ZrEdit,       m_N_RrEdit,
                        m_SolverBox,   m_RunButton,      m_CancelButton,   m_BLinesFileEdit,
                        m_ReportEdit,  m_NLinesEdit,     m_UseLineDataBox, m_EditButton};
    // Each call puts its second widget straight after its first, so the chain is laid from the
    // front: 16 widgets make 15 pairs.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The kind of lines came after the page's design: last, so the designed order stays as it was.
    setTabOrder(m_EditButton, m_LinesBox);

    // Exchange order.
    ExchangeFileAndRange();
    DdxText(m_BLinesFileEdit, m_BLinesFile);
    DdxText(m_ReportEdit, m_Report);
    DdxInt(m_NLinesEdit, m_NLines, QStringLiteral("No. of Lines"));
    DdxCheck(m_UseLineDataBox, m_UseLineData);
    DdxChoice(m_LinesBox, m_LinesKind);

    // Has to follow the exchange calls above, since it shows just the fields registered by then;
    // here these hold their defaults.
    UpdateData(false);
}

// The count is captured by value because a queued call runs after this function has returned. With
// the page as context object, Qt drops the call if the page is destroyed first. The member is
// written inside the lambda, so the run's thread does not touch it.
void CPage2::SetNLines(int n)
{
    // Straight through on the window thread, queued to it from the run's thread.
    QMetaObject::invokeMethod(
        this,
        [this, n] {
            // Field and box change together, so a later exchange in either direction keeps the new
            // count.
            m_NLines = n;
            m_NLinesEdit->setText(QString::number(n));
        },
        Qt::AutoConnection);
}

void CPage2::OnRun()
{
    // A second Run during a run stops at the first test, before any field is reloaded. A box
    // without a valid number makes UpdateData return false with the fields unchanged, and it has
    // already told the user.
    if (IsRunning() || !UpdateData(true))
        return;
    SaveSnapshot();
    RunState& s = State();
    s.MagFileName = m_MagFile;
    s.BLinesFileName = m_BLinesFile;
    CopyRangeToState();
    if (!ReadMagnet())
        return;
    // Taken before the run starts, because both kinds of run clear the state's report when they
    // finish; the box shows the page's own copy.
    m_Report = s.CoilReport;
    UpdateData(false);

    RunState* state = &s;
    if (m_LinesKind == 1) {
        // Captured by value, as the options of the traced run are below, so a later edit of the
        // box does not reach a run already started.
        const int levels = m_NLines;
        StartRun(
            [state, levels, this](Surface& surface, const RunControl& control) {
                FluxLinesInput in;
                in.Range = {state->Zr1, state->Zr2, state->Rr1, state->Rr2};
                in.NLevels = levels;
                in.BLinesFile = state->BLinesFileName;
                // No field is passed on as a cancel; the result members then keep the values of an
                // earlier run.
                const std::optional<FieldEvaluator> field = RunField(*state, control);
                if (!field)
                    return RunOutcome::Cancelled;
                const FluxLinesRunResult result = RunFluxLines(*field, in, surface, control);
                state->CoilReport.clear();
                m_fluxLines = result.NLines;
                m_stoppedLines = result.StoppedLines;
                return result.Outcome;
            },
            [this, levels] {
                State().LinesDone = true;
                // The two counts may differ, since one level can give several separate contours or
                // none: 24 lines at 20 levels is an ordinary result.
                QString text = QStringLiteral("Done: %1 written: %2 equal-flux line(s) at %3 level(s).")
                                   .arg(QString::fromStdString(m_BLinesFile))
                                   .arg(m_fluxLines)
                                   .arg(levels);
                if (m_stoppedLines > 0)
                    text += QStringLiteral(" %1 line(s) still going after %2 points were ended there.")
                                .arg(m_stoppedLines)
                                .arg(kMaxPointsPerContour);
                return text;
            });
        return;
    }

    LinesOptions options;
    options.NLines = m_NLines;
    options.UseLineData = m_UseLineData;
    StartRun(
        [state, options, this](Surface& surface, const RunControl& control) {
            // The count read from the data file shows before the first line is traced.
            TraceInput in;
            // The check returns nothing that is used, so it can stop the run only by throwing. It
            // comes before the start points and the field, so neither is worked out for a range
            // that is not finite.
            in.Range = {state->Zr1, state->Zr2, state->Rr1, state->Rr2};
            RequireFiniteRange(in.Range);
            in.Starts = TraceStartPoints(*state, options);
            if (options.UseLineData == 1)
                SetNLines(static_cast<int>(in.Starts.size()));
            in.BLinesFile = state->BLinesFileName;
            const std::optional<FieldEvaluator> field = RunField(*state, control);
            if (!field)
                return RunOutcome::Cancelled;
            const TraceResult result = TraceFieldLines(*field, in, surface, control);
            state->CoilReport.clear();
            m_stoppedLines = result.StoppedLines;
            m_emptyNote = EmptyLinesNote(result);
            // -1 tells the closing callback to leave the user's own number alone. With line data,
            // a box that said 20 shows 8 afterwards if 8 lines were traced.
            m_tracedLines = options.UseLineData == 1 ? result.NLines : -1;
            return result.Outcome;
        },
        [this] {
            State().LinesDone = true;
            // The box shows the count read from the data file when the run has ended, whether or
            // not the queued update from the run's thread has arrived yet.
            if (m_tracedLines >= 0) {
                m_NLines = m_tracedLines;
                m_NLinesEdit->setText(QString::number(m_tracedLines));
            }
            QString text = QStringLiteral("Done: %1 written.").arg(QString::fromStdString(m_BLinesFile));
            if (m_stoppedLines > 0)
                text += QStringLiteral(" %1 line(s) still inside the range after %2 steps were ended there.")
                            .arg(m_stoppedLines)
                            .arg(kMaxStepsPerLine);
            if (!m_emptyNote.empty())
                text += QLatin1Char(' ') + QString::fromStdString(m_emptyNote);
            return text;
        });
}

bool CPage2::FramesFit(QSize size) const
{
    // The tracer's frame with "r" at its lower-right corner and "z" left of its top-left one.
    const int W = size.width(), H = size.height();
    const QSize label = LabelSize();
    const TracerLayout l = TracerLayoutFor({W, H});
    // The two labels stand outside the frame and so bound it on the left, right and bottom; just
    // the top needs the frame itself. With kMargin 6, a page 900 wide and a label 10 wide, "r" may
    // start at 884 at most.
    return l.zLabel.x >= ControlsRight() + kMargin && l.rLabel.x + label.width() <= W - kMargin && l.top >= kMargin &&
           l.rLabel.y + label.height() <= H - kMargin;
}
