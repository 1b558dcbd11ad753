#include "pages/Page1.h"

#include "runs/RunState.h"
#include "drawing/PageLayout.h"
#include "runs/FieldMap.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iostream>
#include <memory>

CPage1::CPage1(RunState& state, Platform& platform, QWidget* parent)
    : CRunPage(QStringLiteral("B Field"), state, platform, parent)
{
    setObjectName(QStringLiteral("CPage1"));
    m_BrFileEdit = MakeEdit("BrFile", 9);
    m_BzFileEdit = MakeEdit("BzFile", 9);
    m_BvectFileEdit = MakeEdit("BvectFile", 9);
    m_PlotScaleEdit = MakeEdit("PlotScale", 6);

    // Magnet data file.
    auto* fileRow = MakeFileRow();

    // Output files.
    auto* output = new QGroupBox(QStringLiteral("Output File"), this);
    auto* outRow = new QHBoxLayout(output);
    outRow->addWidget(MakeLabel(QStringLiteral("Br : "), m_BrFileEdit, output));
    outRow->addWidget(m_BrFileEdit);
    outRow->addSpacing(6);
    outRow->addWidget(MakeLabel(QStringLiteral("Bz : "), m_BzFileEdit, output));
    outRow->addWidget(m_BzFileEdit);
    outRow->addSpacing(6);
    outRow->addWidget(MakeLabel(QStringLiteral("vector B : "), m_BvectFileEdit, output));
    outRow->addWidget(m_BvectFileEdit);
    outRow->addStretch(1);

    // Component drawn, its scale and Run on the left, the coil report on the right.
    auto* plot = new QGroupBox(QStringLiteral("Plot"), this);
    m_BrRadio = new QRadioButton(QStringLiteral("Br"), plot);
    m_BrRadio->setObjectName(QStringLiteral("BrRadio"));
    m_BzRadio = new QRadioButton(QStringLiteral("Bz"), plot);
    m_BzRadio->setObjectName(QStringLiteral("BzRadio"));
    m_PlotGroup = new QButtonGroup(this);
    m_PlotGroup->addButton(m_BrRadio, 0);
    m_PlotGroup->addButton(m_BzRadio, 1);
    auto* radios = new QHBoxLayout(plot);
    radios->addWidget(m_BrRadio);
    radios->addWidget(m_BzRadio);
    radios->addStretch(1);

    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(MakeLabel(QStringLiteral("Plot Scale : "), m_PlotScaleEdit, this));
    scaleRow->addWidget(m_PlotScaleEdit);
    scaleRow->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(plot);
    left->addLayout(scaleRow);
    auto* outputRow = new QVBoxLayout;
    outputRow->setContentsMargins(0, 0, 0, 0);
    outputRow->addWidget(output);
    LayOutColumn(fileRow, outputRow, left);

    // Keyboard order as the page was designed: file box and Open File, the range, Run, the
    // output names, the report, the component, Edit, the scale, the vector file.
    QWidget* order[] = {m_MagFileEdit,  m_OpenFileButton, m_Zr1Edit,       m_Zr2Edit,      m_Rr1Edit,
                        m_Rr2Edit,      m_N_ZrEdit,       m_N_RrEdit,      m_SolverBox,    m_RunButton,
                        m_CancelButton, m_BrFileEdit,     m_BzFileEdit,    m_ReportEdit,   m_BrRadio,
                        m_BzRadio,      m_EditButton,     m_PlotScaleEdit, m_BvectFileEdit};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Exchange order.
    ExchangeFileAndRange();
    DdxText(m_BrFileEdit, m_BrFile);
    DdxText(m_BzFileEdit, m_BzFile);
    DdxText(m_ReportEdit, m_Report);
    DdxRadio(m_PlotGroup, m_PlotComponent);
    DdxDouble(m_PlotScaleEdit, m_PlotScale, QStringLiteral("Plot Scale"));
    DdxText(m_BvectFileEdit, m_BvectFile);

    connect(m_BrRadio, &QRadioButton::clicked, this, &CPage1::OnBr);
    connect(m_BzRadio, &QRadioButton::clicked, this, &CPage1::OnBz);

    UpdateData(false);
}

void CPage1::OnBr() { m_PlotComponent = 0; }

void CPage1::OnBz() { m_PlotComponent = 1; }

void CPage1::OnRun()
{
    if (IsRunning() || !UpdateData(true))
        return;
    SaveSnapshot();
    RunState& s = State();
    s.MagFileName = m_MagFile;
    s.BrFileName = m_BrFile;
    s.BzFileName = m_BzFile;
    s.BvectFileName = m_BvectFile;
    CopyRangeToState();
    if (!ReadMagnet())
        return;
    m_Report = s.CoilReport;
    UpdateData(false);

    FieldMapInput page;
    page.BvectFile = m_BvectFile;
    page.PlotComponent = m_PlotComponent;
    page.PlotScale = m_PlotScale;
    RunState* state = &s;
    // The sliced map is checked against the exact solver's at the same points: wrong values next
    // to the sheets are said, not left for the user to find.
    auto deviation = std::make_shared<FieldMapDeviation>();
    StartRun(
        [state, page, deviation](Surface& surface, const RunControl& control) {
            const RunOutcome outcome = ComputeFieldMap(*state, page, surface, control, std::cout, deviation.get());
            std::cout << std::flush;  // the trace of a run has no line break of its own
            return outcome;
        },
        [this, deviation] {
            State().FieldDone = true;
            QString text = QStringLiteral("Done: %1, %2 and %3 written.")
                               .arg(QString::fromStdString(m_BrFile), QString::fromStdString(m_BzFile),
                                    QString::fromStdString(m_BvectFile));
            const std::string note = DeviationNote(*deviation);
            if (!note.empty())
                text += QStringLiteral("\nNote: ") + QString::fromStdString(note) + QLatin1Char('.');
            return text;
        });
}

bool CPage1::FramesFit(QSize size) const
{
    // The field map's frame with "B" left of its top-left corner and "r" past the axis end.
    const int W = size.width(), H = size.height();
    const QSize label = LabelSize();
    const FieldMapLayout l = FieldMapLayoutFor({W, H});
    return l.bLabel.x >= ControlsRight() + kMargin && l.rLabel.x + label.width() <= W - kMargin && l.top >= kMargin &&
           l.bottom <= H - kMargin && l.rLabel.y + label.height() <= H - kMargin;
}
