#pragma once
// The program's one window: the property sheet "MorvantM - B Field by Permanent Magnets" with
// its pages "B Field", "B Lines", "Plot", "Field View" and "Magnets" and the sheet buttons Units,
// OK, Cancel and Help. Closing it in any way (a button, the close box, Escape) ends the program,
// after the question about unsaved magnets; Help and F1 show the manual.

#include "editor/MagnetEditor.h"
#include "runs/RunState.h"
#include "model/data/Units.h"
#include "pages/Page1.h"
#include "pages/Page2.h"
#include "pages/Page3.h"
#include "view/FieldViewPage.h"

#include <QDialog>

class QActionGroup;
class QPushButton;
class QTabWidget;
class Platform;

class CPSheet : public QDialog {
    Q_OBJECT
public:
    // `selectPage` is the index of the page shown first.
    CPSheet(const QString& caption, QWidget* parent, int selectPage, Platform& platform);
    ~CPSheet() override;

    void SetActivePage(int index);
    int GetActiveIndex() const;
    int GetPageCount() const;
    CPropertyPage* GetPage(int index);
    QString GetPageTitle(int index) const;

    // The page size at which the controls and every frame of every picture fit.
    QSize PageFitSize() const;

    RunState& State() { return m_state; }
    CPage1& Page1() { return m_page1; }
    CPage2& Page2() { return m_page2; }
    CPage3& Page3() { return m_page3; }
    CFieldViewPage& FieldView() { return m_view; }
    MagnetEditor& Editor() { return m_editor; }

    // The units the user chose (the Units menu), kept in the program's settings.
    const Units& CurrentUnits() const { return m_units; }
    void SetUnits(const Units& units);

signals:
    void unitsChanged(const Units& units);

public slots:
    void OnHelp();
    void done(int result) override;

private:
    // Each page in a scroll area of its own tab.
    void AddPage(QWidget* page, const QString& title);
    QWidget* PageWidget(int index) const;
    void RunningChanged(bool running);
    void PageChanged(int index);
    // The computing pages and the view read the magnet from the file the editor saved, once no
    // run is going.
    void UseSavedMagnetFile();
    QPushButton* MakeUnitsButton();

    Platform& m_platform;
    RunState m_state;  // shared by the pages; outlives them
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    CPage1 m_page1;
    CPage2 m_page2;
    CPage3 m_page3;
    CFieldViewPage m_view;
    MagnetEditor m_editor;
    CRunPage* m_lastRunPage = nullptr;  // the computing page last shown: the view and the editor take its file
    QString m_savedMagFile;             // saved by the editor, not yet named on the computing pages
    QString m_editorTried;              // the file the editor was last given to show first
    Units m_units;
    QPushButton* m_unitsButton = nullptr;
    QActionGroup* m_lengthUnits = nullptr;
    QActionGroup* m_fieldUnits = nullptr;
};

// The running sheet, for the plot page to switch pages; set before the sheet is shown.
extern CPSheet* TheSheet;

// The caption of the program's window.
extern const char* const kSheetCaption;
