/*
 * Checks the text of numbers and fields against printf, then the life of an output file from Open
 * through Write to Commit, Discard or plain destruction. The formatting cases work on strings
 * alone. The file cases plant an earlier target with Write, read it back with Read, and compare
 * Names with the exact list of files expected, so that a temporary left behind fails the case.
 * Several of them keep the OutputFile in an inner block, because what its destructor leaves in the
 * folder is part of the check.
 */
#include "RunFolder.h"

#include "model/data/InputError.h"
#include "infra/OutputFile.h"
#include "infra/OutputFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

TEST(OutputFormat, PrintsAsPrintfGeneralNotation)
{
    // General notation turns to an exponent below 1e-4 and once the rounded value needs more
    // digits than the precision. So 99999.5 is 1e+05 at precision 5 but 99999.5 at precision 6,
    // and 0.0001 stays in fixed form.
    const double values[] = {0.0,
                             -0.0,
                             2.5,
                             30,
                             1.0 / 12,
                             -0.9166666666666666,
                             1.23456e-5,
                             0.0001,
                             99999.4,
                             99999.5,
                             123456,
                             0.30000000000000004,
                             0.9999999999999999,
                             -1.2345678e-300,
                             4.9e-324,
                             1e21,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        for (int precision : {5, 6}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*g", precision, v);
            EXPECT_EQ(FormatGeneral(v, precision), expected) << "value " << v << ", precision " << precision;
        }
    }
    // Literal results, independent of the snprintf comparison above: the first rounds up into the
    // next decade and loses its trailing zeros.
    EXPECT_EQ(FormatGeneral(0.9999999999999999, 5), "1");
    EXPECT_EQ(FormatGeneral(1.23456e-5, 5), "1.2346e-05");
}

