/*
 * Words a magnet file's kind and length unit for display beside its name. DescribeMagnetFile
 * relies on FileKindAndUnitOf, which loads the file and returns a std::exception's message as
 * text.
 */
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
    // Both arguments go in one pass, so a name containing "%2" is kept literally.
    return QStringLiteral("%1 (%2)").arg(name, FileKindAndUnit(designFile, unit));
}

QString FileKindAndUnitOf(const QString& path, LengthUnit dataUnit)
{
    if (path.trimmed().isEmpty())
        return {};
    // Read as a run reads it, so what it says is what the run will meet.
    const std::string file = QFile::encodeName(path).toStdString();
    try {
        if (!QFileInfo(path).isFile())
            return QStringLiteral("cannot be read: no such file");
        const bool design = IsDesignFile(file);
        // A design file states its own unit, so none is passed; a magnet data file is read in
        // dataUnit.
        const Design read = LoadDesignOrMagnetFile(file, design ? std::nullopt : std::optional<LengthUnit>(dataUnit));
        return FileKindAndUnit(design, design ? read.Unit : dataUnit);
    } catch (const std::exception& e) {
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(e.what());
    }
}

QString DescribeMagnetFile(const QString& name, const QString& path, LengthUnit dataUnit)
{
    const QString what = FileKindAndUnitOf(path, dataUnit);
    // A blank path gives no description, hence no empty brackets.
    return what.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, what);
}
