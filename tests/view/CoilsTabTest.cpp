// The field view's Coils tab on the offscreen platform: its table, matrix and constants' CSV are
// the coil, inductance and force --constant commands' numbers, without iron and with it; a new
// design cancels a computation under way.

#include "FakePlatform.h"

#include "model/data/DesignFile.h"
#include "view/CoilsTab.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

// Drives the tab as a user would and takes the expected numbers from the command line program, run
// on the same example file, so no reference values are stored here. Compute loads a design, fills
// in the dz range, clicks the button and waits in the event loop until the tab is idle. The tests
// then compare cell texts and CSV bytes with what Cli returns, with Rows cutting the output into
// fields. The fake platform is shared by the tests and holds the path that an export writes to.
class CoilsTabTest : public QObject {
    Q_OBJECT

    FakePlatform m_platform;

    static QString Example(const char* name) { return QStringLiteral(MORVANT_EXAMPLES "/") + QLatin1String(name); }

    // Blocks until the program ends, for up to ten minutes. A timeout or a non-zero exit code
    // gives a warning with the error output and does not stop the test; the comparison that
    // follows then works on whatever was printed.
    static QByteArray Cli(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(MORVANT_CLI), args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return p.readAllStandardOutput();
    }

    // The rows of a CSV text without its header, split at commas (the names here hold none).
    static QList<QStringList> Rows(const QByteArray& csv)
    {
        QList<QStringList> rows;
        // Skipping empty parts drops the piece after the last newline, which would otherwise count
        // as a row. The split at commas below keeps empty fields, so the column numbers stay
        // fixed.
        const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i)
            rows << lines[i].split(QLatin1Char(','));
        return rows;
    }

    // Computes the tab for the design with coil `moving` (its part number from 1) along dz.
    static void Compute(CCoilsTab& tab, const QString& path, int moving, const char* from, const char* to, int steps)
    {
        // The design comes first, as the coil is then looked up among the choices by its part
        // index from 0: moving = 2 looks for data 1. findData gives -1 when there is no such
        // entry, which leaves the box without a choice.
        tab.SetDesign(ReadDesignFile(QFile::encodeName(path).toStdString()));
        tab.MovingCoil()->setCurrentIndex(tab.MovingCoil()->findData(moving - 1));
        tab.findChild<QLineEdit*>(QStringLiteral("CoilDzFrom"))->setText(QLatin1String(from));
        tab.findChild<QLineEdit*>(QStringLiteral("CoilDzTo"))->setText(QLatin1String(to));
        tab.findChild<QSpinBox*>(QStringLiteral("CoilDzSteps"))->setValue(steps);
        tab.findChild<QPushButton*>(QStringLiteral("ComputeCoils"))->click();
        // Checked before the event loop runs again, so input that the tab refuses fails here
        // instead of passing the wait below as already finished.
        QVERIFY(tab.Running());
        QVERIFY(QTest::qWaitFor([&] { return !tab.Running(); }, 600000));
    }

    // The table's cells and the matrix are the coil and inductance commands' fields.
    static void CompareTables(CCoilsTab& tab, const QString& path)
    {
        const QList<QStringList> coil = Rows(Cli({QStringLiteral("coil"), QStringLiteral("--mag"), path}));
        // The counts must agree before the loop, because item() returns null for a cell that does
        // not exist.
        QCOMPARE(tab.CoilTable()->rowCount(), coil.size());
        for (int i = 0; i < coil.size(); ++i) {
            // resistance_ohm, self_inductance_H, flux_linkage_Wb, power_W
            QCOMPARE(tab.CoilTable()->item(i, 1)->text(), coil[i][3]);
            // The table has its own column order: its columns 2, 3 and 4 are the command's fields
            // 9, 8 and 6, counted from 0.
            QCOMPARE(tab.CoilTable()->item(i, 2)->text(), coil[i][9]);
            QCOMPARE(tab.CoilTable()->item(i, 3)->text(), coil[i][8]);
            QCOMPARE(tab.CoilTable()->item(i, 4)->text(), coil[i][6]);
        }
        // The inductance rows carry no label field, so field j of row i is matrix cell (i, j)
        // without an offset.
        const QList<QStringList> matrix = Rows(Cli({QStringLiteral("inductance"), QStringLiteral("--mag"), path}));
        QCOMPARE(tab.MatrixTable()->rowCount(), matrix.size());
        for (int i = 0; i < matrix.size(); ++i)
            for (int j = 0; j < matrix[i].size(); ++j)
                QCOMPARE(tab.MatrixTable()->item(i, j)->text(), matrix[i][j]);
    }

