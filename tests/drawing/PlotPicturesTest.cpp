#include "drawing/DisplayList.h"
#include "drawing/PlotPictures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using Point = std::pair<int, int>;

// Comparing text instead of DrawOp values lets a test state a whole picture as literal strings,
// and a failure prints both lists in readable form.
Lines OpLines(const std::vector<DrawOp>& ops)
{
    Lines out;
    for (const DrawOp& op : ops)
        out.push_back(FormatDrawOp(op));
    return out;
}

Lines OpLines(const DisplayList& list) { return OpLines(list.Ops()); }

// The ops after the first `skip`.
std::vector<DrawOp> OpsAfter(const DisplayList& list, std::size_t skip)
{
    std::vector<DrawOp> ops = list.Ops();
    // Works on a copy, so the list keeps its ops. The skip is capped at the size because an
    // iterator past the end would be undefined behaviour if fewer ops were drawn than the test
    // expects.
    ops.erase(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(std::min(skip, ops.size())));
    return ops;
}

// The strokes that leave a mark: runs of line segments of non-zero length between moves. A
// zero-length segment draws nothing and neither joins nor breaks a polyline.
std::vector<std::vector<Point>> Polylines(const std::vector<DrawOp>& ops)
{
    std::vector<std::vector<Point>> out;
    std::vector<Point> current;
    Point pos{0, 0};
    // Ends the current run. Runs of fewer than two points leave no mark and are dropped.
    auto flush = [&] {
        if (current.size() > 1)
            out.push_back(current);
        current.clear();
    };
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::MoveTo) {
            const Point p{op.x1, op.y1};
            // Only a move to another pixel ends the run. With segments sent as separate moveto and
            // lineto couples, "lineto 398 176" followed by "moveto 398 176" therefore still counts
            // as one polyline.
            if (p != pos)
                flush();
            pos = p;
        } else if (op.kind == DrawOp::Kind::LineTo) {
            const Point p{op.x1, op.y1};
            if (p == pos)
                continue;
            // The start point is added together with the first real segment, so a run is either
            // empty or holds at least two points.
            if (current.empty())
                current.push_back(pos);
            current.push_back(p);
            pos = p;
        }
    }
    // No later move closes the last run, so it has to be flushed here.
    flush();
    return out;
}

// Both axes cover 30 units, which gives equal r and z scales in either layout: 6 pixels per unit
// when centred and 13 from the corner.
PlotInputs Range30()
{
    PlotInputs in;
    in.Rr1 = 0;
    in.Rr2 = 30;
    in.Zr1 = 0;
    in.Zr2 = 30;
    return in;
}

const Coil kRing{-5, 5, 5, 10};  // Zmin Zmax Rmin Rmax

// The frame ops of the centred layout in drawing order, without coils. Its size also serves as the
// index of the first data op in other tests, so an op added to the frame must be added here too.
// The frame runs from x 183 to 577, which puts r = 0 at 380 with 197 pixels on either side.
const Lines kCentredLayout = {
    "rect 183 3 577 397", "text 580 200 r", "text 171 3 z",
    "moveto 380 3",       "lineto 380 397", "fill 183 200 577 201 0 0 0",
};
// Here r = 0 lies on the left edge, x 183, and z = 0 on the bottom edge, y 397, which leaves 395
// pixels for the whole range. No axis lines are drawn inside the frame.
const Lines kCornerLayout = {"rect 183 2 578 397", "text 581 385 r", "text 171 2 z"};

// Gives each test a folder that exists before its body runs and is removed afterwards.
class TempDir : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep test programs running at the same time,
        // and tests within one program, out of each other's folders.
        m_dir = fs::temp_directory_path() / ("morvant_drawing_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = m_dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to a reader. Binary mode keeps line ends exactly as
        // the test wrote them.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path m_dir;
};

