#pragma once
// What the window says beside a magnet file's name: its kind and the unit of its lengths, the
// same words on every page, e.g. "PotMagnet.toml (design file, lengths in mm)".

#include "model/data/Units.h"

#include <QString>

// "design file, lengths in mm" or "magnet data file, lengths in cm".
QString FileKindAndUnit(bool designFile, LengthUnit unit);
// "`name` (design file, lengths in mm)".
QString FileNameWithUnit(const QString& name, bool designFile, LengthUnit unit);
// The kind and unit of the file at `path` as the window reads it: a design file in its own unit,
// a magnet data file in `dataUnit`; "cannot be read: ..." with the reader's message for a file
// that is missing or broken; empty for no name.
QString FileKindAndUnitOf(const QString& path, LengthUnit dataUnit);
// "`name` (...)" of FileKindAndUnitOf(path), or the name alone.
QString DescribeMagnetFile(const QString& name, const QString& path, LengthUnit dataUnit);
