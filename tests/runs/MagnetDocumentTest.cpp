/*
 * Checks that a magnet document survives the trip to text and back: FormatMagnetDocument turns it
 * into text, the fixture writes that text to a file in its own folder, and ReadMagnetDocument must
 * give an equal document. The same kind of file also goes through the run state's readers, which
 * must see the same coils and start points. Broken files are checked by the exact message of the
 * InputError they raise.
 */
#include "model/data/InputError.h"
#include "runs/MagnetData.h"
#include "model/data/MagnetDocument.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class MagnetDocumentFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folder.
        m_dir = fs::temp_directory_path() / ("morvant_document_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& text, const std::string& name = "Magnet.txt")
    {
        const fs::path p = m_dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the caller gets its path; binary mode keeps the line ends as given.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string Error(const std::string& text)
    {
        try {
            ReadMagnetDocument(Write(text, "Bad.txt"));
        } catch (const InputError& e) {
            const std::string m = e.what();
            // Cuts the temporary folder off the front, so that the expected texts can begin at the
            // file's name.
            return m.substr(m.find("Bad.txt"));
        }
        return "no error";
    }

    fs::path m_dir;
};

TEST_F(MagnetDocumentFile, WritesCoilsAndLineDataAsTheReaderReadsThem)
{
    MagnetDocument d;
    d.Coils.Coils = {{-5, 5, 0, 3, 40, 1, -9550}, {-5, 5, 5, 10, 40, 1, 9550}};
    d.LineData = LineStarts{{5.5, 6.5}, {0.1, 0.1}};
    const std::string text = FormatMagnetDocument(d);
    EXPECT_EQ(text, "2\n-5 5 0 3 40 1 -9550\n-5 5 5 10 40 1 9550\n2\n5.5 6.5\n0.1 0.1\n");
    EXPECT_EQ(ReadMagnetDocument(Write(text)), d);

    // The run state's reader takes it as a hand-written file, the tracer's section included.
    RunState state;
    state.MagFileName = Write(text);
    ReadMagnetData(state);
    EXPECT_EQ(ToMagnet(state.Coils), d.Coils);
    std::vector<double> r, z;
    ReadLineData(state, r, z);
    EXPECT_EQ(r, d.LineData->R);
    EXPECT_EQ(z, d.LineData->Z);
}

TEST_F(MagnetDocumentFile, EveryNumberReadsBackToTheSameDouble)
{
    const double hard[] = {0.1,
                           1.0 / 3,
                           -2.0 / 3,
                           9549.2965855137201,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           123456789012345678.0,
                           1e21,
                           -0.0,
                           0.0};
    MagnetDocument d;
    for (double v : hard)
        d.Coils.Coils.push_back({v, -v, std::fabs(v), std::fabs(v), 1, 1, v});  // the reader refuses negative radii
    // The two ends of the 32-bit int range go through the fifth and sixth columns.
    d.Coils.Coils.push_back({0, 1, 0, 1, 2147483647, -2147483647 - 1, 1});
    // z holds the same values in reverse, so swapped rows would not compare equal: r starts with
    // 0.1, z with 0.
    d.LineData = LineStarts{std::vector<double>(std::begin(hard), std::end(hard)),
                            std::vector<double>(std::rbegin(hard), std::rend(hard))};
    const MagnetDocument back = ReadMagnetDocument(Write(FormatMagnetDocument(d)));
    ASSERT_EQ(back, d);
    // -0 == 0 for the comparison above: the sign (the direction of an NI of 0) must survive too.
    EXPECT_TRUE(std::signbit(back.Coils.Coils[10].NI));
    EXPECT_FALSE(std::signbit(back.Coils.Coils[11].NI));
}

TEST_F(MagnetDocumentFile, TheLineDataSectionIsKeptAbsentEmptyOrFull)
{
    MagnetDocument none;
    none.Coils.Coils = {{0, 1, 0, 1, 10, 1, 100}};
    EXPECT_EQ(FormatMagnetDocument(none), "1\n0 1 0 1 10 1 100\n");
    EXPECT_FALSE(ReadMagnetDocument(Write(FormatMagnetDocument(none))).LineData.has_value());

    MagnetDocument empty = none;
    // A section with no points is still a section: reading it back as absent would make the
    // documents differ.
    empty.LineData = LineStarts{};
    EXPECT_EQ(ReadMagnetDocument(Write(FormatMagnetDocument(empty))), empty);

    MagnetDocument noCoils;
    EXPECT_EQ(FormatMagnetDocument(noCoils), "0\n");
    EXPECT_EQ(ReadMagnetDocument(Write("0")), noCoils);

    // The example as shipped, hand-written with other spacing, reads to the same document.
    const MagnetDocument example = ReadMagnetDocument(MORVANT_EXAMPLES "/MagData1.txt");
    ASSERT_EQ(example.Coils.Coils.size(), 2u);
    ASSERT_TRUE(example.LineData.has_value());
    EXPECT_EQ(example.LineData->R.size(), 5u);
    EXPECT_EQ(ReadMagnetDocument(Write(FormatMagnetDocument(example))), example);
}

TEST_F(MagnetDocumentFile, ABrokenFileGivesTheReadersMessage)
{
    EXPECT_EQ(Error("1\n0 1 0.5 x 10 1 100\n"), "Bad.txt:2: coil 1, Rmax: expected a number, found \"x\"");
    EXPECT_EQ(Error("1\n0 1 0.5 1 10 1 100\n2\n1 2\n3\n"),
              "Bad.txt:5: line data: the file ends after 1 of 2 z coordinates");
    EXPECT_EQ(Error("1\n0 1 0.5 1 10 1 100\nnext\n"),
              "Bad.txt:3: line data, count: expected a whole number, found \"next\"");
}

}  // namespace
