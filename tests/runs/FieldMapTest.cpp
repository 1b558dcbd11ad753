/*
 * Runs ComputeFieldMap on small magnets and checks what it leaves behind: three text files, the
 * drawing list, the trace and the results in the run state. The fixture loads a ring magnet and a
 * default range; a test then changes what it needs and calls Run. Parameterised cases cover grids
 * that are accepted and ranges that are refused. The last tests pin that a cancelled or failed run
 * leaves the old files as they were.
 */
#include "RunFolder.h"

#include "drawing/DisplayList.h"
#include "drawing/PixelMath.h"
#include "model/field/FieldAtPoint.h"
#include "model/data/InputError.h"
#include "runs/MagnetData.h"
#include "runs/FieldMap.h"
#include "infra/OutputFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

// A ring magnet around the middle of the default range, with few slices to keep runs quick.
const char* const kRing = "1\n-1 1 1 2 4 1 1000\n";

class FieldMapTest : public RunFolder {
protected:
    void SetUp() override
    {
        RunFolder::SetUp();
        state.BrFileName = Path("Br.txt");
        state.BzFileName = Path("Bz.txt");
        state.BvectFileName = page.BvectFile = Path("Bvect.txt");
        Range(0, 30, 0, 30, 12, 30);
        Magnet(kRing);
    }
    // Swaps the magnet by writing a data file and reading it with ReadMagnetData. The text holds
    // the coil count, then Zmin, Zmax, Rmin, Rmax, Nz, Nr and NI for each coil.
    void Magnet(const std::string& text)
    {
        Write("Mag.txt", text);
        state.MagFileName = Path("Mag.txt");
        ReadMagnetData(state);
    }
    // Stores the values unchecked, so tests can pass bad ones. Rows run from -Zr2 to Zr2 in steps
    // of (Zr2 - Zr1) / N_Zr, columns from Rr1 to Rr2 in steps of (Rr2 - Rr1) / N_Rr: 0, 30 and 12
    // give a z step of 2.5 and 25 rows.
    void Range(double zr1, double zr2, double rr1, double rr2, int nzr, int nrr)
    {
        state.Zr1 = zr1;
        state.Zr2 = zr2;
        state.Rr1 = rr1;
        state.Rr2 = rr2;
        state.N_Zr = nzr;
        state.N_Rr = nrr;
    }
    // Clears neither list nor trace, so a test that runs more than once must do that itself.
    RunOutcome Run(const RunControl& control = {}) { return ComputeFieldMap(state, page, list, control, trace); }
    // The ops that draw the curves: everything after the frame's five.
    std::vector<DrawOp> CurveOps() const
    {
        // The local copy keeps both iterators on one container, and the min keeps the start inside
        // it when there are fewer than five ops.
        const auto ops = list.Ops();
        return {ops.begin() + std::min<std::size_t>(5, ops.size()), ops.end()};
    }

    RunState state;
    FieldMapInput page;
    DisplayList list{ClientSize{700, 400}};
    std::ostringstream trace;
};

