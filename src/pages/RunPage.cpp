#include "pages/RunPage.h"

#include "gui/FileUnitLabel.h"

#include "gui/Platform.h"
#include "runs/MagnetData.h"
#include "runs/RunField.h"
#include "runs/RunState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// What a Run changes in the shared run state before it is known to succeed.
struct CRunPage::Snapshot {
    // SaveSnapshot fills these members by position, so their order must match its list; a new
    // member also needs a line in RestoreSnapshot.
    std::string MagFileName, BrFileName, BzFileName, BvectFileName, BLinesFileName, CoilReport;
    double Zr1 = 0, Zr2 = 0, Rr1 = 0, Rr2 = 0;
    int N_Zr = 0, N_Rr = 0;
    CoilTable Coils;
    // Holding the pointer keeps the earlier design alive while a run reads another one.
    std::shared_ptr<const Design> DesignRead;
    MagnetTail MagTail;
    double FieldStepZ = 0, FieldMaxB = 0;
    SolverKind Solver = SolverKind::Slices;
};

QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

namespace {

// The short black dash between the two bounds of a range.
QFrame* MakeDash(QWidget* parent)
{
    auto* dash = new QFrame(parent);
    dash->setFixedSize(10, 1);
    // A child widget fills no background by default; with this on, the palette's Window colour
    // covers the 10 by 1 pixels.
    dash->setAutoFillBackground(true);
    QPalette pal = dash->palette();
    pal.setColor(QPalette::Window, Qt::black);
    dash->setPalette(pal);
    return dash;
}

}  // namespace

// The width is that of `chars` digits plus 14 pixels: with digits 8 pixels wide, 7 of them give 70
// pixels. It does not limit the length of the text.
QLineEdit* CRunPage::MakeEdit(const char* name, int chars)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    const QFontMetrics fm(edit->font());
    edit->setFixedWidth(fm.horizontalAdvance(QLatin1Char('0')) * chars + 14);
    return edit;
}

