#pragma once
// The field view's "Exposure" tab: what each magnet loses for good at a temperature (and the
// coils' currents then), as `demag --exposure` gives it (IrreversibleLoss.h): a row per magnet
// with its lost share and its flux loss back at 20 degrees C, and the lost cells hatched over the
// map. Computed on a worker; a new design forgets it.

#include "gui/BackgroundJob.h"
#include "analysis/IrreversibleLoss.h"
#include "model/data/Design.h"
#include "model/data/SolverKind.h"
#include "view/FieldPlot.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class CExposureTab : public QWidget {
    Q_OBJECT
public:
    explicit CExposureTab(QWidget* parent = nullptr);
    ~CExposureTab() override;

    // The design (none: nothing read) and the solver its field is made with; forgets the rows.
    void SetDesign(const std::optional<Design>& design, SolverKind solver);
    // Starts the computation of the exposure typed ("150" or "150, 2.5, -1": degrees C, then the
    // coils' currents).
    void Compute();
    bool Running() const { return m_job.Active(); }

    const std::vector<LossRow>& Rows() const { return m_rows; }
    QString Message() const;
    QTableWidget* Table() const { return m_table; }

signals:
    // The lost cells to hatch over the map (empty: none).
    void regionsChanged(const std::vector<FieldPlot::LostRegion>& regions);

private:
    void Finished();
    void Clear();
    void ShowMessage(const QString& text, bool error);

    std::optional<Design> m_design;
    SolverKind m_solver = SolverKind::Exact;
    QLineEdit* m_exposure = nullptr;
    QSpinBox* m_cells = nullptr;
    QPushButton* m_compute = nullptr;
    QLabel* m_message = nullptr;
    QTableWidget* m_table = nullptr;
    BackgroundJob m_job;
    std::shared_ptr<std::vector<LossRow>> m_result;  // the running job's
    std::vector<LossRow> m_rows;
};
