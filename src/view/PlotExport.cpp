/*
 * Renders a plot into the bytes of a PNG, SVG or PDF file in memory and writes them to disk.
 * CheckPlotFile picks the format, one function per format draws the plot at the asked size, and
 * SavePlotFile puts the result through an OutputFile. Failures to render are thrown as InputError
 * with the path in front.
 */
#include "view/PlotExport.h"

#include "model/data/InputError.h"
#include "infra/OutputFile.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>


namespace {

// On Qt's scale of 0 to 100 for image writers, not zlib's own 0 to 9.
constexpr int kPngCompression = 20;

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

QByteArray PngBytes(QCustomPlot& plot, const std::string& path, int width, int height)
{
    const QPixmap pixmap = plot.toPixmap(width, height, 1.0);
    // Qt reports a pixmap it cannot allocate by returning a null one, so the result is checked
    // before it is encoded.
    if (pixmap.isNull() || pixmap.width() != width || pixmap.height() != height)
        throw InputError(path + ": a picture of " + SizeText(width, height) + " pixels could not be made");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // zlib's fastest level: a colour map of a large picture took longer to deflate at the
    // default level than to compute, for a file about a third smaller.
    QImageWriter writer(&buffer, "PNG");
    writer.setCompression(kPngCompression);
    if (!writer.write(pixmap.toImage()))
        throw InputError(path + ": the PNG image could not be made");
    return bytes;
}

QByteArray SvgBytes(QCustomPlot& plot, const std::string& path, int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("MorvantM field view"));
    QCPPainter painter;
    if (!painter.begin(&generator))
        throw InputError(path + ": the SVG document could not be made");
    // setMode adds a flag to those already set, so both hold: drawing stays in vector form, and
    // labels are not painted from cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    plot.toPainter(&painter, width, height);
    // The generator writes the document out when the painter ends, so this must come before the
    // bytes are searched and changed.
    painter.end();
    // The generator gives the size in millimetres; a picture of pixels says pixels.
    const qsizetype at = bytes.indexOf("<svg width=\"");
    const qsizetype heightAt = at < 0 ? -1 : bytes.indexOf("height=\"", at);
    // The 8 skips height=" itself, so the search finds the closing quote of its value. For 800 x
    // 600 at 96 dpi the width of about 212 mm becomes 800. If either marker is absent, -1 is
    // passed down the chain and the document stays as generated.
    const qsizetype end = heightAt < 0 ? -1 : bytes.indexOf('"', heightAt + 8);
    if (end > 0)
        bytes.replace(at, end + 1 - at,
                      QByteArray::fromStdString("<svg width=\"" + std::to_string(width) + "\" height=\"" +
                                                std::to_string(height) + "\""));
    return bytes;
}

QByteArray PdfBytes(QCustomPlot& plot, const std::string& path, int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // One point of the page per pixel of the picture.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("MorvantM"));
        writer.setTitle(QStringLiteral("MorvantM field view"));
        writer.setResolution(72);
        // At 72 dots per inch a pixel is a point, so 800 x 600 gives a page of 800 x 600 points
        // without margins. ExactMatch keeps a size a few points off A4's 595 x 842 from being
        // snapped to A4.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QCPPainter painter;
        if (!painter.begin(&writer))
            throw InputError(path + ": the PDF document could not be made");
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        plot.toPainter(&painter, width, height);
        painter.end();
    }
    return bytes;
}

}  // namespace

std::string PlotFileBytes(QCustomPlot& plot, const std::string& path, int width, int height)
{
    switch (CheckPlotFile(path, width, height)) {
    case PlotFileType::Png:
        // The conversion copies by length, so zero bytes in the binary data survive.
        return PngBytes(plot, path, width, height).toStdString();
    case PlotFileType::Svg:
        return SvgBytes(plot, path, width, height).toStdString();
    case PlotFileType::Pdf:
        return PdfBytes(plot, path, width, height).toStdString();
    }
    return {};
}

void SavePlotFile(QCustomPlot& plot, const std::string& path, int width, int height)
{
    // Called for its check alone, before the output file is opened; PlotFileBytes asks again for
    // the type.
    CheckPlotFile(path, width, height);
    OutputFile file;
    file.Open(path, "picture");
    file.Write(PlotFileBytes(plot, path, width, height));
    // Comes last, so an exception while rendering or writing leaves the function without a commit.
    file.Commit();
}