CRunPage::CRunPage(const QString& title, RunState& state, Platform& platform, QWidget* parent)
    : CPropertyPage(title, state, platform, parent)
{
    m_MagFileEdit = MakeEdit("MagFile", 14);
    m_OpenFileButton = new QPushButton(QStringLiteral("Open File"), this);
    m_OpenFileButton->setObjectName(QStringLiteral("OpenFile"));
    m_EditButton = new QPushButton(QStringLiteral("Edit"), this);
    m_EditButton->setObjectName(QStringLiteral("Edit"));
    m_FileUnit = new QLabel(this);
    m_FileUnit->setObjectName(QStringLiteral("MagFileUnit"));
    // It takes the column's width without setting it: the pictures' places stay where they were.
    m_FileUnit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(m_MagFileEdit, &QLineEdit::textChanged, this, &CRunPage::ShowFileUnit);
    // The label follows the file as it is written (an editor's save, a Convert) or appears; an
    // editor that renames a new file over the old ends the watch, so the folder is watched too.
    connect(&m_FileWatch, &QFileSystemWatcher::fileChanged, this, &CRunPage::ShowFileUnit);
    connect(&m_FileWatch, &QFileSystemWatcher::directoryChanged, this, &CRunPage::ShowFileUnit);

    m_Zr1Edit = MakeEdit("Zr1", 7);
    m_Zr2Edit = MakeEdit("Zr2", 7);
    m_Rr1Edit = MakeEdit("Rr1", 7);
    m_Rr2Edit = MakeEdit("Rr2", 7);
    m_N_ZrEdit = MakeEdit("N_Zr", 5);
    m_N_RrEdit = MakeEdit("N_Rr", 5);
    m_SolverBox = new QComboBox(this);
    m_SolverBox->setObjectName(QStringLiteral("Solver"));
    m_SolverBox->addItem(QStringLiteral("Slices"));
    m_SolverBox->addItem(QStringLiteral("Exact"));
    m_SolverBox->setItemData(0, QStringLiteral("Each current sheet cut into Nz loops (the magnet file's slice count)"),
                             Qt::ToolTipRole);
    m_SolverBox->setItemData(1,
                             QStringLiteral("Closed form of each current sheet: exact also next to the magnet; "
                                            "Nz is not used"),
                             Qt::ToolTipRole);
    m_SolverBox->setToolTip(QStringLiteral("How the field of each coil is computed"));

    m_RangeGroup = new QGroupBox(QStringLiteral("Calculation Range"), this);
    auto* grid = new QGridLayout(m_RangeGroup);
    grid->addWidget(MakeLabel(QStringLiteral("ZRange : "), m_Zr1Edit, m_RangeGroup), 0, 0);
    grid->addWidget(m_Zr1Edit, 0, 1);
    grid->addWidget(MakeDash(m_RangeGroup), 0, 2);
    grid->addWidget(m_Zr2Edit, 0, 3);
    grid->addWidget(MakeLabel(QStringLiteral("N_Zr : "), m_N_ZrEdit, m_RangeGroup), 0, 5);
    grid->addWidget(m_N_ZrEdit, 0, 6);
    grid->addWidget(MakeLabel(QStringLiteral("RRange : "), m_Rr1Edit, m_RangeGroup), 1, 0);
    grid->addWidget(m_Rr1Edit, 1, 1);
    grid->addWidget(MakeDash(m_RangeGroup), 1, 2);
    grid->addWidget(m_Rr2Edit, 1, 3);
    grid->addWidget(MakeLabel(QStringLiteral("N_Rr : "), m_N_RrEdit, m_RangeGroup), 1, 5);
    grid->addWidget(m_N_RrEdit, 1, 6);
    grid->addWidget(MakeLabel(QStringLiteral("Solver : "), m_SolverBox, m_RangeGroup), 2, 0);
    grid->addWidget(m_SolverBox, 2, 1, 1, 3);
    grid->setColumnMinimumWidth(4, 16);
    grid->setColumnStretch(4, 1);

    m_ReportEdit = new QPlainTextEdit(this);
    m_ReportEdit->setObjectName(QStringLiteral("Report"));
    m_ReportEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ReportEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ReportEdit->setTabChangesFocus(true);

    m_RunButton = new QPushButton(QStringLiteral("Run"), this);
    m_RunButton->setObjectName(QStringLiteral("Run"));
    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName(QStringLiteral("Progress"));
    m_Progress->setRange(0, 1000);
    m_CancelButton = new QPushButton(QStringLiteral("Cancel Run"), this);
    m_CancelButton->setObjectName(QStringLiteral("CancelRun"));
    m_Status = new QLabel(this);
    m_Status->setObjectName(QStringLiteral("Status"));
    m_Status->setWordWrap(true);
    // A long message wraps within the column rather than widening it (the pictures beside it
    // would move).
    m_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QWidget* w : {static_cast<QWidget*>(m_Progress), static_cast<QWidget*>(m_CancelButton)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    // No button is a default button: Enter in a box starts nothing and closes nothing.
    for (QPushButton* b : {m_OpenFileButton, m_EditButton, m_RunButton, m_CancelButton})
        b->setAutoDefault(false);

    // Page layout: the controls in a column at the top left, the rest of the page for drawing.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    m_Column = new QVBoxLayout;
    page->addLayout(m_Column);
    page->addStretch(1);

    connect(m_OpenFileButton, &QPushButton::clicked, this, &CRunPage::OnOpenFile);
    connect(m_EditButton, &QPushButton::clicked, this, &CRunPage::OnEdit);
    connect(m_RunButton, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(m_CancelButton, &QPushButton::clicked, this, &CRunPage::OnCancelRun);
    connect(&m_job, &BackgroundJob::progressed, this, &CRunPage::Progressed);
    connect(&m_job, &BackgroundJob::finished, this, &CRunPage::Finish);
}

CRunPage::~CRunPage()
{
    // The worker uses the shared run state and this page's picture: stop it first.
    m_job.CancelAndWait();
}

void CRunPage::OnOpenFile()
{
    const QString path = Plat().GetOpenFileName(
        this, QStringLiteral("Open Magnet Data File"), QDir::currentPath(),
        QStringLiteral("Magnet data files (*.txt);;Design files (*.toml);;All files (*)"));
    if (!path.isEmpty())
        UseMagnetFile(path);
}

bool CRunPage::UseMagnetFile(const QString& path)
{
    const QFileInfo info(path);
    // The chosen file's folder becomes the working folder, so the bare name resolves there (and
    // output files named without a folder go there too).
    if (!QDir::setCurrent(info.absolutePath())) {
        Plat().Message(this,
                       QStringLiteral("The folder \"%1\" cannot be made the working folder.").arg(info.absolutePath()),
                       Title(), MessageKind::Warning);
        return false;
    }
    // Only the file box changes: what was typed into the other boxes stays.
    m_MagFile = info.fileName().toStdString();
    m_MagFileEdit->setText(info.fileName());
    ShowFileUnit();  // the same name may be a file saved anew
    return true;
}

QString CRunPage::MagnetFileText() const { return m_MagFileEdit->text(); }

void CRunPage::SetLengthUnit(LengthUnit unit)
{
    m_dataUnit = unit;
    ShowFileUnit();
}

QString CRunPage::FileUnitText() const { return m_FileUnit->text(); }

void CRunPage::ShowFileUnit()
{
    const QString name = m_MagFileEdit->text().trimmed();
    if (!m_FileWatch.files().isEmpty())
        m_FileWatch.removePaths(m_FileWatch.files());
    if (!m_FileWatch.directories().isEmpty())
        m_FileWatch.removePaths(m_FileWatch.directories());
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        if (info.isFile())
            m_FileWatch.addPath(info.absoluteFilePath());
        if (info.absoluteDir().exists())
            m_FileWatch.addPath(info.absolutePath());
    }
    const QString what = FileKindAndUnitOf(m_MagFileEdit->text(), m_dataUnit);
    m_FileUnit->setText(what.isEmpty() ? QString() : QStringLiteral("(%1)").arg(what));
}

void CRunPage::OnEdit()
{
    // Only the file name is needed; the number boxes are not checked for this.
    m_MagFile = m_MagFileEdit->text().toStdString();
    const QString name = m_MagFileEdit->text();
    // Spaces alone count as no name, but a name with other characters is used exactly as typed,
    // outer spaces included.
    if (name.trimmed().isEmpty()) {
        Plat().Message(this, QStringLiteral("No magnet data file is named in the \"Magnet Data File\" box."), Title(),
                       MessageKind::Warning);
        return;
    }
    const QFileInfo info(name);
    // A relative name is looked up in the working folder, and a folder of that name is refused as
    // well.
    if (!info.isFile()) {
        Plat().Message(this,
                       QStringLiteral("The magnet data file \"%1\" does not exist in the working folder %2.")
                           .arg(name, QDir::toNativeSeparators(QDir::currentPath())),
                       Title(), MessageKind::Warning);
        return;
    }
    if (!Plat().OpenInEditor(info.absoluteFilePath()))
        Plat().Message(
            this,
            QStringLiteral("No program was found to open \"%1\".\nOpen it with a text editor of your choice.")
                .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
            Title(), MessageKind::Warning);
}

// Does not wait for the worker: Finish hides the button and replaces the status text once the job
// has ended. StartRun enables the button again for the next run.
void CRunPage::OnCancelRun()
{
    if (m_job.Active()) {
        m_job.Cancel();
        m_CancelButton->setEnabled(false);
        m_Status->setText(QStringLiteral("Cancelling..."));
    }
}

// Blocks the window thread until the worker has ended and then calls Finish directly, so on return
// the run is already settled. Work that completed before it noticed the request still counts as a
// good run.
void CRunPage::StopAndWait()
{
    if (m_job.Active()) {
        m_job.CancelAndWait();
        Finish();
    }
}

// Opening a file is switched together with Run because it moves the working folder, where output
// files named without a folder go. Edit stays usable.
void CRunPage::EnableStarting(bool enable)
{
    m_RunButton->setEnabled(enable);
    m_OpenFileButton->setEnabled(enable);
}

// The row has no parent until it is added to another layout, which then owns it.
QHBoxLayout* CRunPage::MakeFileRow()
{
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(MakeLabel(QStringLiteral("Magnet Data File : "), m_MagFileEdit, this));
    fileRow->addWidget(m_MagFileEdit);
    fileRow->addWidget(m_OpenFileButton);
    fileRow->addWidget(m_EditButton);
    fileRow->addStretch(1);
    return fileRow;
}

void CRunPage::LayOutColumn(QLayout* fileRow, QLayout* middle, QVBoxLayout* left)
{
    left->addStretch(1);
    left->addWidget(m_RunButton);

    auto* lower = new QHBoxLayout;
    lower->addLayout(left);
    lower->addWidget(m_ReportEdit, 1);
    m_ReportEdit->setFixedHeight(m_ReportEdit->fontMetrics().lineSpacing() * 8 + 12);

    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_Progress, 1);
    runRow->addWidget(m_CancelButton);

    m_Column->addWidget(m_RangeGroup);
    m_Column->addSpacing(4);
    m_Column->addLayout(fileRow);
    m_Column->addWidget(m_FileUnit);
    m_Column->addSpacing(4);
    m_Column->addLayout(middle);
    m_Column->addSpacing(4);
    m_Column->addLayout(lower);
    m_Column->addLayout(runRow);
    m_Column->addWidget(m_Status);
    m_Column->addStretch(1);
}

