#pragma once
// A picture as a file of a chosen size: PNG, SVG or PDF by the name's extension (any case), with
// the settings every plot file of the programs shares (fast PNG compression, a pixel-sized SVG,
// one PDF point per pixel).

#include <QString>

#include <functional>
#include <string>

class QImage;
class QPainter;

enum class PlotFileType { Png, Svg, Pdf };

// The type the name asks for. Throws InputError for another extension and for a size that is not
// positive or too large (16384 on a side), naming the file: called before any work.
PlotFileType CheckPlotFile(const std::string& path, int width, int height);

// The file's bytes of what `paint` draws on a `width` x `height` page (a white PNG, a transparent
// SVG or PDF page); `vector` tells `paint` that it draws on a vector device. `path` names the type
// and the file in messages. Throws InputError.
using PaintPicture = std::function<void(QPainter& painter, bool vector)>;
std::string PaintedFileBytes(const PaintPicture& paint, const std::string& path, int width, int height,
                             const QString& title);

// A PNG's bytes of `image` at the plot files' compression.
std::string PngFileBytes(const QImage& image, const std::string& path);
// The SVG document's size in pixels, where the generator gives millimetres.
void SvgSizeInPixels(std::string& svg, int width, int height);
