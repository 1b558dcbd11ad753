/*
 * Turns a recorded picture into the bytes of a PNG or SVG file and writes them out. Saving makes
 * all the bytes first: the GUI application is checked, then the name and size, and only then is
 * anything painted. The output file is opened after that, so a refused or failed picture leaves
 * the disk alone. Both formats replay the same operations over a white ground at one unit per
 * pixel.
 */
#include "render/SaveDisplayList.h"

#include "drawing/DisplayList.h"
#include "infra/OutputFile.h"
#include "model/data/InputError.h"
#include "render/PaintDisplayList.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// The largest side of a PNG picture: 16384 x 16384 pixels take 1 GiB already.
constexpr int kMaxImageSide = 16384;

// "Plot.PNG" gives ".png". A name without an extension gives an empty string, which CheckPicture
// refuses like any unknown type.
std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // std::tolower is undefined for negative values, which a plain char of a non-ASCII name can
    // have, hence the cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string SizeText(const ClientSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

QByteArray PngBytes(const DisplayList& list, const std::string& path)
{
    const ClientSize size = list.Size();
    QImage image(size.width, size.height, QImage::Format_RGB32);
    // A size within CheckPicture's limit can still fail here: the image is null when its memory, 4
    // bytes a pixel, cannot be had.
    if (image.isNull())
        throw InputError(path + ": a picture of " + SizeText(size) + " pixels is too large");
    // A new QImage holds uninitialised pixels, and the replay paints only where the operations
    // reach.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        PaintDisplayList(painter, list.Ops());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw InputError(path + ": the PNG image could not be made");
    return bytes;
}

QByteArray SvgBytes(const DisplayList& list, const std::string& path)
{
    const ClientSize size = list.Size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(size.width, size.height));
    generator.setViewBox(QRect(0, 0, size.width, size.height));
    generator.setResolution(96);  // a point of text as large as in the PNG
    generator.setTitle(QStringLiteral("MorvantM"));
    QPainter painter;
    if (!painter.begin(&generator))
        throw InputError(path + ": the SVG document could not be made");
    painter.fillRect(QRect(0, 0, size.width, size.height), Qt::white);
    PaintDisplayList(painter, list.Ops());
    // The generator writes out the document when painting ends, so `bytes` is complete only from
    // here on.
    painter.end();

    // The generator gives the document's size in millimetres; a pixel picture wants pixels.
    const QByteArray head = "<svg width=\"";
    // For 800 x 600 at 96 dpi, a width of about 211.67mm and a height of 158.75mm become "800" and
    // "600". The 8 skips height=" to find the closing quote. If a piece is not found, -1 carries
    // through and the document keeps its millimetres.
    const qsizetype at = bytes.indexOf(head);
    const qsizetype heightAt = at < 0 ? -1 : bytes.indexOf("height=\"", at);
    const qsizetype end = heightAt < 0 ? -1 : bytes.indexOf('"', heightAt + 8);
    if (end > 0) {
        const std::string sized =
            "<svg width=\"" + std::to_string(size.width) + "\" height=\"" + std::to_string(size.height) + "\"";
        bytes.replace(at, end + 1 - at, QByteArray::fromStdString(sized));
    }
    return bytes;
}

void RequireGuiApplication()
{
    // qobject_cast gives null both for no application and for a plain QCoreApplication, so both
    // are refused.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::logic_error("pictures need a QGuiApplication");
}

}  // namespace

PictureType CheckPicture(const std::string& path, ClientSize size)
{
    const std::string ext = LowerExtension(path);
    if (ext != ".png" && ext != ".svg")
        throw InputError(path + ": unknown picture type \"" + ext + "\"; the name must end in .png or .svg");
    if (size.width <= 0 || size.height <= 0)
        throw InputError(path + ": a picture of " + SizeText(size) + " pixels has nothing to show");
    const PictureType type = ext == ".png" ? PictureType::Png : PictureType::Svg;
    // Only a PNG needs a pixel buffer, so only it has a largest side: 16384 passes, 16385 does
    // not.
    if (type == PictureType::Png && (size.width > kMaxImageSide || size.height > kMaxImageSide))
        throw InputError(path + ": a PNG picture of " + SizeText(size) + " pixels is too large (at most " +
                         std::to_string(kMaxImageSide) + " on a side)");
    return type;
}

std::string PictureBytes(const DisplayList& list, const std::string& path)
{
    RequireGuiApplication();
    const PictureType type = CheckPicture(path, list.Size());
    const QByteArray bytes = type == PictureType::Png ? PngBytes(list, path) : SvgBytes(list, path);
    return bytes.toStdString();
}

void SaveDisplayList(const DisplayList& list, const std::string& path)
{
    const std::string bytes = PictureBytes(list, path);
    OutputFile file;
    file.Open(path, "picture");
    file.Write(bytes);
    file.Commit();
}
