#pragma once
// The B-H curves of soft iron: B against H and the relative permeability against B, of an iron
// part (its own table, its grade, or its linear mu_r) or of a grade of the built-in library, as
// the iron solve interpolates them (BHCurve.h).

#include "model/data/Design.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;

class CBHCurveDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBHCurveDialog(QWidget* parent = nullptr);

    // Shows the part's curve first (`label` names it), the library's grades to choose after it.
    void ShowIron(const QString& label, const IronPart& iron);
    // Chooses the entry of the curve box by its text; false when there is none.
    bool Choose(const QString& text);

    QCustomPlot* BHPlot() const { return m_bh; }
    QCustomPlot* MuPlot() const { return m_mu; }
    QString Message() const;

private:
    void ShowCurve();

    std::optional<IronPart> m_part;
    QString m_partLabel;
    QComboBox* m_curve = nullptr;
    QCheckBox* m_logH = nullptr;
    QCustomPlot* m_bh = nullptr;
    QCustomPlot* m_mu = nullptr;
    QLabel* m_message = nullptr;
};
