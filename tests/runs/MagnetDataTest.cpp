/*
 * Feeds short texts to ReadMagnetData and ReadLineData and checks the coil table, the report, the
 * start points and the wording of the errors. A text goes into a file in a folder made for the
 * test, and MagFileName in the state leads the readers to it. The coil records come first in the
 * file and the line data after them, each read by its own function.
 */
#include "model/data/InputError.h"
#include "runs/MagnetData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes `text` to a file named `name` in a fresh folder and points a RunState at it.
class MagnetFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("morvant_model_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& text, const std::string& name = "MagData1.txt")
    {
        const fs::path p = m_dir / name;
        // Binary mode keeps \r\n as given. The unnamed stream closes at the end of the statement,
        // so the file is complete before it is read.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    void Load(const std::string& text, const std::string& name = "MagData1.txt")
    {
        state.MagFileName = Write(text, name);
        ReadMagnetData(state);
    }
    // Returns the error text with the folder cut off, so cases can hold fixed messages such as
    // "Bad.txt:1: NCoil: ...". A text that does not start with the path comes back whole.
    std::string Message(const std::string& text)
    {
        state.MagFileName = Write(text, "Bad.txt");
        try {
            ReadMagnetData(state);
        } catch (const InputError& e) {
            std::string m = e.what();
            const std::string prefix = state.MagFileName;
            return m.rfind(prefix, 0) == 0 ? "Bad.txt" + m.substr(prefix.size()) : m;
        }
        return "no error";
    }

    fs::path m_dir;
    RunState state;
};

TEST_F(MagnetFile, ReadsCoilsReportAndLineDataOfTheExample)
{
    Load("1\n0 1 0.5 1.5 10 5 900\n2\n0.6 1.0\n-1 -1\n");
    // Coils are numbered from 1, so the first one is at index 1.
    ASSERT_EQ(state.Coils.NCoil, 1);
    EXPECT_EQ(state.Coils.Zmin[1], 0);
    EXPECT_EQ(state.Coils.Zmax[1], 1);
    EXPECT_EQ(state.Coils.Rmin[1], 0.5);
    EXPECT_EQ(state.Coils.Rmax[1], 1.5);
    EXPECT_EQ(state.Coils.Nz[1], 10);
    EXPECT_EQ(state.Coils.Nr[1], 5);
    EXPECT_EQ(state.Coils.NI[1], 900);
    EXPECT_EQ(state.CoilReport,
              "Coil 1 : ----------\r\nZmin=0.00 Zmax=1.00 \r\nRmin=0.50 Rmax=1.50 \r\nNz=10 Nr=5 NI=900.00 \r\n");

    std::vector<double> r, z;
    ReadLineData(state, r, z);
    EXPECT_EQ(r, (std::vector<double>{0.6, 1.0}));  // all r first, then all z
    EXPECT_EQ(z, (std::vector<double>{-1, -1}));
}

TEST_F(MagnetFile, LineBreaksCarryNoMeaningAndTrailingTokensAreIgnored)
{
    Load("2 0 1 0.5 1 10 1 100 -3.5e0 -1.25 0 2.5 4 3 -9550.5 anything after the records");
    // These are copies, because the second Load overwrites both in state.
    const CoilTable one = state.Coils;
    const std::string report = state.CoilReport;
    Load("2\r\n0 1 0.5 1 10 1 100\r\n-3.5e0\t-1.25 0 2.5\n4 3 -9550.5\n");
    EXPECT_EQ(state.Coils.NCoil, 2);
    EXPECT_EQ(state.Coils.Zmin, one.Zmin);
    EXPECT_EQ(state.Coils.NI, one.NI);
    EXPECT_EQ(state.CoilReport, report);
    EXPECT_EQ(report.substr(report.find("Coil 2")),
              "Coil 2 : ----------\r\nZmin=-3.50 Zmax=-1.25 \r\nRmin=0.00 Rmax=2.50 \r\nNz=4 Nr=3 NI=-9550.50 \r\n");
}

TEST_F(MagnetFile, NoCoilsGiveAnEmptyTableAndReport)
{
    // Loads a coil first, so the empty result must come from replacing it.
    Load("1 0 1 0.5 1 10 1 100");
    Load("0\n");
    EXPECT_EQ(state.Coils.NCoil, 0);
    EXPECT_EQ(state.CoilReport, "");
}

TEST_F(MagnetFile, BadInputIsRefusedWithItsPlaceAndTheTableStays)
{
    // Gives the table a known content, NI = 100, that the refused files must leave in place.
    Load("1 0 1 0.5 1 10 1 100");
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"2\n0 1 0.5 1 10 1 100\n0 1 0.5 1,5 10 1 100\n", "Bad.txt:3: coil 2, Rmax: expected a number, found \"1,5\""},
        {"x", "Bad.txt:1: NCoil: expected a whole number, found \"x\""},
        {"", "Bad.txt:1: NCoil: expected a whole number, found the end of the file"},
        {"2.5 0 1", "Bad.txt:1: NCoil: expected a whole number, found \"2.5\""},
        {"-1\n", "Bad.txt:1: NCoil: the coil count must not be negative, found -1"},
        {"2\n0 1 0.5 1 10 1 100\n0 1\n", "Bad.txt:3: coil 2, Rmin: expected a number, found the end of the file"},
        {"1\n0 1 0.5 1 0 1 100\n", "Bad.txt:2: coil 1, Nz: the slice count must be at least 1, found 0"},
        {"1\n0 1 0.5 1 10.0 1 100\n", "Bad.txt:2: coil 1, Nz: expected a whole number, found \"10.0\""},
        {"1\n0 1 -0.5 1 10 1 100\n", "Bad.txt:2: coil 1, Rmin: a radius must not be negative"},
        {"1\n0 1 0.5 1 10 1 1e999\n", "Bad.txt:2: coil 1, NI: the value is not finite, found \"1e999\""},
        {"1\n0 nan 0.5 1 10 1 100\n", "Bad.txt:2: coil 1, Zmax: expected a number, found \"nan\""},
        {"99999999999 0 1", "Bad.txt:1: NCoil: expected a whole number, found \"99999999999\""},
        {"2000000000\n0 1 0.5 1 10 1 100\n", "Bad.txt:2: coil 2, Zmin: expected a number, found the end of the file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Message(c.text), c.message) << c.text;
        EXPECT_EQ(state.Coils.NCoil, 1) << c.text;
        EXPECT_EQ(state.Coils.NI[1], 100) << c.text;
        EXPECT_NE(state.CoilReport, "") << c.text;
    }
}

