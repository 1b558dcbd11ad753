#pragma once
// The two computing pages, "B Field" and "B Lines", share the magnet file box with its "Open
// File" and "Edit" buttons, the "Calculation Range" group with its solver choice, the coil
// report box, and the Run: the computation runs on a worker thread while the window stays
// responsive, a progress bar shows the fraction done, "Cancel Run" stops it, and the drawing
// appears as it is made. A run that fails or is cancelled leaves the shared run state, the
// output files and the page's picture as they were.

#include "pages/PropertyPage.h"
#include "gui/BackgroundJob.h"
#include "infra/RunDefaults.h"
#include "model/data/Units.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>

#include <functional>
#include <memory>

class QGroupBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Surface;
struct RunControl;

class CRunPage : public CPropertyPage {
    Q_OBJECT
public:
    CRunPage(const QString& title, RunState& state, Platform& platform, QWidget* parent = nullptr);
    ~CRunPage() override;

    bool IsRunning() const { return m_job.Active(); }
    // Stops a run in progress and waits for its thread (the sheet closing).
    void StopAndWait();
    // Run and "Open File" are disabled while any run of the sheet goes on.
    void EnableStarting(bool enable);
    // Names `path` in the magnet file box, its folder becoming the working folder, as Open File
    // does. False, with a message, when the folder cannot be made the working folder.
    bool UseMagnetFile(const QString& path);

    // The text of the magnet file box.
    QString MagnetFileText() const;
    // The unit a magnet data file's lengths are read in (the display unit), named under the box
    // with the file's kind; a design file names its own.
    void SetLengthUnit(LengthUnit unit);
    QString FileUnitText() const;

signals:
    void runningChanged(bool running);
    // A Run has read the magnet data file `name` (as named, relative to the working folder).
    void magnetRead(const QString& name);

public slots:
    void OnOpenFile();
    void OnEdit();
    virtual void OnRun() = 0;
    void OnCancelRun();

protected:
    // Fields shared by both pages; each page exchanges them in its own order.
    std::string m_MagFile = kDefaultMagFile;
    double m_Zr1 = kDefaultZr1, m_Zr2 = kDefaultZr2, m_Rr1 = kDefaultRr1, m_Rr2 = kDefaultRr2;
    int m_N_Zr = kDefaultN_Zr, m_N_Rr = kDefaultN_Rr;
    int m_Solver = 0;  // 0 "Slices", 1 "Exact"
    std::string m_Report;

    // Controls built by the base; the page places them in its layout.
    QLineEdit* m_MagFileEdit = nullptr;
    QPushButton* m_OpenFileButton = nullptr;
    QPushButton* m_EditButton = nullptr;
    QLineEdit* m_Zr1Edit = nullptr;
    QLineEdit* m_Zr2Edit = nullptr;
    QLineEdit* m_Rr1Edit = nullptr;
    QLineEdit* m_Rr2Edit = nullptr;
    QLineEdit* m_N_ZrEdit = nullptr;
    QLineEdit* m_N_RrEdit = nullptr;
    QComboBox* m_SolverBox = nullptr;
    QGroupBox* m_RangeGroup = nullptr;
    QPlainTextEdit* m_ReportEdit = nullptr;
    QPushButton* m_RunButton = nullptr;
    QProgressBar* m_Progress = nullptr;
    QPushButton* m_CancelButton = nullptr;
    QLabel* m_Status = nullptr;
    QLabel* m_FileUnit = nullptr;  // what the named file is and the unit of its lengths
    QVBoxLayout* m_Column = nullptr;  // the controls, top left

    // Layout pieces both pages use: the magnet file row; `left` (the page's own controls, then
    // Run at its foot) beside the coil report; and the column from the range group down to the
    // progress row and the status line, with the page's own `middle` rows after the file row.
    QHBoxLayout* MakeFileRow();
    void LayOutColumn(QLayout* fileRow, QLayout* middle, QVBoxLayout* left);
    // Exchanges the magnet file box, the range and the solver, in that order.
    void ExchangeFileAndRange();

    // Keeps what the Run is about to change in the shared run state, to be put back if it fails.
    void SaveSnapshot();
    // Copies the range and the solver into the shared run state.
    void CopyRangeToState();
    // Reads the magnet data file named in the shared run state; on bad input shows the message,
    // puts back the shared run state as it was before this Run and returns false.
    bool ReadMagnet();
    // Runs `work` on the worker thread, drawing into a new picture laid out for the page's
    // current size. `succeeded` runs on the window thread after a successful run and returns the
    // text for the status line.
    using Work = std::function<RunOutcome(Surface& surface, const RunControl& control)>;
    void StartRun(Work work, std::function<QString()> succeeded);
    // A box `chars` digits wide, named for tests and for the exchange of values.
    QLineEdit* MakeEdit(const char* name, int chars);

private:
    struct Snapshot;
    void RestoreSnapshot();
    void Progressed(double fraction);
    void Finish();
    void ShowFileUnit();

    BackgroundJob m_job;
    std::unique_ptr<DisplayList> m_drawing;  // the picture of the run in progress
    std::function<QString()> m_succeeded;
    std::unique_ptr<Snapshot> m_snapshot;
    QElapsedTimer m_sinceRepaint;
    std::uint64_t m_seenVersion = 0;
    LengthUnit m_dataUnit = LengthUnit::Centimetre;
    QFileSystemWatcher m_FileWatch;  // the named file and its folder, for the label
};

// Builds "text" as a label for `buddy`.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent);