TEST_F(FieldMapTest, DefaultPageWritesTheTablesAndTheVectorFile)
{
    std::vector<double> fractions;
    RunControl control;
    control.Progress = [&](double f) { fractions.push_back(f); };
    ASSERT_EQ(Run(control), RunOutcome::Done);

    // Both tables share one layout. The header splits into 33 tokens, "z|", "r" and 31 radii,
    // while a row has 32, its z and 31 values.
    for (const char* name : {"Br.txt", "Bz.txt"}) {
        const auto lines = Lines(name);
        ASSERT_EQ(lines.size(), 26u) << name;
        EXPECT_EQ(lines[0].substr(0, 29), " z| r           0           1");
        const auto header = Tokens(lines[0]);
        ASSERT_EQ(header.size(), 33u);
        EXPECT_EQ(header.back(), "30");
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto row = Tokens(lines[i]);
            ASSERT_EQ(row.size(), 32u) << name << " line " << i + 1;
            EXPECT_EQ(std::stod(row[0]), -30 + 2.5 * static_cast<double>(i - 1));
        }
    }
    EXPECT_EQ(Lines("Br.txt")[1].substr(0, 17), "  -30           0");

    // 12 empty lines for z < 0, then a block of 31 points and an empty line for each z >= 0.
    const auto vect = Lines("Bvect.txt");
    ASSERT_EQ(vect.size(), 12u + 13u * 32u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(vect[i], "");
    for (int block = 0; block < 13; ++block) {
        for (int k = 0; k < 31; ++k) {
            const auto point = Tokens(vect[12 + block * 32 + k]);
            ASSERT_EQ(point.size(), 4u);
            EXPECT_EQ(std::stod(point[0]), k);
            EXPECT_EQ(std::stod(point[1]), 2.5 * block);
        }
        EXPECT_EQ(vect[12 + block * 32 + 31], "");
    }

    // One point in all three files: r = 3, z = 2.5 (row 14 of the tables, block 1 of the vectors).
    const FieldSample f = FieldAtPoint(state.Coils, 3, 2.5);
    // Token 0 is z, so r = 3 sits at token 4. The vector line has index 12 + 32 + 3 = 47, past the
    // empty lines and the block for z = 0.
    EXPECT_EQ(Tokens(Lines("Br.txt")[14])[4], FormatGeneral(f.Br, 5));
    EXPECT_EQ(Tokens(Lines("Bz.txt")[14])[4], FormatGeneral(f.Bz, 5));
    EXPECT_EQ(Tokens(vect[12 + 32 + 3]), (std::vector<std::string>{"3", "2.5", FormatGeneral(std::atan2(f.Bz, f.Br), 5),
                                                                   FormatGeneral(f.Bmag, 5)}));

    // Rebuilds the maximum from the points with z >= 0, the ones in the vector file. Exact
    // comparison works because 2.5 * zi equals the z reached by adding steps of 2.5.
    double maxB = 0;
    for (int zi = 0; zi <= 12; ++zi)
        for (int r = 0; r <= 30; ++r)
            maxB = std::max(maxB, FieldAtPoint(state.Coils, r, 2.5 * zi).Bmag);
    EXPECT_EQ(state.FieldMaxB, maxB);
    EXPECT_EQ(state.FieldStepZ, 2.5);

    const std::string t = trace.str();
    EXPECT_EQ(t.substr(0, 20), "z= -30z= -27.5z= -25");
    EXPECT_EQ(t.substr(t.size() - 12), "z= 27.5z= 30");
    // Stops the test here if there were no calls, since back() on an empty vector is undefined.
    // Progress may repeat a value but must not fall.
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
}

// A range and the grid it must give. rows leaves out the header line, columns leaves out the z
// that starts a row, and vectorRows counts the rows with z >= 0, which are the ones that write
// points. An empty trace demands empty output, unlike null.
struct GridCase {
    const char* name;
    double zr1, zr2, rr1, rr2;
    int nzr, nrr;
    std::size_t rows, columns, vectorRows;
    double stepZ;
    const char* lastHeaderToken;
    const char* trace;  // checked when not null
};

// gtest calls this to show the case by name instead of as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridShape : public FieldMapTest, public testing::WithParamInterface<GridCase> {};

