#pragma once
// "B Lines": the field lines. The magnet data file, the calculation range, the solver, the kind of
// lines, the number of lines (or the start points stored in the data file) and the field-line
// file; Run traces the lines (or follows the contours of the flux function, for equal-flux
// lines), writes the file and draws the coils and lines as they are found.

#include "pages/RunPage.h"
#include "runs/FieldLines.h"

class CPage2 : public CRunPage {
    Q_OBJECT
public:
    CPage2(RunState& state, Platform& platform, QWidget* parent = nullptr);

    // Shows the number of start points read from the data file at once; may be called from the
    // run's thread and reaches the box through the window thread.
    void SetNLines(int n);

public slots:
    void OnRun() override;

protected:
    bool FramesFit(QSize size) const override;

private:
    std::string m_BLinesFile = kDefaultBLinesFile;
    int m_NLines = kDefaultNLines;
    int m_UseLineData = 0;
    int m_LinesKind = 0;  // 0 "Traced", 1 "Equal flux"

    // Written by the run's thread, read after it has ended.
    int m_stoppedLines = 0;
    int m_tracedLines = -1;  // the line-data count of the last run (-1: none), read after it has ended
    int m_fluxLines = 0;
    std::string m_emptyNote;  // which start points gave no line

    QLineEdit* m_BLinesFileEdit = nullptr;
    QLineEdit* m_NLinesEdit = nullptr;
    QCheckBox* m_UseLineDataBox = nullptr;
    QComboBox* m_LinesBox = nullptr;
};