TEST_F(MagnetFile, AMissingFileIsNamedWithTheReason)
{
    state.MagFileName = (m_dir / "NoSuchFile.txt").string();
    try {
        ReadMagnetData(state);
        FAIL() << "no error";
    } catch (const InputError& e) {
        // Matches from the file name on, since the folder before it varies.
        EXPECT_NE(std::string(e.what()).find("NoSuchFile.txt: cannot open the magnet data file: No such file"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(state.Coils.NCoil, 0);
}

TEST_F(MagnetFile, BadLineDataSaysWhatIsMissing)
{
    const struct {
        const char* section;
        const char* message;
    } cases[] = {
        {"", "Bad.txt:1: line data, count: expected a whole number, found the end of the file"},
        {"\nthree", "Bad.txt:2: line data, count: expected a whole number, found \"three\""},
        {"\n-2", "Bad.txt:2: line data, count: the number of start points must not be negative, found -2"},
        {"\n3\n0.6 1.0", "Bad.txt:3: line data: the file ends after 2 of 3 r coordinates"},
        {"\n2\n0.6 1.0\n-1", "Bad.txt:4: line data: the file ends after 1 of 2 z coordinates"},
        {"\n2\n0.6 1.0\n-1 q", "Bad.txt:4: line data, z 2: expected a number, found \"q\""},
    };
    for (const auto& c : cases) {
        // The section directly follows the last number of the coil record, hence the leading line
        // breaks. ReadMagnetData must accept these files, because it stops after the coil records.
        state.MagFileName = Write(std::string("1 0 1 0.5 1 10 1 100") + c.section, "Bad.txt");
        ReadMagnetData(state);
        std::vector<double> r{7}, z{7};
        try {
            ReadLineData(state, r, z);
            ADD_FAILURE() << "no error for " << c.section;
        } catch (const InputError& e) {
            std::string m = e.what();
            EXPECT_EQ("Bad.txt" + m.substr(state.MagFileName.size()), c.message);
        }
    }
    // No start points at all is a valid section.
    Load("1 0 1 0.5 1 10 1 100 0");
    // The old value 7 shows that a count of 0 empties both vectors.
    std::vector<double> r{7}, z{7};
    ReadLineData(state, r, z);
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(z.empty());
}

}  // namespace
