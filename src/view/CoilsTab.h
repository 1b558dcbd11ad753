#pragma once
// The field view's "Coils" tab: a design's coils as circuits, as the coil and inductance commands
// give them. The table holds each coil's resistance, self-inductance, flux linkage and power; the
// matrix the coils' inductances; for the coil chosen as moving, its force constant kF and back-EMF
// constant ke along the stroke (the offsets in the design's unit) as a plot, whose Export CSV
// writes force --constant's CSV. Everything is computed on a worker (the iron solved as the
// commands solve it); a new design or a newer Compute cancels it.

#include "analysis/CoilCircuit.h"
#include "gui/BackgroundJob.h"
#include "model/data/Design.h"
#include "study/StudyCoilConstants.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Platform;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CCoilsTab : public QWidget {
    Q_OBJECT
public:
    explicit CCoilsTab(Platform& platform, QWidget* parent = nullptr);
    ~CCoilsTab() override;

    // The design whose coils the tab shows (none: a magnet data file, whose coils are magnets);
    // clears what was computed.
    void SetDesign(const std::optional<Design>& design);
    // Starts the tables and, with a moving coil chosen, the constants along the offsets typed.
    void Compute();
    bool Running() const { return m_job.Active(); }

    // What was computed last (empty before).
    const std::vector<CoilCircuitRow>& Rows() const { return m_rows; }
    const std::vector<std::vector<double>>& Matrix() const { return m_matrix; }
    const std::string& ConstantsCsvText() const { return m_csv; }
    QString Message() const;
    QTableWidget* CoilTable() const { return m_table; }
    QTableWidget* MatrixTable() const { return m_matrixTable; }
    QCustomPlot* ConstantsPlot() const { return m_plot; }
    QComboBox* MovingCoil() const { return m_movingCoil; }

private:
    struct Result;
    void Finished();
    void Clear();
    void Show(const Result& result);
    void ShowMessage(const QString& text, bool error);

    Platform& m_platform;
    std::optional<Design> m_design;
    QPushButton* m_compute = nullptr;
    QComboBox* m_movingCoil = nullptr;  // "none", then each coil (its part index as data)
    QLineEdit* m_dzFrom = nullptr;
    QLineEdit* m_dzTo = nullptr;
    QSpinBox* m_dzSteps = nullptr;
    QLabel* m_dzUnit = nullptr;
    QLabel* m_message = nullptr;
    QTableWidget* m_table = nullptr;
    QTableWidget* m_matrixTable = nullptr;
    QCustomPlot* m_plot = nullptr;
    QPushButton* m_export = nullptr;

    BackgroundJob m_job;
    std::shared_ptr<Result> m_result;  // the running job's, read once it has finished
    std::vector<CoilCircuitRow> m_rows;
    std::vector<std::vector<double>> m_matrix;
    std::string m_csv;
};
