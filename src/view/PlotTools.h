#pragma once
// What the field view's curve plots (Line, Force) share: axes fitted to the curves with a margin
// so no extreme sits on the frame, a read-out of the curves' values under the cursor, and a
// kept copy of the curves for comparison with the next ones.

#include <QObject>
#include <QString>

#include <vector>

class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QPushButton;

// Fits both axes to the visible curves, the value axis with a margin of `margin` of its span on
// either side (a flat curve gets one of its size, or of 1 at zero).
void RescaleWithMargin(QCustomPlot* plot, double margin = 0.06);

// The value of `graph` at `key`, linearly between its points; NaN outside them or with none.
double GraphValueAt(const QCPGraph* graph, double key);

// Under the cursor: a thin vertical line and, in the plot's top left, the key and each live
// curve's value there ("s = 1.2 cm   Br = 300 G   ..."). The labels are the axis label's name and
// unit and each graph's name with `valueUnit`.
class PlotReadout : public QObject {
    Q_OBJECT
public:
    // The curves read are `graphs` (the live ones, not kept copies).
    PlotReadout(QCustomPlot* plot, std::vector<QCPGraph*> graphs);
    // The read-out at the plot key `key` (as the mouse would give it); empty without curves.
    void ShowAt(double key);
    void Hide();
    QString Text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* m_plot;
    std::vector<QCPGraph*> m_graphs;
    QCPItemText* m_text = nullptr;
    QCPItemStraightLine* m_line = nullptr;
};

// A checkable "Keep" button for `plot`: ticked, the live curves `graphs` are copied into grey
// dashed ones named "... (kept)" that stay while new curves are computed; unticked, they go.
class KeptCurves : public QObject {
    Q_OBJECT
public:
    KeptCurves(QCustomPlot* plot, std::vector<QCPGraph*> graphs, QWidget* buttonParent);
    QPushButton* Button() const { return m_button; }
    // The kept copies' point counts (0 for none).
    int KeptCount() const;

private:
    void Toggled(bool on);

    QCustomPlot* m_plot;
    std::vector<QCPGraph*> m_graphs;
    std::vector<QCPGraph*> m_kept;
    QPushButton* m_button;
};
