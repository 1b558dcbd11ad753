/*
 * Turns a short list of colour stops into a table of evenly spaced colours and looks values up in
 * it. The blending is done once, in the constructor. At then turns a value into a place on a
 * linear or logarithmic scale, and AtPlace turns that place into a table index.
 */
#include "picture/ColourStops.h"

#include <algorithm>
#include <cmath>

std::vector<QColor> MagnitudeStops()
{
    // Samples of a perceptually uniform map: lightness rises steadily from violet to yellow.
    return {QColor(0x44, 0x01, 0x54), QColor(0x47, 0x2d, 0x7b), QColor(0x3b, 0x52, 0x8b),
            QColor(0x2c, 0x72, 0x8e), QColor(0x21, 0x91, 0x8c), QColor(0x28, 0xae, 0x80),
            QColor(0x5e, 0xc9, 0x62), QColor(0xad, 0xdc, 0x30), QColor(0xfd, 0xe7, 0x25)};
}

std::vector<QColor> DivergingStops(bool negativeRed)
{
    std::vector<QColor> stops{QColor(0x3b, 0x4c, 0xc0), QColor(0x8d, 0xb0, 0xfe), QColor(0xee, 0xee, 0xee),
                              QColor(0xf4, 0x9a, 0x7b), QColor(0xb4, 0x04, 0x26)};
    if (negativeRed)
        std::reverse(stops.begin(), stops.end());
    return stops;
}

ColourLevels::ColourLevels(const std::vector<QColor>& stops, int levels)
{
    const int n = static_cast<int>(stops.size());
    m_levels.resize(static_cast<std::size_t>(std::max(levels, 2)));
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        const double place = static_cast<double>(i) / static_cast<double>(m_levels.size() - 1) * (n - 1);
        // At least two stops are needed, since each level blends stop k with stop k + 1. With 9
        // stops and 350 levels, level 349 falls at place 8; k is held at 7 and t becomes 1, which
        // gives the last stop exactly.
        const int k = std::min(static_cast<int>(place), n - 2);
        const double t = place - k;
        const QColor &a = stops[static_cast<std::size_t>(k)], &b = stops[static_cast<std::size_t>(k + 1)];
        m_levels[i] = qRgb(static_cast<int>((1 - t) * a.red() + t * b.red()),
                           static_cast<int>((1 - t) * a.green() + t * b.green()),
                           static_cast<int>((1 - t) * a.blue() + t * b.blue()));
    }
}

QRgb ColourLevels::AtPlace(double place) const
{
    const int last = static_cast<int>(m_levels.size()) - 1;
    const int index = std::clamp(static_cast<int>(place * last), 0, last);
    return m_levels[static_cast<std::size_t>(index)];
}

QRgb ColourLevels::At(double value, double lo, double hi, bool log) const
{
    if (!std::isfinite(value) || (log && !(value > 0)))
        return qRgba(0, 0, 0, 0);
    const double place = log ? std::log(value / lo) / std::log(hi / lo) : (value - lo) / (hi - lo);
    // When `lo` equals `hi` the division gives infinity or NaN, and the value takes the lowest
    // colour.
    return AtPlace(std::isfinite(place) ? place : 0.0);
}
