#pragma once
// A histogram of one output's values over a tolerance run, drawn with Qt Gui alone: bars over
// equal bins between the smallest and the largest value, the mean and the 1 % and 99 % points
// marked, the axis in the output's unit.

#include <string>
#include <vector>

class QPainter;

struct HistogramMarks {
    double Mean = 0, P1 = 0, P99 = 0;
};

// Paints on a width x height page; `title` above, `axis` (e.g. "force [N]") below.
void PaintHistogram(QPainter& painter, int width, int height, const std::vector<double>& values, int bins,
                    const HistogramMarks& marks, const std::string& title, const std::string& axis);