// The five-digit form takes a shortcut: it must give printf's digits for every value, near the
// roundings' halfway points and the decade boundaries above all.
TEST(OutputFormat, FiveDigitsAsPrintfOverManyValues)
{
    // The seed is fixed so that a failing value comes up again on the next run with the same
    // standard library.
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    std::uniform_real_distribution<double> exponent(-40.0, 40.0);
    // Drawing the exponent, not the value, gives every decade from 1e-40 to 1e40 a like share; the
    // sign alternates.
    for (int i = 0; i < 1000000; ++i)
        values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random)));
    // Halfway between two five-digit roundings, exactly and a few units in the last place away;
    // next to the powers of ten and to the bounds of the fixed notation.
    for (int e = -30; e <= 30; ++e) {
        std::uniform_int_distribution<long> digits(10000, 99999);
        for (int i = 0; i < 200; ++i) {
            // For digits 12345 and e = 0 this is 12345.5 * 1e-4, about 1.23455, midway between
            // 1.2345 and 1.2346. At e = 4 the factor is 1 and the tie is exact; elsewhere the
            // product may be rounded to one side of it.
            const double tie = (static_cast<double>(digits(random)) + 0.5) * std::pow(10.0, e - 4);
            values.push_back(tie);
        }
        for (double base : {1.0, 9.99995, 9.9999500000000001, 1.00005}) {
            double v = base * std::pow(10.0, e);
            // Eight steps down, then sixteen values upward: the run goes from eight doubles below
            // the starting value to seven above it, with that value itself included.
            for (int k = 0; k < 8; ++k)
                v = std::nextafter(v, 0.0);
            for (int k = 0; k < 16; ++k, v = std::nextafter(v, 1e300))
                values.push_back(v);
        }
    }
    for (double v : {12345.5, 12344.5, 0.5, 1.5, 2.5, 99999.5, 9999.95, 0.000099999500000000001, 1e22, 1e23, 1e-19,
                     1e-23, 5e-324, 1.7976931348623157e308})
        values.push_back(v);
    long wrong = 0;
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.5g", v);
        std::string line;
        // Width 0 without a separator adds no padding, so the appended text must equal the bare
        // number. Both routes to five digits are held to printf.
        AppendNumber(line, v, 0, false);
        if (FormatGeneral(v, 5) != expected || line != expected) {
            // Only the first ten mismatches are reported, since a general error would otherwise
            // print over a million messages; the count is still checked in full at the end.
            if (++wrong <= 10)
                ADD_FAILURE() << "value " << std::hexfloat << v << ": " << FormatGeneral(v, 5) << ", printf "
                              << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(OutputFormat, KeepsAWideValueApartFromTheFieldBefore)
{
    struct Case {
        const char* text;
        int width;
        bool separate;
        const char* expected;
    };
    const Case cases[] = {
        {"2.5", 10, true, "       2.5"},           {"0.083333", 7, true, " 0.083333"},  // wider than its field
        {"0.08333", 7, true, " 0.08333"},                                               // fills it exactly
        {"0.08333", 7, false, "0.08333"},                                               // first field of a line
        {"-1.2346e-05", 12, true, " -1.2346e-05"}, {"next", 5, false, " next"},        {"next", 0, false, "next"},
    };
    for (const Case& c : cases) {
        // The text already in the line must survive, and the space, if any, must come after it.
        std::string line = "x";
        AppendField(line, c.text, c.width, c.separate);
        EXPECT_EQ(line, std::string("x") + c.expected) << c.text << " in " << c.width;
    }
    // 1/12 takes eight characters in a field of seven. Without the separator the two numbers would
    // run together and could not be read back.
    std::string line;
    AppendNumber(line, 1.0 / 12, 7, false);
    AppendNumber(line, 1.0 / 12, 7, true);
    EXPECT_EQ(line, "0.083333 0.083333");
}

class OutputFileTest : public RunFolder {};

TEST_F(OutputFileTest, ReplacesTheTargetOnlyOnCommit)
{
    Write("out.txt", "old\n");
    ::chmod(Path("out.txt").c_str(), 0640);
    {
        // The permissions set above, 0640, must pass to the replaced file, whose content is read
        // once while still open and again after the commit.
        OutputFile f;
        f.Open(Path("out.txt"), "out file");
        f.Write("new ");
        f.Write(std::string(200000, 'x'));  // past the buffer
        // Even with more written than the buffer holds, a reader of the target still sees the old
        // content before Commit.
        EXPECT_EQ(Read("out.txt"), "old\n");
        f.Commit();
    }
    EXPECT_EQ(Read("out.txt"), "new " + std::string(200000, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat(Path("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

// The files of one run are replaced together or not at all: one that cannot be finished (here
// one never opened) leaves every target as it was.
TEST_F(OutputFileTest, FilesCommittedTogetherAllOrNone)
{
    Write("a.txt", "old a\n");
    Write("b.txt", "old b\n");
    {
        // The unopened file stands between the two good ones, so a commit that replaced its
        // targets one by one would already have changed a.txt when it failed.
        OutputFile a, b, broken;
        a.Open(Path("a.txt"), "a");
        b.Open(Path("b.txt"), "b");
        a.Write("new a\n");
        b.Write("new b\n");
        EXPECT_THROW(CommitTogether({&a, &broken, &b}), InputError);
    }
    EXPECT_EQ(Read("a.txt"), "old a\n");
    EXPECT_EQ(Read("b.txt"), "old b\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    {
        OutputFile a, b;
        a.Open(Path("a.txt"), "a");
        b.Open(Path("b.txt"), "b");
        a.Write("new a\n");
        b.Write("new b\n");
        CommitTogether({&a, &b});
    }
    EXPECT_EQ(Read("a.txt"), "new a\n");
    EXPECT_EQ(Read("b.txt"), "new b\n");
}

TEST_F(OutputFileTest, AnUncommittedFileLeavesTheTargetAndNoTemporary)
{
    Write("out.txt", "old\n");
    {
        OutputFile f;
        f.Open(Path("out.txt"), "out file");
        f.Write(std::string(100000, 'x'));
    }
    EXPECT_EQ(Read("out.txt"), "old\n");
    {
        // Discard is the explicit way to give up; with no earlier target, fresh.txt must not
        // appear at all.
        OutputFile f;
        f.Open(Path("fresh.txt"), "out file");
        f.Write("text");
        f.Discard();
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, WritesThroughALink)
{
    Write("real.txt", "old\n");
    // The link's own target is relative, so it is resolved from the folder that holds the link.
    std::filesystem::create_symlink("real.txt", dir / "link.txt");
    OutputFile f;
    f.Open(Path("link.txt"), "out file");
    f.Write("new\n");
    f.Commit();
    // Renaming a new file over the link's path would turn it into a regular file and leave
    // real.txt old.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Read("real.txt"), "new\n");
}

TEST_F(OutputFileTest, SaysWhichFileCannotBeCreatedAndWhy)
{
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::string path;
        std::string expected;
    };
    // An empty path cannot name itself in the message, so the label given to Open stands in for
    // it.
    const Case cases[] = {
        {Path("missing/out.txt"), Path("missing/out.txt") + ": cannot be created: No such file or directory"},
        {Path("folder"), Path("folder") + ": cannot be created: Is a directory"},
        {"", "out file: no file name given"},
    };
    for (const Case& c : cases) {
        OutputFile f;
        try {
            f.Open(c.path, "out file");
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

}  // namespace

namespace {

// What a signal handler that ends the process removes: the temporary files still open, not the
// targets (in a child, since the process may put nothing in place afterwards).
TEST_F(OutputFileTest, TheEndOfTheProcessRemovesItsTemporaryFilesOnly)
{
    Write("kept.txt", "old\n");
    const auto endWithFilesOpen = [this] {
        OutputFile a;
        OutputFile b;
        a.Open(Path("kept.txt"), "a");
        b.Open(Path("new.txt"), "b");
        a.Write(std::string(100000, 'x'));
        // Checked while both files are still open; _exit then skips their destructors, so the
        // clean-up can only be this call's work. The exit status carries the result to the parent.
        const bool removed = RemoveTemporaryFilesForExit();
        ::_exit(removed && Names() == std::vector<std::string>{"kept.txt"} ? 0 : 1);
    };
    EXPECT_EXIT(endWithFilesOpen(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(Read("kept.txt"), "old\n");
}

}  // namespace