// The order of these calls is the exchange order. The fields are only bound here; they get the
// typed values when UpdateData loads them. A second call would enter each control twice.
void CRunPage::ExchangeFileAndRange()
{
    DdxText(m_MagFileEdit, m_MagFile);
    DdxDouble(m_Zr1Edit, m_Zr1, QStringLiteral("ZRange (first box)"));
    DdxDouble(m_Zr2Edit, m_Zr2, QStringLiteral("ZRange (second box)"));
    DdxDouble(m_Rr1Edit, m_Rr1, QStringLiteral("RRange (first box)"));
    DdxDouble(m_Rr2Edit, m_Rr2, QStringLiteral("RRange (second box)"));
    DdxInt(m_N_ZrEdit, m_N_Zr, QStringLiteral("N_Zr"));
    DdxInt(m_N_RrEdit, m_N_Rr, QStringLiteral("N_Rr"));
    DdxChoice(m_SolverBox, m_Solver);
}

// Needs a successful UpdateData() before it, or older field values are passed on. The magnet file
// name is not copied here.
void CRunPage::CopyRangeToState()
{
    RunState& s = State();
    s.Zr1 = m_Zr1;
    s.Zr2 = m_Zr2;
    s.Rr1 = m_Rr1;
    s.Rr2 = m_Rr2;
    s.N_Zr = m_N_Zr;
    s.N_Rr = m_N_Rr;
    s.Solver = m_Solver == 1 ? SolverKind::Exact : SolverKind::Slices;
}

