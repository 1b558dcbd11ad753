#pragma once
// The program's one window: the property sheet "MorvantM - B Field by Permanent Magnets" with
// its pages "B Field", "B Lines", "Plot" and "Field View" and the sheet buttons OK, Cancel and Help. Closing it
// in any way (a button, the close box, Escape) ends the program; Help and F1 show the manual.

#include "model/RunState.h"
#include "pages/Page1.h"
#include "pages/Page2.h"
#include "pages/Page3.h"
#include "view/FieldViewPage.h"

#include <QDialog>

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

public slots:
    void OnHelp();
    void done(int result) override;

private:
    void RunningChanged(bool running);
    void PageChanged(int index);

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
    CRunPage* m_lastRunPage = nullptr;  // the computing page last shown: the view takes its file
};

// The running sheet, for the plot page to switch pages; set before the sheet is shown.
extern CPSheet* TheSheet;

// The caption of the program's window.
extern const char* const kSheetCaption;
