#pragma once
// "Plot": the field lines of the last "B Lines" run, mirrored into all four quadrants around the
// axis, or the field vectors of the last field map as red arrows, each over the magnet's
// cross-sections and laid out for the page's size.

#include "pages/PropertyPage.h"
#include "model/data/Units.h"

#include <functional>

class QLabel;
class QPushButton;
class Surface;

class CPage3 : public CPropertyPage {
    Q_OBJECT
public:
    CPage3(RunState& state, Platform& platform, QWidget* parent = nullptr);

    // The plot buttons are disabled while a run goes on (it is rewriting what they read).
    void EnableStarting(bool enable);
    // The unit a magnet data file's lengths are read in, named with the file the plots come from.
    void SetLengthUnit(LengthUnit unit);
    // That file's name, kind and unit on one line (the page shows them on two).
    QString FileText() const;

signals:
    // Asks the sheet to show page `index` (the page whose run makes the missing data).
    void pageSwitchRequested(int index);

public slots:
    void OnBLines();
    void OnBVector();

protected:
    bool FramesFit(QSize size) const override;
    void showEvent(QShowEvent* event) override;

private:
    // Both buttons: when the run that makes the data has not completed, the notice and a switch
    // to that run's page; otherwise a new picture drawn by `draw` (a failure keeps the old one).
    void Plot(bool dataReady, const QString& notice, const QString& caption, int sourcePage,
              const std::function<void(Surface&)>& draw);

    QPushButton* m_BLinesButton = nullptr;
    QPushButton* m_BVectorButton = nullptr;
    QLabel* m_File = nullptr;  // the last run's file, its kind and unit
    LengthUnit m_dataUnit = LengthUnit::Centimetre;
    void ShowFile();
};
