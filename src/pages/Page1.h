#pragma once
// "B Field": the field map. The magnet data file, the calculation range and grid, the solver,
// the three output files, the component drawn (Br or Bz) and its scale; Run writes the files and
// draws one curve per z row.

#include "pages/RunPage.h"

class QButtonGroup;
class QRadioButton;

class CPage1 : public CRunPage {
    Q_OBJECT
public:
    CPage1(RunState& state, Platform& platform, QWidget* parent = nullptr);

public slots:
    void OnRun() override;
    void OnBr();
    void OnBz();

protected:
    bool FramesFit(QSize size) const override;

private:
    std::string m_BrFile = kDefaultBrFile;
    std::string m_BzFile = kDefaultBzFile;
    int m_PlotComponent = kDefaultPlotComponent;  // 0 "Br", 1 "Bz"
    double m_PlotScale = kDefaultPlotScale;
    std::string m_BvectFile = kDefaultBvectFile;

    QLineEdit* m_BrFileEdit = nullptr;
    QLineEdit* m_BzFileEdit = nullptr;
    QLineEdit* m_BvectFileEdit = nullptr;
    QLineEdit* m_PlotScaleEdit = nullptr;
    QButtonGroup* m_PlotGroup = nullptr;
    QRadioButton* m_BrRadio = nullptr;
    QRadioButton* m_BzRadio = nullptr;
};