TEST_P(GridShape, RowsAndColumnsFollowTheAccumulatedSteps)
{
    const GridCase& c = GetParam();
    Range(c.zr1, c.zr2, c.rr1, c.rr2, c.nzr, c.nrr);
    ASSERT_EQ(Run(), RunOutcome::Done);

    const auto br = Lines("Br.txt");
    ASSERT_EQ(br.size(), c.rows + 1);
    EXPECT_EQ(Tokens(br[0]).back(), c.lastHeaderToken);
    for (std::size_t i = 1; i < br.size(); ++i)
        EXPECT_EQ(Tokens(br[i]).size(), c.columns + 1) << "line " << i + 1;

    const auto vect = Lines("Bvect.txt");
    // Every row ends in an empty line, and a row with z >= 0 puts one line per column before it:
    // the first case gives 13 + 7 * 31 = 230 lines.
    EXPECT_EQ(vect.size(), c.rows + c.vectorRows * c.columns);
    std::size_t points = 0;
    for (const auto& line : vect)
        if (!line.empty()) {
            ++points;
            EXPECT_EQ(Tokens(line).size(), 4u) << line;
        }
    EXPECT_EQ(points, c.vectorRows * c.columns);

    EXPECT_EQ(state.FieldStepZ, c.stepZ);
    if (c.vectorRows == 0) {
        EXPECT_EQ(state.FieldMaxB, 0);
    }
    if (c.trace) {
        EXPECT_EQ(trace.str(), c.trace);
    }
    // One polyline per row, starting with a move; none when there are no columns.
    std::size_t moves = 0;
    for (const DrawOp& op : CurveOps())
        moves += op.kind == DrawOp::Kind::MoveTo;
    EXPECT_EQ(moves, c.columns > 0 ? c.rows : 0);
}

// Zr1 = 10 only sets the step, (30 - 10) / 4 = 5; the rows still start at -30. Adding 0.1 ten
// times ends just below 1, so the eleventh column is kept and prints as 1. With Zr2 = -5 the rows
// would have to climb from 5 to -5, so there are none. Rr1 = 30 above Rr2 = 0 gives no columns,
// and the header then ends in its "r".
INSTANTIATE_TEST_SUITE_P(
    Ranges, GridShape,
    testing::Values(GridCase{"Zr1EntersOnlyThroughTheStep", 10, 30, 0, 30, 4, 30, 13, 31, 7, 5, "30",
                             "z= -30z= -25z= -20z= -15z= -10z= -5z= 0z= 5z= 10z= 15z= 20z= 25z= 30"},
                    GridCase{"AccumulatedTenthsGiveElevenColumns", 0, 30, 0, 1, 12, 10, 25, 11, 13, 2.5, "1", nullptr},
                    GridCase{"NegativeZr2GivesNoRows", 0, -5, 0, 30, 12, 30, 0, 31, 0, -5.0 / 12, "30", ""},
                    GridCase{"ReversedRGivesNoColumns", 0, 30, 30, 0, 12, 30, 25, 0, 13, 2.5, "r", nullptr}),
    [](const testing::TestParamInfo<GridCase>& p) { return std::string(p.param.name); });

TEST_F(FieldMapTest, EmptyCoilTableGivesZerosAndCurvesOnTheAxis)
{
    Magnet("0\n");
    Range(0, 2, 0, 2, 1, 2);
    // The odd size shows the rounding: 701 and 401 are raised to 702 and 402 before halving.
    list.Clear(ClientSize{701, 401});
    ASSERT_EQ(Run(), RunOutcome::Done);

    EXPECT_EQ(Read("Br.txt"), " z| r           0           1           2\n"
                              "   -2           0           0           0\n"
                              "    0           0           0           0\n"
                              "    2           0           0           0\n");
    EXPECT_EQ(Read("Bz.txt"), Read("Br.txt"));
    // z = -2 gives just an empty line, while z = 0 and z = 2 give three points each. With both
    // components 0 the angle is atan2(0, 0) = 0.
    EXPECT_EQ(Read("Bvect.txt"), "\n"
                                 "      0      0           0           0\n"
                                 "      1      0           0           0\n"
                                 "      2      0           0           0\n"
                                 "\n"
                                 "      0      2           0           0\n"
                                 "      1      2           0           0\n"
                                 "      2      2           0           0\n"
                                 "\n");
    EXPECT_EQ(state.FieldMaxB, 0);
    // x0 = 702 / 2 + 30, y0 = 402 / 2; 330 pixels over 2 units of r.
    const std::string row = "moveto 381 201\nlineto 381 201\nlineto 546 201\nlineto 711 201\n";
    EXPECT_EQ(list.ToText(), "rect 381 36 711 366\n"
                             "text 714 201 r\n"
                             "text 369 36 B\n"
                             "moveto 381 201\n"
                             "lineto 711 201\n" +
                                 row + row + row);
}

