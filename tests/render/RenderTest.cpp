/*
 * Draws display lists into PNG files, SVG files and images in memory, and compares single pixels
 * with the places the drawing operations name. The file tests share one picture, built on first
 * use, and the fixture gives each test a directory of its own that is removed afterwards. The
 * painting tests build small lists themselves and replay them through a QPainter, whole or in
 * pieces. The rest covers refused paths and sizes, and what is left on disk after a save. A Qt
 * application object has to exist before any of this runs, so main creates it first.
 */
#include "drawing/DisplayList.h"
#include "drawing/PlotPictures.h"
#include "model/data/InputError.h"
#include "render/PaintDisplayList.h"
#include "render/SaveDisplayList.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(225, 0, 0);

class Render : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep the directories apart when several tests or
        // several runs of the program go on at once.
        m_dir = fs::temp_directory_path() / ("morvant_render_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The field-line picture of a ring coil (z -5..5, r 5..10) on 700 x 400, ranges 0..30, with
    // one arrow along r at (10, 5) through the corner layout's frame.
    static const DisplayList& Picture()
    {
        // Built once and shared by the tests: a later call finds operations in the list and
        // returns it, where drawing again would append the whole picture a second time.
        static DisplayList list({700, 400});
        if (list.Count() > 0)
            return list;
        PlotInputs in;
        in.Rr2 = in.Zr2 = 30;
        // The pixel table below follows from 6 pixels a unit around (380, 200): r 5..10 covers
        // columns 410 to 439 and z -5..5 rows 170 to 229. The right and bottom ends are exclusive,
        // so column 440 and row 230 stay white.
        in.Coils = {{-5, 5, 5, 10}};
        StartCentredPlot(list, in);
        // This frame has its origin at the lower left corner, not in the centre. The arrow's point
        // falls on x = 183 + 13 * 10 = 313, y = 397 - 13 * 5 = 332, and the shaft reaches 13
        // pixels to either side of it.
        PlotFrame corner;
        corner.PlotOriginX = 183;
        corner.PlotOriginY = 397;
        corner.PlotScaleR = corner.PlotScaleZ = 13;
        std::istringstream record("10 5 0 1\n");
        DrawVectorRecords(list, corner, record, 1, 1);  // shaft (300, 332) to (326, 332)
        return list;
    }

    fs::path m_dir;
};

struct Expect {
    int x, y;
    QRgb colour;
    const char* what;
};

// Pixels the operations of Picture() put there, and their neighbours that must stay white.
const Expect kPicturePixels[] = {
    {183, 100, kBlack, "frame, left edge"},
    {577, 100, kBlack, "frame, right edge"},
    {300, 3, kBlack, "frame, top edge"},
    {300, 397, kBlack, "frame, bottom edge"},
    {184, 100, kWhite, "frame inside"},
    {182, 100, kWhite, "outside the frame"},
    {415, 180, kBlue, "coil"},
    {330, 180, kBlue, "coil image at -r"},
    {410, 170, kBlue, "coil, top-left pixel"},
    {439, 229, kBlue, "coil, bottom-right pixel"},
    {440, 180, kWhite, "right of the coil"},
    {415, 230, kWhite, "below the coil"},
    {415, 200, kBlack, "z axis over the coil"},
    {415, 201, kBlue, "coil below the z axis"},
    {183, 200, kBlack, "z axis, left end"},
    {576, 200, kBlack, "z axis, right end"},
    {380, 100, kBlack, "r axis"},
    {310, 332, kRed, "arrow shaft"},
    {310, 333, kWhite, "below the arrow shaft"},
};

// With exact set each channel must match to the bit. Otherwise it may be off by 40, room for edges
// blended when an SVG is rasterised, yet too little to take one of the four colours for another.
// The size is asserted first, since the pixel positions hold only for 700 x 400.
void ExpectPixels(const QImage& image, bool exact)
{
    ASSERT_EQ(image.width(), 700);
    ASSERT_EQ(image.height(), 400);
    for (const Expect& e : kPicturePixels) {
        const QColor got = image.pixelColor(e.x, e.y);
        const QColor want(e.colour);
        const int tolerance = exact ? 0 : 40;
        EXPECT_LE(std::abs(got.red() - want.red()), tolerance) << e.what << " at " << e.x << "," << e.y;
        EXPECT_LE(std::abs(got.green() - want.green()), tolerance) << e.what << " at " << e.x << "," << e.y;
        EXPECT_LE(std::abs(got.blue() - want.blue()), tolerance) << e.what << " at " << e.x << "," << e.y;
    }
}

TEST_F(Render, PngHasThePixelsTheOperationsName)
{
    const std::string path = Path("plot.png");
    SaveDisplayList(Picture(), path);
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    ExpectPixels(image, true);

    // The label "r" at (580, 200): some dark pixel in its cell.
    bool inked = false;
    // The glyph's shape depends on the fonts at hand, so one dark pixel anywhere in the 10 x 16
    // cell is enough.
    for (int y = 200; y < 216; ++y)
        for (int x = 580; x < 590; ++x)
            inked = inked || qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
}

TEST_F(Render, SvgShowsTheSamePicture)
{
    // The capitals are deliberate input: the type is taken from the extension whatever its case.
    const std::string path = Path("Plot.SVG");
    SaveDisplayList(Picture(), path);
    QSvgRenderer svg(QString::fromStdString(path));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize(), QSize(700, 400));
    QImage image(700, 400, QImage::Format_RGB32);
    // Grey differs from white by more than the tolerance, so the white pixels pass only if the SVG
    // paints its own background.
    image.fill(Qt::gray);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        svg.render(&painter);
    }
    ExpectPixels(image, false);
}