private slots:
    // Runs once, after the application object exists. On Unix, QApplication takes the locale from
    // the environment, and a decimal comma would change how C functions read and write numbers.
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void numbersAreTheCommandLinesWithoutIron()
    {
        CCoilsTab tab(m_platform);
        const QString path = Example("voice-coil-circuit.toml");
        // Four steps from -6 to 6 are five positions, -6, -3, 0, 3 and 6, hence the five points
        // expected on both graphs below. The command gets the same range as -6:6:4.
        Compute(tab, path, 2, "-6", "6", 4);
        QCOMPARE(tab.Message(), QString());
        CompareTables(tab, path);
        const QByteArray force = Cli({QStringLiteral("force"), QStringLiteral("--mag"), path, QStringLiteral("--moving"),
                                      QStringLiteral("2"), QStringLiteral("--dz"), QStringLiteral("-6:6:4"),
                                      QStringLiteral("--constant")});
        // Compares the whole text, so the header, the digits and the line ends must match too.
        QCOMPARE(QByteArray::fromStdString(tab.ConstantsCsvText()), force);
        QCOMPARE(tab.ConstantsPlot()->graph(0)->dataCount(), 5);
        QCOMPARE(tab.ConstantsPlot()->graph(1)->dataCount(), 5);

        // Export writes that CSV.
        QTemporaryDir dir;
        // The answer must be in place before the click, since the file is read back straight after
        // it.
        m_platform.saveAnswer = dir.filePath(QStringLiteral("k.csv"));
        tab.findChild<QPushButton*>(QStringLiteral("ConstantsExport"))->click();
        QFile written(m_platform.saveAnswer);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), force);

        // Without a moving coil: the tables alone, nothing to export.
        tab.MovingCoil()->setCurrentIndex(0);
        tab.findChild<QPushButton*>(QStringLiteral("ComputeCoils"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !tab.Running(); }, 60000));
        // With no coil moving there is no range to step through, and a single row is left.
        QCOMPARE(tab.Rows().size(), std::size_t(1));
        QVERIFY(tab.ConstantsCsvText().empty());
        QVERIFY(!tab.findChild<QPushButton*>(QStringLiteral("ConstantsExport"))->isEnabled());
    }

    void numbersAreTheCommandLinesWithIron()
    {
        CCoilsTab tab(m_platform);
        const QString path = Example("voice-coil-motor-iron.toml");
        Compute(tab, path, 4, "-0.5", "0.5", 1);
        // With iron the tab reports that the constants come from a central difference, which needs
        // a position on either side: the two ends of the one step, -0.5 and 0.5, give one row.
        QVERIFY2(tab.Message().contains(QStringLiteral("central difference")), qPrintable(tab.Message()));
        // The tables' numbers are the commands' as without iron (the same calls): the constants here.
        QCOMPARE(tab.Rows().size(), std::size_t(1));
        const QByteArray force = Cli({QStringLiteral("force"), QStringLiteral("--mag"), path, QStringLiteral("--moving"),
                                      QStringLiteral("4"), QStringLiteral("--dz"), QStringLiteral("-0.5:0.5:1"),
                                      QStringLiteral("--constant")});
        QCOMPARE(QByteArray::fromStdString(tab.ConstantsCsvText()), force);
    }

    void aNewDesignCancelsTheComputation()
    {
        CCoilsTab tab(m_platform);
        tab.SetDesign(ReadDesignFile(QFile::encodeName(Example("voice-coil-motor-iron.toml")).toStdString()));
        tab.findChild<QPushButton*>(QStringLiteral("ComputeCoils"))->click();
        // No events are processed between the click and the next call, so the design is replaced
        // while the computation still counts as running.
        QVERIFY(tab.Running());
        tab.SetDesign(std::nullopt);
        // There is no wait here: SetDesign must have ended the run and dropped the rows by the
        // time it returns.
        QVERIFY(!tab.Running());
        QVERIFY(tab.Rows().empty());
        QVERIFY(!tab.findChild<QPushButton*>(QStringLiteral("ComputeCoils"))->isEnabled());
    }
};

// Supplies a main() that creates the QApplication before the test object. The moc file included
// below holds the meta-object through which Qt Test finds the private slots.
QTEST_MAIN(CoilsTabTest)
#include "CoilsTabTest.moc"
