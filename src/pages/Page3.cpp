/*
 * Draws pictures from results that earlier runs left in RunState; no field is computed here. Each
 * button goes through Plot, which either sends the user to the page whose run is still needed or
 * records a new picture and hands it to the base class to show. The label under the buttons names
 * the magnet data file and is refreshed when the page appears or the unit changes.
 */
#include "pages/Page3.h"

#include "drawing/PageLayout.h"
#include "gui/FileUnitLabel.h"
#include "gui/Platform.h"
#include "runs/RunState.h"
#include "runs/PlotFromRun.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

CPage3::CPage3(RunState& state, Platform& platform, QWidget* parent)
    : CPropertyPage(QStringLiteral("Plot"), state, platform, parent)
{
    setObjectName(QStringLiteral("CPage3"));
    m_BLinesButton = new QPushButton(QStringLiteral("B-Lines"), this);
    m_BLinesButton->setObjectName(QStringLiteral("BLines"));
    m_BVectorButton = new QPushButton(QStringLiteral("B-Vector"), this);
    m_BVectorButton->setObjectName(QStringLiteral("BVector"));
    // In a dialog Qt lets Enter press an auto-default button; switching this off keeps Enter from
    // starting a plot.
    for (QPushButton* b : {m_BLinesButton, m_BVectorButton})
        b->setAutoDefault(false);

    m_File = new QLabel(this);
    m_File->setObjectName(QStringLiteral("PlotFile"));
    m_File->setWordWrap(true);
    // A width of its own, whatever the name: the pictures keep one place.
    m_File->setFixedWidth(m_File->fontMetrics().horizontalAdvance(QStringLiteral("(magnet data file,")) + 4);

    auto* column = new QVBoxLayout;
    // The buttons as wide as each other, not as the file's label.
    const int buttons = std::max(m_BLinesButton->sizeHint().width(), m_BVectorButton->sizeHint().width());
    m_BLinesButton->setFixedWidth(buttons);
    m_BVectorButton->setFixedWidth(buttons);
    column->addWidget(m_BLinesButton);
    column->addWidget(m_BVectorButton);
    column->addWidget(m_File);
    column->addStretch(1);
    // The stretch at the end holds the column at the left edge, leaving the rest of the page to
    // the pictures.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->addLayout(column);
    page->addStretch(1);
    setTabOrder(m_BLinesButton, m_BVectorButton);

    connect(m_BLinesButton, &QPushButton::clicked, this, &CPage3::OnBLines);
    connect(m_BVectorButton, &QPushButton::clicked, this, &CPage3::OnBVector);
}

void CPage3::SetLengthUnit(LengthUnit unit)
{
    m_dataUnit = unit;
    ShowFile();
}

// The tooltip holds the full description, while the label's own text is shortened and broken in
// two; it is empty until a run has completed.
QString CPage3::FileText() const { return m_File->toolTip(); }

void CPage3::ShowFile()
{
    const RunState& s = State();
    const QString name = QString::fromStdString(s.MagFileName);
    const bool shown = s.FieldDone || s.LinesDone;
    // The name is cut off again below by its length, so the description has to begin with it: from
    // "a.dat (kind, unit)" the first 5 characters go and "(kind, unit)" remains.
    const QString text = shown ? DescribeMagnetFile(name, name, m_dataUnit) : QString();
    m_File->setToolTip(text);
    // The name on a line of its own, shortened to the width when it is longer; then what it is.
    const QString what = text.mid(name.size()).trimmed();
    m_File->setText(shown ? m_File->fontMetrics().elidedText(name, Qt::ElideMiddle, m_File->width() - 4) +
                                QLatin1Char('\n') + what
                          : QString());
}

// A run on another page can change the file and the done flags while this page is hidden, so the
// label is rebuilt at each show.
void CPage3::showEvent(QShowEvent* event)
{
    CPropertyPage::showEvent(event);
    ShowFile();
}

void CPage3::EnableStarting(bool enable)
{
    m_BLinesButton->setEnabled(enable);
    m_BVectorButton->setEnabled(enable);
}

void CPage3::Plot(bool dataReady, const QString& notice, const QString& caption, int sourcePage,
                  const std::function<void(Surface&)>& draw)
{
    if (!dataReady) {
        Plat().Message(this, notice, caption, MessageKind::Plain);
        emit pageSwitchRequested(sourcePage);
        return;
    }
    // The picture stays local while it is drawn: if drawing throws, the half-made list is freed on
    // return and SetPicture is not reached.
    auto picture = std::make_unique<DisplayList>(PageSize());
    try {
        draw(*picture);
    } catch (const std::exception& e) {
        Plat().Message(this, QString::fromStdString(e.what()), caption, MessageKind::Warning);
        return;
    }
    SetPicture(std::move(picture));
}

void CPage3::OnBLines()
{
    const RunState& s = State();
    // The 1 is the index of the "B Lines" page, counted from 0. Capturing the state by reference
    // is enough, as Plot calls the lambda before it returns.
    Plot(s.LinesDone, QStringLiteral("B Lines must be executed first!"), QStringLiteral("B Lines"), 1,
         [&s](Surface& surface) { DrawFieldLinePlot(surface, s); });
}

void CPage3::OnBVector()
{
    const RunState& s = State();
    Plot(s.FieldDone, QStringLiteral("B Field must be executed first!"), QStringLiteral("B Vector"), 0,
         [&s](Surface& surface) { DrawVectorPlot(surface, s); });
}

bool CPage3::FramesFit(QSize size) const
{
    // Both pictures centre on the column 30 pixels right of the page's centre and fill the
    // page's height: the centred square has half-side (H - 5) / 2, the corner square side H - 5.
    const int W = size.width(), H = size.height();
    const QSize label = LabelSize();
    const CentredPlotLayout c = CentredPlotLayoutFor({W, H});
    // Height is tested against the bare page edges: at H = 605 the square is 600 high, and a
    // margin of 6 above and below would need 612, which no height could meet.
    const bool centred = c.zLabel.x >= ControlsRight() + kMargin && c.rLabel.x + label.width() <= W - kMargin &&
                         c.cy - c.a >= 0 && c.cy + c.a <= H;
    const CornerPlotLayout k = CornerPlotLayoutFor({W, H});
    const bool corner = k.zLabel.x >= ControlsRight() + kMargin && k.rLabel.x + label.width() <= W - kMargin &&
                        k.oy - k.d >= 0 && k.oy <= H;
    // Either button may be pressed at the same page size, so both layouts have to fit.
    return centred && corner;
}
