#pragma once
// The user's units, kept between runs of the program in its settings: the display length unit
// (a design's lengths are shown in it; a magnet data file is read in it) and the field unit.
// Missing or unknown entries give the defaults, centimetres and gauss.

#include "model/data/Units.h"

class QSettings;

Units LoadUnits(const QSettings& settings);
void SaveUnits(QSettings& settings, const Units& units);
