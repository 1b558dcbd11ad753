#pragma once
// The field view's colour gradients, as evenly spaced stops interpolated in RGB: perceptually
// uniform from dark blue-violet to yellow for magnitudes; blue through light grey to red,
// centred on 0, for signed quantities (`negativeRed`: the other way round, for the
// demagnetisation margin, whose negative values are the warning).

#include <QColor>
#include <QRgb>

#include <vector>

std::vector<QColor> MagnitudeStops();
std::vector<QColor> DivergingStops(bool negativeRed = false);

// A gradient's colours at a fixed number of levels, looked up by a value's place in a range.
class ColourLevels {
public:
    explicit ColourLevels(const std::vector<QColor>& stops, int levels = 350);
    // The colour of `value` on a scale from `lo` to `hi` (logarithmic: `log`); NaN: transparent.
    QRgb At(double value, double lo, double hi, bool log) const;
    // The colour at a place from 0 to 1.
    QRgb AtPlace(double place) const;

private:
    std::vector<QRgb> m_levels;
};
