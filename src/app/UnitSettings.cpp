/*
 * Stores the user's units as text labels and parses them back on loading, so a label must stay
 * readable to the parsers.
 */
#include "app/UnitSettings.h"

#include <QSettings>

namespace {

const char* const kLengthKey = "units/length";
const char* const kFieldKey = "units/field";

}  // namespace

Units LoadUnits(const QSettings& settings)
{
    Units units;
    const std::string length = settings.value(kLengthKey).toString().toStdString();
    const std::string field = settings.value(kFieldKey).toString().toStdString();
    // Each unit falls back to its own default when its label is not recognised.
    units.Length = ParseLengthUnit(length).value_or(units.Length);
    units.Field = ParseFieldUnit(field).value_or(units.Field);
    return units;
}

void SaveUnits(QSettings& settings, const Units& units)
{
    const auto text = [](std::string_view label) {
        return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
    };
    settings.setValue(kLengthKey, text(Label(units.Length)));
    settings.setValue(kFieldKey, text(Label(units.Field)));
}
