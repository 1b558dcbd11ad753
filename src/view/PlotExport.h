#pragma once
// A plot as a file of a chosen size: PNG, SVG or PDF by the name's extension (any case). The
// picture is laid out anew for that size, as the widget would show it at that size.

#include "picture/PictureFile.h"

#include <string>

class QCustomPlot;

// The file's bytes; `path` names the type and the file in messages. Throws InputError.
std::string PlotFileBytes(QCustomPlot& plot, const std::string& path, int width, int height);

// Writes the file whole or not at all (temporary file renamed when complete).
void SavePlotFile(QCustomPlot& plot, const std::string& path, int width, int height);
