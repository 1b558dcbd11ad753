// The B-H curve viewer on the offscreen platform: a part's table is drawn through its points
// with mu_r = B / (mu0 H), a grade of the library and a linear iron follow the core's curve, and
// a broken table says what is wrong.

#include "model/iron/BHCurve.h"
#include "view/BHCurveDialog.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <clocale>
#include <cmath>

class BHCurveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void tableGradeAndLinearIronAreTheCoresCurves()
    {
        CBHCurveDialog dialog;
        IronPart iron;
        iron.BH = {{0, 0}, {100, 0.5}, {300, 1.2}, {2000, 1.6}, {20000, 1.9}};
        dialog.ShowIron(QStringLiteral("Iron, row 2"), iron);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("BHCurveChoice"))->currentText(), QStringLiteral("Iron, row 2"));
        // The dots are the table; the curve passes through them and ends at the last one.
        QCPGraph* dots = dialog.BHPlot()->graph(1);
        QCOMPARE(dots->dataCount(), 5);
        QCOMPARE(dots->data()->at(3)->key, 2.0);  // kA/m
        QCOMPARE(dots->data()->at(3)->value, 1.6);
        const BHCurve core = BHCurve::Table("part", iron.BH);
        QCPGraph* curve = dialog.BHPlot()->graph(0);
        for (int i = 0; i < curve->dataCount(); i += 50)
            QCOMPARE(curve->data()->at(i)->key, core.H(curve->data()->at(i)->value) / 1000);
        QCOMPARE(curve->data()->at(curve->dataCount() - 1)->value, 1.9);
        QCPGraph* mu = dialog.MuPlot()->graph(1);
        QCOMPARE(mu->dataCount(), 4);  // H = 0 has no ratio
        QVERIFY(std::fabs(mu->data()->at(1)->value - 1.2 / (kMu0 * 300)) < 1e-9 * mu->data()->at(1)->value);
        // With MORVANT_BH_SHOT set: the viewer as a person sees it.
        if (const QString shot = qEnvironmentVariable("MORVANT_BH_SHOT"); !shot.isEmpty()) {
            dialog.resize(900, 420);
            dialog.show();
            QTest::qWait(200);
            dialog.grab().save(shot);
        }
        // Log H leaves out H = 0.
        dialog.findChild<QCheckBox*>(QStringLiteral("BHLogH"))->setChecked(true);
        QCOMPARE(dots->dataCount(), 4);
        QCOMPARE(dialog.BHPlot()->xAxis->scaleType(), QCPAxis::stLogarithmic);

        // A grade of the library: the core's curve and mu_r against B.
        const std::string grade = BuiltInIronMaterials().front();
        QVERIFY(dialog.Choose(QString::fromStdString(grade)));
        const BHCurve library = BHCurve::Material(grade, grade);
        QCPGraph* muCurve = dialog.MuPlot()->graph(0);
        QVERIFY(muCurve->dataCount() > 100);
        for (int i = 1; i < muCurve->dataCount(); i += 60)
            QCOMPARE(muCurve->data()->at(i)->value, 1 / library.Nu(muCurve->data()->at(i)->key));
        QCOMPARE(dialog.BHPlot()->graph(1)->dataCount(), 0);

        // A linear iron: mu_r flat at its value.
        IronPart linear;
        linear.MuR = 800;
        dialog.ShowIron(QStringLiteral("Iron, row 3"), linear);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("BHCurveChoice"))->findText(QStringLiteral("Iron, row 2")), -1);
        QVERIFY(std::fabs(muCurve->data()->at(200)->value - 800) < 1e-9);
    }

    void aBrokenTableSaysWhatIsWrong()
    {
        CBHCurveDialog dialog;
        IronPart iron;
        iron.BH = {{0, 0}, {100, 0.5}, {50, 1.2}};
        dialog.ShowIron(QStringLiteral("Iron, row 1"), iron);
        QVERIFY2(dialog.Message().contains(QStringLiteral("point 3")), qPrintable(dialog.Message()));
        QCOMPARE(dialog.BHPlot()->graph(0)->dataCount(), 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    BHCurveDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BHCurveDialogTest.moc"
