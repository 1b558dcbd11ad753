// The field view's Integrals tab on the offscreen platform: a segment drawn on the map and a
// disc typed in the display unit give the core's flux and means in the display units, the field
// energy is the core's, and iron is refused by name.

#include "FakePlatform.h"

#include "analysis/FieldIntegrals.h"
#include "model/data/DesignFile.h"
#include "runs/RunState.h"
#include "view/AnalysisTabs.h"
#include "view/FieldPlot.h"
#include "view/FieldViewPage.h"
#include "view/IntegralsTab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <memory>

// Compares the texts of the tab with the results of the core's functions for the same design,
// converted by hand to the display units. For each test, init makes a temporary folder with two
// design files, enters it and opens a new page on the tab; cleanup undoes this in reverse. A
// segment reaches the tab through the page, a disc through the tab's own fields, and both end up
// in the surface text. The energy is computed separately, started by its button and waited for.
class IntegralsTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The working folder from before init, which cleanup goes back to.
    QString m_oldFolder;
    FakePlatform m_platform;
    RunState m_state;
    std::unique_ptr<CFieldViewPage> m_page;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Looked up through the page on every call because each test has a new page; valid only
    // between init and cleanup.
    CIntegralsTab& Tab() const { return m_page->Analysis().Integrals(); }

    // The file is flushed and closed when f goes out of scope, so it can be read as soon as this
    // returns.
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Five significant digits without trailing zeros, the form in which the tab prints numbers:
    // 0.5 stays "0.5" and 1234567 becomes "1.2346e+06".
    static QString Five(double v) { return QString::number(v, 'g', 5); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldFolder = QDir::currentPath();
        // The tests name their files without a folder, so both the page and ReadDesignFile depend
        // on this being the working folder.
        QDir::setCurrent(m_dir->path());
        // A magnet and a coil in centimetres, shown in millimetres.
        Write(QStringLiteral("pair.toml"), "unit = \"cm\"\n[[magnet]]\nr = [0, 1]\nz = [0, 1]\nbr = 1.2\nmagnetisation = \"+z\"\n"
                                           "[[coil]]\nr = [1.5, 2]\nz = [2, 3]\nturns = 100\ncurrent = 2\n");
        // The magnet is written first, which makes the iron part 2, the number that the refusal
        // must name.
        Write(QStringLiteral("iron.toml"), "unit = \"mm\"\n[[magnet]]\nr = [0, 5]\nz = [0, 5]\nbr = 1.2\nmagnetisation = \"+z\"\n"
                                           "[[iron]]\noutline = [[0, 8], [6, 8], [6, 10], [0, 10]]\nmu_r = 1000\n");
        m_page = std::make_unique<CFieldViewPage>(m_state, m_platform);
        m_page->resize(1000, 760);
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Millitesla});
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_page->Analysis().ShowPage(&Tab());
    }

    void cleanup()
    {
        // The page goes while its files still exist, and the working folder is left before it is
        // deleted, as Windows will not remove a current directory.
        m_page.reset();
        QDir::setCurrent(m_oldFolder);
        m_dir.reset();
    }

    void segmentDiscAndEnergyAreTheCoresInTheDisplayUnits()
    {
        m_page->SetMagnetFile(QStringLiteral("pair.toml"));
        const Design design = ReadDesignFile("pair.toml");
        const FieldEvaluator field(design, SolverKind::Exact, EvalPath::Plain);

        // A segment as the Line tool draws it (the file's lengths, cm).
        m_page->SetSegment(1.2, -1, 1.2, 4);
        // The segment stands for the surface it sweeps around the axis, here a cylinder of radius
        // 12 mm and height 50 mm: 2 pi * 0.012 * 0.05 = 0.0037699 m2, shown as 3769.9 mm2.
        const SurfaceFlux s = FluxThroughSegment(field, LengthUnit::Centimetre, 1.2, -1, 1.2, 4);
        QString text = Tab().SurfaceText();
        QVERIFY2(text.contains(QStringLiteral("from (12, -10) to (12, 40) mm")), qPrintable(text));
        // The core's results are in SI units, so webers times 1e6 give microwebers, square metres
        // times 1e6 square millimetres, and teslas times 1e3 milliteslas.
        QVERIFY2(text.contains(Five(s.Flux * 1e6) + QStringLiteral(" \u00b5Wb")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Area ") + Five(s.Area * 1e6) + QStringLiteral(" mm\u00b2")), qPrintable(text));
        QVERIFY2(text.contains(Five(s.MeanBn * 1e3) + QStringLiteral(" mT")), qPrintable(text));

        // A disc typed in millimetres is the segment from the axis, drawn on the map.
        Tab().findChild<QLineEdit*>(QStringLiteral("DiscRadius"))->setText(QStringLiteral("8"));
        Tab().findChild<QLineEdit*>(QStringLiteral("DiscZ"))->setText(QStringLiteral("15"));
        Tab().findChild<QPushButton*>(QStringLiteral("DiscShow"))->click();
        QVERIFY(m_page->Plot()->HasSegment());
        QStringList ends;
        for (const char* name : {"LineR1", "LineZ1", "LineR2", "LineZ2"})
            ends << m_page->findChild<QLineEdit*>(QLatin1String(name))->text();
        // The line fields show display units, so the disc appears as typed, from (0, 15) to (8,
        // 15). The core call below takes the same disc in the file's centimetres, 0.8 and 1.5.
        QCOMPARE(ends, (QStringList{QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("8"), QStringLiteral("15")}));
        const SurfaceFlux disc = FluxThroughSegment(field, LengthUnit::Centimetre, 0, 1.5, 0.8, 1.5);
        // Read again, as the earlier copy still describes the segment.
        text = Tab().SurfaceText();
        QVERIFY2(text.startsWith(QStringLiteral("<b>Disc</b>")), qPrintable(text));
        QVERIFY2(text.contains(Five(disc.FluxPerArea * 1e3) + QStringLiteral(" mT")), qPrintable(text));

        Tab().findChild<QPushButton*>(QStringLiteral("EnergyCompute"))->click();
        QVERIFY(QTest::qWaitFor([this] { return !Tab().Running(); }, 120000));
        QCOMPARE(Tab().EnergyText(), QStringLiteral("W = %1 J").arg(Five(FieldEnergy(design))));
        // With MORVANT_INTEGRALS_SHOT set: the page as a person sees it, at two sizes.
        const QString shot = qEnvironmentVariable("MORVANT_INTEGRALS_SHOT");
        for (const QSize size : {QSize(1400, 1000), QSize(1024, 700)}) {
            if (shot.isEmpty())
                break;
            m_page->resize(size);
            // Gives the resized page time to lay out and redraw before it is grabbed. The width
            // goes into the file name, so the two pictures do not overwrite each other.
            QTest::qWait(500);
            m_page->grab().save(shot + QStringLiteral("-%1.png").arg(size.width()));
        }
    }

    void ironAndABadDiscAreRefused()
    {
        m_page->SetMagnetFile(QStringLiteral("iron.toml"));
        // A design with iron needs its field built first; the energy is asked for once that has
        // ended.
        QVERIFY(QTest::qWaitFor([this] { return !m_page->BuildingField(); }, 300000));
        Tab().findChild<QPushButton*>(QStringLiteral("EnergyCompute"))->click();
        QVERIFY(QTest::qWaitFor([this] { return !Tab().Running(); }, 120000));
        QVERIFY2(Tab().EnergyText().contains(QStringLiteral("part 2 is iron")), qPrintable(Tab().EnergyText()));
        Tab().findChild<QLineEdit*>(QStringLiteral("DiscRadius"))->setText(QStringLiteral("-1"));
        Tab().findChild<QPushButton*>(QStringLiteral("DiscShow"))->click();
        // The radius is refused within the click, so no wait is needed.
        QVERIFY(Tab().SurfaceText().contains(QStringLiteral("radius must be a number above 0")));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must follow the QApplication, whose constructor on Unix sets the locale from the environment
    // and would undo an earlier call.
    std::setlocale(LC_NUMERIC, "C");
    IntegralsTabTest test;
    // Returns the number of failed tests, so the exit code is 0 when they all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "IntegralsTabTest.moc"