TEST(PlotLayout, CentredFrameOn700x400)
{
    DisplayList list({700, 400});
    const PlotFrame f = StartCentredPlot(list, Range30());
    EXPECT_EQ(OpLines(list), kCentredLayout);
    EXPECT_EQ(f.PlotOriginX, 380);
    EXPECT_EQ(f.PlotOriginY, 200);
    // 197 pixels over 30 units is 6.57, cut to the whole number 6.
    EXPECT_EQ(f.PlotScaleR, 6);
    EXPECT_EQ(f.PlotScaleZ, 6);
    int x = 0, y = 0;
    f.MapToPixel(30, 30, x, y);  // on or inside the edges, not on them: 197 / 30 is not whole
    EXPECT_EQ(x, 560);
    EXPECT_EQ(y, 20);
}

TEST(PlotLayout, CornerFrameOn700x400)
{
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, Range30());
    EXPECT_EQ(OpLines(list), kCornerLayout);
    EXPECT_EQ(f.PlotOriginX, 183);
    EXPECT_EQ(f.PlotOriginY, 397);
    // 395 pixels over 30 units is 13.17, cut to 13.
    EXPECT_EQ(f.PlotScaleR, 13);
    EXPECT_EQ(f.PlotScaleZ, 13);
}

// Scales of both layouts for ranges that are not the defaults.
struct ScaleCase {
    const char* name;
    double r1, r2, z1, z2;
    int centredR, centredZ, corner;
};

// Carries the parameter only; each case draws both layouts from the same ranges.
class PlotScales : public testing::TestWithParam<ScaleCase> {};

TEST_P(PlotScales, FollowTheRange)
{
    const ScaleCase& c = GetParam();
    PlotInputs in;
    in.Rr1 = c.r1;
    in.Rr2 = c.r2;
    in.Zr1 = c.z1;
    in.Zr2 = c.z2;
    DisplayList a({700, 400}), b({700, 400});
    const PlotFrame centred = StartCentredPlot(a, in);
    const PlotFrame corner = StartCornerPlot(b, in);
    EXPECT_EQ(centred.PlotScaleR, c.centredR);
    EXPECT_EQ(centred.PlotScaleZ, c.centredZ);
    EXPECT_EQ(corner.PlotScaleR, c.corner);
    EXPECT_EQ(corner.PlotScaleZ, c.corner);  // the corner layout uses the r scale for both axes
}