TEST_F(Render, PenStackZeroLengthAndFarCoordinates)
{
    DisplayList list({100, 50});
    list.SelectPen({225, 0, 0});
    list.MoveTo(10, 10);
    list.LineTo(20, 10);  // red
    list.SelectPen({0, 0, 255});
    list.RestorePen();
    list.LineTo(20, 20);  // red again
    list.RestorePen();
    list.LineTo(30, 20);  // black
    list.RestorePen();    // one too many: ignored
    list.MoveTo(50, 30);
    list.LineTo(50, 30);  // zero length: no mark
    list.MoveTo(0, 40);
    list.LineTo(INT_MAX, 40);
    // Right minus left does not fit an int here, so the painter cannot form the width in int
    // arithmetic. The bottom is exclusive: rows 45 and 46 are blue, 47 stays white.
    list.FillRect(INT_MIN, 45, INT_MAX, 47, {0, 0, 255});
    list.Rectangle(60, INT_MIN, INT_MAX, 5);
    list.Text(INT_MAX, INT_MIN, "far");

    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintDisplayList(painter, list.Ops());
    }
    EXPECT_EQ(image.pixel(15, 10), kRed);
    EXPECT_EQ(image.pixel(20, 15), kRed);
    EXPECT_EQ(image.pixel(25, 20), kBlack);
    EXPECT_EQ(image.pixel(50, 30), kWhite);
    EXPECT_EQ(image.pixel(99, 40), kBlack);
    EXPECT_EQ(image.pixel(0, 45), kBlue);
    EXPECT_EQ(image.pixel(99, 46), kBlue);
    EXPECT_EQ(image.pixel(99, 47), kWhite);
    EXPECT_EQ(image.pixel(60, 2), kBlack);  // the rectangle's left edge
    EXPECT_EQ(image.pixel(70, 5), kBlack);  // and its bottom edge
    EXPECT_EQ(image.pixel(70, 2), kWhite);
}

// A growing picture painted on piece by piece (as the page does while a run draws) ends with the
// pixels of the whole painted at once, whatever the cut: across a pen stack and a line's points.
TEST_F(Render, PaintedInPiecesEqualsPaintedWhole)
{
    DisplayList list({60, 40});
    list.Rectangle(2, 2, 58, 38);
    list.SelectPen({225, 0, 0});
    list.MoveTo(5, 5);
    list.LineTo(30, 5);
    list.SelectPen({0, 0, 255});
    list.LineTo(30, 30);
    list.RestorePen();
    list.LineTo(50, 30);
    list.RestorePen();
    list.LineTo(50, 10);
    list.Text(8, 12, "B");
    const std::vector<DrawOp> ops = list.Ops();
    QImage whole(60, 40, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        PaintDisplayList(painter, ops);
    }
    // Both ends are included: at 0 the first piece is empty, at ops.size() the second.
    for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // One state, new for each cut, carries the replay from the first piece to the second.
            // Cut after the blue pen is selected, the second piece still needs the point (30, 5)
            // to draw from, the blue pen, and the red one beneath it for the next RestorePen.
            ReplayState state;
            const std::vector<DrawOp> head(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(cut));
            PaintDisplayListFrom(painter, head, state);
            PaintDisplayListFrom(painter, list.OpsFrom(cut), state);
        }
        EXPECT_EQ(image, whole) << "cut after " << cut << " operations";
    }
    EXPECT_TRUE(list.OpsFrom(ops.size() + 3).empty());
}

TEST_F(Render, RefusalsLeaveTheOldFile)
{
    const std::string old = Path("keep.bmp");
    std::ofstream(old) << "old";
    // Each message must follow the path it is about. The first case names a file that exists,
    // whose content is read back below to show that the refusal came before any writing.
    const std::pair<std::string, std::string> cases[] = {
        {old, "unknown picture type \".bmp\""},
        {Path("noext"), "unknown picture type \"\""},
        {Path("missing/plot.png"), "cannot be created: No such file or directory"},
    };
    for (const auto& [path, message] : cases) {
        try {
            SaveDisplayList(Picture(), path);
            ADD_FAILURE() << path << " was written";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(path + ": " + message), std::string::npos) << e.what();
        }
    }
    std::ifstream in(old);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");

    // A picture of no width and one 20000 wide are both refused, and neither may leave a file
    // behind.
    DisplayList empty({0, 400});
    EXPECT_THROW(SaveDisplayList(empty, Path("empty.png")), InputError);
    DisplayList huge({20000, 10});
    EXPECT_THROW(SaveDisplayList(huge, Path("huge.png")), InputError);
    EXPECT_FALSE(fs::exists(Path("empty.png")) || fs::exists(Path("huge.png")));
}

TEST_F(Render, ReplacesAnEarlierPicture)
{
    const std::string path = Path("plot.png");
    std::ofstream(path) << "not a picture";
    SaveDisplayList(Picture(), path);
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    // The directory was empty when the test began, so whatever is counted here comes from this
    // test.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable when the application object is constructed, so it has to be set before
    // that. The offscreen platform needs no display; a value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text with a QPainter needs this object for its fonts, so it stays alive until the
    // last test has run.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
