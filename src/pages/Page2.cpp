#include "pages/Page2.h"

#include "model/RunState.h"

#include <QCheckBox>
#include <QComboBox>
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
    m_BLinesFileEdit = new QLineEdit(this);
    m_BLinesFileEdit->setObjectName(QStringLiteral("BLinesFile"));
    m_BLinesFileEdit->setFixedWidth(m_BLinesFileEdit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 14);
    m_NLinesEdit = new QLineEdit(this);
    m_NLinesEdit->setObjectName(QStringLiteral("NLines"));
    m_NLinesEdit->setFixedWidth(m_NLinesEdit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 5 + 14);
    m_UseLineDataBox = new QCheckBox(QStringLiteral("Use Line Data from Data File"), this);
    m_UseLineDataBox->setObjectName(QStringLiteral("UseLineData"));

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
    QWidget* order[] = {m_MagFileEdit, m_OpenFileButton, m_Zr1Edit,    m_Zr2Edit,        m_Rr1Edit,
                        m_Rr2Edit,     m_N_ZrEdit,       m_N_RrEdit,   m_SolverBox,      m_RunButton,
                        m_CancelButton, m_BLinesFileEdit, m_ReportEdit, m_NLinesEdit,     m_UseLineDataBox,
                        m_EditButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Exchange order.
    ExchangeFileAndRange();
    DdxText(m_BLinesFileEdit, m_BLinesFile);
    DdxText(m_ReportEdit, m_Report);
    DdxInt(m_NLinesEdit, m_NLines, QStringLiteral("No. of Lines"));
    DdxCheck(m_UseLineDataBox, m_UseLineData);

    UpdateData(false);
}

void CPage2::SetNLines(int n)
{
    m_runNLines = n;
    // Straight through on the window thread, queued to it from the run's thread.
    QMetaObject::invokeMethod(
        this,
        [this, n] {
            m_NLines = n;
            m_NLinesEdit->setText(QString::number(n));
        },
        Qt::AutoConnection);
}

void CPage2::OnRun()
{
    if (IsRunning() || !UpdateData(true))
        return;
    SaveSnapshot();
    RunState& s = State();
    s.MagFileName = m_MagFile;
    s.BLinesFileName = m_BLinesFile;
    CopyRangeToState();
    if (!ReadMagnet())
        return;
    // The stream stays open: the tracer reads the line data from where the coils end.
    m_Report = s.CoilReport;
    UpdateData(false);

    m_runNLines = m_NLines;
    m_runUseLineData = m_UseLineData;
    RunState* state = &s;
    StartRun(
        [state, this](Surface& surface, const RunControl& control) {
            const TraceResult result = TraceFieldLines(*state, *this, surface, control);
            m_stoppedLines = result.StoppedLines;
            return result.Outcome;
        },
        [this] {
            State().LinesDone = true;
            QString text = QStringLiteral("Done: %1 written.").arg(QString::fromStdString(m_BLinesFile));
            if (m_stoppedLines > 0)
                text += QStringLiteral(" %1 line(s) still inside the range after %2 steps were ended there.")
                            .arg(m_stoppedLines)
                            .arg(kMaxStepsPerLine);
            return text;
        });
}

bool CPage2::FramesFit(QSize size) const
{
    // The tracer's frame: 330 pixels square, its left edge 30 pixels right of the page's centre,
    // centred vertically; "r" at its lower-right corner, "z" 12 pixels left of its top-left one.
    const int W = size.width(), H = size.height();
    const QSize label = LabelSize();
    const int x0 = (W + 1) / 2 + 30, y0 = (H + 1) / 2 + 165;
    return x0 - 12 >= ControlsRight() + kMargin && x0 + 330 + label.width() <= W - kMargin &&
           y0 - 330 >= kMargin && y0 + label.height() <= H - kMargin;
}
