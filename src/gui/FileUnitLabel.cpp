#include "gui/FileUnitLabel.h"

#include "gui/UnitLabel.h"
#include "model/data/DesignFile.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

QString FileKindAndUnit(bool designFile, LengthUnit unit)
{
    return QStringLiteral("%1, lengths in %2")
        .arg(designFile ? QStringLiteral("design file") : QStringLiteral("magnet data file"), UnitLabel(unit));
}

QString FileNameWithUnit(const QString& name, bool designFile, LengthUnit unit)
{
    return QStringLiteral("%1 (%2)").arg(name, FileKindAndUnit(designFile, unit));
}

QString FileKindAndUnitOf(const QString& path, LengthUnit dataUnit)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return {};
    const std::string file = QFile::encodeName(path).toStdString();
    if (!IsDesignFile(file))
        return FileKindAndUnit(false, dataUnit);
    try {
        return FileKindAndUnit(true, ReadDesignFile(file).Unit);
    } catch (const std::exception&) {
        return {};  // its message comes when it is read for a run
    }
}

QString DescribeMagnetFile(const QString& name, const QString& path, LengthUnit dataUnit)
{
    const QString what = FileKindAndUnitOf(path, dataUnit);
    return what.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, what);
}
