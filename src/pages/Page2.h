#pragma once
// "B Lines": the field-line tracer. The magnet data file, the calculation range, the solver, the
// number of lines (or the start points stored in the data file) and the field-line file; Run
// traces the lines, writes the file and draws the coils and lines as they are traced.

#include "pages/RunPage.h"
#include "runs/FieldLines.h"

class CPage2 : public CRunPage, public LinesPage {
    Q_OBJECT
public:
    CPage2(RunState& state, Platform& platform, QWidget* parent = nullptr);

    // What the tracer asks of the page. During a run these are the values the Run started with;
    // SetNLines may come from the run's thread and reaches the box through the window thread.
    int UseLineData() const override { return m_runUseLineData; }
    int NLines() const override { return m_runNLines; }
    void SetNLines(int n) override;

public slots:
    void OnRun() override;

protected:
    bool FramesFit(QSize size) const override;

private:
    std::string m_BLinesFile = "BLines.txt";
    int m_NLines = 8;
    int m_UseLineData = 0;

    int m_runNLines = 8;
    int m_runUseLineData = 0;
    int m_stoppedLines = 0;  // written by the run's thread, read after it has ended

    QLineEdit* m_BLinesFileEdit = nullptr;
    QLineEdit* m_NLinesEdit = nullptr;
    QCheckBox* m_UseLineDataBox = nullptr;
};
