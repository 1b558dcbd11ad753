// The field view's Study tab on the offscreen platform: its CSV is the sweep command's to the
// byte, one parameter plots a line and two a colour map whose cells are the rows, a point
// double-clicked shows that design on the map, Cancel stops the run between rows, and bad input
// says what is wrong.

#include "FakePlatform.h"

#include "model/data/DesignFile.h"
#include "runs/RunState.h"
#include "view/AnalysisTabs.h"
#include "view/FieldViewPage.h"
#include "view/StudyTab.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <memory>

class StudyTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldFolder;
    FakePlatform m_platform;
    RunState m_state;
    std::unique_ptr<CFieldViewPage> m_page;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    CStudyTab& Tab() const { return m_page->Analysis().Study(); }

    QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The sweep command's CSV file for `args`, run in the test folder.
    QByteArray SweepFile(QStringList args)
    {
        args = QStringList{QStringLiteral("sweep"), QStringLiteral("--mag"), QStringLiteral("spring.toml"),
                           QStringLiteral("--out"), QStringLiteral("cli.csv")} +
               args;
        QProcess p;
        p.setWorkingDirectory(m_dir->path());
        p.start(QStringLiteral(MORVANT_CLI), args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return ReadAll(Path(QStringLiteral("cli.csv")));
    }

    bool RunAndWait()
    {
        Tab().Run();
        if (!Tab().Running())
            return false;
        return QTest::qWaitFor([this] { return !Tab().Running(); }, 600000);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/magnetic-spring.toml"), Path("spring.toml")));
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.txt"), Path("MagData1.txt")));
        m_oldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_page = std::make_unique<CFieldViewPage>(m_state, m_platform);
        m_page->resize(1000, 760);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_page->SetMagnetFile(QStringLiteral("spring.toml"));
        m_page->Analysis().ShowPage(&Tab());
    }

    void cleanup()
    {
        m_page.reset();
        QDir::setCurrent(m_oldFolder);
        m_dir.reset();
    }

    void oneParameterIsTheSweepCommandsCsvAndALine()
    {
        // The design's parameters are listed with their values; the upper disc moves by default.
        QCOMPARE(Tab().ParameterTable()->rowCount(), 3);
        QCOMPARE(Tab().ParameterTable()->item(0, 1)->text(), QStringLiteral("gap"));
        QCOMPARE(Tab().ParameterTable()->item(0, 2)->text(), QStringLiteral("2"));
        Tab().SetRange(QStringLiteral("radius"), {});
        Tab().SetRange(QStringLiteral("gap"), QStringLiteral("1:3:4"));
        Tab().SetOutputs({QStringLiteral("force"), QStringLiteral("Bz@0,12"), QStringLiteral("mass")});
        QVERIFY(RunAndWait());
        QVERIFY2(Tab().Message().startsWith(QStringLiteral("5 designs")), qPrintable(Tab().Message()));
        const QByteArray cli = SweepFile({QStringLiteral("--vary"), QStringLiteral("gap=1:3:4"), QStringLiteral("--output"),
                                          QStringLiteral("force"), QStringLiteral("--output"), QStringLiteral("Bz@0,12"),
                                          QStringLiteral("--output"), QStringLiteral("mass"), QStringLiteral("--moving"),
                                          QStringLiteral("2")});
        QVERIFY(!cli.isEmpty());
        QCOMPARE(QByteArray::fromStdString(Tab().CsvText()), cli);
        // Export CSV writes those bytes.
        m_platform.saveAnswer = Path("window.csv");
        Tab().findChild<QPushButton*>(QStringLiteral("StudyExport"))->click();
        QCOMPARE(ReadAll(Path("window.csv")), cli);

        // The line: gap against the force, a point per design, the spring weaker as the gap grows.
        QCPGraph* line = Tab().Plot()->graph(0);
        QCOMPARE(line->dataCount(), 5);
        QVERIFY(!Tab().Map()->visible());
        QCOMPARE(Tab().Plot()->xAxis->label(), QStringLiteral("gap"));
        QVERIFY(line->data()->at(0)->value > line->data()->at(4)->value && line->data()->at(4)->value > 0);
        QCOMPARE(Tab().RowTable()->rowCount(), 5);
        // Another output on the plot.
        Tab().PlotChoice()->setCurrentIndex(1);
        QCOMPARE(line->data()->at(2)->value, Tab().Values()[2][1]);

        // A double-click on the third point shows that design; Back to File the file again.
        Tab().Plot()->replot();
        const QPointF at(Tab().Plot()->xAxis->coordToPixel(2), Tab().Plot()->yAxis->coordToPixel(Tab().Values()[2][1]));
        QCOMPARE(Tab().RowAtPixel(at), std::optional<std::size_t>(2));
        QTest::mouseDClick(Tab().Plot(), Qt::LeftButton, {}, at.toPoint());
        QVERIFY(m_page->ShowsStudyPoint());
        auto* label = m_page->findChild<QLabel*>(QStringLiteral("MagFile"));
        QVERIFY2(label->text().contains(QStringLiteral("study point gap = 2")), qPrintable(label->text()));
        // The study keeps its rows while its point is on show, and saves that design.
        QCOMPARE(Tab().RowsDone(), std::size_t(5));
        m_platform.saveAnswer = Path("point.toml");
        Tab().findChild<QPushButton*>(QStringLiteral("StudySaveDesign"))->click();
        const Design saved = ReadDesignFile("point.toml");
        QCOMPARE(saved.Parameters[0].second, 2.0);  // gap
        QVERIFY(!saved.Expressions.empty());  // the expressions kept
        auto* back = m_page->findChild<QPushButton*>(QStringLiteral("BackToFile"));
        QVERIFY(back->isVisible());
        back->click();
        QVERIFY(!m_page->ShowsStudyPoint());
        QVERIFY(!back->isVisible());
    }

    void twoParametersMakeAMapOfTheRows()
    {
        // A range and an unevenly spaced list: the command's CSV, and a map cell per row.
        Tab().SetRange(QStringLiteral("radius"), {});
        Tab().SetRange(QStringLiteral("gap"), QStringLiteral("3:1:2"));
        Tab().SetRange(QStringLiteral("height"), QStringLiteral("2,4,7"));
        Tab().SetOutputs({QStringLiteral("force")});
        QVERIFY(RunAndWait());
        const QByteArray cli = SweepFile({QStringLiteral("--vary"), QStringLiteral("gap=3:1:2"), QStringLiteral("--vary"),
                                          QStringLiteral("height=2,4,7"), QStringLiteral("--output"),
                                          QStringLiteral("force"), QStringLiteral("--moving"), QStringLiteral("2")});
        QCOMPARE(QByteArray::fromStdString(Tab().CsvText()), cli);
        QCPColorMap* map = Tab().Map();
        QVERIFY(map->visible());
        QCOMPARE(map->data()->keySize(), 3);
        QCOMPARE(map->data()->valueSize(), 3);
        // The gaps run down: cell 0 is the smallest gap, the last row's.
        const auto& values = Tab().Values();
        QCOMPARE(map->data()->cell(0, 0), values[6][0]);
        QCOMPARE(map->data()->cell(2, 2), values[2][0]);
        Tab().Plot()->replot();
        // The cell of gap 2, height 7 (row 5) opens that design.
        double key = 0, value = 0;
        map->data()->cellToCoord(1, 2, &key, &value);
        const QPointF at(Tab().Plot()->xAxis->coordToPixel(key), Tab().Plot()->yAxis->coordToPixel(value));
        QCOMPARE(Tab().RowAtPixel(at), std::optional<std::size_t>(5));
        QCOMPARE(Tab().RowAtPixel(QPointF(-50, -50)), std::nullopt);
        QSignalSpy chosen(&Tab(), &CStudyTab::designChosen);
        Tab().OpenRow(5);
        QCOMPARE(chosen.count(), 1);
        const Design design = chosen[0][0].value<Design>();
        QCOMPARE(design.Parameters[0].second, 2.0);  // gap
        QCOMPARE(design.Parameters[1].second, 7.0);  // height
    }

    void cancelStopsBetweenRowsAndKeepsTheRowsDone()
    {
        Tab().SetRange(QStringLiteral("radius"), {});
        Tab().SetRange(QStringLiteral("gap"), QStringLiteral("1:3:19999"));
        Tab().SetOutputs({QStringLiteral("stiffness"), QStringLiteral("demag_margin")});
        Tab().Run();
        QVERIFY(Tab().Running());
        auto* run = Tab().findChild<QPushButton*>(QStringLiteral("StudyRun"));
        QCOMPARE(run->text(), QStringLiteral("Cancel"));
        run->click();
        QVERIFY(QTest::qWaitFor([this] { return !Tab().Running(); }, 60000));
        QVERIFY2(Tab().Message().startsWith(QStringLiteral("Cancelled after")), qPrintable(Tab().Message()));
        QVERIFY(Tab().RowsDone() < 20000);
        QCOMPARE(run->text(), QStringLiteral("Run"));
        // The CSV holds the header and the rows done, in order.
        const QString csv = QString::fromStdString(Tab().CsvText());
        QCOMPARE(csv.count(QLatin1Char('\n')), static_cast<qsizetype>(Tab().RowsDone() + 1));
    }

    void badInputSaysWhatIsWrong()
    {
        const struct {
            const char* range;
            const char* outputs;
            bool moving;
            const char* message;
        } cases[] = {
            {"1:3", "force", true, "gap: gap=1:3: expected START:STOP:STEPS"},
            {"1,x", "force", true, "expected a number, found \"x\""},
            {"1:3:4", "Bq@0,0", true, "output: "},
            {"1:3:4", "force", false, "force"},
            {"1:3:200000", "force", true, "more than 20000 designs"},
        };
        for (const auto& c : cases) {
            Tab().SetRange(QStringLiteral("gap"), QLatin1String(c.range));
            Tab().SetOutputs({QLatin1String(c.outputs)});
            Tab().SetMoving(c.moving ? std::vector<int>{1} : std::vector<int>{});
            Tab().Run();
            QVERIFY(!Tab().Running());
            QVERIFY2(Tab().Message().contains(QLatin1String(c.message)), qPrintable(Tab().Message()));
        }
        // A magnet data file has no parameters: nothing to run.
        m_page->SetMagnetFile(QStringLiteral("MagData1.txt"));
        QVERIFY(!Tab().findChild<QPushButton*>(QStringLiteral("StudyRun"))->isEnabled());
        QVERIFY(Tab().Message().contains(QStringLiteral("design file's [parameters]")));
    }

    // With MORVANT_STUDY_SHOT set: the page at two sizes after a two-parameter run, as a person sees it.
    void screenshots()
    {
        const QString shot = qEnvironmentVariable("MORVANT_STUDY_SHOT");
        if (shot.isEmpty())
            QSKIP("MORVANT_STUDY_SHOT not set");
        Tab().SetRange(QStringLiteral("radius"), {});
        Tab().SetRange(QStringLiteral("gap"), QStringLiteral("1:4:15"));
        Tab().SetRange(QStringLiteral("height"), QStringLiteral("2:8:12"));
        Tab().SetOutputs({QStringLiteral("force"), QStringLiteral("Bz@0,12")});
        QVERIFY(RunAndWait());
        for (const QSize size : {QSize(1400, 1000), QSize(1024, 700)}) {
            m_page->resize(size);
            QTest::qWait(300);
            m_page->grab().save(shot + QStringLiteral("-%1.png").arg(size.width()));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    StudyTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StudyTabTest.moc"
