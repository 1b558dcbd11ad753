/*
 * Turns lengths between the unit they are held in and the text of the display unit, Read undoing
 * Show.
 */
#include "editor/DisplayLength.h"

#include "gui/UnitLabel.h"

#include "model/data/MagnetDocument.h"
#include "model/data/TokenReader.h"

QString DisplayLength::Show(double held) const
{
    if (Design == Display)
        return QString::fromStdString(RoundTripNumber(held));
    return QString::number(ConvertLength(held, Design, Display), 'g', 15);
}

bool DisplayLength::Read(const QString& text, double held, double& out) const
{
    const QString typed = text.trimmed();
    // 1/3 cm shows as 3.33333333333333 mm; parsing that back would give 0.333333333333333 cm, so
    // matching text returns the held value itself.
    if (typed == Show(held)) {
        out = held;
        return true;
    }
    double v = 0;
    if (!ParseReal(typed.toStdString(), v))
        return false;
    out = ConvertLength(v, Display, Design);
    return true;
}

QString PointColumnHeader(int section, LengthUnit display)
{
    return QStringLiteral("%1 (%2)").arg(section == 0 ? QLatin1Char('r') : QLatin1Char('z')).arg(UnitLabel(display));
}
