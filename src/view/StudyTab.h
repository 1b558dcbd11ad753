#pragma once
// The field view's "Study" tab: the design's [parameters] varied over ranges (START:STOP:STEPS or
// a list a,b,c, as the sweep command takes them), the outputs asked of every design (force,
// Bz@r,z, flux@r,z, mass, ...), run on a worker with progress and Cancel. One varied parameter
// is plotted as a line, two as a colour map; the rows are listed and exported as the sweep
// command's CSV. A point or a row double-clicked opens that design (designChosen), and Save
// Design writes it with its expressions. Lengths are the design file's own, as in the file.

#include "gui/BackgroundJob.h"
#include "model/data/Design.h"
#include "study/StudySweepRun.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Platform;
class QCPColorMap;
class QCPColorScale;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QTableWidget;

class CStudyTab : public QWidget {
    Q_OBJECT
public:
    explicit CStudyTab(Platform& platform, QWidget* parent = nullptr);
    ~CStudyTab() override;

    // The design file to vary: its design, text and name (none: a magnet data file, or nothing
    // read). A design with the same parameters keeps the ranges typed and the results shown.
    void SetSource(const std::optional<Design>& design, const std::string& text, const std::string& fileName);

    // What the user types, for the tests and the menu: a parameter's values ("1:3:4", "1,2,5")
    // ticked to vary (empty: not varied), the outputs, the moving parts (from 0) and their offset.
    void SetRange(const QString& parameter, const QString& values);
    void SetOutputs(const QStringList& outputs);
    void SetMoving(const std::vector<int>& parts);
    void SetOffset(double dz);

    // Starts the run of the ranges and outputs typed (a message says what is wrong instead).
    void Run();
    void Cancel();
    bool Running() const { return m_job.Active(); }

    // The rows done of the last run, as the sweep command's CSV (empty before a run).
    std::string CsvText() const;
    std::size_t RowsDone() const { return m_values.size(); }
    const std::vector<std::vector<double>>& Values() const { return m_values; }
    const SweepPlan* Plan() const { return m_plan.get(); }
    // Opens row `row` of the last run: designChosen with its design.
    void OpenRow(std::size_t row);
    // The row a double-click at `pixel` on the plot opens (none off the points).
    std::optional<std::size_t> RowAtPixel(const QPointF& pixel) const;

    QString Message() const;
    QCustomPlot* Plot() const { return m_plot; }
    QCPColorMap* Map() const { return m_map; }
    QTableWidget* ParameterTable() const { return m_parameters; }
    QTableWidget* RowTable() const { return m_rows; }
    QComboBox* PlotChoice() const { return m_plotOutput; }

signals:
    // A point of the study to show: the design with that row's values, and what it is.
    void designChosen(const Design& design, const QString& label);

private:
    void MakeWidgets();
    void LayOut();
    void FillParameters();
    void Finished();
    // Takes the rows the worker has finished.
    void TakeRows();
    void ShowPlot();
    void ShowMessage(const QString& text, bool error);
    void ExportCsv();
    void SaveDesign();
    void SetRunning(bool running);
    // The row label "gap = 1, height = 4".
    QString RowLabel(std::size_t row) const;

    Platform& m_platform;
    std::optional<Design> m_design;
    std::string m_text;
    std::string m_fileName;

    QTableWidget* m_parameters = nullptr;  // Vary, Parameter, Value, Values
    QLineEdit* m_outputs = nullptr;        // outputs separated by ';'
    QComboBox* m_addOutput = nullptr;
    QListWidget* m_moving = nullptr;
    QLineEdit* m_dz = nullptr;
    QLabel* m_dzUnit = nullptr;
    QPushButton* m_run = nullptr;  // Cancel while running
    QProgressBar* m_progress = nullptr;
    QLabel* m_message = nullptr;
    QComboBox* m_plotOutput = nullptr;
    QCustomPlot* m_plot = nullptr;
    QCPColorMap* m_map = nullptr;
    QCPColorScale* m_scale = nullptr;
    QTableWidget* m_rows = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_save = nullptr;

    BackgroundJob m_job;
    std::shared_ptr<const SweepPlan> m_plan;  // the last run's
    // The rows the worker has finished and the window not yet taken.
    struct Done {
        std::mutex Lock;
        std::vector<std::vector<double>> Values;
        std::vector<std::string> Errors;
    };
    std::shared_ptr<Done> m_done;
    std::vector<std::vector<double>> m_values;  // the rows taken, in order
    std::size_t m_refused = 0;
    std::optional<std::size_t> m_chosen;  // the row opened last
};
