// The desktop program driven as a user would: clicks, typed text and answers to dialogs.

#include "FakePlatform.h"

#include "app/PSheet.h"
#include "app/QtPlatform.h"
#include "view/FieldPlot.h"
#include "view/FieldViewPage.h"
#include "model/data/MagnetDocument.h"
#include "model/data/Materials.h"
#include "model/field/FieldEvaluator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QRegularExpression>
#include <QTest>

#include <clocale>
#include <memory>

namespace {

// Yields an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller. The tests therefore ask for non-empty text or compare with known text such
// as "old\n", and either check fails on a missing file. The name may also be a Qt resource, as the
// manual's is.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces whatever the file held; the bytes go out as given, with no line-end conversion, and are
// on disk on return because the QFile closes as it leaves scope. A failing QVERIFY here leaves
// only this helper: the failure is recorded, but the calling test runs on.
void WriteAll(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Counts the pixels of one colour in a rectangle of an image.
int CountColour(const QImage& image, QRect area, QRgb colour)
{
    int n = 0;
    // QImage::pixel needs a position inside the image, and callers may pass a larger rectangle, so
    // the area is clipped first. QRect's right and bottom are the last pixels inside, hence the <=
    // in both loops; an empty intersection has its bottom above its top and counts 0. The mask
    // drops the alpha byte, so only red, green and blue are compared.
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                ++n;
    return n;
}

}  // namespace

// Qt Test calls each private slot as a test, once for every row of the slot of the same name
// ending in _data. init() and cleanup() run around every one of those calls, so each row gets a
// new folder, platform and sheet and no test can lean on what an earlier one left. A helper must
// stay out of the slots section, or it would be run as a test.
class AppTest : public QObject {
    Q_OBJECT

private:
    // The sheet is built with a reference to the platform, and its files lie in this folder.
    // Members are destroyed in reverse order, so this order lets the sheet go first and the folder
    // last, as cleanup() does by hand.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldFolder;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<CPSheet> m_sheet;

    // Looks through all descendants of the widget for one with both this object name and this
    // class. The pages share names such as "Run", "MagFile" and "Solver", so pass the page and not
    // the sheet for those. The result is never null: a wrong name, or a right name with the wrong
    // class, ends the whole test program through qFatal.
    template <class T>
    T* Find(QWidget* page, const char* name)
    {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* Edit(QWidget* page, const char* name) { return Find<QLineEdit>(page, name); }
    QPushButton* Button(QWidget* page, const char* name) { return Find<QPushButton>(page, name); }
    // Gives a full path in the test's folder, so it stays right after a test has moved the working
    // folder, as Open File and Save As do.
    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Clicks Run and waits until the run has ended.
    bool RunPage(CRunPage& page)
    {
        // A true result means that no run is going on, not that one succeeded. A refused run never
        // starts, so the wait ends at once with true; callers check the messages, the files or the
        // state for the outcome. The wait handles events meanwhile and gives up after 120000 ms,
        // two minutes.
        Button(&page, "Run")->click();
        return QTest::qWaitFor([&] { return !page.IsRunning(); }, 120000);
    }

    // A magnet whose map takes long enough to be cancelled midway.
    void WriteSlowMagnet(const QString& name)
    {
        // The first line is the number of coils, then comes one line for each. The fifth number,
        // called Nz in the message that fileLabelsFollowTheFileOnDisk expects, is 4000 here
        // against 40 in the other files written by these tests: a hundred times as many.
        WriteAll(Path(name), "2\n-5 5 0 3 4000 1 -9550\n-5 5 5 10 4000 1 9550\n");
    }

private slots:
    void initTestCase()
    {
        // The units are kept in the settings: the tests keep theirs apart from the user's.
        QStandardPaths::setTestModeEnabled(true);
        // A QSettings made without arguments finds its store by these two names, so they must be
        // set before init() makes the first one.
        QCoreApplication::setOrganizationName(QStringLiteral("MorvantM"));
        QCoreApplication::setApplicationName(QStringLiteral("morvantm-tests"));
    }

    // The order matters. The settings are cleared before the sheet is built, because a new sheet
    // takes its units from them. The data file is copied and the working folder changed before
    // that too, because the pages start with the bare name MagData1.txt, which is looked up in the
    // working folder.
    void init()
    {
        QSettings().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.txt"), Path("MagData1.txt")));
        m_oldFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        m_platform = std::make_unique<FakePlatform>();
        m_sheet = std::make_unique<CPSheet>(QString::fromLatin1(kSheetCaption), nullptr, 1, *m_platform);
        TheSheet = m_sheet.get();
        m_sheet->show();
        // Sizes, focus and grabbed pictures mean something only once the window system has shown
        // the window, so no test starts before that.
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }

    void cleanup()
    {
        // The sheet goes before the platform it refers to. The working folder is moved back before
        // the temporary folder is removed, since some systems refuse to delete the current folder
        // of a process.
        m_sheet.reset();
        TheSheet = nullptr;
        m_platform.reset();
        QDir::setCurrent(m_oldFolder);
        m_dir.reset();
    }

    // The other tests use these page numbers bare: 0 and 1 are the computing pages, 2 the plots, 3
    // the field view and 4 the editor. Page 1 is the one open at the start, so tests of B Lines
    // often skip SetActivePage.
    void sheetShowsFivePagesOpeningOnBLines()
    {
        QCOMPARE(m_sheet->windowTitle(), QStringLiteral("MorvantM - B Field by Permanent Magnets"));
        QCOMPARE(m_sheet->GetPageCount(), 5);
        QCOMPARE(m_sheet->GetPageTitle(0), QStringLiteral("B Field"));
        QCOMPARE(m_sheet->GetPageTitle(1), QStringLiteral("B Lines"));
        QCOMPARE(m_sheet->GetPageTitle(2), QStringLiteral("Plot"));
        QCOMPARE(m_sheet->GetPageTitle(3), QStringLiteral("Field View"));
        QCOMPARE(m_sheet->GetPageTitle(4), QStringLiteral("Magnets"));
        QCOMPARE(m_sheet->GetActiveIndex(), 1);
        QCOMPARE(m_sheet->GetPage(0), &m_sheet->Page1());
        QCOMPARE(m_sheet->GetPage(1), &m_sheet->Page2());
        QCOMPARE(m_sheet->GetPage(2), &m_sheet->Page3());
    }

    // The sheet fits a small screen (1024 x 700, or a 1920 x 1080 one at twice the scale): the
    // buttons stay on it, a page larger than the window scrolls, and the Field View and the
    // Magnets page shrink to it without scrolling.
    void sheetFitsASmallScreen()
    {
        const QSize small(1024, 700);
        // A widget cannot be made smaller than its layout's minimum, so this is checked before the
        // resize below. A 1920 x 1080 screen at twice the scale offers 960 x 540, and the limits
        // of 900 x 500 leave 60 and 40 of that for the window's frame.
        QVERIFY2(m_sheet->minimumSizeHint().width() <= 900 && m_sheet->minimumSizeHint().height() <= 500,
                 qPrintable(QStringLiteral("%1x%2").arg(m_sheet->minimumSizeHint().width()).arg(m_sheet->minimumSizeHint().height())));
        m_sheet->resize(small);
        for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
            m_sheet->SetActivePage(i);
            // Showing a page posts layout work. Without handling it here, the sizes read next
            // could be those from before the switch.
            QApplication::processEvents();
            QVERIFY(m_sheet->width() <= small.width() && m_sheet->height() <= small.height());
            for (const char* name : {"OK", "Cancel", "Help", "Units"}) {
                auto* b = Find<QPushButton>(m_sheet.get(), name);
                // A button's own position is relative to its parent widget, which need not be the
                // sheet, so its corner is mapped to the sheet before the comparison.
                QVERIFY(m_sheet->rect().contains(QRect(b->mapTo(m_sheet.get(), QPoint(0, 0)), b->size())));
            }
        }
        // The Field View fits even at twice the scale; the Magnets page at 1024 x 700 (smaller, it
        // scrolls).
        for (QWidget* page : {static_cast<QWidget*>(&m_sheet->FieldView()), static_cast<QWidget*>(&m_sheet->Editor())}) {
            // The width limit is the 960 of the doubled scale for both pages. The heights leave
            // 100 for the tabs and the sheet's buttons: 540 - 100 = 440 for the Field View at the
            // doubled scale, 700 - 100 = 600 for the Magnets page.
            const QSize need = page->minimumSizeHint();
            const int height = page == &m_sheet->FieldView() ? 440 : 600;
            QVERIFY2(need.width() <= 960 && need.height() <= height,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(page->objectName()).arg(need.width()).arg(need.height())));
        }
    }