TEST_F(FieldMapTest, CurvesShowTheChosenComponentAtThePlotScale)
{
    Range(0, 2, 0, 30, 2, 30);  // rows z = -2, -1, 0, 1, 2
    const double bzAxis = FieldAtPoint(state.Coils, 0, 0).Bz;
    // A field above 1 in size moves the first point at least 5 pixels in the last case, so it
    // cannot pass for a flat curve.
    ASSERT_GT(std::fabs(bzAxis), 1.0);
    struct Case {
        int component;
        double scale;
        int firstPointOfMiddleRow;  // y of the point r = 0, z = 0
        bool allOnAxis;
    };
    // Scale 0.19 leaves all curves flat at y = 200 although Bz exceeds 1 in size on the axis. With
    // scale -1 the offset is 5 pixels per unit of field, added to y: a Bz of 2 would land at 210,
    // below the axis, as y grows downward.
    const Case cases[] = {
        {0, 1, 200, false},  // Br is 0 on the axis
        {1, 0.19, 200, true},
        {1, -1, TruncToInt(200.0f + 5.0f * static_cast<float>(bzAxis)), false},
    };
    for (const Case& c : cases) {
        page.PlotComponent = c.component;
        page.PlotScale = c.scale;
        list.Clear();
        ASSERT_EQ(Run(), RunOutcome::Done);
        const auto ops = CurveOps();
        // Five rows of one move and 31 points make 160 ops. Index 64 is the move of the third row,
        // z = 0, to its point at r = 0.
        ASSERT_EQ(ops.size(), 5u * 32u);
        EXPECT_EQ(ops[2 * 32].kind, DrawOp::Kind::MoveTo);
        EXPECT_EQ(ops[2 * 32].y1, c.firstPointOfMiddleRow) << "component " << c.component << ", scale " << c.scale;
        bool onAxis = true;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            onAxis = onAxis && ops[i].y1 == 200;
            // The move and the first point share x = 380; after that x grows by 330 / 30 = 11
            // pixels per unit of r, up to 710.
            EXPECT_EQ(ops[i].x1, 380 + 11 * static_cast<int>(i % 32 == 0 ? 0 : i % 32 - 1));
        }
        EXPECT_EQ(onAxis, c.allOnAxis) << "component " << c.component << ", scale " << c.scale;
    }
}

TEST_F(FieldMapTest, ValuesWiderThanTheirFieldStaySeparate)
{
    Range(0, 1, 0, 1, 12, 12);
    ASSERT_EQ(Run(), RunOutcome::Done);
    const auto br = Lines("Br.txt");
    // Leaves out the header's "z|" and "r". The count is taken from the header because rounding in
    // the repeated 1/12 steps decides whether the column at 1 is kept.
    const std::size_t columns = Tokens(br[0]).size() - 2;
    for (std::size_t i = 1; i < br.size(); ++i)
        EXPECT_EQ(Tokens(br[i]).size(), columns + 1) << br[i];
    bool sawWideZ = false;
    for (const auto& line : Lines("Bvect.txt")) {
        if (line.empty())
            continue;
        EXPECT_EQ(Tokens(line).size(), 4u) << line;
        // Proves that an overlong z did occur, as 0.083333 needs eight characters and the field
        // has seven; otherwise the token counts would show little.
        sawWideZ = sawWideZ || line.rfind("      0 0.083333 ", 0) == 0;
    }
    EXPECT_TRUE(sawWideZ);
}