// Call it before the first change of the run state, since it records whatever stands there now. An
// earlier snapshot is replaced.
void CRunPage::SaveSnapshot()
{
    const RunState& s = State();
    m_snapshot = std::make_unique<Snapshot>(Snapshot{s.MagFileName, s.BrFileName, s.BzFileName, s.BvectFileName,
                                                     s.BLinesFileName, s.CoilReport, s.Zr1, s.Zr2, s.Rr1, s.Rr2, s.N_Zr,
                                                     s.N_Rr, s.Coils, s.DesignRead, s.MagTail, s.FieldStepZ, s.FieldMaxB, s.Solver});
}

// Moves the saved values back and drops the snapshot, so a second call does nothing instead of
// restoring emptied strings. Call it only while no worker is using the run state.
void CRunPage::RestoreSnapshot()
{
    if (!m_snapshot)
        return;
    RunState& s = State();
    Snapshot& old = *m_snapshot;
    s.MagFileName = std::move(old.MagFileName);
    s.BrFileName = std::move(old.BrFileName);
    s.BzFileName = std::move(old.BzFileName);
    s.BvectFileName = std::move(old.BvectFileName);
    s.BLinesFileName = std::move(old.BLinesFileName);
    s.CoilReport = std::move(old.CoilReport);
    s.Zr1 = old.Zr1;
    s.Zr2 = old.Zr2;
    s.Rr1 = old.Rr1;
    s.Rr2 = old.Rr2;
    s.N_Zr = old.N_Zr;
    s.N_Rr = old.N_Rr;
    s.Coils = std::move(old.Coils);
    s.DesignRead = std::move(old.DesignRead);
    s.MagTail = std::move(old.MagTail);
    s.FieldStepZ = old.FieldStepZ;
    s.FieldMaxB = old.FieldMaxB;
    s.Solver = old.Solver;
    m_snapshot.reset();
}

bool CRunPage::ReadMagnet()
{
    bool read = false;
    try {
        ReadMagnetData(State());
        read = true;
        // A part the solver has no model of is refused now, before the run touches a file.
        CheckRunSolver(*State().DesignRead, State().Solver);
        ShowFileUnit();  // the file may have changed since it was named
        emit magnetRead(QString::fromStdString(State().MagFileName));
        return true;
    } catch (const std::exception& e) {
        RestoreSnapshot();
        m_Status->setText(read ? QStringLiteral("Not run: the solver cannot compute this magnet.")
                               : QStringLiteral("Not run: the magnet data file could not be read."));
        Plat().Message(this, QString::fromStdString(e.what()), Title(), MessageKind::Warning);
        return false;
    }
}