    void pagesShowTheirDefaults_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const QList<std::pair<const char*, const char*>> common = {{"MagFile", "MagData1.txt"},
                                                                   {"Zr1", "0"},
                                                                   {"Zr2", "30"},
                                                                   {"Rr1", "0"},
                                                                   {"Rr2", "30"},
                                                                   {"N_Zr", "12"},
                                                                   {"N_Rr", "30"},
                                                                   {"Report", ""}};
        // Eight boxes on two pages give 16 rows, and the six rows below bring the table to 22. The
        // page number goes into the row's name so that the names stay distinct.
        for (int page : {0, 1})
            for (const auto& [box, text] : common)
                QTest::addRow("page %d %s", page, box) << page << box << text;
        QTest::newRow("Br") << 0 << "BrFile"
                            << "Br.txt";
        QTest::newRow("Bz") << 0 << "BzFile"
                            << "Bz.txt";
        QTest::newRow("vector B") << 0 << "BvectFile"
                                  << "Bvect.txt";
        QTest::newRow("Plot Scale") << 0 << "PlotScale"
                                    << "1";
        QTest::newRow("BLines") << 1 << "BLinesFile"
                                << "BLines.txt";
        QTest::newRow("No. of Lines") << 1 << "NLines"
                                      << "8";
    }

    void pagesShowTheirDefaults()
    {
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QWidget* p = m_sheet->GetPage(page);
        // The report is a QPlainTextEdit, so Edit(), which looks for a QLineEdit, would end the
        // program on it.
        if (box == QStringLiteral("Report"))
            QCOMPARE(Find<QPlainTextEdit>(p, "Report")->toPlainText(), text);
        else
            QCOMPARE(Edit(p, box.toLatin1().constData())->text(), text);
        QCOMPARE(Find<QComboBox>(p, "Solver")->currentText(), QStringLiteral("Slices"));
    }

    void choicesStartUnselected()
    {
        // The radio buttons do not start empty: Br is the one chosen, and only Bz and the line
        // data box start unset.
        QVERIFY(Find<QRadioButton>(&m_sheet->Page1(), "BrRadio")->isChecked());
        QVERIFY(!Find<QRadioButton>(&m_sheet->Page1(), "BzRadio")->isChecked());
        QVERIFY(!Find<QCheckBox>(&m_sheet->Page2(), "UseLineData")->isChecked());
        // Two entries, with Exact at index 1. Other tests choose the solver by index, so a new
        // entry put before it would change what they test.
        QCOMPARE(Find<QComboBox>(&m_sheet->Page2(), "Solver")->count(), 2);
        QCOMPARE(Find<QComboBox>(&m_sheet->Page2(), "Solver")->itemText(1), QStringLiteral("Exact"));
    }

    void tabOrderFollowsThePageDesign_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
        // These ten controls open both pages in the same order; 7 more follow on B Field and 5 on
        // B Lines, for 17 and 15 stops. BzRadio is not in the list, so Tab is expected to pass it
        // by. After Report the list goes on, so Tab must leave that box and not type a tab into
        // it.
        const QStringList start = {"MagFile", "OpenFile", "Zr1", "Zr2", "Rr1", "Rr2", "N_Zr", "N_Rr", "Solver", "Run"};
        QTest::newRow("B Field") << 0 << start + QStringList{"BrFile", "BzFile",    "Report",   "BrRadio",
                                                             "Edit",   "PlotScale", "BvectFile"};
        QTest::newRow("B Lines") << 1 << start + QStringList{"BLinesFile", "Report", "NLines", "UseLineData", "Edit"};
    }

    void tabOrderFollowsThePageDesign()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        m_sheet->SetActivePage(page);
        m_sheet->activateWindow();
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // loop below uses it without a check.
        QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
        QWidget* p = m_sheet->GetPage(page);
        Edit(p, "MagFile")->setFocus();
        QStringList seen;
        // The name is noted before Tab is pressed, so the first entry is MagFile, where the focus
        // was set, and the Tab pressed on the last control is not looked at.
        for (int i = 0; i < order.size(); ++i) {
            seen << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, order);
    }

    void closingEndsTheSheet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK") << "OK" << true;
        QTest::newRow("Cancel") << "Cancel" << true;
        QTest::newRow("Escape") << "Escape" << true;
        QTest::newRow("close box") << "close" << true;
        // The counter-example: Enter while typing in a box must not press OK or any other button
        // that ends the sheet.
        QTest::newRow("Enter in a box") << "Enter" << false;
    }

    void closingEndsTheSheet()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        if (how == QStringLiteral("OK") || how == QStringLiteral("Cancel"))
            Button(m_sheet.get(), how.toLatin1().constData())->click();
        else if (how == QStringLiteral("Escape"))
            QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
        else if (how == QStringLiteral("close"))
            m_sheet->close();
        else
            QTest::keyClick(Edit(&m_sheet->Page2(), "Zr2"), Qt::Key_Return);
        // m_sheet still owns the sheet after it closes, so it can be asked whether it is visible.
        // Nothing was edited in the Magnets page, so no question about unsaved work stands in the
        // way.
        QCOMPARE(m_sheet->isVisible(), !closes);
    }

    void helpButtonAndF1ShowTheManual()
    {
        Button(m_sheet.get(), "Help")->click();
        QCOMPARE(m_platform->helpShown, 1);
        m_sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
        // The key goes to a text box and not to the sheet, which shows that F1 works while the
        // user types. The count goes from 1 to 2: one press shows the manual once.
        QTest::keyClick(Edit(&m_sheet->Page2(), "Zr1"), Qt::Key_F1);
        QCOMPARE(m_platform->helpShown, 2);
    }

    void helpWindowShowsTheManualAndTheVersion()
    {
        // The real platform is used here, not the fake one that only counts calls. ShowHelp must
        // come back while the window is still open, and the window must be a descendant of the
        // sheet; otherwise the lookups below would not be reached or would find nothing.
        QtPlatform platform;
        platform.ShowHelp(m_sheet.get());
        const auto* version = m_sheet->findChild<QLabel*>(QStringLiteral("HelpVersion"));
        QVERIFY(version != nullptr);
        QCOMPARE(version->text(), QStringLiteral("MorvantM " MORVANT_PROJECT_VERSION));
        QVERIFY(version->isVisible());
        const auto* browser = m_sheet->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        QVERIFY(browser != nullptr);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("The magnet data file")));
    }

    void fieldRunWritesTheFilesAndShowsTheCoilReport()
    {
        CPage1& page = m_sheet->Page1();
        m_sheet->SetActivePage(0);
        QVERIFY(RunPage(page));
        // value(0) gives an empty record when the list is empty, where messages[0] would be out of
        // range. The same form is used in all the tests that expect no message.
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
            QVERIFY2(!ReadAll(Path(name)).isEmpty(), name);
        QVERIFY(ReadAll(Path("Br.txt")).startsWith(" z| r"));
        const QString report = Find<QPlainTextEdit>(&page, "Report")->toPlainText();
        QVERIFY2(report.startsWith(QStringLiteral("Coil 1 : ----------\nZmin=-5.00 Zmax=5.00")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("Coil 2 : ")));
        QVERIFY(m_sheet->State().FieldDone);
        // Each kind of run sets only its own flag. The Plot page depends on this: its two buttons
        // each ask for a different run.
        QVERIFY(!m_sheet->State().LinesDone);
        QVERIFY(page.Picture().Count() > 0);
        // The picture is laid out in pixels for the page's size at the time of the run, so the two
        // sizes must agree right after it.
        QCOMPARE(page.Picture().Size().width, page.width());
        QCOMPARE(page.Picture().Size().height, page.height());
    }

    void slicesFarFromTheExactFieldAreSaid_data()
    {
        QTest::addColumn<int>("solver");
        QTest::addColumn<bool>("note");
        QTest::newRow("slices") << 0 << true;
        QTest::newRow("exact") << 1 << false;
    }

    void slicesFarFromTheExactFieldAreSaid()
    {
        QFETCH(int, solver);
        QFETCH(bool, note);
        CPage1& page = m_sheet->Page1();
        m_sheet->SetActivePage(0);
        // The row's number is the index in the Solver box: 0 is Slices, 1 is Exact. The exact
        // solver has nothing to be compared with, so its status must carry no note.
        Find<QComboBox>(&page, "Solver")->setCurrentIndex(solver);
        QVERIFY(RunPage(page));
        const QString status = Find<QLabel>(&page, "Status")->text();
        QVERIFY2(status.startsWith(QStringLiteral("Done: Br.txt, Bz.txt and Bvect.txt written.")), qPrintable(status));
        // The default grid has columns on the sheets (r = 3, 5, 10): the slices are far off there.
        QCOMPARE(status.contains(QStringLiteral("Note: the sliced model differs from the exact solver by up to")),
                 note);
        if (note)
            QVERIFY2(status.contains(QStringLiteral("% of |B|, at r = ")), qPrintable(status));
    }

    void emptyTracedLinesAreSaid()
    {
        // With the defaults the start points lie on z = Zr1 = 0, the mid-plane, where B points down
        // (out of the range) in and beside the ring: those lines are empty, and the status line
        // says which and why.
        CPage2& page = m_sheet->Page2();
        m_sheet->SetActivePage(1);
        QVERIFY(RunPage(page));
        const QString status = Find<QLabel>(&page, "Status")->text();
        QVERIFY2(status.startsWith(QStringLiteral("Done: BLines.txt written.")), qPrintable(status));
        // The count must be from 1 to 8, so a run in which every line came out would fail here.
        // The optional s admits one point or several, z is the 0 of the Zr1 box, and the $ makes
        // the reason the end of the status text.
        QVERIFY2(status.contains(QRegularExpression(QStringLiteral(
                     " [1-9] of 8 start points gave no line: start points? [0-9]+ \\(r [0-9.]+, z 0\\).*, where .*B "
                     "points out of the range, so the first step leaves it\\.$"))),
                 qPrintable(status));
    }

    void linesRunWritesTheFileAndTakesTheCountFromTheData()
    {
        CPage2& page = m_sheet->Page2();
        Find<QCheckBox>(&page, "UseLineData")->setChecked(true);
        QVERIFY(RunPage(page));
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        QVERIFY(ReadAll(Path("BLines.txt")).contains("next"));
        QVERIFY(Find<QPlainTextEdit>(&page, "Report")->toPlainText().startsWith(QStringLiteral("Coil 1 : ")));
        // The box held the default 8; with the line data in use, the count of 5 comes from the
        // magnet file and is written back to the box.
        QCOMPARE(Edit(&page, "NLines")->text(), QStringLiteral("5"));
        QVERIFY(m_sheet->State().LinesDone);
        QVERIFY(!m_sheet->State().FieldDone);
    }

    void fieldViewFollowsTheFileOfTheComputingPages()
    {
        CFieldViewPage& view = m_sheet->FieldView();
        QCOMPARE(view.MagnetFile(), QStringLiteral("MagData1.txt"));
        QVERIFY(QFile::copy(Path("MagData1.txt"), Path("Other.txt")));
        // A Run that reads a file makes it the view's.
        m_sheet->SetActivePage(0);
        // Only the first page's box is changed, so the view can have Other.txt only from the run.
        // Afterwards only the second page's box is changed, while that page is shown, so
        // Missing.txt can come only from the switch to the view. A name that cannot be read is
        // still taken over, and the view's message begins with it.
        Edit(&m_sheet->Page1(), "MagFile")->setText(QStringLiteral("Other.txt"));
        QVERIFY(RunPage(m_sheet->Page1()));
        QCOMPARE(view.MagnetFile(), QStringLiteral("Other.txt"));
        // Opening the view takes the box of the computing page shown last.
        m_sheet->SetActivePage(1);
        Edit(&m_sheet->Page2(), "MagFile")->setText(QStringLiteral("Missing.txt"));
        m_sheet->SetActivePage(3);
        QCOMPARE(view.MagnetFile(), QStringLiteral("Missing.txt"));
        QVERIFY(view.Message().startsWith(QStringLiteral("Missing.txt")));
    }

    void equalFluxLinesComeFromTheLinesChoice()
    {
        CPage2& page = m_sheet->Page2();
        auto* lines = Find<QComboBox>(&page, "Lines");
        auto* useLineData = Find<QCheckBox>(&page, "UseLineData");
        QCOMPARE(lines->count(), 2);
        QCOMPARE(lines->currentText(), QStringLiteral("Traced"));
        QVERIFY(useLineData->isEnabled());

        // Refused before anything is written: the old file and picture stay.
        WriteAll(Path("BLines.txt"), "old\n");
        // This copy is compared with the picture after the refused run; the list of drawing steps
        // must be the same, step for step.
        const std::vector<DrawOp> oldPicture = page.Picture().Ops();
        lines->setCurrentIndex(1);
        QVERIFY(!useLineData->isEnabled());
        Edit(&page, "NLines")->setText(QStringLiteral("0"));
        // RunPage returns true here although the run is refused, so the single message and the
        // untouched file are what prove the refusal.
        QVERIFY(RunPage(page));
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(m_platform->messages[0].text.contains(QStringLiteral("at least 1")),
                 qPrintable(m_platform->messages[0].text));
        QCOMPARE(ReadAll(Path("BLines.txt")), QByteArray("old\n"));
        QVERIFY(page.Picture().Ops() == oldPicture);
        QVERIFY(!m_sheet->State().LinesDone);
        // The list collects messages until a test empties it, and the check after the next run
        // wants it empty.
        m_platform->messages.clear();

        // No. of Lines levels, every line followed by "next", drawn over the coils in the frame.
        Edit(&page, "NLines")->setText(QStringLiteral("6"));
        QVERIFY(RunPage(page));
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        // The file ends with a line break, so split() yields one empty piece after the last
        // record. That piece is the 1 taken off in the LineTo check below, and the 6 are the
        // "next" records. With 600 points in the 6 lines there would be 606 records and 607
        // pieces: 607 - 1 - 6 = 600.
        const QList<QByteArray> records = ReadAll(Path("BLines.txt")).split('\n');
        QCOMPARE(records.count("next"), 6);
        QVERIFY(Find<QLabel>(&page, "Status")->text().contains(QStringLiteral("6 equal-flux line(s) at 6 level(s)")));
        QVERIFY(m_sheet->State().LinesDone);
        int lineTos = 0;
        for (const DrawOp& op : page.Picture().Ops())
            lineTos += op.kind == DrawOp::Kind::LineTo;
        QCOMPARE(lineTos, records.size() - 1 - 6);  // one per point record
        const QRgb blue = qRgb(0, 0, 255);
        // The controls stand at the left of the page, so only its right half is searched. The
        // picture is taken from the painted page, which shows that the steps reach the screen and
        // not only the list.
        QVERIFY(CountColour(page.grab().toImage(), QRect(page.width() / 2, 0, page.width() / 2, page.height()), blue) >
                100);

        // The choice stays with the page; back to traced lines, the line data may be used again.
        lines->setCurrentIndex(0);
        QVERIFY(useLineData->isEnabled());
    }

    void solverChoiceIsKeptPerPageAndReachesTheRun()
    {
        Find<QComboBox>(&m_sheet->Page1(), "Solver")->setCurrentIndex(1);
        QVERIFY(RunPage(m_sheet->Page1()));
        // State() holds the solver of the last run, whichever page made it, while each page keeps
        // its own choice. After the second run the state must be back at Slices although the first
        // page still says Exact.
        QVERIFY(m_sheet->State().Solver == SolverKind::Exact);
        QCOMPARE(Find<QComboBox>(&m_sheet->Page2(), "Solver")->currentText(), QStringLiteral("Slices"));
        QVERIFY(RunPage(m_sheet->Page2()));
        QVERIFY(m_sheet->State().Solver == SolverKind::Slices);
    }

    void aBoxThatIsNotANumberRefusesTheRun_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("laterBox");  // also bad, but later in the exchange order
        // The text is a 3 and a capital letter O: a number reader that stops at the first bad
        // character would take it for 3. In the same way "12." , "2.5" in a count, "1,5" and an
        // empty box must be refused whole, not read in part.
        QTest::newRow("z bound") << 0 << "Zr2"
                                 << "3O"
                                 << "ZRange (second box)"
                                 << "";
        // Two boxes are bad in this row. Exactly one message is expected and it must name N_Zr, so
        // the reading of the boxes has to stop at the first bad one.
        QTest::newRow("first of two") << 0 << "N_Zr"
                                      << "12."
                                      << "N_Zr"
                                      << "PlotScale";
        QTest::newRow("grid count") << 0 << "N_Rr"
                                    << "2.5"
                                    << "N_Rr"
                                    << "";
        QTest::newRow("plot scale") << 0 << "PlotScale"
                                    << ""
                                    << "Plot Scale"
                                    << "";
        QTest::newRow("r bound") << 1 << "Rr1"
                                 << "1,5"
                                 << "RRange (first box)"
                                 << "NLines";
        QTest::newRow("line count") << 1 << "NLines"
                                    << "eight"
                                    << "No. of Lines"
                                    << "";
    }

    void aBoxThatIsNotANumberRefusesTheRun()
    {
        QFETCH(int, page);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, laterBox);
        m_sheet->SetActivePage(page);
        m_sheet->activateWindow();
        // The test ends by asking which box has the keyboard focus, and hasFocus() is true only in
        // the active window.
        QVERIFY(QTest::qWaitForWindowActive(m_sheet.get()));
        // The cast holds for pages 0 and 1 alone, the only ones the rows use; the other pages are
        // not computing pages.
        auto* p = static_cast<CRunPage*>(m_sheet->GetPage(page));
        QLineEdit* edit = Edit(p, box.toLatin1().constData());
        edit->setText(text);
        if (!laterBox.isEmpty())
            Edit(p, laterBox.toLatin1().constData())->setText(QStringLiteral("x"));
        Button(p, "Run")->click();
        // There is no wait between the click and this check: the refusal must happen within the
        // click itself, before any run starts.
        QVERIFY(!p->IsRunning());
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(m_platform->messages[0].text.startsWith(label + QStringLiteral(": \"") + text + QStringLiteral("\"")),
                 qPrintable(m_platform->messages[0].text));
        QVERIFY(edit->hasFocus());
        QVERIFY(!QFile::exists(Path("Br.txt")) && !QFile::exists(Path("BLines.txt")));
        QVERIFY(!m_sheet->State().FieldDone && !m_sheet->State().LinesDone);
        // The state takes the file's name only from a run that was accepted, so a refusal must
        // leave it empty, just as it must leave both flags unset.
        QVERIFY(m_sheet->State().MagFileName.empty());
    }

    void aBadMagnetFileIsReportedAndNothingIsDone()
    {
        WriteAll(Path("Bad.txt"), "2\n-5 5 0 3 40 1 -9550\n-5 5 5 x 40 1 9550\n");
        CPage1& page = m_sheet->Page1();
        Edit(&page, "MagFile")->setText(QStringLiteral("Bad.txt"));
        Button(&page, "Run")->click();
        QVERIFY(!page.IsRunning());
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(m_platform->messages[0].text.contains(QStringLiteral("Bad.txt:3")),
                 qPrintable(m_platform->messages[0].text));
        QVERIFY(m_platform->messages[0].kind == MessageKind::Warning);
        QVERIFY(!m_sheet->State().FieldDone);
        QVERIFY(m_sheet->State().MagFileName.empty());
        QVERIFY(!QFile::exists(Path("Br.txt")));
    }

    void plotGuardsSendTheUserToTheRunFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("page");
        QTest::newRow("B-Lines") << "BLines"
                                 << "B Lines must be executed first!"
                                 << "B Lines" << 1;
        QTest::newRow("B-Vector") << "BVector"
                                  << "B Field must be executed first!"
                                  << "B Vector" << 0;
    }

    void plotGuardsSendTheUserToTheRunFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, page);
        m_sheet->SetActivePage(2);
        // No run has been made in this test, so either button must show its message, turn to the
        // page whose run is needed and draw nothing. The page is 1 for B-Lines and 0 for B-Vector,
        // and the message is a plain one, not a warning as for a bad file.
        Button(&m_sheet->Page3(), button.toLatin1().constData())->click();
        QCOMPARE(m_platform->messages.size(), 1);
        QCOMPARE(m_platform->messages[0].text, text);
        QCOMPARE(m_platform->messages[0].caption, caption);
        QVERIFY(m_platform->messages[0].kind == MessageKind::Plain);
        QCOMPARE(m_sheet->GetActiveIndex(), page);
        QCOMPARE(m_sheet->Page3().Picture().Count(), std::size_t(0));
    }

    // At the window's first size every frame and label of every picture lies inside its page,
    // right of the page's controls.
    void picturesAfterBothRunsFitTheirPages()
    {
        QVERIFY(RunPage(m_sheet->Page1()));
        QVERIFY(RunPage(m_sheet->Page2()));
        CPage3& plot = m_sheet->Page3();
        m_sheet->SetActivePage(2);
        struct Case {
            CPropertyPage* page;
            const char* button;
        };
        // The Plot page has one picture that its two buttons fill in turn, so it comes twice in
        // the list and its button is pressed just before the check. The computing pages need no
        // press: their runs above drew the pictures.
        for (const Case& c : {Case{&m_sheet->Page1(), nullptr}, Case{&m_sheet->Page2(), nullptr}, Case{&plot, "BLines"},
                              Case{&plot, "BVector"}}) {
            if (c.button != nullptr)
                Button(&plot, c.button)->click();
            QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
            const DisplayList& picture = c.page->Picture();
            QVERIFY(picture.Count() > 0);
            QCOMPARE(picture.Size().width, c.page->width());
            int controlsRight = 0;
            // The right edge of the page's controls is the largest right edge of its visible
            // direct children. isVisibleTo() asks whether a child would show if its page did;
            // isVisible() would be false for every child of a page that is not in front, and the
            // edge would stay 0.
            for (QWidget* w : c.page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w->isVisibleTo(c.page))
                    controlsRight = std::max(controlsRight, w->geometry().right());
            // right() is the last pixel column of a control, so the free area begins one further.
            // With controls ending at 300, the first allowed column is 301.
            const QRect inside = c.page->rect().adjusted(controlsRight + 1, 0, 0, 0);
            int frames = 0;
            for (const DrawOp& op : picture.Ops()) {
                if (op.kind == DrawOp::Kind::Rect) {
                    ++frames;
                    QVERIFY2(inside.contains(QPoint(op.x1, op.y1)) && inside.contains(QPoint(op.x2, op.y2)),
                             qPrintable(QStringLiteral("%1: frame (%2, %3)-(%4, %5) outside (%6, 0)-(%7, %8)")
                                            .arg(c.page->Title())
                                            .arg(op.x1)
                                            .arg(op.y1)
                                            .arg(op.x2)
                                            .arg(op.y2)
                                            .arg(controlsRight)
                                            .arg(c.page->width())
                                            .arg(c.page->height())));
                } else if (op.kind == DrawOp::Kind::Text) {
                    // A text step stores only the upper left corner, so the label's width and
                    // height are worked out from the page's font. This assumes that the label is
                    // painted in that same font.
                    const QRect text(op.x1, op.y1,
                                     c.page->fontMetrics().horizontalAdvance(QString::fromStdString(op.text)),
                                     c.page->fontMetrics().height());
                    QVERIFY2(inside.contains(text), qPrintable(c.page->Title() + QStringLiteral(": label ") +
                                                               QString::fromStdString(op.text)));
                }
            }
            // Each picture must hold exactly one Rect step, its frame. Drawing anything else, a
            // coil for instance, as a Rect would be counted as a second frame and fail here.
            QCOMPARE(frames, 1);
        }
    }

    void theDrawingSurvivesRepaintsResizesAndPageSwitches()
    {
        CPage2& page = m_sheet->Page2();
        QVERIFY(RunPage(page));
        const std::vector<DrawOp> before = page.Picture().Ops();
        const QRgb blue = qRgb(0, 0, 255);
        // The right half; taking the width as a difference keeps the last column when the page's
        // width is odd. A page 801 wide gives a start of 400 and a width of 401.
        const QRect drawing(page.width() / 2, 0, page.width() - page.width() / 2, page.height());
        QVERIFY(CountColour(page.grab().toImage(), drawing, blue) > 100);

        m_sheet->SetActivePage(2);
        // The resize comes while another page is in front. The drawing steps must still be the
        // same afterwards: they are recorded by the run, not worked out again for the new size.
        m_sheet->resize(m_sheet->width() + 80, m_sheet->height() + 40);
        QTest::qWait(50);
        m_sheet->SetActivePage(1);
        page.repaint();
        QVERIFY(page.Picture().Ops() == before);
        // The area grows by the same 80 and 40 as the sheet. CountColour clips it to the image, so
        // it does no harm if the page grew by less.
        QVERIFY(CountColour(page.grab().toImage(), drawing.adjusted(0, 0, 80, 40), blue) > 100);
    }

    void openFileTakesTheBareNameAndTheFolder()
    {
        CPage2& page = m_sheet->Page2();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("other")));
        QVERIFY(QFile::copy(Path("MagData1.txt"), Path("other/MagData2.txt")));
        Edit(&page, "Zr2")->setText(QStringLiteral("25"));

        // Cancelled: nothing changes.
        m_platform->openAnswer.clear();
        // An empty answer from the fake platform stands for a cancelled dialog.
        Button(&page, "OpenFile")->click();
        // Folders are compared as QDir values and not as strings, so another spelling of the same
        // folder does not fail the test.
        QCOMPARE(QDir(m_platform->openFolderAsked), QDir(m_dir->path()));
        QCOMPARE(m_platform->openFilterAsked,
                 QStringLiteral("Magnet data files (*.txt);;Design files (*.toml);;All files (*)"));
        QCOMPARE(Edit(&page, "MagFile")->text(), QStringLiteral("MagData1.txt"));
        QCOMPARE(QDir::current(), QDir(m_dir->path()));

        // Confirmed: the bare name, the chosen folder as working folder, the typed text kept.
        m_platform->openAnswer = Path("other/MagData2.txt");
        Button(&page, "OpenFile")->click();
        QCOMPARE(Edit(&page, "MagFile")->text(), QStringLiteral("MagData2.txt"));
        QCOMPARE(QDir::current(), QDir(Path("other")));
        QCOMPARE(Edit(&page, "Zr2")->text(), QStringLiteral("25"));
        // Open File changes only the box of the page it was pressed on. The working folder is
        // shared by the whole program, though, so the first page's bare name is now looked up in
        // the new folder as well.
        QCOMPARE(Edit(&m_sheet->Page1(), "MagFile")->text(), QStringLiteral("MagData1.txt"));

        // The bare name resolves: Run reads the file and writes its output next to it.
        Edit(&page, "Zr2")->setText(QStringLiteral("30"));
        QVERIFY(RunPage(page));
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        // The page writes to a bare file name, so the output lands in the working folder, which is
        // now the folder of the chosen file.
        QVERIFY(QFile::exists(Path("other/BLines.txt")));
    }

    void editOpensTheFileOrSaysWhyNot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << "MagData1.txt" << true << true << "";
        // The space, the semicolon and the ampersand are legal in this file name but would split
        // it into several words or commands if it passed through a shell.
        QTest::newRow("a name a shell would split") << "a b;rm -f x&.txt" << true << true << "";
        QTest::newRow("nothing opens it") << "MagData1.txt" << true << false << "No program was found";
        QTest::newRow("missing file") << "Missing.txt" << false << true << "does not exist";
        QTest::newRow("empty box") << "" << false << true << "No magnet data file";
    }

    void editOpensTheFileOrSaysWhyNot()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(bool, starts);
        QFETCH(QString, message);
        // MagData1.txt is already there from init() and is left alone; only the odd name has to be
        // made. The rows with a missing file or an empty box must not create one.
        if (exists && !QFile::exists(Path(name)))
            WriteAll(Path(name), "0\n");
        m_platform->editorStarts = starts;
        CPage1& page = m_sheet->Page1();
        Edit(&page, "MagFile")->setText(name);
        Button(&page, "Edit")->click();
        // The editor gets the whole name as one path, whatever characters it holds.
        QCOMPARE(m_platform->edited, exists ? QStringList{QFileInfo(Path(name)).absoluteFilePath()} : QStringList{});
        if (message.isEmpty()) {
            QVERIFY(m_platform->messages.isEmpty());
        } else {
            QCOMPARE(m_platform->messages.size(), 1);
            QVERIFY2(m_platform->messages[0].text.contains(message), qPrintable(m_platform->messages[0].text));
        }
    }

    void cancelStopsTheRunAndKeepsTheOldFiles()
    {
        // With known text in all three output files, any early write would show, even to a file
        // that the run had not yet finished.
        for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
            WriteAll(Path(name), "old\n");
        WriteSlowMagnet(QStringLiteral("Slow.txt"));
        CPage1& page = m_sheet->Page1();
        m_sheet->SetActivePage(0);
        const std::vector<DrawOp> oldPicture = page.Picture().Ops();
        Edit(&page, "MagFile")->setText(QStringLiteral("Slow.txt"));
        Edit(&page, "N_Zr")->setText(QStringLiteral("400"));
        Edit(&page, "N_Rr")->setText(QStringLiteral("400"));
        Button(&page, "Run")->click();
        // The test needs the run to last beyond this line and the 200 ms below. The 400 in both
        // grid boxes, against 12 and 30 by default, and the 4000 in the file see to that; making
        // either smaller could let the run end before it is cancelled.
        QVERIFY(page.IsRunning());

        // While it runs nothing else can start a run, a plot or a change of the working folder.
        QVERIFY(!Button(&page, "Run")->isEnabled());
        QVERIFY(!Button(&page, "OpenFile")->isEnabled());
        QVERIFY(!Button(&m_sheet->Page2(), "Run")->isEnabled());
        QVERIFY(!Button(&m_sheet->Page3(), "BLines")->isEnabled());
        QVERIFY(!Button(&m_sheet->Page3(), "BVector")->isEnabled());
        QVERIFY(Button(&page, "CancelRun")->isVisible());

        // Waits with events handled, so that the cancel meets a run in full progress and not one
        // about to start.
        QTest::qWait(200);
        Button(&page, "CancelRun")->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.IsRunning(); }, 120000));
        for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
            QCOMPARE(ReadAll(Path(name)), QByteArray("old\n"));
        QVERIFY(!m_sheet->State().FieldDone);
        // A cancelled run must leave the state as if it had never been started, or the Plot page
        // would let the user draw results that do not exist.
        QVERIFY(m_sheet->State().MagFileName.empty());
        QVERIFY(page.Picture().Ops() == oldPicture);
        QVERIFY(m_platform->messages.isEmpty());
        QVERIFY(Find<QLabel>(&page, "Status")->text().contains(QStringLiteral("cancelled")));
        QVERIFY(Button(&page, "Run")->isEnabled());
        QVERIFY(Button(&m_sheet->Page3(), "BVector")->isEnabled());
        QDir folder(m_dir->path());
        // The five are MagData1.txt from init(), Slow.txt and the three old output files. A
        // temporary file of the cancelled run would make six.
        QCOMPARE(folder.entryList(QDir::Files).size(), 5);  // no temporary file left behind
    }

    void closingDuringARunStopsIt()
    {
        for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
            WriteAll(Path(name), "old\n");
        WriteSlowMagnet(QStringLiteral("Slow.txt"));
        CPage1& page = m_sheet->Page1();
        Edit(&page, "MagFile")->setText(QStringLiteral("Slow.txt"));
        Edit(&page, "N_Zr")->setText(QStringLiteral("400"));
        Button(&page, "Run")->click();
        QVERIFY(page.IsRunning());
        m_sheet->close();
        // Nothing waits between close() and this check, so closing has to stop the run and see it
        // end before it returns. Otherwise the sheet could be destroyed while the run still used
        // it.
        QVERIFY(!page.IsRunning());
        QVERIFY(!m_sheet->isVisible());
        QCOMPARE(ReadAll(Path("Br.txt")), QByteArray("old\n"));
    }

    void closingAsksAboutUnsavedMagnets_data()
    {
        // The answer travels as an int, which needs no registration with Qt's type system, and is
        // cast back to the enum in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << int(UnsavedAnswer::Cancel) << false;
        QTest::newRow("discard") << int(UnsavedAnswer::Discard) << true;
        QTest::newRow("save") << int(UnsavedAnswer::Save) << true;
    }

    void closingAsksAboutUnsavedMagnets()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        const QByteArray before = ReadAll(Path("MagData1.txt"));
        m_sheet->SetActivePage(4);  // the editor shows the computing pages' file
        MagnetEditor& editor = m_sheet->Editor();
        QCOMPARE(editor.FilePath(), Path("MagData1.txt"));
        QCOMPARE(m_sheet->GetPageTitle(4), QStringLiteral("Magnets"));
        auto& table = editor.Magnets();
        // setData() returns false for a value the table refuses, so the QVERIFY also shows that
        // the edit was taken. The star in the page's title is what marks the unsaved change.
        QVERIFY(table.setData(table.index(1, MagnetTableModel::OuterRadius), QStringLiteral("11")));
        QCOMPARE(m_sheet->GetPageTitle(4), QStringLiteral("Magnets *"));

        m_platform->unsavedAnswer = static_cast<UnsavedAnswer>(answer);
        m_sheet->close();
        QCOMPARE(m_platform->unsavedAsked.size(), 1);
        QCOMPARE(m_sheet->isVisible(), !closes);
        const bool saved = answer == int(UnsavedAnswer::Save);
        // The file must differ from its old bytes exactly when the answer was Save: the comparison
        // is true for Cancel and Discard, false for Save.
        QCOMPARE(ReadAll(Path("MagData1.txt")) == before, !saved);
        if (saved)
            QCOMPARE(ReadMagnetDocument(Path("MagData1.txt").toStdString()).Coils.Coils[1].Rmax, 11.0);
        // Every way of closing asks.
        if (!closes) {
            // Only after Cancel is the sheet still open to be closed in other ways. The first
            // close(), OK and Escape make three questions in all, each answered with Cancel, so
            // the sheet is still there at the end.
            Button(m_sheet.get(), "OK")->click();
            QTest::keyClick(m_sheet.get(), Qt::Key_Escape);
            QCOMPARE(m_platform->unsavedAsked.size(), 3);
            QVERIFY(m_sheet->isVisible());
        }
    }

    void theComputingPagesReadTheMagnetsTheEditorSaved()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("designs")));
        m_sheet->SetActivePage(4);
        MagnetEditor& editor = m_sheet->Editor();
        auto& table = editor.Magnets();
        QCOMPARE(table.rowCount(), 2);
        editor.MagnetView()->setCurrentIndex(table.index(1, 0));
        // The table starts with rows 0 and 1. The copy of the selected row 1 becomes row 2, which
        // the next lines edit and which the report later calls Coil 3, since it counts from 1.
        Button(&editor, "DuplicateMagnet")->click();
        QVERIFY(table.setData(table.index(2, MagnetTableModel::ZFrom), QStringLiteral("5")));
        QVERIFY(table.setData(table.index(2, MagnetTableModel::ZTo), QStringLiteral("7")));
        QVERIFY(table.setData(table.index(2, MagnetTableModel::MaterialColumn), QStringLiteral("N52")));
        // A subfolder is chosen on purpose: the pages will hold only the bare name Stack.txt,
        // which can be found only if saving also moves the working folder there.
        m_platform->saveAnswer = Path("designs/Stack.txt");
        Button(&editor, "SaveMagnetsAs")->click();
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));

        // Both computing pages name the saved file, in its folder, as Open File would.
        for (CRunPage* page : {static_cast<CRunPage*>(&m_sheet->Page1()), static_cast<CRunPage*>(&m_sheet->Page2())})
            QCOMPARE(Edit(page, "MagFile")->text(), QStringLiteral("Stack.txt"));
        QCOMPARE(QDir::current(), QDir(Path("designs")));
        QVERIFY(RunPage(m_sheet->Page2()));
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        const QString report = Find<QPlainTextEdit>(&m_sheet->Page2(), "Report")->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("Coil 3 : ----------\nZmin=5.00 Zmax=7.00")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("NI=11578.52")));  // N52 toward +z
        QVERIFY(QFile::exists(Path("designs/BLines.txt")));
        m_sheet->SetActivePage(4);
        // Set the variable to a file name to get a picture of the sheet from this test; left unset
        // or empty, nothing is saved.
        const QString shot = qEnvironmentVariable("MORVANT_SHEET_SHOT");
        if (!shot.isEmpty())
            m_sheet->grab().save(shot);
    }

    void aDesignSavedByTheEditorIsWhatTheComputingPagesRun()
    {
        m_sheet->SetActivePage(4);
        MagnetEditor& editor = m_sheet->Editor();
        auto& table = editor.Magnets();
        QVERIFY(table.setData(table.index(1, MagnetTableModel::MaterialColumn), QStringLiteral("N52")));
        QVERIFY(table.setData(table.index(1, MagnetTableModel::Name), QStringLiteral("ring")));
        // The editor had opened a .txt data file. Saving under a .toml name must turn it into a
        // design, which is why the format is checked below.
        m_platform->saveAnswer = Path("Stack.toml");
        Button(&editor, "SaveMagnetsAs")->click();
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        QCOMPARE(editor.FileFormat(), MagnetEditor::Format::Design);
        QVERIFY(editor.findChild<QLabel*>(QStringLiteral("FileName"))->text() ==
                QStringLiteral("Stack.toml (design file, lengths in cm)"));

        // The pages name the design file and compute the ring as the grade it names.
        for (CRunPage* page : {static_cast<CRunPage*>(&m_sheet->Page1()), static_cast<CRunPage*>(&m_sheet->Page2())})
            QCOMPARE(Edit(page, "MagFile")->text(), QStringLiteral("Stack.toml"));
        QVERIFY(RunPage(m_sheet->Page2()));
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        const QString report = Find<QPlainTextEdit>(&m_sheet->Page2(), "Report")->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("NI=11578.52")), qPrintable(report));  // N52 toward +z
        // Each page names the file with its kind and the unit of its lengths, the editor's words;
        // a design keeps its own unit whatever the menu says.
        m_sheet->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        QCOMPARE(m_sheet->Page1().FileUnitText(), QStringLiteral("(design file, lengths in cm)"));
        QCOMPARE(m_sheet->Page2().FileUnitText(), QStringLiteral("(design file, lengths in cm)"));
        QCOMPARE(m_sheet->Page3().FileText(), QStringLiteral("Stack.toml (design file, lengths in cm)"));
        QCOMPARE(Find<QLabel>(&m_sheet->FieldView(), "MagFile")->text(),
                 QStringLiteral("Stack.toml (design file, lengths in cm)"));
    }

    // The computing pages' word on the named file follows the file as it is written, and says
    // why a missing or broken one cannot be read, before any Run.
    // A long status or file message wraps within the page's column: the column, and the pictures
    // right of it, stay where they were.
    void longMessagesDoNotWidenTheColumn()
    {
        m_sheet->SetActivePage(0);
        CRunPage& page = m_sheet->Page1();
        QApplication::processEvents();
        auto* report = Find<QPlainTextEdit>(&page, "Report");
        const int right = report->geometry().right();
        // 15 characters 40 times make a text of 600, far more than a line of the column holds. The
        // file name below is 160 characters with no space to break at.
        const QString text = QStringLiteral("a long message ").repeated(40);
        Find<QLabel>(&page, "Status")->setText(text);
        Edit(&page, "MagFile")->setText(QStringLiteral("a-very-long-file-name-that-is-not-there-").repeated(4));
        report->setPlainText(text);
        QApplication::processEvents();
        // Layout work may be put off until later; this has it done now, so that the edge compared
        // next is the one with the long texts in place.
        page.layout()->activate();
        QCOMPARE(report->geometry().right(), right);
    }

    void fileLabelsFollowTheFileOnDisk()
    {
        auto write = [&](const QString& name, const QByteArray& text) {
            // QSaveFile writes to a temporary file and renames it over the old one on commit().
            // Qt's file watcher stops following a file that is replaced like this, so the page has
            // to keep noticing changes after the first one: the test writes Pot.toml twice more.
            QSaveFile f(Path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            QVERIFY(f.commit());  // a new file renamed over the old, as editors save
        };
        const QByteArray magnet = "[[magnet]]\nr = [0, 10]\nz = [0, 6]\nbr = 1.2\nmagnetisation = \"+z\"\n";
        write(QStringLiteral("Pot.toml"), "unit = \"cm\"\n" + magnet);
        CRunPage& page = m_sheet->Page1();
        Edit(&page, "MagFile")->setText(QStringLiteral("Pot.toml"));
        QCOMPARE(page.FileUnitText(), QStringLiteral("(design file, lengths in cm)"));
        write(QStringLiteral("Pot.toml"), "unit = \"mm\"\n" + magnet);
        // A change of the box shows at once and can be compared directly, but a change on disk
        // reaches the page through the event loop, so these checks try again until the label is
        // right or the time is up.
        QTRY_COMPARE(page.FileUnitText(), QStringLiteral("(design file, lengths in mm)"));
        write(QStringLiteral("Pot.toml"), "unit = \"mm\"\n[[magnet]]\nr = [0, 10]\n");
        QTRY_VERIFY2(page.FileUnitText().startsWith(QStringLiteral("(cannot be read: ")) &&
                         page.FileUnitText().contains(QStringLiteral("Pot.toml")),
                     qPrintable(page.FileUnitText()));
        // The file does not exist yet. Its creation just below must be noticed too, although there
        // was no file to watch when the name was typed.
        Edit(&page, "MagFile")->setText(QStringLiteral("Later.txt"));
        QCOMPARE(page.FileUnitText(), QStringLiteral("(cannot be read: no such file)"));
        write(QStringLiteral("Later.txt"), "1\n-5 5 0 3 4x 1 9550\n");
        QTRY_VERIFY2(page.FileUnitText().startsWith(QStringLiteral("(cannot be read: Later.txt:2: coil 1, Nz:")),
                     qPrintable(page.FileUnitText()));
        write(QStringLiteral("Later.txt"), "1\n-5 5 0 3 40 1 9550\n");
        QTRY_COMPARE(page.FileUnitText(), QStringLiteral("(magnet data file, lengths in cm)"));
    }

    // The Field View previews the Magnets page's unsaved edits, marked so; once saved it shows
    // the file again.
    void fieldViewPreviewsUnsavedEdits()
    {
        MagnetEditor& editor = m_sheet->Editor();
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.toml"), Path("Pair.toml")));
        QVERIFY(editor.Open(Path("Pair.toml")));
        auto& table = editor.Magnets();
        QVERIFY(table.setData(table.index(1, MagnetTableModel::OuterRadius), QStringLiteral("12")));
        QVERIFY(editor.IsModified());
        m_sheet->SetActivePage(3);
        CFieldViewPage& view = m_sheet->FieldView();
        QVERIFY(view.ShowsUnsaved());
        QVERIFY2(Find<QLabel>(&view, "MagFile")->text().endsWith(QStringLiteral("unsaved edits of the Magnets page")),
                 qPrintable(Find<QLabel>(&view, "MagFile")->text()));
        QCOMPARE(view.Message(), QString());
        // The reference comes from the document in the editor's memory, not from the file, so the
        // view agrees with it only if it really computes the unsaved radius. The tolerance is
        // taken from |B| and not from Bz, which can be close to zero where |B| is not.
        const FieldEvaluator edited(editor.Document(), SolverKind::Exact);
        view.ProbeAt(11, 0);
        QVERIFY(view.ProbeSample());
        QVERIFY(std::fabs(view.ProbeSample()->Bz - edited.At(11, 0).Bz) <= 1e-9 * edited.At(11, 0).Bmag);
        // Saved: the computing pages name the file and the view reads it, no longer marked.
        m_sheet->SetActivePage(4);
        QVERIFY(editor.Save());
        m_sheet->SetActivePage(3);
        // The view must turn from the preview to the saved file by itself; that may take a few
        // rounds of the event loop, so the check is repeated.
        QTRY_VERIFY(!view.ShowsUnsaved());
        QCOMPARE(Find<QLabel>(&view, "MagFile")->text(), QStringLiteral("Pair.toml (design file, lengths in cm)"));
    }

    void theUnitsMenuChoosesUnitsThatAreKept()
    {
        QCOMPARE(m_sheet->CurrentUnits(), Units{});
        // Looks the action up in whatever sheet m_sheet holds at the time of the call, not in the
        // one it held here. That lets the same helper be used on the second sheet below.
        auto action = [&](const char* name) {
            auto* a = m_sheet->findChild<QAction*>(QString::fromLatin1(name));
            if (a == nullptr)
                qFatal("no action %s", name);
            return a;
        };
        QVERIFY(action("Length_cm")->isChecked());
        QVERIFY(action("Field_G")->isChecked());
        QSignalSpy changed(m_sheet.get(), &CPSheet::unitsChanged);
        action("Length_mm")->trigger();
        action("Field_kG")->trigger();
        // One signal for each unit changed: choosing mm and then kG makes two.
        QCOMPARE(changed.size(), 2);
        const Units chosen{LengthUnit::Millimetre, FieldUnit::Kilogauss};
        QCOMPARE(m_sheet->CurrentUnits(), chosen);
        QVERIFY(action("Length_mm")->isChecked() && !action("Length_cm")->isChecked());
        // The editor labels its lengths with the unit; the numbers stay.
        auto& table = m_sheet->Editor().Magnets();
        QCOMPARE(table.headerData(MagnetTableModel::OuterRadius, Qt::Horizontal).toString(),
                 QStringLiteral("Outer radius\n(mm)"));
        // So does the field view, with its field in kG.
        QCOMPARE(m_sheet->FieldView().CurrentUnits(), chosen);
        QCOMPARE(m_sheet->FieldView().Plot()->xAxis->label(), QStringLiteral("r (mm)"));
        // A magnet data file is read in the length unit, and its pages say so.
        QCOMPARE(m_sheet->Page2().FileUnitText(), QStringLiteral("(magnet data file, lengths in mm)"));

        // The next start of the program has them.
        m_sheet.reset();
        m_sheet = std::make_unique<CPSheet>(QString::fromLatin1(kSheetCaption), nullptr, 1, *m_platform);
        QCOMPARE(m_sheet->CurrentUnits(), chosen);
        QVERIFY(action("Field_kG")->isChecked());
        QCOMPARE(m_sheet->Editor().CurrentUnits(), chosen);
        QCOMPARE(m_sheet->FieldView().CurrentUnits(), chosen);
    }

    void theManualListsEveryMaterialWithItsNominalRemanence()
    {
        const QByteArray manual = ReadAll(QStringLiteral(":/help/manual.html"));
        QVERIFY(manual.contains("<b>nominal</b>"));
        // A material added to the list or given another remanence needs the same change in the
        // manual. The row must match byte for byte, with the number written the way
        // RoundTripNumber writes it. The name is copied with its length, so it needs no
        // terminating zero.
        for (const Material& m : Materials()) {
            const QByteArray row = "<tr><td>" + QByteArray(m.Name.data(), static_cast<qsizetype>(m.Name.size())) +
                                   "</td><td>" + QByteArray::fromStdString(RoundTripNumber(m.Br)) + "</td>";
            QVERIFY2(manual.contains(row), row.constData());
        }
    }

    void thePictureCanBeSaved_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");
        // The first four bytes of every PNG file. The hex escape stops before the P, which is not
        // a hex digit. Looking at the content shows that the picture was saved in the chosen
        // format and not merely under its suffix.
        QTest::newRow("PNG") << "lines.png" << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "lines.svg" << QByteArray("<?xml");
    }

    void thePictureCanBeSaved()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        CPage2& page = m_sheet->Page2();
        QVERIFY(RunPage(page));
        m_platform->saveAnswer = Path(file);
        page.SavePicture(QFileInfo(file).suffix());
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.value(0).text));
        QVERIFY(ReadAll(Path(file)).startsWith(start));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // On Unix, QApplication sets the C library's locale from the user's environment, so this has
    // to come after it. Otherwise C number functions could read and write a decimal comma, and the
    // files and texts compared in the tests would depend on the machine.
    std::setlocale(LC_NUMERIC, "C");
    AppTest test;
    // qExec returns 0 when all tests pass and the number of failures otherwise, so the exit code
    // tells the caller how it went.
    return QTest::qExec(&test, argc, argv);
}

#include "AppTest.moc"
