// The "Field View" page on the offscreen platform: the map for the example, the probe against
// the field command, zoom and its cancelled work, export, and a broken or changed magnet file.

#include "FakePlatform.h"

#include "analysis/Demagnetisation.h"
#include "analysis/PartForce.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "runs/RunState.h"
#include "picture/FieldPicture.h"
#include "view/AnalysisTabs.h"
#include "view/FieldPlot.h"
#include "view/FieldViewPage.h"
#include "view/MapJob.h"
#include "view/PlotTools.h"
#include "view/ProbeTab.h"
#include "study/StudyForceCurrent.h"

#include <QApplication>
#include <QCheckBox>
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
        // A magnet data file is read in the length unit: its numbers are as they were.
        QCOMPARE(m_page->findChild<QLabel*>("MagFile")->text(),
                 QStringLiteral("MagData1.txt (magnet data file, lengths in mm)"));
        QCOMPARE(plot->LengthScale(), 1.0);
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

    void exportOfAnotherShapeHasNoBlankBands()
    {
        QVERIFY(WaitForFullMap());
        // The page is wider than tall; a tall export shows more in z, and its map covers it all.
        m_page->ExportView(Path("tall.png"), 400, 900);
        QImage image;
        QVERIFY(image.load(Path("tall.png")));
        FieldPlot* plot = m_page->Plot();
        // The map's area (inside the axes' margins) is coloured all over: a blank band would be
        // many rows or columns in a row that are nearly all white (an outline or a flux line is
        // a few pixels wide).
        const QSize px = plot->MapPixels();
        QVERIFY(px.width() > 0);
        const QRect area(70, 20, 210, 820);
        auto whiteMostly = [&](bool row, int at) {
            int white = 0, n = 0;
            for (int k = 0; k < (row ? area.width() : area.height()); ++k, ++n)
                white += image.pixel(row ? area.left() + k : at, row ? at : area.top() + k) == qRgb(255, 255, 255);
            return white > 0.9 * n;
        };
        for (bool row : {true, false}) {
            int run = 0, longest = 0;
            for (int at = row ? area.top() : area.left(); at < (row ? area.bottom() : area.right()); ++at) {
                run = whiteMostly(row, at) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            QVERIFY2(longest < 6, qPrintable(QStringLiteral("%1 white %2").arg(longest).arg(row ? "rows" : "columns")));
        }
        // The page's own map is the screen's again.
        QCOMPARE(plot->Map()->data()->keySize(), px.width());
        QCOMPARE(plot->Map()->data()->valueSize(), px.height());
    }

    void probeFollowsTheViewFileAndSolver()
    {
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        const QPoint at = plot->axisRect()->rect().center();
        QTest::mouseMove(plot, at);
        QTRY_VERIFY(m_page->ProbeSample().has_value());
        const QByteArray exactText = m_page->ProbeText().toUtf8();
        // The view moves under a still mouse: the probe is of the point now under it.
        plot->xAxis->moveRange(1.5);
        const QPointF p = plot->ToPlot(at);
        const FieldEvaluator exact(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact, EvalPath::Plain);
        QCOMPARE(m_page->ProbeSample()->Bz, exact.At(p.x(), p.y()).Bz);
        // Another solver: the values are the new solver's at the same point.
        m_page->findChild<QComboBox*>("Solver")->setCurrentIndex(0);
        const FieldEvaluator slices(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Slices, EvalPath::Plain);
        QCOMPARE(m_page->ProbeSample()->Bz, slices.At(p.x(), p.y()).Bz);
        // Another file: its values, or none.
        WriteFile(QStringLiteral("Other.txt"), "1\n-2 2 0 4 40 1 9550\n");
        m_page->SetMagnetFile(QStringLiteral("Other.txt"));
        const QPointF q = m_page->Plot()->ToPlot(at);
        const FieldEvaluator other(ReadMagnetFile("Other.txt").magnet, SolverKind::Slices, EvalPath::Plain);
        QCOMPARE(m_page->ProbeSample()->Bz, other.At(q.x(), q.y()).Bz);
        QVERIFY(m_page->ProbeText().toUtf8() != exactText);
        m_page->SetMagnetFile(QStringLiteral("Absent.txt"));
        QVERIFY(!m_page->ProbeSample().has_value());
        QCOMPARE(m_page->ProbeText(), QString());
    }

    void outlinesAreDrawnLeftOfTheAxisWhenTheViewGoesThere()
    {
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->MagnetOutlineCount(), 2);
        plot->xAxis->moveRange(-8);  // now r < 0 is in view, Mirror off
        QCOMPARE(plot->MagnetOutlineCount(), 3);
        plot->xAxis->moveRange(8);
        QCOMPARE(plot->MagnetOutlineCount(), 2);
    }

    void edgeCircleIsNamedByTheProbe()
    {
        QVERIFY(WaitForFullMap());
        m_page->ProbeAt(10, 5);  // the ring's outer sheet, top end
        QVERIFY2(m_page->ProbeText().endsWith(QStringLiteral("edge circle: Br is infinite here")),
                 qPrintable(m_page->ProbeText()));
        m_page->ProbeAt(-5, -5);  // the ring's inner sheet seen left of the axis
        QVERIFY(m_page->ProbeText().contains(QStringLiteral("edge circle")));
        m_page->ProbeAt(3, 4.999);
        QVERIFY(!m_page->ProbeText().contains(QStringLiteral("edge circle")));
        m_page->ProbeAt(0, 5);  // the solid cylinder's axis: no inner sheet there
        QVERIFY(!m_page->ProbeText().contains(QStringLiteral("edge circle")));
    }

    // The other kinds' edges: a radial ring's rim (the field infinite) and a winding's corner (its
    // gradient infinite).
    void partEdgesAreNamedByTheProbe()
    {
        WriteFile(QStringLiteral("Rim.toml"), "unit = \"cm\"\n[[magnet]]\nr = [1, 2]\nz = [0, 1]\nbr = 1.2\n"
                                              "magnetisation = \"+r\"\n[[coil]]\nr = [3, 4]\nz = [0, 1]\n"
                                              "turns = 10\ncurrent = 1\n");
        m_page->SetMagnetFile(QStringLiteral("Rim.toml"));
        QVERIFY(WaitForFullMap());
        m_page->ProbeAt(2, 1);
        QVERIFY2(m_page->ProbeText().endsWith(QStringLiteral("edge: B is infinite here")),
                 qPrintable(m_page->ProbeText()));
        m_page->ProbeAt(3, 1);
        QVERIFY2(m_page->ProbeText().endsWith(QStringLiteral("winding corner: the gradient is infinite here")),
                 qPrintable(m_page->ProbeText()));
        m_page->ProbeAt(1.5, 1);
        QVERIFY(!m_page->ProbeText().contains(QStringLiteral("infinite")));
    }

    void typedAndPinnedProbesExportTheirCsv()
    {
        QVERIFY(WaitForFullMap());
        CProbeTab& probes = m_page->Analysis().Probes();
        probes.findChild<QLineEdit*>("ProbeR")->setText(QStringLiteral("7.5"));
        probes.findChild<QLineEdit*>("ProbeZ")->setText(QStringLiteral("5.05"));
        probes.findChild<QPushButton*>("ProbeShow")->click();
        QVERIFY(m_page->findChild<QLabel*>("Probe")->text().contains(QStringLiteral("Br = 545.675 G")));
        probes.findChild<QPushButton*>("ProbePin")->click();
        // A double click on the map pins the point under it.
        FieldPlot* plot = m_page->Plot();
        const QPoint at = plot->axisRect()->rect().center();
        QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(probes.Pins().size(), std::size_t(2));
        const QPointF p = plot->ToPlot(at);
        QCOMPARE(probes.Pins()[1].R, p.x());
        // The first row is the field command's printout; psi the flux command's.
        QFile golden(QStringLiteral(MORVANT_TEST_DATA "/cli/field-exact/expected/stdout"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QList<QByteArray> want = golden.readAll().trimmed().split(' ');
        QCOMPARE(probes.Pins()[0].B.Br, want[0].toDouble());
        QCOMPARE(probes.Pins()[0].Psi, Cli({"flux", "--mag", "MagData1.txt", "--r", "7.5", "--z", "5.05", "--solver",
                                            "exact"}).trimmed().toDouble());
        m_platform.saveAnswer = Path("probes.csv");
        probes.findChild<QPushButton*>("ProbeExport")->click();
        QFile f(Path("probes.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = f.readAll().split('\n');
        QCOMPARE(rows[0], QByteArray("r,z,Br,Bz,B,psi"));
        QVERIFY(rows[1].startsWith("7.5,5.05,545.675377"));
        // In tesla the values follow; another solver recomputes them.
        m_page->SetUnits({LengthUnit::Centimetre, FieldUnit::Tesla});
        QVERIFY(QByteArray::fromStdString(probes.CsvText()).split('\n')[1].startsWith("7.5,5.05,0.0545675377"));
        m_page->findChild<QComboBox*>("Solver")->setCurrentIndex(0);
        const FieldEvaluator slices(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Slices, EvalPath::Plain);
        QCOMPARE(probes.Pins()[0].B.Bz, slices.At(7.5, 5.05).Bz);
    }

    void lineEndsTypedAndTheAxisChosen()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        const char* names[] = {"LineR1", "LineZ1", "LineR2", "LineZ2"};
        const char* values[] = {"0", "-8", "12", "8"};
        for (int k = 0; k < 4; ++k)
            tabs.findChild<QLineEdit*>(names[k])->setText(QString::fromLatin1(values[k]));
        tabs.findChild<QPushButton*>("LinePlotButton")->click();
        QVERIFY(m_page->Plot()->HasSegment());
        const QByteArray cli =
            Cli({"line", "--mag", "MagData1.txt", "--from", "0,-8", "--to", "12,8", "--n", "101", "--solver", "exact"});
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()), cli);
        // Across z: the plot's keys are the points' z, the CSV stays the line command's.
        tabs.findChild<QComboBox*>("LineAxis")->setCurrentIndex(2);
        QCOMPARE(tabs.LinePlot()->xAxis->label(), QStringLiteral("z (cm)"));
        QCOMPARE(tabs.LinePlot()->graph(0)->data()->at(0)->key, -8.0);
        QCOMPARE(tabs.LinePlot()->graph(0)->data()->at(100)->key, 8.0);
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()), cli);
        // Another point count computes the line anew, so the CSV matches what is shown.
        tabs.findChild<QSpinBox*>("LinePoints")->setValue(11);
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()),
                 Cli({"line", "--mag", "MagData1.txt", "--from", "0,-8", "--to", "12,8", "--n", "11", "--solver",
                      "exact"}));
        // The legend sits above the axes, over none of the curves.
        QVERIFY(!tabs.LinePlot()->axisRect()->rect().intersects(tabs.LinePlot()->legend->outerRect()));
    }

    void refusedForceLeavesNothingToExport()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        moving->item(0)->setCheckState(Qt::Checked);
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(2);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        QVERIFY(tabs.findChild<QPushButton*>("ForceExport")->isEnabled());
        // Every coil moving is refused: the old curve goes with it.
        moving->item(1)->setCheckState(Qt::Checked);
        tabs.ComputeForce();
        QVERIFY(!tabs.ForceMessage().isEmpty());
        QVERIFY(tabs.ForceCsvText().empty());
        QVERIFY(!tabs.findChild<QPushButton*>("ForceExport")->isEnabled());
        QCOMPARE(tabs.ForcePlot()->graph(0)->dataCount(), 0);
    }

    // Against a coil's current: the core's force at the offset typed (in the display unit) for
    // each current, the CSV its I,Fz; a magnet data file has no current to sweep.
    void forceAgainstCurrentIsTheCoresCurve()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        QVERIFY(!tabs.AgainstCurrent()->isEnabled());
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/voice-coil-circuit.toml"), Path("vc.toml")));
        m_page->SetUnits({LengthUnit::Centimetre, FieldUnit::Gauss});
        m_page->SetMagnetFile(QStringLiteral("vc.toml"));
        QVERIFY(WaitForFullMap());
        QVERIFY(tabs.AgainstCurrent()->isEnabled());
        tabs.findChild<QListWidget*>("MovingCoils")->item(1)->setCheckState(Qt::Checked);
        tabs.AgainstCurrent()->setChecked(true);
        QVERIFY(!tabs.findChild<QLineEdit*>("DzFrom")->isEnabled());
        tabs.findChild<QLineEdit*>("ForceIFrom")->setText(QStringLiteral("-1"));
        tabs.findChild<QLineEdit*>("ForceITo")->setText(QStringLiteral("2"));
        tabs.findChild<QSpinBox*>("ForceISteps")->setValue(3);
        tabs.findChild<QLineEdit*>("ForceAtDz")->setText(QStringLiteral("0.25"));  // cm: 2.5 mm
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        const Design design = ReadDesignFile(Path("vc.toml").toStdString());
        std::vector<double> fz;
        QCOMPARE(StudyForceAgainstCurrent(design, SolverKind::Exact, {1}, 1, 2.5, {-1, 0, 1, 2}, {}, fz), RunOutcome::Done);
        QCOMPARE(QString::fromStdString(tabs.ForceCsvText()), QString::fromStdString(ForceCurrentCsv({-1, 0, 1, 2}, fz)));
        QCOMPARE(tabs.ForcePlot()->xAxis->label(), QStringLiteral("I (A)"));
        QCOMPARE(tabs.ForcePlot()->graph(0)->dataCount(), 4);
        // Back to the curve along dz.
        tabs.AgainstCurrent()->setChecked(false);
        QVERIFY(tabs.ForceCsvText().empty());
        QVERIFY(tabs.findChild<QLineEdit*>("DzFrom")->isEnabled());
    }

    void fixedColourRangeIsKeptWhileZooming()
    {
        QVERIFY(WaitForFullMap());
        m_page->SetColourRange(std::pair{100.0, 5000.0});
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->ColourSpan(), QCPRange(100, 5000));
        plot->xAxis->scaleRange(0.5);
        QVERIFY(WaitForFullMap());
        QCOMPARE(plot->ColourSpan(), QCPRange(100, 5000));
        // The same colours in another unit: the range is kept as a field, not as numbers.
        m_page->SetUnits({LengthUnit::Centimetre, FieldUnit::Millitesla});
        QCOMPARE(plot->ColourSpan(), QCPRange(10, 500));
        QVERIFY_THROWS_EXCEPTION(InputError, m_page->SetColourRange(std::pair{5.0, 5.0}));
        m_page->SetColourRange(std::nullopt);
        QVERIFY(plot->ColourSpan().upper != 500);
    }

    void levelLinesOfBAreLabelled()
    {
        QVERIFY(WaitForFullMap());
        m_page->SetUnits({LengthUnit::Centimetre, FieldUnit::Millitesla});
        m_page->SetLevelLines({50, 200});
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->LevelLineCount(), 2);
        auto* label = qobject_cast<QCPItemText*>(plot->item(plot->itemCount() - 1));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QStringLiteral("200 mT"));
        // The 50 mT (500 G) line passes where |B| is 500 G: a point of it, by the exact solver.
        const double r = label->position->coords().x(), z = label->position->coords().y();
        const FieldEvaluator exact(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact);
        const double cell = (plot->ShownRegion().R1 - plot->ShownRegion().R0) / plot->MapPixels().width();
        const double gradient = std::fabs(exact.At(r + cell, z).Bmag - exact.At(r - cell, z).Bmag) / 2 +
                                std::fabs(exact.At(r, z + cell).Bmag - exact.At(r, z - cell).Bmag) / 2;
        QVERIFY2(std::fabs(exact.At(r, z).Bmag - 2000) <= 2 * gradient + 1e-6,
                 qPrintable(QString::number(exact.At(r, z).Bmag)));
        QVERIFY_THROWS_EXCEPTION(InputError, m_page->SetLevelLines({-1}));
        m_page->SetLevelLines({});
        QCOMPARE(plot->LevelLineCount(), 0);
    }

    void exportDataIsTheViewCommandsCsv()
    {
        QVERIFY(WaitForFullMap());
        m_page->ExportData(Path("map.csv"));
        QFile f(Path("map.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QSize px = m_page->Plot()->MapPixels();
        QCOMPARE(bytes.count('\n'), px.width() * px.height() + 1);
        QVERIFY(bytes.startsWith("r,z,Br,Bz,B\n"));
        // Each row the field at its point, as the map shows it.
        const QList<QByteArray> row = bytes.split('\n')[1 + px.width() * 3 + 5].split(',');
        const FieldEvaluator exact(ReadMagnetFile("MagData1.txt").magnet, SolverKind::Exact);
        QCOMPARE(row[4].toDouble(), exact.At(row[0].toDouble(), row[1].toDouble()).Bmag);
        // The view command writes the same numbers for the same region and size.
        const Region shown = m_page->Plot()->ShownRegion();
        const QSize size = m_page->Plot()->size();
        Cli({"view", "--mag", "MagData1.txt", "--rr1", QString::number(shown.R0, 'g', 17), "--rr2",
             QString::number(shown.R1, 'g', 17), "--zr1", QString::number(shown.Z0, 'g', 17), "--zr2",
             QString::number(shown.Z1, 'g', 17), "--size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
             "--data", "cli.csv"});
        QFile c(Path("cli.csv"));
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), bytes);
    }

    void commandLinePictureHasThePlotsLayout()
    {
        // The view command lays out its picture without the plot: the map's area and the region
        // shown must be the plot's at every size, the small ones (where the colour scale's column
        // shrinks) among them, or its --data would sample other points than the page exports.
        FieldPlot plot;
        const Region asked{0, 12, -6, 9};
        for (const QSize size : {QSize(100, 80), QSize(155, 150), QSize(200, 150), QSize(222, 300), QSize(223, 300),
                                 QSize(640, 480), QSize(1917, 1033)}) {
            plot.setViewport(QRect(QPoint(0, 0), size));
            plot.ShowRegion(asked);
            FieldPicture picture(size.width(), size.height());
            picture.ShowRegion(asked);
            QCOMPARE(picture.MapPixels(), plot.MapPixels());
            QCOMPARE(FieldMapArea(size.width(), size.height()), plot.axisRect()->rect());
            if (plot.MapPixels().width() > 0)
                QVERIFY(picture.ShownRegion() == plot.ShownRegion());
        }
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
        QVERIFY(!m_page->Plot()->ScaleShown());
        // Back to a good file: the message goes and the map comes back.
        m_page->SetMagnetFile(QStringLiteral("MagData1.txt"));
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());
        QVERIFY(m_page->Plot()->Map()->visible());
    }

    // A magnet in a cup of iron: the field is made on the background job (the iron's solve) while
    // the page shows the parts and says so; then the map is the whole design's, the probe names
    // the iron's permeability and equals the core's field there.
    void ironIsSolvedInTheBackground()
    {
        QVERIFY(WaitForFullMap());
        WriteFile(QStringLiteral("Pot.toml"), "unit = \"mm\"\n"
                                              "[[magnet]]\nr = [0, 10]\nz = [0, 6]\nmaterial = \"N42\"\n"
                                              "magnetisation = \"+z\"\n"
                                              "[[iron]]\nname = \"plate\"\nr = [0, 12]\nz = [-4, -1]\nmu_r = 1000\n");
        m_page->SetMagnetFile(QStringLiteral("Pot.toml"));
        QVERIFY(m_page->BuildingField());
        QCOMPARE(m_page->StatusText(), QStringLiteral("Solving the iron..."));
        QCOMPARE(m_page->Plot()->MagnetOutlineCount(), 1);  // the parts show at once
        // The page answers meanwhile: another quantity is taken at once.
        m_page->findChild<QComboBox*>("Quantity")->setCurrentIndex(3);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());

        const FieldEvaluator core(LoadDesignOrMagnetFile("Pot.toml", std::nullopt), SolverKind::Exact);
        m_page->ProbeAt(5, -2.5);
        QVERIFY2(m_page->ProbeText().contains(QStringLiteral("in iron, mu_r = 1000")), qPrintable(m_page->ProbeText()));
        const FieldSample want = core.At(5, -2.5);
        QVERIFY(std::fabs(m_page->ProbeSample()->Bz - want.Bz) <= 1e-9 * want.Bmag);
        // In the iron H = B / (mu0 mu_r): gauss over 0.4 pi is A/cm, a tenth of that kA/m.
        char h[32];
        std::snprintf(h, sizeof h, "|H| = %.6g kA/m", m_page->ProbeSample()->Bmag / (0.4 * M_PI) / 10 / 1000);
        QVERIFY2(m_page->ProbeText().contains(QString::fromLatin1(h)), qPrintable(m_page->ProbeText()));
        m_page->ProbeAt(5, 3);
        QVERIFY(!m_page->ProbeText().contains(QStringLiteral("in iron")));
        QVERIFY(m_page->ProbeText().contains(QStringLiteral("|H| = ")));

        // The mesh the iron was solved on, drawn on request.
        auto* mesh = m_page->findChild<QCheckBox*>("Mesh");
        QVERIFY(mesh->isEnabled());
        QCOMPARE(m_page->Plot()->MeshEdgeCount(), 0);
        mesh->setChecked(true);
        QVERIFY(m_page->Plot()->MeshEdgeCount() > 1000);

        // The slices have no model of iron: refused, naming it, with nothing solved.
        auto* solve = m_page->findChild<QPushButton*>("SolveIron");
        auto* solver = m_page->findChild<QComboBox*>("Solver");
        solver->setCurrentIndex(0);
        QVERIFY(!m_page->BuildingField());
        QVERIFY2(m_page->Message().contains(QStringLiteral("iron \"plate\" has no sliced model: use the exact solver")),
                 qPrintable(m_page->Message()));
        // Another solver is another field: the iron is solved again, in the background again,
        // and a cancel stops it, leaving a button that solves it again.
        solver->setCurrentIndex(1);
        QVERIFY(m_page->BuildingField());
        QVERIFY(solve->isVisibleTo(m_page.get()));
        QCOMPARE(solve->text(), QStringLiteral("Cancel"));
        m_page->CancelBuild();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        QCOMPARE(m_page->StatusText(), QStringLiteral("The iron's solve was cancelled"));
        QCOMPARE(m_page->Plot()->MeshEdgeCount(), 0);
        QVERIFY(!mesh->isEnabled());
        QCOMPARE(solve->text(), QStringLiteral("Solve"));
        solve->click();
        QVERIFY(m_page->BuildingField());
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        QVERIFY(WaitForFullMap());
        QVERIFY(!solve->isVisibleTo(m_page.get()));
        QVERIFY(m_page->Plot()->MeshEdgeCount() > 1000);
        mesh->setChecked(false);
        QCOMPARE(m_page->Plot()->MeshEdgeCount(), 0);
    }

    // Another file is never shown over the last one's map: a design with iron shows its parts on
    // a blank map that says it waits for the solve, and no stage of the older map still coming
    // lands on it; the scale comes back with the new map.
    void newFileShowsNothingStale()
    {
        QVERIFY(WaitForFullMap());
        // A view under way for the old file whose stages are still to come.
        m_page->Plot()->xAxis->setRange(0, 15);
        m_page->Recompute();
        WriteFile(QStringLiteral("Pot.toml"), "unit = \"mm\"\n"
                                              "[[magnet]]\nr = [0, 10]\nz = [0, 6]\nmaterial = \"N42\"\n"
                                              "magnetisation = \"+z\"\n"
                                              "[[iron]]\nname = \"plate\"\nr = [0, 12]\nz = [-4, -1]\nmu_r = 1000\n");
        m_page->SetMagnetFile(QStringLiteral("Pot.toml"));
        QVERIFY(m_page->BuildingField());
        QTest::qWait(300);  // the old view's stages arrive meanwhile
        FieldPlot* plot = m_page->Plot();
        QVERIFY(!plot->Map()->visible());
        QVERIFY(!plot->ScaleShown());
        QCOMPARE(plot->MapNote(), QStringLiteral("Solving the iron..."));
        QCOMPARE(plot->MagnetOutlineCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        QVERIFY(WaitForFullMap());
        QVERIFY(plot->Map()->visible() && plot->ScaleShown());
        QCOMPARE(plot->MapNote(), QString());
    }

    // Another file is fitted whatever the last view was; the same file saved in another unit keeps
    // the region and the pins where they were, in its new numbers.
    void viewFollowsTheFileAndItsUnit()
    {
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.toml"), Path("Pair.toml")));
        m_page->SetMagnetFile(QStringLiteral("Pair.toml"));
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        plot->ShowRegion({0, 8, -2, 4});
        const Region region = plot->ShownRegion();
        m_page->Analysis().Probes().Pin(7.5, 0.5);
        // The same design in mm, written over the same file.
        WriteFile(QStringLiteral("Pair.toml"), "unit = \"mm\"\n"
                                               "[[magnet]]\nr = [0, 30]\nz = [-50, 50]\nbr = 1.2\nmagnetisation = \"-z\"\n"
                                               "[[magnet]]\nr = [50, 100]\nz = [-50, 50]\nbr = 1.2\nmagnetisation = \"+z\"\n");
        m_page->SetMagnetFile(QStringLiteral("Pair.toml"), true);
        QVERIFY(WaitForFullMap());
        const Region mm = plot->ShownRegion();
        QVERIFY2(std::fabs(mm.R0 - 10 * region.R0) < 1e-9 && std::fabs(mm.R1 - 10 * region.R1) < 1e-9 &&
                     std::fabs(mm.Z0 - 10 * region.Z0) < 1e-9 && std::fabs(mm.Z1 - 10 * region.Z1) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(mm.R0).arg(mm.R1).arg(mm.Z0).arg(mm.Z1)));
        QCOMPARE(m_page->Analysis().Probes().Pins()[0].R, 75.0);
        QCOMPARE(m_page->Analysis().Probes().Pins()[0].Z, 5.0);
        // Another file, a 13 mm magnet in inches: fitted, not a dot in the old numbers.
        WriteFile(QStringLiteral("Small.toml"), "unit = \"in\"\n"
                                                "[[magnet]]\nr = [0, 0.25]\nz = [0, 0.5]\nbr = 1.2\nmagnetisation = \"+z\"\n");
        m_page->SetMagnetFile(QStringLiteral("Small.toml"));
        QVERIFY(WaitForFullMap());
        const Region fitted = plot->ShownRegion();
        QVERIFY2(fitted.R1 > 0.25 && fitted.R1 < 4 && fitted.Z1 > 0.5 && fitted.Z1 - fitted.Z0 < 4,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(fitted.R1).arg(fitted.Z0).arg(fitted.Z1)));
        // The pin keeps its place: 75 mm is 2.95 in.
        QVERIFY(std::fabs(m_page->Analysis().Probes().Pins()[0].R - 7.5 / 2.54) < 1e-12);
    }

    // A new file's force offsets follow its size (half its height either way, in the display
    // unit); the moving list is wide enough for its longest entry.
    void forceOffsetsFollowTheDesignsSize()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        QCOMPARE(tabs.findChild<QLineEdit*>("DzTo")->text(), QStringLiteral("5"));  // the example: 10 cm tall
        WriteFile(QStringLiteral("Coil.toml"), "unit = \"mm\"\n"
                                               "[[magnet]]\nname = \"a ring with a long name\"\nr = [10, 150]\n"
                                               "z = [-3, 8]\nbr = 1.2\nmagnetisation = \"+r\"\n"
                                               "[[coil]]\nname = \"the voice coil\"\nr = [160, 170]\nz = [-4, 4]\nturns = 100\ncurrent = 1\n");
        m_page->SetMagnetFile(QStringLiteral("Coil.toml"));
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());
        QCOMPARE(tabs.findChild<QLineEdit*>("DzFrom")->text(), QStringLiteral("-0.6"));  // 12 mm tall, in cm
        QCOMPARE(tabs.findChild<QLineEdit*>("DzTo")->text(), QStringLiteral("0.6"));
        // Typed offsets stay when the same file is read again.
        tabs.findChild<QLineEdit*>("DzTo")->setText(QStringLiteral("2"));
        m_page->SetMagnetFile(QStringLiteral("Coil.toml"), true);
        QVERIFY(WaitForFullMap());
        QCOMPARE(tabs.findChild<QLineEdit*>("DzTo")->text(), QStringLiteral("2"));
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        QCOMPARE(moving->count(), 2);
        for (int i = 0; i < moving->count(); ++i)
            QVERIFY2(moving->width() > moving->fontMetrics().horizontalAdvance(moving->item(i)->text()) + 20,
                     qPrintable(moving->item(i)->text()));
    }

    // The colour scale spans the map's values or says how far they go beyond it; the margin map
    // marks each graded magnet's worst point (the demag command's) with its value.
    void colourScaleSaysWhatLiesBeyondIt()
    {
        WriteFile(QStringLiteral("Graded.toml"),
                  "unit = \"mm\"\n"
                  "[[magnet]]\nname = \"disc\"\nr = [0, 10]\nz = [0, 3]\nmaterial = \"N42\"\nmagnetisation = \"+z\"\n"
                  "[[magnet]]\nname = \"ring\"\nr = [12, 20]\nz = [0, 3]\nmaterial = \"N35\"\nmagnetisation = \"-z\"\n");
        m_page->SetMagnetFile(QStringLiteral("Graded.toml"));
        auto* quantity = m_page->findChild<QComboBox*>("Quantity");
        FieldPlot* plot = m_page->Plot();
        for (int q : {0, 1, 3, 4}) {
            quantity->setCurrentIndex(q);
            QVERIFY(WaitForFullMap());
            QCPColorMapData* data = plot->Map()->data();
            double hi = -1e300, lo = 1e300;
            for (int j = 0; j < data->valueSize(); ++j)
                for (int i = 0; i < data->keySize(); ++i)
                    if (const double v = data->cell(i, j); std::isfinite(v)) {
                        hi = std::max(hi, v);
                        lo = std::min(lo, v);
                    }
            const QCPRange span = plot->ColourSpan();
            const bool above = hi > span.upper + 1e-6 * std::fabs(span.upper);
            const bool below = q != 0 && lo < span.lower - 1e-6 * std::fabs(span.lower);
            const QString note = plot->OverRangeText();
            QVERIFY2(note.contains(QStringLiteral("above the scale")) == above &&
                         note.contains(QStringLiteral("below the scale")) == below,
                     qPrintable(QStringLiteral("%1: %2 [%3, %4] data [%5, %6]").arg(q).arg(note).arg(span.lower).arg(span.upper).arg(lo).arg(hi)));
            if (above)
                QVERIFY(note.contains(QString::number(hi, 'g', 4)));
            QCOMPARE(plot->MarkCount(), q == 4 ? 2 : 0);
        }
        const FieldEvaluator field(LoadDesignOrMagnetFile("Graded.toml", std::nullopt), SolverKind::Exact);
        const std::vector<DemagRow> rows = Demagnetisation(field, 64);
        quantity->setCurrentIndex(4);
        bool found = false;
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(plot->item(i)))
                found = found || t->text() == QStringLiteral("disc: worst %1 kA/m").arg(rows[0].Margin, 0, 'g', 6);
        QStringList texts;
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* t = qobject_cast<QCPItemText*>(plot->item(i)))
                texts << t->text();
        QVERIFY2(found, qPrintable(QStringLiteral("disc: worst %1 kA/m").arg(rows[0].Margin, 0, 'g', 6) + texts.join("|")));
    }

    // The curve plots: no extreme on the frame, the values under the cursor as the CSV has them,
    // and a kept copy that stays while the next curve is computed and goes when unticked.
    void curvePlotsHaveMarginsReadOutsAndKeptCurves()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        QCustomPlot* line = tabs.LinePlot();
        m_page->SetSegment(0, -8, 12, 8);
        double lo = 1e300, hi = -1e300;
        for (int g = 0; g < 3; ++g)
            for (auto it = line->graph(g)->data()->constBegin(); it != line->graph(g)->data()->constEnd(); ++it) {
                lo = std::min(lo, it->value);
                hi = std::max(hi, it->value);
            }
        const QCPRange y = line->yAxis->range();
        QVERIFY2(y.lower < lo - 0.03 * (hi - lo) && y.upper > hi + 0.03 * (hi - lo),
                 qPrintable(QStringLiteral("[%1, %2] for [%3, %4]").arg(y.lower).arg(y.upper).arg(lo).arg(hi)));
        // At the 11th point (s = 2 cm) the read-out says the CSV's values.
        const QList<QByteArray> row = QByteArray::fromStdString(tabs.LineCsvText()).split('\n')[11].split(',');
        tabs.LineReadout().ShowAt(row[0].toDouble());
        const QString text = tabs.LineReadout().Text();
        QVERIFY2(text.startsWith(QStringLiteral("s = 2 cm")) &&
                     text.contains(QStringLiteral("Bz = %1 G").arg(QString::number(row[4].toDouble(), 'g', 5))) &&
                     text.contains(QStringLiteral("|B| = %1 G").arg(QString::number(row[5].toDouble(), 'g', 5))),
                 qPrintable(text + QStringLiteral(" / ") + QString::fromLatin1(row.join(','))));
        tabs.LineReadout().Hide();
        QCOMPARE(tabs.LineReadout().Text(), QString());

        auto* keep = tabs.findChild<QPushButton*>("LineKeep");
        keep->setChecked(true);
        QCOMPARE(tabs.LineKeep().KeptCount(), 3 * 101);
        QCOMPARE(line->graphCount(), 6);
        m_page->SetSegment(0, 0, 12, 0);
        QCOMPARE(tabs.LineKeep().KeptCount(), 3 * 101);
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()).split('\n')[1].split(',')[2], QByteArray("0"));
        keep->setChecked(false);
        QCOMPARE(line->graphCount(), 3);

        // The force: its read-out at dz = 0 is the CSV's force there.
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        moving->item(0)->setCheckState(Qt::Checked);
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(2);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        const QList<QByteArray> here = QByteArray::fromStdString(tabs.ForceCsvText()).split('\n')[2].split(',');
        QCOMPARE(here[0], QByteArray("0"));
        tabs.ForceReadout().ShowAt(0);
        QVERIFY2(tabs.ForceReadout().Text() ==
                     QStringLiteral("dz = 0 cm   Fz = %1 N").arg(QString::number(here[1].toDouble(), 'g', 5)),
                 qPrintable(tabs.ForceReadout().Text()));
        tabs.findChild<QPushButton*>("ForceKeep")->setChecked(true);
        QCOMPARE(tabs.ForceKeep().KeptCount(), 3);
    }

    // The keys on the plot zoom about the middle, pan by a tenth and fit; Ctrl and a drag zoom to
    // a box; the View box shows a typed region (in the display unit) and says the shown one; the
    // iron's overlay can go.
    void keysAndTypedLimitsMoveTheView()
    {
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        const Region fitted = plot->ShownRegion();
        const double w = fitted.R1 - fitted.R0;
        QTest::keyClick(plot, Qt::Key_Plus);
        QVERIFY(std::fabs((plot->ShownRegion().R1 - plot->ShownRegion().R0) - w / 1.25) < 1e-9 * w);
        QTest::keyClick(plot, Qt::Key_Minus);
        const Region back = plot->ShownRegion();
        QVERIFY(std::fabs((back.R1 - back.R0) - w) < 1e-9 * w);
        QTest::keyClick(plot, Qt::Key_Right);
        QVERIFY(std::fabs(plot->ShownRegion().R0 - (back.R0 + 0.1 * w)) < 1e-9 * w);
        QTest::keyClick(plot, Qt::Key_Up);
        QVERIFY(plot->ShownRegion().Z0 > back.Z0);
        QTest::keyClick(plot, Qt::Key_Home);
        QVERIFY(std::fabs(plot->ShownRegion().R0 - fitted.R0) < 1e-9 * w);
        QVERIFY(WaitForFullMap());

        // Ctrl and a drag zoom to the box, grown to equal scales; Home fits again.
        const QPoint a = plot->axisRect()->rect().topLeft() + QPoint(40, 30), b = a + QPoint(120, 50);
        const QPointF pa = plot->ToPlot(a), pb = plot->ToPlot(b);
        QTest::mousePress(plot, Qt::LeftButton, Qt::ControlModifier, a);
        QTest::mouseMove(plot, b);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::ControlModifier, b);
        const Region boxed = plot->ShownRegion();
        const double eps = 1e-9 * w;
        QVERIFY(boxed.R0 <= pa.x() + eps && boxed.R1 >= pb.x() - eps && boxed.Z0 <= pb.y() + eps && boxed.Z1 >= pa.y() - eps);
        QVERIFY(boxed.R1 - boxed.R0 < 0.5 * w);
        QVERIFY(std::fabs((boxed.R1 - boxed.R0) - (pb.x() - pa.x())) < eps ||
                std::fabs((boxed.Z1 - boxed.Z0) - (pa.y() - pb.y())) < eps);
        QTest::keyClick(plot, Qt::Key_Home);
        QVERIFY(WaitForFullMap());

        // Typed in mm on a design in cm: the region holds the typed one.
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.toml"), Path("Pair.toml")));
        m_page->SetMagnetFile(QStringLiteral("Pair.toml"));
        QVERIFY(WaitForFullMap());
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        auto* box = m_page->findChild<QLineEdit*>("ViewLimits");
        box->setFocus();
        box->setText(QStringLiteral("20, 60, -10, 10"));
        QTest::keyClick(box, Qt::Key_Return);
        const Region typed = plot->ShownRegion();
        QVERIFY(typed.R0 <= 2 + 1e-9 && typed.R1 >= 6 - 1e-9 && typed.Z0 <= -1 + 1e-9 && typed.Z1 >= 1 - 1e-9);
        QVERIFY(typed.R1 - typed.R0 < 4.1 || typed.Z1 - typed.Z0 < 2.1);  // no more than equal scales need
        QVERIFY(WaitForFullMap());
        QVERIFY2(box->text().startsWith(QString::number(typed.R0 * 10, 'g', 4) + QStringLiteral(", ")), qPrintable(box->text()));
        m_platform.messages.clear();
        box->setFocus();
        box->setText(QStringLiteral("60, 20, 0, 1"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_platform.messages.size(), 1);
        QCOMPARE(plot->ShownRegion(), typed);

        WriteFile(QStringLiteral("Pot.toml"), "unit = \"mm\"\n"
                                              "[[magnet]]\nr = [0, 10]\nz = [0, 6]\nmaterial = \"N42\"\n"
                                              "magnetisation = \"+z\"\n"
                                              "[[iron]]\nname = \"plate\"\nr = [0, 12]\nz = [-4, -1]\nmu_r = 1000\n");
        m_page->SetMagnetFile(QStringLiteral("Pot.toml"));
        QCOMPARE(plot->PartCurveCount(), 1);
        m_page->findChild<QCheckBox*>("IronOverlay")->setChecked(false);
        QCOMPARE(plot->PartCurveCount(), 0);
        QCOMPARE(plot->MagnetOutlineCount(), 1);
        m_page->CancelBuild();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
    }

    // The stiffness: kz and kr without iron, kz by differences with iron and the note why kr is
    // not given; the CSV is the force command's with --stiffness.
    void forceTabGivesTheStiffness()
    {
        QVERIFY(WaitForFullMap());
        CAnalysisTabs& tabs = m_page->Analysis();
        auto run = [&](int moving, const QString& from, const QString& to, int steps) {
            auto* list = tabs.findChild<QListWidget*>("MovingCoils");
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(i == moving ? Qt::Checked : Qt::Unchecked);
            tabs.findChild<QLineEdit*>("DzFrom")->setText(from);
            tabs.findChild<QLineEdit*>("DzTo")->setText(to);
            tabs.findChild<QSpinBox*>("DzSteps")->setValue(steps);
            tabs.findChild<QCheckBox*>("ForceStiffness")->setChecked(true);
            tabs.ComputeForce();
            return QTest::qWaitFor([&] { return !tabs.ForceRunning(); }, 300000);
        };
        QVERIFY(run(0, QStringLiteral("-2"), QStringLiteral("3"), 5));
        QCOMPARE(tabs.ForceMessage(), QString());
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()),
                 Cli({"force", "--mag", "MagData1.txt", "--moving", "1", "--dz", "-2:3:5", "--stiffness"}));
        QCOMPARE(tabs.ForcePlot()->graph(2)->dataCount(), 6);
        QCOMPARE(tabs.ForcePlot()->graph(3)->dataCount(), 6);  // kr