// Returns while the work is still going on. `succeeded` is kept for Finish, which calls it after a
// good run to get the status text.
void CRunPage::StartRun(Work work, std::function<QString()> succeeded)
{
    m_succeeded = std::move(succeeded);
    // The base class keeps the last good picture meanwhile, so a cancelled run can show it again.
    // The new list takes the page size of this moment.
    m_drawing = std::make_unique<DisplayList>(PageSize());
    // Starting from the version of the empty list, Progressed asks for no repaint until something
    // has been drawn.
    m_seenVersion = m_drawing->Version();
    ShowDrawing(m_drawing.get());

    m_Progress->setValue(0);
    m_Progress->show();
    m_CancelButton->setEnabled(true);
    m_CancelButton->show();
    // The keyboard focus goes from Run, which is disabled now, to the button that stops the run.
    if (m_RunButton->hasFocus())
        m_CancelButton->setFocus(Qt::OtherFocusReason);
    m_Status->setText(QStringLiteral("Running..."));
    // Sent after the focus has moved: if a listener disabled Run while it had the focus, Qt would
    // pass the focus on by itself.
    emit runningChanged(true);

    // The worker gets a plain pointer while the page keeps ownership, so m_drawing must not be
    // replaced or reset before the job has ended.
    DisplayList* drawing = m_drawing.get();
    m_job.Start([work = std::move(work), drawing](const BackgroundJob::Context& context) {
        return work(*drawing, context.Control());
    });
    m_sinceRepaint.start();
}

// The pause between repaints grows with the cost of a replay: at 5 ms the floor of 40 ms holds, at
// 50 ms it is 200 ms, so replaying takes about a quarter of the time.
void CRunPage::Progressed(double fraction)
{
    m_Progress->setValue(static_cast<int>(fraction * 1000.0));
    // The picture grows while the run goes on: show it as it is, but leave the window thread
    // most of its time (no more than 25 paints a second, each showing the whole page).
    if (m_drawing && m_drawing->Version() != m_seenVersion &&
        m_sinceRepaint.elapsed() >= std::max<qint64>(40, 4 * ReplayMilliseconds())) {
        // The version is noted only when a repaint is asked for, so a change skipped for being too
        // early is picked up by a later progress report.
        m_seenVersion = m_drawing->Version();
        m_sinceRepaint.restart();
        update();
    }
}

// Settles the run on the window thread once the worker has ended, reached through the job's
// finished signal or from StopAndWait.
void CRunPage::Finish()
{
    // Asked before the button is hidden, because hiding a widget takes the focus away from it.
    const bool cancelHadFocus = m_CancelButton->hasFocus();
    m_Progress->hide();
    m_CancelButton->hide();
    const std::string error = m_job.Error();
    // An error text means failure whatever the outcome says; without one, any outcome other than
    // Done is treated as cancelled.
    const bool done = error.empty() && m_job.Outcome() == RunOutcome::Done;
    if (done) {
        m_snapshot.reset();
        // The page takes ownership of the picture, which leaves m_drawing null and ends the
        // repaints in Progressed.
        SetPicture(std::move(m_drawing));
        m_Status->setText(m_succeeded ? m_succeeded() : QString());
    } else {
        // Nothing of a failed or cancelled run stays: the shared run state, the files (the runs
        // write through temporary files) and the picture are those of the last good run.
        RestoreSnapshot();
        // The page has to stop showing the drawing before it is destroyed on the next line, or a
        // paint would read freed memory.
        ShowDrawing(nullptr);
        m_drawing.reset();
        m_Status->setText(error.empty() ? QStringLiteral("Run cancelled: the earlier output files are unchanged.")
                                        : QStringLiteral("Run failed: the earlier output files are unchanged."));
    }
    // Also releases whatever the callback had captured.
    m_succeeded = nullptr;
    // Comes before the focus change below, since a button that is still disabled cannot take the
    // focus.
    emit runningChanged(false);
    if (cancelHadFocus)
        m_RunButton->setFocus(Qt::OtherFocusReason);
    // Comes last, so state, picture and buttons are settled while the message is open.
    if (!error.empty())
        Plat().Message(this, QString::fromStdString(error), Title(), MessageKind::Warning);
}