// Scales are pixels divided by range width, cut toward zero: TallZ gives 197 / 10 = 19, 197 / 100
// = 1 and 395 / 10 = 39. WideR falls below one pixel per unit and becomes 0. Reversed keeps its
// sign, so -6.57 becomes -6 and not -7. ZeroWidth must give 0 instead of dividing by zero, and
// Offset shows that only the width counts, not where the range starts.
INSTANTIATE_TEST_SUITE_P(Ranges, PlotScales,
                         testing::Values(ScaleCase{"TallZ", 0, 10, 0, 100, 19, 1, 39},
                                         ScaleCase{"WideR", 0, 1000, 0, 30, 0, 6, 0},
                                         ScaleCase{"Reversed", 30, 0, 0, 30, -6, 6, -13},
                                         ScaleCase{"ZeroWidth", 5, 5, 2, 2, 0, 0, 0},
                                         ScaleCase{"Offset", -10, 20, 10, 40, 6, 6, 13}),
                         [](const testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

TEST(PlotLayout, ScaleZeroPutsEveryPointOnTheOrigin)
{
    PlotInputs in = Range30();
    // 395 / 1000 is less than one pixel per unit, so the scale is 0 and r = 700 adds nothing to
    // the origin. The z scale follows r in this layout, so y stays on the origin as well.
    in.Rr2 = 1000;
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, in);
    int x = 0, y = 0;
    f.MapToPixel(700, 20, x, y);
    EXPECT_EQ(x, 183);
    EXPECT_EQ(y, 397);
}

TEST(PlotLayout, CoilSectionsInBothLayouts)
{
    PlotInputs in = Range30();
    in.Coils = {kRing};

    DisplayList centred({700, 400});
    StartCentredPlot(centred, in);
    Lines expected = kCentredLayout;
    // The coil and its image at -r come before the axis lines, which are drawn over them.
    expected.insert(expected.begin() + 3, {"fill 410 230 440 170 0 0 255", "fill 350 230 320 170 0 0 255"});
    EXPECT_EQ(OpLines(centred), expected);

    DisplayList corner({700, 400});
    StartCornerPlot(corner, in);
    expected = kCornerLayout;
    // With scale 13, r 5 to 10 becomes x 183 + 65 = 248 to 183 + 130 = 313, and z -5 to 5 becomes
    // y 397 + 65 = 462 to 397 - 65 = 332. The lower edge lies below the 400-pixel surface: the op
    // is expected with its full extent, not cut to the frame.
    expected.push_back("fill 248 462 313 332 0 0 255");
    EXPECT_EQ(OpLines(corner), expected);
}

TEST(PlotLayout, ExtremeSizesAndRangesStayInTheIntRange)
{
    DisplayList list({INT_MAX, INT_MAX});
    PlotInputs in = Range30();
    // A range this narrow makes the quotient far larger than an int can hold. The scale must
    // saturate, because converting such a double to int directly is undefined behaviour.
    in.Rr2 = 1e-300;
    in.Coils = {kRing};
    const PlotFrame f = StartCentredPlot(list, in);
    EXPECT_EQ(f.PlotScaleR, INT_MAX);
    int x = 0, y = 0;
    // y grows downward, so a huge negative z ends at the largest y.
    f.MapToPixel(1e300, -1e300, x, y);
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, INT_MAX);
    // NaN has no nearest int and would pass through a plain comparison with the limits; the
    // expected result is a fixed 0.
    f.MapToPixel(std::nan(""), 0, x, y);
    EXPECT_EQ(x, 0);
}

// Empty on purpose: it gives these tests a suite name of their own while they share the folder
// handling. ReadErrors and VectorPlot do the same.
class FieldLinePlot : public TempDir {};

TEST_F(FieldLinePlot, OnePairInTheFourPasses)
{
    PlotInputs in = Range30();
    DisplayList list({700, 400});
    DrawFieldLinePlot(list, in, Write("BLines.txt", "        10         5\nnext\n"));

    Lines expected = kCentredLayout;
    // Per pass: the pair starts a polyline, then "next" is eaten one character per round, each
    // round a zero-length line at the last pair's pixel.
    for (const char* p : {"440 170", "320 170", "440 230", "320 230"})
        for (int i = 0; i < 4; ++i) {
            expected.push_back(std::string("moveto ") + p);
            expected.push_back(std::string("lineto ") + p);
        }
    EXPECT_EQ(OpLines(list), expected);
}

