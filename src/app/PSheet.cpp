#include "app/PSheet.h"

#include "view/BHCurveDialog.h"

#include "gui/Platform.h"
#include "gui/UnitLabel.h"
#include "app/QtPlatform.h"
#include "app/UnitSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QIcon>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

CPSheet* TheSheet = nullptr;
const char* const kSheetCaption = "MorvantM - B Field by Permanent Magnets";

namespace {

// A page's scroll area asks for the page's whole size (a plain one asks for at most 36 by 24 lines),
// so the sheet opens as large as its pages need wherever the screen has room.
class PageScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const QWidget* page = widget();
        if (page == nullptr)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return page->sizeHint().expandedTo(page->minimumSize()) + QSize(frame, frame);
    }
};

}  // namespace

CPSheet::CPSheet(const QString& caption, QWidget* parent, int selectPage, Platform& platform)
    : QDialog(parent), m_platform(platform), m_page1(m_state, platform), m_page2(m_state, platform),
      m_page3(m_state, platform), m_view(m_state, platform), m_editor(platform)
{
    InitResources();
    setObjectName(QStringLiteral("CPSheet"));
    setWindowTitle(caption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/morvantm.svg")));
    // A normal top-level window: it can be maximised, and it has no "What's This" button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Pages"));
    AddPage(&m_page1, m_page1.Title());
    AddPage(&m_page2, m_page2.Title());
    AddPage(&m_page3, m_page3.Title());

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OK"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("Cancel"));
    m_helpButton = new QPushButton(QStringLiteral("Help"), this);
    m_helpButton->setObjectName(QStringLiteral("Help"));
    // None of them is the default: Enter in a box must not close the program.
    for (QPushButton* b : {m_okButton, m_cancelButton, m_helpButton})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeUnitsButton());
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_helpButton, &QPushButton::clicked, this, &CPSheet::OnHelp);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &CPSheet::OnHelp);
    connect(&m_page1, &CRunPage::runningChanged, this, &CPSheet::RunningChanged);
    connect(&m_page2, &CRunPage::runningChanged, this, &CPSheet::RunningChanged);
    connect(&m_page3, &CPage3::pageSwitchRequested, this, &CPSheet::SetActivePage);

    // Every page gets the size at which its controls and pictures fit.
    const QSize fit = PageFitSize();
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->setMinimumSize(fit);
    // The field view and the editor fit any size: their plot and tables take what the other pages
    // leave.
    AddPage(&m_view, m_view.Title());
    AddPage(&m_editor, MagnetEditor::Title());
    m_lastRunPage = &m_page2;
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPSheet::PageChanged);
    for (CRunPage* page : {static_cast<CRunPage*>(&m_page1), static_cast<CRunPage*>(&m_page2)})
        connect(page, &CRunPage::magnetRead, this, [this](const QString& name) { m_view.SetMagnetFile(name, true); });
    connect(&m_editor, &MagnetEditor::modifiedChanged, this, [this](bool modified) {
        const int i = m_tabs->indexOf(m_editor.parentWidget()->parentWidget());
        m_tabs->setTabText(i, modified ? MagnetEditor::Title() + QStringLiteral(" *") : MagnetEditor::Title());
    });
    connect(&m_editor, &MagnetEditor::saved, this, [this](const QString& path) {
        m_savedMagFile = path;
        UseSavedMagnetFile();
    });
    connect(&m_editor, &MagnetEditor::bhCurveRequested, this, [this](const QString& label, const IronPart& iron) {
        auto* dialog = findChild<CBHCurveDialog*>(QStringLiteral("BHCurveDialog"));
        if (dialog == nullptr)
            dialog = new CBHCurveDialog(this);
        dialog->ShowIron(label, iron);
        dialog->show();
        dialog->raise();
    });
    connect(this, &CPSheet::unitsChanged, &m_editor, &MagnetEditor::SetUnits);
    connect(this, &CPSheet::unitsChanged, &m_view, &CFieldViewPage::SetUnits);
    connect(this, &CPSheet::unitsChanged, this, [this](const Units& units) {
        m_page1.SetLengthUnit(units.Length);
        m_page2.SetLengthUnit(units.Length);
        m_page3.SetLengthUnit(units.Length);
    });
    SetUnits(LoadUnits(QSettings()));
    adjustSize();
    // As large as the pages need (adjustSize stops at two thirds of the screen), never larger than
    // the screen: the pages scroll instead.
    if (const QScreen* screen = this->screen())
        resize(sizeHint().expandedTo(size()).boundedTo(screen->availableGeometry().size()));

    SetActivePage(selectPage);
}

CPSheet::~CPSheet()
{
    // The runs use the shared run state and the pages' pictures: end them before either goes.
    m_page1.StopAndWait();
    m_page2.StopAndWait();
    if (TheSheet == this)
        TheSheet = nullptr;
}