struct RefusedCase {
    const char* name;
    double zr1, zr2, rr1, rr2;
    int nzr, nrr;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedRange : public FieldMapTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRange, IsRefusedBeforeAnythingIsWritten)
{
    const RefusedCase& c = GetParam();
    Range(c.zr1, c.zr2, c.rr1, c.rr2, c.nzr, c.nrr);
    // Plays the part of an earlier result. Its text must survive, and the list of names shows that
    // no other output was begun.
    Write("Br.txt", "old Br\n");
    try {
        Run();
        ADD_FAILURE() << "the range was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Br.txt", "Mag.txt"}));
    EXPECT_EQ(Read("Br.txt"), "old Br\n");
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(trace.str(), "");
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Near 1e17 doubles are 16 apart, so a step of 16 / 4 = 4 is lost when added to -1e17 and z would
// stay put. 1e308 + 1e308 exceeds the largest double, so the step is infinite though both bounds
// are finite. A negative z step is refused with Zr2 = 30, because z would move away from 30
// forever; with Zr2 = -5 it is accepted above, as no row is begun.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RefusedRange,
    testing::Values(
        RefusedCase{"NoZSteps", 0, 30, 0, 30, 0, 30, "N_Zr must be at least 1, found 0"},
        RefusedCase{"NegativeRSteps", 0, 30, 0, 30, 12, -3, "N_Rr must be at least 1, found -3"},
        RefusedCase{"EqualZBounds", 30, 30, 0, 30, 12, 30,
                    "the z step (Zr2 - Zr1) / N_Zr = (30 - 30) / 12 = 0 is not positive, so the rows from -Zr2 to "
                    "Zr2 would never end"},
        RefusedCase{"DecreasingZWithZr2AboveZero", 40, 30, 0, 30, 12, 30,
                    "the z step (Zr2 - Zr1) / N_Zr = (30 - 40) / 12 = -0.833333 is not positive, so the rows from "
                    "-Zr2 to Zr2 would never end"},
        RefusedCase{"EqualRBounds", 0, 30, 5, 5, 12, 30,
                    "the r step (Rr2 - Rr1) / N_Rr = (5 - 5) / 30 = 0 is not positive, so the columns from Rr1 to "
                    "Rr2 would never end"},
        RefusedCase{"ZStepBelowTheSpacingOfZ", 1e17 - 16, 1e17, 0, 30, 4, 30,
                    "the z step (Zr2 - Zr1) / N_Zr = (1e+17 - 1e+17) / 4 = 4 is too small to advance z from -Zr2 = "
                    "-1e+17, so the rows would never end"},
        RefusedCase{"ZrNotANumber", 0, kNaN, 0, 30, 12, 30, "Zr2 must be a finite number, found nan"},
        RefusedCase{"RrInfinite", 0, 30, -kInf, 30, 12, 30, "Rr1 must be a finite number, found -inf"},
        RefusedCase{"StepOverflows", -1e308, 1e308, 0, 30, 1, 30,
                    "the z step (Zr2 - Zr1) / N_Zr = (1e+308 - -1e+308) / 1 = inf is not a finite number"}),
    [](const testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(FieldMapTest, CancelledRunLeavesTheEarlierFiles)
{
    for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
        Write(name, std::string("old ") + name);
    // 7 and 8 are marks: this range has a step of 2.5, so a stored result would show.
    state.FieldStepZ = 7;
    state.FieldMaxB = 8;
    std::atomic<bool> cancel{false};
    RunControl control;
    control.Cancel = &cancel;
    // Cancels from inside a progress call, so the run is under way when the flag is set.
    control.Progress = [&](double f) {
        if (f > 0.3)
            cancel = true;
    };
    EXPECT_EQ(Run(control), RunOutcome::Cancelled);
    for (const char* name : {"Br.txt", "Bz.txt", "Bvect.txt"})
        EXPECT_EQ(Read(name), std::string("old ") + name);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Br.txt", "Bvect.txt", "Bz.txt", "Mag.txt"}));
    EXPECT_EQ(state.FieldStepZ, 7);
    EXPECT_EQ(state.FieldMaxB, 8);
}

TEST_F(FieldMapTest, AFileThatCannotBeCreatedIsReportedAndNothingIsReplaced)
{
    Write("Br.txt", "old Br\n");
    // The folder "missing" does not exist, so this output fails while Br.txt could be written.
    // Br.txt must keep its old text all the same.
    state.BzFileName = Path("missing/Bz.txt");
    try {
        Run();
        ADD_FAILURE() << "the run succeeded";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()), Path("missing/Bz.txt") + ": cannot be created: No such file or directory");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Br.txt", "Mag.txt"}));
    EXPECT_EQ(Read("Br.txt"), "old Br\n");
}

}  // namespace
