#pragma once
// A unit's label ("mm", "mT", ...) as the widgets show it.

#include "model/data/Units.h"

#include <QString>

inline QString UnitLabel(LengthUnit unit)
{
    const std::string_view label = Label(unit);
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

inline QString UnitLabel(FieldUnit unit)
{
    const std::string_view label = Label(unit);
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}
