// The field view's Exposure tab on the offscreen platform: its rows are the core's loss at the
// exposure typed, the lost cells are hatched on the map with each magnet's flux loss, a cold
// exposure loses nothing, and a bad exposure says what is wrong.

#include "FakePlatform.h"

#include "analysis/IrreversibleLoss.h"
#include "model/data/DesignFile.h"
#include "runs/RunState.h"
#include "view/AnalysisTabs.h"
#include "view/ExposureTab.h"
#include "view/FieldPlot.h"
#include "view/FieldViewPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <memory>

class ExposureTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldFolder;
    FakePlatform m_platform;
    RunState m_state;
    std::unique_ptr<CFieldViewPage> m_page;

    CExposureTab& Tab() const { return m_page->Analysis().ExposureLoss(); }

    bool ComputeAt(const char* exposure)
    {
        Tab().findChild<QLineEdit*>(QStringLiteral("ExposureText"))->setText(QLatin1String(exposure));
        Tab().findChild<QPushButton*>(QStringLiteral("ExposureCompute"))->click();
        return QTest::qWaitFor([this] { return !Tab().Running(); }, 120000);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        // A thin N42SH disc, whose own field passes the knee when hot, and a rod that holds.
        QFile f(m_dir->filePath(QStringLiteral("pair.toml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("unit = \"mm\"\n[[magnet]]\nname = \"disc\"\nr = [0, 10]\nz = [0, 1]\nmaterial = \"N42SH\"\n"
                "magnetisation = \"+z\"\n[[magnet]]\nname = \"rod\"\nr = [0, 5]\nz = [40, 60]\nmaterial = \"N42SH\"\n"
                "magnetisation = \"+z\"\n");
        f.close();
        m_page = std::make_unique<CFieldViewPage>(m_state, m_platform);
        m_page->resize(1000, 760);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_page->SetMagnetFile(QStringLiteral("pair.toml"));
        m_page->Analysis().ShowPage(&Tab());
    }

    void cleanup()
    {
        m_page.reset();
        QDir::setCurrent(m_oldFolder);
        m_dir.reset();
    }

    void theLostCellsAreTheCoresAndHatchedOnTheMap()
    {
        Tab().findChild<QSpinBox*>(QStringLiteral("ExposureCells"))->setValue(32);
        QVERIFY(ComputeAt("100"));
        const Design design = ReadDesignFile("pair.toml");
        const std::vector<LossRow> core = IrreversibleLoss(design, Exposure{100, {}}, 32, [](const Design& d) {
            return FieldEvaluator(d, SolverKind::Exact, EvalPath::Fast);
        });
        QCOMPARE(Tab().Rows().size(), std::size_t(2));
        QCOMPARE(Tab().Rows()[0].LostFraction, core[0].LostFraction);
        QCOMPARE(Tab().Rows()[0].FluxLossPercent, core[0].FluxLossPercent);
        QVERIFY(Tab().Rows()[0].LostFraction > 0.05 && Tab().Rows()[1].LostFraction == 0);
        QCOMPARE(Tab().Table()->item(0, 0)->text(), QStringLiteral("1 \"disc\""));
        QCOMPARE(Tab().Table()->item(0, 4)->text(), QString::number(core[0].FluxLossPercent, 'g', 4));
        // The disc's runs of lost cells hatched, labelled with its flux loss; the rod has none.
        FieldPlot* plot = m_page->Plot();
        QCOMPARE(plot->LostCellCount(), static_cast<int>(core[0].Lost.size()));
        QCOMPARE(plot->LostLabels(),
                 QStringList{QStringLiteral("1: \u2212%1 % flux").arg(QString::number(core[0].FluxLossPercent, 'g', 4))});

        // Cold, nothing is lost and nothing is drawn.
        QVERIFY(ComputeAt("20"));
        QCOMPARE(plot->LostCellCount(), 0);
        QVERIFY(Tab().Message().startsWith(QStringLiteral("No magnet loses")));
        // A bad exposure: the core's message, nothing kept.
        QVERIFY(ComputeAt("hot"));
        QVERIFY2(Tab().Message().startsWith(QStringLiteral("Exposure: ")), qPrintable(Tab().Message()));
        QVERIFY(Tab().Rows().empty());
        // A new file forgets the rows and the hatching.
        QVERIFY(ComputeAt("100"));
        QVERIFY(plot->LostCellCount() > 0);
        m_page->Reload();
        QCOMPARE(plot->LostCellCount(), 0);
        QCOMPARE(Tab().Table()->rowCount(), 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ExposureTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExposureTabTest.moc"
