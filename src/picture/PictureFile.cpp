/*
 * Turns a drawing callback into the bytes of a PNG, SVG or PDF in memory; nothing here writes to
 * disk, and the path only chooses the type and names the file in errors. The name and size are
 * checked first, then a device for the type is set up over an image or a buffer, the callback
 * draws on it, and painting is ended before the bytes are taken. PNG encoding and the change of
 * the SVG's size are functions of their own, usable on an image or document made elsewhere.
 */
#include "picture/PictureFile.h"

#include "model/data/InputError.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cctype>
#include <filesystem>

namespace {

constexpr int kMaxSide = 16384;
// zlib's fastest level: a colour map of a large picture took longer to deflate at the default
// level than to compute, for a file about a third smaller.
constexpr int kPngCompression = 20;

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

PlotFileType CheckPlotFile(const std::string& path, int width, int height)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is defined for unsigned char values and EOF, so a non-ASCII byte of the name must
    // not reach it as a negative char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PlotFileType type;
    if (ext == ".png")
        type = PlotFileType::Png;
    else if (ext == ".svg")
        type = PlotFileType::Svg;
    else if (ext == ".pdf")
        type = PlotFileType::Pdf;
    else
        throw InputError(path + ": unknown picture type \"" + ext + "\"; the name must end in .png, .svg or .pdf");
    if (width <= 0 || height <= 0)
        throw InputError(path + ": a picture of " + SizeText(width, height) + " pixels has nothing to show");
    if (width > kMaxSide || height > kMaxSide)
        throw InputError(path + ": a picture of " + SizeText(width, height) + " pixels is too large (at most " +
                         std::to_string(kMaxSide) + " on a side)");
    return type;
}

std::string PngFileBytes(const QImage& image, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(kPngCompression);
    if (!writer.write(image))
        throw InputError(path + ": the PNG image could not be made");
    return bytes.toStdString();
}

// Replaces the text from the opening tag's width through the closing quote of its height:
// width="52.9mm" height="39.7mm" becomes width="200" height="150". If a piece is not found, npos
// is carried through the searches and the document stays unchanged.
void SvgSizeInPixels(std::string& svg, int width, int height)
{
    const std::size_t at = svg.find("<svg width=\"");
    const std::size_t heightAt = at == std::string::npos ? at : svg.find("height=\"", at);
    // 8 is the length of height=" with its quote, so the search starts inside the value and finds
    // the closing quote.
    const std::size_t end = heightAt == std::string::npos ? heightAt : svg.find('"', heightAt + 8);
    if (end != std::string::npos)
        svg.replace(at, end + 1 - at,
                    "<svg width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"");
}

std::string PaintedFileBytes(const PaintPicture& paint, const std::string& path, int width, int height,
                             const QString& title)
{
    switch (CheckPlotFile(path, width, height)) {
    case PlotFileType::Png: {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // QImage reports a failed allocation by being null, not by throwing. At the size limit the
        // image needs 16384 x 16384 x 4 bytes, which is 1 GiB.
        if (image.isNull())
            throw InputError(path + ": a picture of " + SizeText(width, height) + " pixels could not be made");
        // A new QImage's pixels are uninitialised, so what `paint` leaves uncovered would
        // otherwise be random.
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter, false);
        painter.end();
        return PngFileBytes(image, path);
    }
    case PlotFileType::Svg: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // The size and view box have to be set before the painter begins, as the generator refuses
        // them while it is active.
        generator.setSize(QSize(width, height));
        generator.setViewBox(QRect(0, 0, width, height));
        generator.setResolution(96);
        generator.setTitle(title);
        QPainter painter;
        if (!painter.begin(&generator))
            throw InputError(path + ": the SVG document could not be made");
        paint(painter, true);
        // The generator writes out its document when painting ends; before that the buffer is
        // incomplete.
        painter.end();
        std::string svg = bytes.toStdString();
        SvgSizeInPixels(svg, width, height);
        return svg;
    }
    case PlotFileType::Pdf: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            // One point of the page per pixel of the picture.
            QPdfWriter writer(&buffer);
            writer.setCreator(QStringLiteral("MorvantM"));
            writer.setTitle(title);
            // At 72 dots per inch one device unit is one point, so the callback's pixel
            // coordinates fit the page unscaled.
            writer.setResolution(72);
            // ExactMatch keeps Qt from swapping the size for a standard paper size close to it,
            // and the zero margins keep the origin at the page's corner.
            writer.setPageLayout(
                QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QPainter painter;
            if (!painter.begin(&writer))
                throw InputError(path + ": the PDF document could not be made");
            paint(painter, true);
            painter.end();
        }
        // Read after the inner block, when both the painter and the writer are finished with the
        // buffer.
        return bytes.toStdString();
    }
    }
    return {};
}
