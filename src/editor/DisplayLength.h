#pragma once
// Lengths as the editor's tables show them: held in the design's unit, shown and typed in the
// display unit. The same display unit as the design's shows each number as it is held; another
// one shows fifteen digits, so that 0.3 cm reads 3 mm and not 3.0000000000000004.

#include "model/data/Units.h"

#include <QString>

struct DisplayLength {
    LengthUnit Design = LengthUnit::Centimetre;
    LengthUnit Display = LengthUnit::Centimetre;

    QString Show(double held) const;
    // The value typed, in the design's unit; `held` kept when the text is what the cell shows, so
    // that retyping a shown number changes nothing. False for text that is not a number.
    bool Read(const QString& text, double held, double& out) const;
};

// The header of a point list's column 0 (r) or 1 (z) with the display unit: "r (mm)".
QString PointColumnHeader(int section, LengthUnit display);