void CPSheet::SetActivePage(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

int CPSheet::GetActiveIndex() const { return m_tabs->currentIndex(); }

void CPSheet::AddPage(QWidget* page, const QString& title)
{
    // A page larger than the window scrolls rather than pushing the sheet's buttons off a small
    // screen; one that fits fills the window as before.
    auto* scroll = new PageScroll(m_tabs);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    m_tabs->addTab(scroll, title);
}

QWidget* CPSheet::PageWidget(int index) const
{
    auto* scroll = qobject_cast<QScrollArea*>(m_tabs->widget(index));
    return scroll ? scroll->widget() : nullptr;
}

void CPSheet::PageChanged(int index)
{
    QWidget* page = PageWidget(index);
    if (page == &m_page1 || page == &m_page2)
        m_lastRunPage = static_cast<CRunPage*>(page);
    else if (page == &m_view && m_editor.IsModified())
        m_view.ShowUnsaved(m_editor.Document(), m_editor.FilePath());  // a preview of the edits
    else if (page == &m_view && m_lastRunPage != nullptr)
        m_view.SetMagnetFile(m_lastRunPage->MagnetFileText());
    // The editor first shows the file the computing pages name, when it holds nothing of its own;
    // a file the reader refused is not tried again until another one is named.
    if (page == &m_editor && m_editor.FilePath().isEmpty() && !m_editor.IsModified()) {
        const QFileInfo file(m_lastRunPage->MagnetFileText().trimmed());
        if (!file.fileName().isEmpty() && file.isFile() && file.absoluteFilePath() != m_editorTried) {
            m_editorTried = file.absoluteFilePath();
            m_editor.Open(m_editorTried);
        }
    }
}

int CPSheet::GetPageCount() const { return m_tabs->count(); }

CPropertyPage* CPSheet::GetPage(int index) { return qobject_cast<CPropertyPage*>(PageWidget(index)); }

QString CPSheet::GetPageTitle(int index) const { return m_tabs->tabText(index); }

QSize CPSheet::PageFitSize() const
{
    const CPropertyPage* pages[] = {&m_page1, &m_page2, &m_page3};
    int h = 0;
    for (const CPropertyPage* p : pages)
        h = std::max(h, p->FitSize(0).height());
    // The plots grow with the height, so the width is found for the common height; a page that
    // needs more height at that width raises it, and the search runs again.
    for (;;) {
        int w = 0, h2 = h;
        for (const CPropertyPage* p : pages) {
            const QSize s = p->FitSize(h);
            w = std::max(w, s.width());
            h2 = std::max(h2, s.height());
        }
        if (h2 == h)
            return {w, h};
        h = h2;
    }
}

void CPSheet::OnHelp() { m_platform.ShowHelp(this); }

void CPSheet::done(int result)
{
    // Unsaved magnets are asked about first: the answer may keep the program open.
    if (!m_editor.MaybeSave())
        return;
    // Closing ends the program: a run still going is stopped (its earlier files stay) first.
    m_page1.StopAndWait();
    m_page2.StopAndWait();
    QDialog::done(result);
}

void CPSheet::RunningChanged(bool running)
{
    m_page1.EnableStarting(!running);
    m_page2.EnableStarting(!running);
    m_page3.EnableStarting(!running);
    if (!running)
        UseSavedMagnetFile();
}

void CPSheet::UseSavedMagnetFile()
{
    // A run writes its files relative to the working folder, which must not move under it.
    if (m_savedMagFile.isEmpty() || m_page1.IsRunning() || m_page2.IsRunning())
        return;
    const QString path = m_savedMagFile;
    m_savedMagFile.clear();
    if (m_page1.UseMagnetFile(path) && m_page2.UseMagnetFile(path))
        m_view.SetMagnetFile(QFileInfo(path).fileName(), true);
}

void CPSheet::SetUnits(const Units& units)
{
    m_units = units;
    for (QAction* a : m_lengthUnits->actions())
        a->setChecked(a->objectName() == QStringLiteral("Length_") + UnitLabel(units.Length));
    for (QAction* a : m_fieldUnits->actions())
        a->setChecked(a->objectName() == QStringLiteral("Field_") + UnitLabel(units.Field));
    QSettings settings;
    if (LoadUnits(settings) != units)
        SaveUnits(settings, units);
    emit unitsChanged(units);
}

QPushButton* CPSheet::MakeUnitsButton()
{
    m_unitsButton = new QPushButton(QStringLiteral("Units"), this);
    m_unitsButton->setObjectName(QStringLiteral("Units"));
    m_unitsButton->setAutoDefault(false);
    m_unitsButton->setToolTip(QStringLiteral("The length and field units the pages show (kept between runs)"));
    auto* menu = new QMenu(m_unitsButton);
    menu->setObjectName(QStringLiteral("UnitsMenu"));
    m_lengthUnits = new QActionGroup(menu);
    m_fieldUnits = new QActionGroup(menu);
    // The section titles do not widen a menu: the items carry the words.
    const char* lengthNames[] = {"mm   millimetre", "cm   centimetre", "m    metre", "in   inch"};
    const char* fieldNames[] = {"T    tesla", "mT   millitesla", "G    gauss", "kG   kilogauss"};
    menu->addSection(QStringLiteral("Length"));
    for (std::size_t i = 0; i < std::size(kLengthUnits); ++i) {
        const LengthUnit u = kLengthUnits[i];
        QAction* a = menu->addAction(QString::fromLatin1(lengthNames[i]));
        a->setToolTip(QStringLiteral("The unit of a new design and of a magnet data file's lengths (a design file "
                                     "says its own); the numbers stay as the file holds them"));
        a->setObjectName(QStringLiteral("Length_") + UnitLabel(u));
        a->setCheckable(true);
        m_lengthUnits->addAction(a);
        connect(a, &QAction::triggered, this, [this, u] { SetUnits({u, m_units.Field}); });
    }
    menu->addSection(QStringLiteral("Field"));
    for (std::size_t i = 0; i < std::size(kFieldUnits); ++i) {
        const FieldUnit u = kFieldUnits[i];
        QAction* a = menu->addAction(QString::fromLatin1(fieldNames[i]));
        a->setObjectName(QStringLiteral("Field_") + UnitLabel(u));
        a->setCheckable(true);
        m_fieldUnits->addAction(a);
        connect(a, &QAction::triggered, this, [this, u] { SetUnits({m_units.Length, u}); });
    }
    m_unitsButton->setMenu(menu);
    return m_unitsButton;
}