TEST_F(FieldLinePlot, TwoLinesGiveEightPolylines)
{
    PlotInputs in = Range30();
    in.Coils = {kRing};
    DisplayList list({700, 400});
    DrawFieldLinePlot(list, in, Write("BLines.txt", "1 2\n3 4\nnext\n5 6\n7 8\n9 10\nnext\n"));

    // The two extra ops skipped are the coil's section and its image at -r. At scale 6 the pair "1
    // 2" lands on (380 + 6, 200 - 12) = (386, 188), and the other passes flip the sign of r, of z,
    // or of both.
    const auto lines = Polylines(OpsAfter(list, kCentredLayout.size() + 2));
    const std::vector<std::vector<Point>> expected = {
        {{386, 188}, {398, 176}}, {{410, 164}, {422, 152}, {434, 140}},  // (r, z)
        {{374, 188}, {362, 176}}, {{350, 164}, {338, 152}, {326, 140}},  // (-r, z)
        {{386, 212}, {398, 224}}, {{410, 236}, {422, 248}, {434, 260}},  // (r, -z)
        {{374, 212}, {362, 224}}, {{350, 236}, {338, 248}, {326, 260}},  // (-r, -z)
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(FieldLinePlot, MissingOrEmptyFileDrawsOnlyTheFrame)
{
    for (const std::string& path : {(m_dir / "absent.txt").string(), Write("empty.txt", ""),
                                    Write("blank.txt", " \n\n"), Write("junk.txt", "no numbers here\n")}) {
        DisplayList list({700, 400});
        DrawFieldLinePlot(list, Range30(), path);
        // Looks for visible strokes instead of counting ops, because discarded text may still
        // leave zero-length lines behind.
        EXPECT_TRUE(Polylines(OpsAfter(list, kCentredLayout.size())).empty()) << path;
        const Lines ops = OpLines(list);
        EXPECT_EQ(Lines(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(kCentredLayout.size())), kCentredLayout);
    }
}

// Text that is not a number, wherever it stands between pairs, only breaks the polylines.
class FieldLineReader : public testing::TestWithParam<const char*> {};

TEST_P(FieldLineReader, StrayTextOnlyBreaksPolylines)
{
    DisplayList list({700, 400});
    // A hand-made frame keeps the arithmetic simple: the pair "1 2" maps to (100 + 10, 100 - 20) =
    // (110, 80).
    PlotFrame f;
    f.PlotOriginX = 100;
    f.PlotOriginY = 100;
    f.PlotScaleR = f.PlotScaleZ = 10;
    std::istringstream in(GetParam());
    DrawFieldLinePass(list, f, in, 1, 1);
    const std::vector<std::vector<Point>> expected = {{{110, 80}, {130, 60}}, {{150, 40}, {170, 20}}};
    EXPECT_EQ(Polylines(list.Ops()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, FieldLineReader,
                         testing::Values("1 2 3 4 next 5 6 7 8 next", "1 2\n3 4\n# a remark\n5 6\n7 8\n",
                                         "1 2 3 4 - 5 6 7 8\n", "1 2 3 4 nextnext\r\n5 6 7 8 next\r\n",
                                         " next\n1 2 3 4 x 5 6 7 8"));  // last pair at the very end

// GoogleTest registers the parameterized tests under "Files/FieldLineReader", so this plain test
// can use the same suite name without a fixture conflict.
TEST(FieldLineReader, LeavesAFailedStreamWithoutLooping)
{
    // Only junk: every round discards one character, and the pass ends at the end.
    DisplayList list({700, 400});
    std::istringstream in(std::string(10000, 'x'));
    DrawFieldLinePass(list, PlotFrame{}, in, 1, 1);
    EXPECT_TRUE(Polylines(list.Ops()).empty());
    EXPECT_TRUE(in.eof());
}

// Gives `good` characters of text, then fails every read as a disk or a folder does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string good) : m_text(std::move(good))
    {
        // The get area points straight into m_text, so the text has to be a member that lives as
        // long as the buffer. Once these characters are used up, the stream calls underflow for
        // more.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }
    // Counts the calls to underflow, that is, the attempts to read past the good text.
    int reads = 0;

protected:
    int_type underflow() override
    {
        // A stream sets badbit when its buffer throws. Past a bound the buffer gives the end, so
        // that a reader that retries forever still ends and the count shows it.
        if (++reads > 1000)
            return traits_type::eof();
        throw std::ios_base::failure("read error");
    }

private:
    std::string m_text;
};

TEST(FieldLineReader, StopsAtAReadError)
{
    // The failure comes at the very first read, in stray text after complete pairs, and in the
    // middle of a pair.
    for (const char* text : {"", "1 2 3 4 next", "1 2 3"}) {
        FailingBuffer buffer(text);
        std::istream in(&buffer);
        DisplayList list({700, 400});
        EXPECT_FALSE(DrawFieldLinePass(list, PlotFrame{}, in, 1, 1)) << text;
        // Exactly one attempt means the reader gave up on the first error instead of clearing it
        // and trying again.
        EXPECT_EQ(buffer.reads, 1) << text;
    }
    // The counterpart: an ordinary end directly after the last digit is not a read error, so the
    // pass reports success.
    std::istringstream whole("1 2 3 4");
    DisplayList list({700, 400});
    EXPECT_TRUE(DrawFieldLinePass(list, PlotFrame{}, whole, 1, 1));
}

class ReadErrors : public TempDir {};

TEST_F(ReadErrors, AFolderInPlaceOfTheFileStopsBothPictures)
{
    const std::string folder = (m_dir / "BLines.txt").string();
    // A folder under the file's name can be opened on some platforms and fails only when it is
    // read, which sets it apart from an absent file.
    fs::create_directories(folder);
    FileReading lines, vectors;
    DisplayList list({700, 400});
    DrawFieldLinePlot(list, Range30(), folder, &lines);
    EXPECT_TRUE(lines.ReadError);
    EXPECT_EQ(list.Count(), kCentredLayout.size());  // the frame stands, no lines
    DisplayList arrows({700, 400});
    DrawVectorPlot(arrows, Range30(), folder, 1, 1, &vectors);
    EXPECT_TRUE(vectors.ReadError);
    EXPECT_EQ(vectors.Records, 0);
}

// The arrow examples: corner layout on 700 x 400, ranges 0..30, FieldStepZ 1, FieldMaxB 1.
struct ArrowCase {
    const char* name;
    double angle, m;
    Lines ops;
};

class VectorArrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(VectorArrows, PixelsOfShaftAndBarbs)
{
    const ArrowCase& c = GetParam();
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, Range30());
    // Drops the frame ops so that only the arrow is compared; the mapping in f stays valid.
    list.Clear();
    char record[128];
    // 17 significant digits bring a double back unchanged through text, so pi / 2 reaches the
    // reader at full precision.
    std::snprintf(record, sizeof record, "10 5 %.17g %.17g\n", c.angle, c.m);
    std::istringstream in(record);
    DrawVectorRecords(list, f, in, 1, 1);
    EXPECT_EQ(OpLines(list), c.ops);
}

// A record holds r, z, angle and magnitude, and the shaft reaches h = FieldStepZ * m / FieldMaxB
// to each side of its point. AlongR has h = 1, so r runs from 9 to 11, x from 183 + 117 = 300 to
// 183 + 143 = 326, with y at 397 - 65 = 332. ZeroMagnitude has a shaft of no length but still gets
// its barbs, which leaves a small wedge at the point.
INSTANTIATE_TEST_SUITE_P(
    Examples, VectorArrows,
    testing::Values(ArrowCase{"AlongR",
                              0,
                              1,
                              {"pen 225 0 0", "moveto 300 332", "lineto 326 332", "moveto 300 332", "lineto 326 332",
                               "lineto 321 333", "moveto 326 332", "lineto 321 330", "restorepen"}},
                    ArrowCase{"AlongZ",
                              std::numbers::pi / 2,
                              1,
                              {"pen 225 0 0", "moveto 313 345", "lineto 313 319", "moveto 313 345", "lineto 313 319",
                               "lineto 314 323", "moveto 313 319", "lineto 311 323", "restorepen"}},
                    ArrowCase{"ZeroMagnitude",
                              1,
                              0,
                              {"pen 225 0 0", "moveto 313 332", "lineto 313 332", "moveto 313 332", "lineto 313 332",
                               "lineto 317 330", "moveto 313 332", "lineto 317 333", "restorepen"}}),
    [](const testing::TestParamInfo<ArrowCase>& i) { return std::string(i.param.name); });

TEST(VectorArrows, LargestMagnitudeSpansTwoSteps)
{
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, Range30());
    list.Clear();
    std::istringstream in("10 5 0 4\n");
    DrawVectorRecords(list, f, in, 2.5, 4);  // h = 2.5: tail r 7.5, head r 12.5
    const Lines ops = OpLines(list);
    ASSERT_GE(ops.size(), 3u);
    // Tail: 183 + 7.5 * 13 = 280.5, cut to 280. Head: 183 + 12.5 * 13 = 345.5, cut to 345.
    EXPECT_EQ(ops[1], "moveto 280 332");
    EXPECT_EQ(ops[2], "lineto 345 332");  // 2 * FieldStepZ * PlotScaleR = 65 pixels
}

// A file past the picture's bounds: the first arrows (points) are drawn, the rest read and
// counted, and the picture says so; a malformed record after them is still found.
TEST(VectorArrows, PicturesDrawABoundedPartOfALargeFile)
{
    std::string records;
    for (long long k = 0; k <= kMaxPlotArrows; ++k)
        records += "10 5 0 1\n";
    DisplayList list({700, 400});
    std::istringstream arrows(records);
    const FileReading read = DrawVectorRecords(list, StartCornerPlot(list, Range30()), arrows, 1, 1);
    EXPECT_EQ(read.Records, kMaxPlotArrows + 1);
    const std::string text = list.ToText();
    EXPECT_NE(text.find("text 5 5 The plot shows the first 100000 of 100001 arrows: it draws at most 100000"),
              std::string::npos);
    EXPECT_LT(list.Count(), static_cast<std::size_t>(10 * kMaxPlotArrows + 100));
    std::istringstream cutShort(records + "10 5 inf 1\n");
    EXPECT_TRUE(DrawVectorRecords(list, PlotFrame{}, cutShort, 1, 1).Unusable);

    DisplayList lines({700, 400});
    std::istringstream pairs(records);  // 200002 pairs (r, z)
    std::size_t budget = 1000;
    EXPECT_TRUE(DrawFieldLinePass(lines, PlotFrame{}, pairs, 1, 1, &budget));
    EXPECT_EQ(budget, 0u);
    EXPECT_EQ(lines.Count(), 1001u);  // one moveto, then a lineto a point
}

TEST(VectorArrows, ZeroFieldMaxBDrawsWedges)
{
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, Range30());
    list.Clear();
    // Magnitude and maximum are both zero, so a plain m / FieldMaxB would be NaN. The arrows must
    // instead stay at their own points with h = 0, at x 313 for r = 10 and x 443 for r = 20.
    std::istringstream in("10 5 0 0\n20 5 0 0\n");
    DrawVectorRecords(list, f, in, 2.5, 0);
    const Lines ops = OpLines(list);
    // Nine ops make one arrow, from the pen to its restoring, so index 9 is the second arrow's pen
    // and index 10 its first move.
    ASSERT_EQ(ops.size(), 18u);
    EXPECT_EQ(ops[1], "moveto 313 332");
    EXPECT_EQ(ops[2], "lineto 313 332");
    EXPECT_EQ(ops[5], "lineto 317 330");
    EXPECT_EQ(ops[10], "moveto 443 332");
}

// Reading stops at the first record that cannot be read in full; a record that ends the input
// without a line end is still drawn.
TEST(VectorArrows, ReadingStopsAtAnIncompleteRecord)
{
    // Unlike the field line reader, this one does not resume after stray text: in the third case
    // the good record behind the "x" is not drawn.
    const std::pair<const char*, int> cases[] = {
        {"10 5 0 1\n10 5 0 1\n", 2},
        {"10 5 0 1\n10 5 0 1", 2},
        {"10 5 0 1\n10 5 x 1\n10 5 0 1\n", 1},
        {"10 5 0 1\n10 5 0", 1},
        {"", 0},
        {"\n\n\n  10 5 0 1\n\n", 1},
    };
    for (const auto& [text, arrows] : cases) {
        DisplayList list({700, 400});
        std::istringstream in(text);
        DrawVectorRecords(list, PlotFrame{}, in, 1, 1);
        // Each arrow selects its pen once, so counting pen ops counts arrows.
        int pens = 0;
        for (const DrawOp& op : list.Ops())
            pens += op.kind == DrawOp::Kind::Pen;
        EXPECT_EQ(pens, arrows) << text;
    }
}

// Where the records stopped: the end, or a text the arrows cannot use (the whole record is kept
// for the message).
TEST(VectorArrows, TellWhereTheReadingStopped)
{
    struct Case {
        const char* text;
        int records;
        bool unusable;
        const char* token;
    };
    // A record cut short by the end of the input is not reported as unusable, whereas infinity,
    // NaN, a number too large for a double and plain text are. The token is the whole record
    // without its leading blanks, and Records counts only the arrows before it.
    const Case cases[] = {
        {"10 5 0 1\n10 5 0 1\n", 2, false, ""},
        {"10 5 0 1\n10 5 0", 1, false, ""},
        {"", 0, false, ""},
        {"  10 5 0 1\n  10 5 0.3 inf\n20 5 0 1\n", 1, true, "10 5 0.3 inf"},
        {"nan 5 0 1", 0, true, "nan 5 0 1"},
        {"10 5 0 1 10 5 -nan 1", 1, true, "10 5 -nan 1"},
        {"10 5 0 1e999\n", 0, true, "10 5 0 1e999"},
        {"10 5 x 1\n", 0, true, "10 5 x 1"},
    };
    for (const Case& c : cases) {
        DisplayList list({700, 400});
        std::istringstream in(c.text);
        const FileReading r = DrawVectorRecords(list, PlotFrame{}, in, 1, 1);
        EXPECT_EQ(r.Records, c.records) << c.text;
        EXPECT_EQ(r.Unusable, c.unusable) << c.text;
        EXPECT_EQ(r.Token, c.token) << c.text;
        EXPECT_FALSE(r.ReadError);
    }
}

TEST(VectorArrows, HugeArrowsAreClampedNotUndefined)
{
    DisplayList list({700, 400});
    const PlotFrame f = StartCornerPlot(list, Range30());
    list.Clear();
    std::istringstream in("10 5 0.3 1\n");
    DrawVectorRecords(list, f, in, 1, 1e-300);  // h = 1e300
    const Lines ops = OpLines(list);
    ASSERT_EQ(ops.size(), 9u);
    // The angle 0.3 has a positive sine and cosine, so the tail lies far to the left and below, at
    // the smallest x and largest y, and the head at the opposite limits.
    EXPECT_EQ(ops[1], "moveto -2147483648 2147483647");
    EXPECT_EQ(ops[2], "lineto 2147483647 -2147483648");
}

class VectorPlot : public TempDir {};

TEST_F(VectorPlot, DrawsTheFileOverTheCornerLayout)
{
    PlotInputs in = Range30();
    in.Coils = {kRing};
    DisplayList list({700, 400});
    // As the field map writes it: empty lines for the rows below z = 0, one block per row.
    const std::string file = Write("Bvect.txt", "\n\n     10      5           0           1\n"
                                                "     20      5      1.5708         0.5\n\n");
    const PlotFrame f = DrawVectorPlot(list, in, file, 1, 1);
    EXPECT_EQ(f.PlotScaleR, 13);
    const Lines ops = OpLines(list);
    // Three frame ops, one coil section and two arrows of nine ops each; the empty lines around
    // the records add nothing.
    ASSERT_EQ(ops.size(), kCornerLayout.size() + 1 + 18);
    EXPECT_EQ(Lines(ops.begin(), ops.begin() + 4),
              (Lines{kCornerLayout[0], kCornerLayout[1], kCornerLayout[2], "fill 248 462 313 332 0 0 255"}));
    EXPECT_EQ(ops[5], "moveto 300 332");
    // Index 13 is the second arrow's pen, so its tail is at 14: x is 183 + 20 * 13 = 443 and y is
    // 397 - 4.5 * 13 = 338.5, cut to 338.
    EXPECT_EQ(ops[14], "moveto 443 338");  // h 0.5 along z: tail (20, 4.5), head (20, 5.5)

    DisplayList missing({700, 400});
    DrawVectorPlot(missing, in, (m_dir / "absent.txt").string(), 1, 1);
    // Without the file, the frame and the coil section are still drawn.
    EXPECT_EQ(missing.Count(), kCornerLayout.size() + 1);
}

}  // namespace