#ifdef MORVANT_SANITIZED_BUILD
        return;  // with iron: ten solves, compared in the normal build
#endif
        WriteFile(QStringLiteral("Pot.toml"), "unit = \"mm\"\n"
                                              "[[magnet]]\nr = [0, 10]\nz = [0, 6]\nmaterial = \"N42\"\n"
                                              "magnetisation = \"+z\"\n"
                                              "[[iron]]\nname = \"plate\"\nr = [0, 12]\nz = [-4, -1]\nmu_r = 1000\n");
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        m_page->SetMagnetFile(QStringLiteral("Pot.toml"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 300000);
        QVERIFY(run(0, QStringLiteral("0"), QStringLiteral("0"), 1));
        QVERIFY2(tabs.ForceMessage().startsWith(QStringLiteral("kz by differences")), qPrintable(tabs.ForceMessage()));
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()),
                 Cli({"force", "--mag", "Pot.toml", "--moving", "1", "--dz", "0:0:1", "--stiffness"}));
        QCOMPARE(tabs.ForcePlot()->graph(3)->dataCount(), 0);  // no kr with iron
    }

    // A radial ring inside a coil: both drawn (radial arrows, a hatched coil), the map and probe of
    // both, and the force on either from the other: equal and opposite.
    // A design in cm shown in mm: every length it shows, takes and writes is ten times the file's,
    // the physics (the field at a point, the force in N) is the file's.
    void aCmDesignShownInMmConvertsItsLengthsOnly()
    {
        QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/MagData1.toml"), Path("Pair.toml")));
        m_page->SetMagnetFile(QStringLiteral("Pair.toml"));
        QVERIFY(WaitForFullMap());
        FieldPlot* plot = m_page->Plot();
        CAnalysisTabs& tabs = m_page->Analysis();
        tabs.findChild<QLineEdit*>("DzFrom")->setText(QStringLiteral("-1"));
        tabs.findChild<QLineEdit*>("DzTo")->setText(QStringLiteral("1"));
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(2);
        const Region region = plot->ShownRegion();
        const std::uint64_t shown = m_page->ShownId();

        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});
        QCOMPARE(m_page->findChild<QLabel*>("MagFile")->text(), QStringLiteral("Pair.toml (design file, lengths in cm)"));
        // The same physical region, its map not computed again; only the axes' numbers change.
        QCOMPARE(plot->ShownRegion(), region);
        QCOMPARE(m_page->LastRequestId(), shown);
        plot->replot();
        const QVector<double> ticks = plot->xAxis->tickVector();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 2);
        for (int i = 0; i < ticks.size(); ++i)
            QVERIFY2(std::fabs(QLocale().toDouble(labels[i]) - 10 * ticks[i]) < 1e-9 * (1 + std::fabs(ticks[i])),
                     qPrintable(labels[i]));

        // The probe: r and z x10, psi x100, B as at that point; its gradient per mm.
        const FieldEvaluator exact(LoadDesignOrMagnetFile("Pair.toml", std::nullopt), SolverKind::Exact);
        m_page->ProbeAt(7.5, 5.05);
        QCOMPARE(m_page->ProbeSample()->Br, exact.At(7.5, 5.05).Br);
        const QString probe = m_page->ProbeText();
        QVERIFY2(probe.contains(QStringLiteral("r = 75 mm   z = 50.5 mm   Br = 545.675 G")) &&
                     probe.contains(QStringLiteral(" G/mm")),
                 qPrintable(probe));
        // Typed in mm and pinned: the same point; the CSV in mm.
        CProbeTab& probes = tabs.Probes();
        probes.findChild<QLineEdit*>("ProbeR")->setText(QStringLiteral("75"));
        probes.findChild<QLineEdit*>("ProbeZ")->setText(QStringLiteral("50.5"));
        probes.findChild<QPushButton*>("ProbePin")->click();
        QCOMPARE(probes.Pins().size(), std::size_t(1));
        QCOMPARE(probes.Pins()[0].B.Bz, exact.At(7.5, 5.05).Bz);
        const QList<QByteArray> row = QByteArray::fromStdString(probes.CsvText()).split('\n')[1].split(',');
        QCOMPARE(row[0], QByteArray("75"));
        QCOMPARE(row[1], QByteArray("50.5"));
        QVERIFY(std::fabs(row[5].toDouble() - 100 * exact.Flux(7.5, 5.05)) <= 1e-9 * std::fabs(row[5].toDouble()));

        // The line: its ends and its s, r, z in mm, B the same; typed ends are in mm too.
        m_page->SetSegment(0, -8, 12, 8);
        QCOMPARE(tabs.findChild<QLineEdit*>("LineZ1")->text(), QStringLiteral("-80"));
        QCOMPARE(tabs.findChild<QLineEdit*>("LineR2")->text(), QStringLiteral("120"));
        const QList<QByteArray> line = QByteArray::fromStdString(tabs.LineCsvText()).split('\n');
        const QList<QByteArray> cliLine = Cli({"line", "--mag", "Pair.toml", "--from", "0,-8", "--to", "12,8", "--n",
                                               "101", "--solver", "exact"}).split('\n');
        QCOMPARE(line.size(), cliLine.size());
        const QList<QByteArray> last = line[101].split(','), cliLast = cliLine[101].split(',');
        QCOMPARE(last[0].toDouble(), 10 * cliLast[0].toDouble());  // s = 20 cm, 200 mm
        QCOMPARE(last[1], QByteArray("120"));
        QCOMPARE(last.mid(3), cliLast.mid(3));
        tabs.findChild<QLineEdit*>("LineR1")->setText(QStringLiteral("10"));
        tabs.findChild<QPushButton*>("LinePlotButton")->click();
        QCOMPARE(QByteArray::fromStdString(tabs.LineCsvText()).split('\n')[1].split(',')[1], QByteArray("10"));
        QCOMPARE(tabs.LinePlot()->xAxis->label(), QStringLiteral("s (mm)"));

        // The force: the offsets typed in cm are said in mm, the force in N is the file's.
        QCOMPARE(tabs.findChild<QLineEdit*>("DzFrom")->text(), QStringLiteral("-10"));
        auto* unit = tabs.findChild<QComboBox*>("ForceUnit");
        QVERIFY(!unit->isEnabled());
        QCOMPARE(unit->currentText(), QStringLiteral("mm"));
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        QCOMPARE(moving->item(1)->text(), QStringLiteral("Coil 2: z -50..50, r 50..100"));
        moving->item(0)->setCheckState(Qt::Checked);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
        QCOMPARE(tabs.ForceMessage(), QString());
        const QList<QByteArray> force = QByteArray::fromStdString(tabs.ForceCsvText()).split('\n');
        const QList<QByteArray> cliForce =
            Cli({"force", "--mag", "Pair.toml", "--moving", "1", "--dz", "-1:1:2", "--solver", "exact"}).split('\n');
        QCOMPARE(force[0], QByteArray("dz,Fz"));
        QCOMPARE(force[1], QByteArray("-10,") + cliForce[1].split(',')[1]);
        QCOMPARE(force[3], QByteArray("10,") + cliForce[3].split(',')[1]);
        QCOMPARE(tabs.ForcePlot()->xAxis->label(), QStringLiteral("dz (mm)"));
        // Back in cm the curve is said again, not lost.
        m_page->SetUnits({LengthUnit::Centimetre, FieldUnit::Gauss});
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()), Cli({"force", "--mag", "Pair.toml", "--moving", "1",
                                                                      "--dz", "-1:1:2", "--solver", "exact"}));
        QCOMPARE(m_page->findChild<QLabel*>("MagFile")->text(), QStringLiteral("Pair.toml (design file, lengths in cm)"));
    }

    void radialRingAndCoil()
    {
        QVERIFY(WaitForFullMap());
        // The coil's field (and more so its flux) is an integral at every point: a small map, no lines.
        m_page->resize(420, 380);
        m_page->findChild<QSpinBox*>("FluxLines")->setValue(0);
        WriteFile(QStringLiteral("Kinds.toml"), "unit = \"cm\"\n"
                                                "[[magnet]]\nname = \"ring\"\nr = [4, 6]\nz = [-2, 2]\nbr = 1.2\n"
                                                "magnetisation = \"+r\"\n"
                                                "[[coil]]\nname = \"drive\"\nr = [8, 9]\nz = [-3, 3]\nturns = 500\n"
                                                "current = 4\n");
        m_page->SetMagnetFile(QStringLiteral("Kinds.toml"));
        QVERIFY(!m_page->BuildingField());
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Message(), QString());
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->MagnetOutlineCount(), 2);
        QCOMPARE(plot->ArrowCount(), 1);
        m_page->findChild<QCheckBox*>("Mirror")->setChecked(true);
        QCOMPARE(plot->MagnetOutlineCount(), 4);
        QCOMPARE(plot->ArrowCount(), 2);
        // The map's value at a pixel is the field there (the golden fieldmap-kinds case holds it too).
        const Design design = LoadDesignOrMagnetFile("Kinds.toml", std::nullopt);
        const FieldEvaluator core(design, SolverKind::Exact);
        m_page->ProbeAt(10, 0);
        QCOMPARE(m_page->ProbeSample()->Br, core.At(10, 0).Br);
        QVERIFY(std::fabs(m_page->ProbeSample()->Br - 271.1) < 0.01);  // `field` at (10, 0): 271.10187

        CAnalysisTabs& tabs = m_page->Analysis();
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        QCOMPARE(moving->count(), 2);
        tabs.findChild<QLineEdit*>("DzFrom")->setText(QStringLiteral("-1"));
        tabs.findChild<QLineEdit*>("DzTo")->setText(QStringLiteral("1"));
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(2);
        std::vector<double> fz[2];
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < 2; ++i)
                moving->item(i)->setCheckState(i == k ? Qt::Checked : Qt::Unchecked);
            tabs.ComputeForce();
            QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning() && !tabs.ForceCsvText().empty(), 120000);
            QCOMPARE(tabs.ForceMessage(), QString());
            QCOMPARE(tabs.ForcePlot()->graph(0)->dataCount(), 3);
            for (int i = 0; i < 3; ++i)
                fz[k].push_back(tabs.ForcePlot()->graph(0)->data()->at(i)->value);
        }
        // The ring moved up by dz is the coil moved down by dz: Newton's third law.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::fabs(fz[0][static_cast<std::size_t>(i)] + fz[1][static_cast<std::size_t>(2 - i)]) <=
                         1e-8 * std::fabs(fz[0][static_cast<std::size_t>(i)]),
                     qPrintable(QStringLiteral("%1 against %2").arg(fz[0][static_cast<std::size_t>(i)]).arg(fz[1][static_cast<std::size_t>(2 - i)])));
        QVERIFY(std::fabs(fz[0][1]) > 0);
        // The core's force on the ring at dz = 1.
        Design ring = design, coil = design;
        ring.Parts = {design.Parts[0]};
        coil.Parts = {design.Parts[1]};
        QCOMPARE(fz[0][2], PartForceAt(FieldEvaluator(coil, SolverKind::Exact), ring, 1, false).Fz);
    }

    // The derived quantities: their scale's label and unit, and the margin's diverging scale.
    // With iron the tab solves the iron again at every offset, as the force command does: the same
    // CSV, byte for byte, and an offset that overlaps refused naming it.
    void forceWithIronIsTheForceCommands()
    {
#ifdef MORVANT_SANITIZED_BUILD
        QSKIP("the iron solved at every offset: compared in the normal build");
#endif
        QVERIFY(WaitForFullMap());
        WriteFile(QStringLiteral("Cup.toml"), "unit = \"mm\"\n"
                                              "[[magnet]]\nname = \"disc\"\nr = [0, 10]\nz = [0, 6]\n"
                                              "material = \"N42\"\nmagnetisation = \"+z\"\n"
                                              "[[iron]]\nname = \"plate\"\nr = [0, 12]\nz = [-4, -1]\nmu_r = 1000\n");
        m_page->SetUnits({LengthUnit::Millimetre, FieldUnit::Gauss});  // offsets typed in the file's mm
        m_page->SetMagnetFile(QStringLiteral("Cup.toml"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        CAnalysisTabs& tabs = m_page->Analysis();
        auto* moving = tabs.findChild<QListWidget*>("MovingCoils");
        QCOMPARE(moving->count(), 1);  // iron stays
        moving->item(0)->setCheckState(Qt::Checked);
        tabs.findChild<QLineEdit*>("DzFrom")->setText(QStringLiteral("-0.5"));
        tabs.findChild<QLineEdit*>("DzTo")->setText(QStringLiteral("1.5"));
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(2);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning(), 120000);
        QCOMPARE(tabs.ForceMessage(), QString());
        QVERIFY(!tabs.ForceCsvText().empty());
        const QByteArray cli = Cli({"force", "--mag", "Cup.toml", "--moving", "1", "--dz", "-0.5:1.5:2"});
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()), cli);
        // The plate pulls the disc down, less as it moves away.
        const auto* curve = tabs.ForcePlot()->graph(0)->data().data();
        QVERIFY(curve->at(0)->value < curve->at(2)->value && curve->at(2)->value < 0);

        tabs.findChild<QLineEdit*>("DzFrom")->setText(QStringLiteral("-2"));
        tabs.ComputeForce();
        QVERIFY(!tabs.ForceRunning());
        QVERIFY2(tabs.ForceMessage().startsWith(QStringLiteral("at offset -2, moving part 1 (\"disc\") overlaps fixed "
                                                                "part 2 (\"plate\")")),
                 qPrintable(tabs.ForceMessage()));
        QVERIFY(tabs.ForceCsvText().empty());
    }

    // Every example: the tab's curve is the force command's CSV, byte for byte, iron included.
    void forceTabIsTheCommandsOnEveryExample_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("moving");  // the part, numbered from 1 as --moving takes it
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("unit");  // the display length unit: the file's
        const int cm = static_cast<int>(LengthUnit::Centimetre), mm = static_cast<int>(LengthUnit::Millimetre);
        QTest::newRow("MagData1.txt") << "MagData1.txt" << 1 << "-2" << "2" << 4 << cm;
        QTest::newRow("MagData1.toml") << "MagData1.toml" << 1 << "-2" << "2" << 4 << cm;
        QTest::newRow("magnetic-spring.toml") << "magnetic-spring.toml" << 2 << "-1" << "1" << 2 << mm;
        QTest::newRow("PotMagnet.toml") << "PotMagnet.toml" << 1 << "0" << "0" << 1 << mm;
        QTest::newRow("SpherePair.toml") << "SpherePair.toml" << 2 << "-1" << "1" << 2 << mm;
        QTest::newRow("radial-bearing.toml") << "radial-bearing.toml" << 1 << "-1" << "1" << 2 << mm;
        QTest::newRow("voice-coil-actuator.toml") << "voice-coil-actuator.toml" << 2 << "-1" << "1" << 2 << mm;
        QTest::newRow("voice-coil-circuit.toml") << "voice-coil-circuit.toml" << 2 << "-1" << "1" << 2 << mm;
        QTest::newRow("voice-coil-motor-iron.toml") << "voice-coil-motor-iron.toml" << 4 << "-1" << "1" << 2 << mm;
        QTest::newRow("cone-magnet.toml") << "cone-magnet.toml" << 1 << "0" << "4" << 2 << mm;
        QTest::newRow("halbach-stack.toml") << "halbach-stack.toml" << 8 << "0.5" << "2.5" << 2 << mm;
    }

    void forceTabIsTheCommandsOnEveryExample()
    {
        QFETCH(QString, file);
        QFETCH(int, moving);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, steps);
        QFETCH(int, unit);
