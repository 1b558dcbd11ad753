// The "Field View" page on the offscreen platform: the map for the example, the probe against
// the field command, zoom and its cancelled work, export, and a broken or changed magnet file.

#include "FakePlatform.h"

#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "runs/RunState.h"
#include "view/AnalysisTabs.h"
#include "view/FieldPlot.h"
#include "view/FieldViewPage.h"
#include "view/MapJob.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <clocale>
#include <cmath>
#include <fstream>
#include <memory>

class ViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldFolder;
    FakePlatform m_platform;
    RunState m_state;
    std::unique_ptr<CFieldViewPage> m_page;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

    // Waits until the full map of the newest view is on show and its work is done.
    bool WaitForFullMap()
    {
        return QTest::qWaitFor(
            [this] {
                return m_page->ShowsFullMap() && m_page->ShownId() == m_page->LastRequestId() && !m_page->Job().Busy();
            },
            120000);
    }

    // What the command line prints for `args`, run in the test folder.
    QByteArray Cli(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir->path());
        p.start(QStringLiteral(MORVANT_CLI), args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        return p.readAllStandardOutput();
    }

    void WriteFile(const QString& name, const QByteArray& text)
    {
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.txt"), Path("MagData1.txt")));
        m_oldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_page = std::make_unique<CFieldViewPage>(m_state, m_platform);
        m_page->resize(760, 560);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        m_page.reset();
        QDir::setCurrent(m_oldFolder);
        m_dir.reset();
    }

    void showsTheMapOfTheExample()
    {
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());
        FieldPlot* plot = m_page->Plot();
        // One value per pixel of the map's area, each the field at its pixel's centre.
        const QSize px = plot->MapPixels();
        QCPColorMapData* data = plot->Map()->data();
        QCOMPARE(data->keySize(), px.width());
        QCOMPARE(data->valueSize(), px.height());
        const MagnetFile file = ReadMagnetFile("MagData1.txt");
        const FieldEvaluator exact(file.magnet, SolverKind::Exact);
        for (const auto& [i, j] : {std::pair{0, 0}, std::pair{px.width() / 3, px.height() / 2}}) {
            double r = 0, z = 0;
            data->cellToCoord(i, j, &r, &z);
            QVERIFY(std::fabs(data->cell(i, j) - exact.At(r, z).Bmag) <= 1e-9 * exact.At(r, z).Bmag);
        }
        QCOMPARE(plot->Scale()->axis()->label(), QStringLiteral("|B| (G)"));
        // The cylinder and the ring; mirrored, the ring twice and the solid cylinder once across
        // the axis.
        QCOMPARE(plot->MagnetOutlineCount(), 2);
        plot->SetMagnet(file.magnet, true);
        QCOMPARE(plot->MagnetOutlineCount(), 3);
        plot->SetMagnet(file.magnet, false);
        // The region is the magnet with a margin at equal scales.
        const Region shown = plot->ShownRegion();
        QVERIFY(shown.R0 == 0 && shown.R1 >= 12 && shown.Z0 <= -7 && shown.Z1 >= 7);
        QVERIFY(std::fabs((shown.R1 - shown.R0) / px.width() - (shown.Z1 - shown.Z0) / px.height()) < 1e-12);
        // And it shows on the page: the grab holds many colours, not a blank area.
        const QImage image = m_page->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 100, qPrintable(QString::number(colours.size())));
    }

    void probeEqualsTheFieldCommand()
    {
        QVERIFY(WaitForFullMap());
        // The field command's printout at this point with the exact solver (the golden case).
        QFile golden(QStringLiteral(MORVANT_TEST_DATA "/cli/field-exact/expected/stdout"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QList<QByteArray> want = golden.readAll().trimmed().split(' ');
        QCOMPARE(want.size(), 3);
        m_page->ProbeAt(7.5, 5.05);
        QVERIFY(m_page->ProbeSample().has_value());
        QCOMPARE(m_page->ProbeSample()->Br, want[0].toDouble());
        QCOMPARE(m_page->ProbeSample()->Bz, want[1].toDouble());
        QCOMPARE(m_page->ProbeSample()->Bmag, want[2].toDouble());
        QVERIFY(m_page->findChild<QLabel*>("Probe")->text().contains(QStringLiteral("Br = 545.675 G")));

        // Under the mouse: the exact point under the cursor, not a map cell.
        FieldPlot* plot = m_page->Plot();
        const QPoint at = plot->axisRect()->rect().center() + QPoint(17, -9);
        QTest::mouseMove(plot, at);
        QTRY_VERIFY(m_page->ProbeSample().has_value());
        const QPointF p = plot->ToPlot(at);
        const FieldSample s =
            FieldEvaluator(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact, EvalPath::Plain).At(p.x(), p.y());
        QCOMPARE(m_page->ProbeSample()->Bz, s.Bz);
        QCOMPARE(m_page->ProbeSample()->Br, s.Br);
    }

    void fluxLinesFollowTheMap()
    {
        QVERIFY(WaitForFullMap());
        QTRY_VERIFY_WITH_TIMEOUT(m_page->ShowsFluxLines(), 120000);
        QVERIFY(m_page->Plot()->FluxLineCount() >= 12);
        // None asked for: none drawn.
        m_page->findChild<QSpinBox*>("FluxLines")->setValue(0);
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Plot()->FluxLineCount(), 0);
        // The probe's psi is the flux function at the exact point.
        m_page->ProbeAt(-6.5, 1.25);
        const FieldEvaluator plain(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact, EvalPath::Plain);
        QCOMPARE(*m_page->ProbeFlux(), plain.Flux(6.5, 1.25));
        QCOMPARE(m_page->ProbeSample()->Br, -plain.At(6.5, 1.25).Br);
    }

    void lineToolMatchesTheLineCommand()
    {
        QVERIFY(WaitForFullMap());
        // Dragged on the map with the tool on.
        FieldPlot* plot = m_page->Plot();
        m_page->findChild<QPushButton*>("LineTool")->setChecked(true);
        const QPoint a = plot->axisRect()->rect().center() - QPoint(60, 40);
        const QPoint b = plot->axisRect()->rect().center() + QPoint(80, 50);
        const Region before = plot->ShownRegion();
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(plot, b);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, b);
        QVERIFY(plot->HasSegment());
        QCOMPARE(plot->ShownRegion(), before);  // the drag drew; it did not pan
        QCustomPlot* linePlot = m_page->Analysis().LinePlot();
        QCOMPARE(linePlot->graphCount(), 3);
        QCOMPARE(linePlot->graph(2)->name(), QStringLiteral("|B|"));
        QCOMPARE(linePlot->graph(0)->dataCount(), 101);
        QVERIFY(linePlot->legend->visible());

        // A segment given exactly: the CSV is the line command's, byte for byte.
        m_page->SetSegment(0, -8, 12, 8);
        const QByteArray cli =
            Cli({"line", "--mag", "MagData1.txt", "--from", "0,-8", "--to", "12,8", "--n", "101", "--solver", "exact"});
        QVERIFY(cli.startsWith("s,r,z,Br,Bz,B"));
        QCOMPARE(QByteArray::fromStdString(m_page->Analysis().LineCsvText()), cli);
        m_platform.saveAnswer = Path("line.csv");
        m_page->findChild<QPushButton*>("LineExport")->click();
        QFile f(Path("line.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cli);
    }

    void forceTabMatchesTheForceCommand()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        QCOMPARE(moving->count(), 2);
        // Every coil moving is refused with the core's message.
        moving->item(0)->setCheckState(Qt::Checked);
        moving->item(1)->setCheckState(Qt::Checked);
        tabs.ComputeForce();
        QVERIFY(!tabs.ForceRunning());
        QVERIFY(!tabs.ForceMessage().isEmpty());

        moving->item(1)->setCheckState(Qt::Unchecked);
        tabs.findChild<QLineEdit*>("DzFrom")->setText(QStringLiteral("-2"));
        tabs.findChild<QLineEdit*>("DzTo")->setText(QStringLiteral("3"));
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(5);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        QCOMPARE(tabs.ForceMessage(), QString());
        const QByteArray cli =
            Cli({"force", "--mag", "MagData1.txt", "--moving", "1", "--dz", "-2:3:5", "--solver", "exact"});
        QVERIFY(cli.startsWith("dz,Fz"));
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()), cli);
        // The curve and the present position on it.
        QCOMPARE(tabs.ForcePlot()->graph(0)->dataCount(), 6);
        QCOMPARE(tabs.ForcePlot()->graph(1)->dataCount(), 1);
        QCOMPARE(tabs.ForcePlot()->graph(1)->data()->at(0)->key, 0.0);
        m_platform.saveAnswer = Path("force.csv");
        tabs.findChild<QPushButton*>("ForceExport")->click();
        QFile f(Path("force.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cli);

        // Another length unit is another size: the curve goes until Compute gives the new one,
        // the force command's with that unit.
        tabs.findChild<QComboBox*>("ForceUnit")->setCurrentText(QStringLiteral("mm"));
        QCOMPARE(tabs.ForcePlot()->graph(0)->dataCount(), 0);
        QVERIFY(tabs.ForceCsvText().empty());
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()),
                 Cli({"force", "--mag", "MagData1.txt", "--moving", "1", "--dz", "-2:3:5", "--solver", "exact",
                      "--unit", "mm"}));
    }

    void unitsShowOnLabelsProbeAndCsv()
    {
        QVERIFY(WaitForFullMap());
        const std::uint64_t shown = m_page->ShownId();
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Millitesla});
        // The map is shown again in the new unit, not computed again.
        QCOMPARE(m_page->ShownId(), shown);
        QCOMPARE(m_page->LastRequestId(), shown);
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->Scale()->axis()->label(), QStringLiteral("|B| (mT)"));
        QCOMPARE(plot->xAxis->label(), QStringLiteral("r (mm)"));
        QCOMPARE(plot->yAxis->label(), QStringLiteral("z (mm)"));
        QCPColorMapData* data = plot->Map()->data();
        double r = 0, z = 0;
        data->cellToCoord(3, 5, &r, &z);
        const FieldEvaluator exact(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact);
        QVERIFY(std::fabs(data->cell(3, 5) - exact.At(r, z).Bmag / 10) <= 1e-9 * exact.At(r, z).Bmag / 10);

        m_page->ProbeAt(7.5, 5.05);
        const QString probe = m_page->findChild<QLabel*>("Probe")->text();
        QVERIFY2(probe.contains(QStringLiteral("r = 7.5 mm")) && probe.contains(QStringLiteral("Br = 54.5675 mT")) &&
                     probe.contains(QStringLiteral("mT mm\u00b2")),
                 qPrintable(probe));

        // The line's plot and CSV in mT, the CSV as the line command writes it with --b-unit.
        m_page->SetSegment(0, -8, 12, 8);
        CAnalysisTabs& tabs = m_page->Analysis();
        QCOMPARE(tabs.LinePlot()->yAxis->label(), QStringLiteral("B (mT)"));
        QCOMPARE(tabs.LinePlot()->xAxis->label(), QStringLiteral("s (mm)"));
        const QByteArray cli = Cli({"line", "--mag", "MagData1.txt", "--from", "0,-8", "--to", "12,8", "--n", "101",
                                    "--solver", "exact", "--b-unit", "mT"});
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()), cli);
        // Back to tesla: the line shown again without a new segment.
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Tesla});
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()),
                 Cli({"line", "--mag", "MagData1.txt", "--from", "0,-8", "--to", "12,8", "--n", "101", "--solver",
                      "exact", "--b-unit", "T"}));
        // The force's length scale starts at the length unit.
        QCOMPARE(tabs.findChild<QComboBox*>("ForceUnit")->currentText(), QStringLiteral("mm"));
        QCOMPARE(tabs.ForcePlot()->xAxis->label(), QStringLiteral("dz (mm)"));
    }

    void wheelZoomsAboutTheCursorAndCancelsOlderWork()
    {
        // The slices: their map takes long enough that the second zoom comes while the first
        // one's is still being made (the exact solver's batch path can finish it sooner than the
        // window handles its own events).
        m_page->findChild<QComboBox*>("Solver")->setCurrentIndex(0);
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        const int cancelled = m_page->Job().Cancelled();
        const int completed = m_page->Job().Completed();
        const QPoint at = plot->axisRect()->rect().center() + QPoint(-40, 30);
        const QPointF before = plot->ToPlot(at);
        const double width = plot->ShownRegion().R1 - plot->ShownRegion().R0;
        auto wheel = [&] {
            QWheelEvent e(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(plot, &e);
        };
        wheel();
        const std::uint64_t first = m_page->LastRequestId();
        // The first zoom's request goes out on the next pass of the event loop. Pass it without
        // waiting, so that the second zoom comes while the first one's map is still being made
        // (a map takes milliseconds; waiting for a change could outlast it).
        for (int k = 0; k < 1000 && m_page->LastRequestId() == first; ++k)
            QCoreApplication::processEvents();
        const std::uint64_t firstZoom = m_page->LastRequestId();
        QVERIFY(firstZoom > first);
        wheel();
        QCoreApplication::processEvents();
        QVERIFY(m_page->LastRequestId() > firstZoom);
        QVERIFY(WaitForFullMap());
        // Two zoom steps in, about the cursor: the point under it stays put.
        QVERIFY(plot->ShownRegion().R1 - plot->ShownRegion().R0 < 0.9 * width);
        const QPointF after = plot->ToPlot(at);
        QVERIFY(std::fabs(after.x() - before.x()) < 1e-9 * width);
        QVERIFY(std::fabs(after.y() - before.y()) < 1e-9 * width);
        // The first zoom's work was given up for the second; only the newest came through.
        QCOMPARE(m_page->Job().Cancelled(), cancelled + 1);
        QCOMPARE(m_page->Job().Completed(), completed + 1);
    }

    void exportWritesTheAskedSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "view.png";
        QTest::newRow("svg") << "view.svg";
        QTest::newRow("pdf") << "view.pdf";
    }

    void exportWritesTheAskedSize()
    {
        QFETCH(QString, name);
        QVERIFY(WaitForFullMap());
        m_page->ExportView(Path(name), 640, 360);
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (name.endsWith(".png")) {
            QImage image;
            QVERIFY(image.loadFromData(bytes, "PNG"));
            QCOMPARE(image.size(), QSize(640, 360));
        } else if (name.endsWith(".svg")) {
            QVERIFY(bytes.contains("<svg width=\"640\" height=\"360\""));
            QVERIFY(bytes.contains("<image"));
        } else {
            QVERIFY(bytes.startsWith("%PDF-"));
            QVERIFY(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 640(\\.0+)? 360(\\.0+)?\\]"))
                        .match(QString::fromLatin1(bytes))
                        .hasMatch());
        }
        // The page's own view is as it was.
        QCOMPARE(m_page->Plot()->viewport(), m_page->Plot()->rect());
        QVERIFY_THROWS_EXCEPTION(InputError, m_page->ExportView(Path("view.bmp"), 640, 360));
        QVERIFY(!QFile::exists(Path("view.bmp")));
    }

    void brokenFileShowsItsMessage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad number") << QByteArray("1\n-5 5 0 3 4x 1 9550\n") << "Broken.txt:2: coil 1, Nz:";
        QTest::newRow("missing") << QByteArray() << "Absent.txt";
    }

    void brokenFileShowsItsMessage()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QVERIFY(WaitForFullMap());
        QString name = QStringLiteral("Absent.txt");
        if (!text.isEmpty()) {
            name = QStringLiteral("Broken.txt");
            WriteFile(name, text);
        }
        m_page->SetMagnetFile(name);
        QVERIFY2(m_page->Message().startsWith(message), qPrintable(m_page->Message()));
        QVERIFY(m_page->findChild<QLabel*>("Message")->isVisible());
        QVERIFY(!m_page->Plot()->Map()->visible());
        // Back to a good file: the message goes and the map comes back.
        m_page->SetMagnetFile(QStringLiteral("MagData1.txt"));
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());
        QVERIFY(m_page->Plot()->Map()->visible());
    }

    void fileChangedOnDiskIsReadAgain()
    {
        QVERIFY(WaitForFullMap());
        const std::uint64_t before = m_page->LastRequestId();
        WriteFile(QStringLiteral("MagData1.txt"), "1\n-5 5 0 3 40 1 x\n");
        QTRY_VERIFY_WITH_TIMEOUT(m_page->Message().startsWith(QStringLiteral("MagData1.txt:2:")), 20000);
        WriteFile(QStringLiteral("MagData1.txt"), "1\n-2 2 0 4 40 1 9550\n");
        QTRY_VERIFY_WITH_TIMEOUT(m_page->Message().isEmpty(), 20000);
        QVERIFY(m_page->LastRequestId() > before);
        QVERIFY(WaitForFullMap());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ViewTest.moc"