#ifdef MORVANT_SANITIZED_BUILD
        if (file == QLatin1String("PotMagnet.toml") || file == QLatin1String("voice-coil-motor-iron.toml"))
            QSKIP("the iron solved at every offset: compared in the normal build");
#endif
        QVERIFY(WaitForFullMap());
        if (!QFile::exists(Path(file)))  // the working folder starts with the example magnet
            QVERIFY(QFile::copy(QStringLiteral(MORVANT_EXAMPLES "/") + file, Path(file)));
        m_page->SetUnits({static_cast<LengthUnit>(unit), FieldUnit::Gauss});
        m_page->SetMagnetFile(file);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->BuildingField(), 120000);
        QCOMPARE(m_page->Message(), QString());
        CAnalysisTabs& tabs = m_page->Analysis();
        auto* list = tabs.findChild<QListWidget*>("MovingCoils");
        // A design of several kinds lists its parts but iron by their index; a coil table by position.
        int row = -1;
        for (int i = 0; i < list->count(); ++i) {
            const QVariant index = list->item(i)->data(Qt::UserRole);
            list->item(i)->setCheckState(Qt::Unchecked);
            if ((index.isValid() ? index.toInt() : i) == moving - 1)
                row = i;
        }
        QVERIFY(row >= 0);
        list->item(row)->setCheckState(Qt::Checked);
        tabs.findChild<QLineEdit*>("DzFrom")->setText(from);
        tabs.findChild<QLineEdit*>("DzTo")->setText(to);
        tabs.findChild<QSpinBox*>("DzSteps")->setValue(steps);
        tabs.ComputeForce();
        QTRY_VERIFY_WITH_TIMEOUT(!tabs.ForceRunning(), 120000);
        QCOMPARE(tabs.ForceMessage(), QString());
        const QByteArray cli = Cli({"force", "--mag", file, "--moving", QString::number(moving), "--dz",
                                    QStringLiteral("%1:%2:%3").arg(from, to).arg(steps)});
        QCOMPARE(QByteArray::fromStdString(tabs.ForceCsvText()), cli);
    }

    void derivedQuantitiesHaveTheirUnits_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("H") << 3 << QStringLiteral("|H| (kA/m)");
        QTest::newRow("margin") << 4 << QStringLiteral("margin (kA/m)");
        QTest::newRow("grad") << 5 << QStringLiteral("|grad B| (G/cm)");
        QTest::newRow("B grad B") << 6 << QStringLiteral("B grad B (T\u00b2/m)");
    }

    void derivedQuantitiesHaveTheirUnits()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QVERIFY(WaitForFullMap());
        m_page->findChild<QComboBox*>("Quantity")->setCurrentIndex(index);
        QVERIFY(WaitForFullMap());
        QCOMPARE(m_page->Plot()->Scale()->axis()->label(), label);
        QCOMPARE(m_page->Message(), QString());
        // The example is typed by NI: no grade, so no margin anywhere; the others have values.
        const QCPRange span = m_page->Plot()->ColourSpan();
        if (index == 4)
            QCOMPARE(span.lower, -span.upper);
        else
            QVERIFY(span.upper > 0);
        m_page->ProbeAt(12, 3);
        if (index >= 5)
            QVERIFY2(m_page->ProbeText().contains(QStringLiteral("B\u00b7grad B = 1.13")), qPrintable(m_page->ProbeText()));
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
