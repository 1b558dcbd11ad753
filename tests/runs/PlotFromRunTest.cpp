// The Plot page's pictures from the run state: a field beyond 1e154 still gets its arrows, and a
// file the pictures cannot use is named in a message instead of leaving an empty picture.

#include "RunFolder.h"

#include "drawing/DisplayList.h"
#include "model/data/InputError.h"
#include "runs/MagnetData.h"
#include "runs/FieldMap.h"
#include "runs/PlotFromRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

class PlotFromRun : public RunFolder {
protected:
    void SetUp() override
    {
        RunFolder::SetUp();
        state.BrFileName = Path("Br.txt");
        state.BzFileName = Path("Bz.txt");
        state.BvectFileName = page.BvectFile = Path("Bvect.txt");
        state.BLinesFileName = Path("BLines.txt");
        state.Zr2 = state.Rr2 = 3;
        state.N_Zr = state.N_Rr = 3;
        state.FieldStepZ = state.FieldMaxB = 1;
    }
    void Magnet(const std::string& text)
    {
        Write("Mag.txt", text);
        state.MagFileName = Path("Mag.txt");
        ReadMagnetData(state);
    }
    int Arrows(const DisplayList& list) const
    {
        int pens = 0;
        for (const DrawOp& op : list.Ops())
            pens += op.kind == DrawOp::Kind::Pen;
        return pens;
    }
    std::string Message(bool vectors)
    {
        DisplayList list({700, 400});
        try {
            if (vectors)
                DrawVectorPlot(list, state);
            else
                DrawFieldLinePlot(list, state);
        } catch (const InputError& e) {
            return e.what();
        }
        return "";
    }

    RunState state;
    FieldMapInput page;
};

TEST_F(PlotFromRun, AFieldBeyondTheSquaresOfDoublesKeepsFiniteMagnitudesAndArrows)
{
    // Components near 1e160: their squares overflow, their magnitude does not.
    Magnet("1\n-1 1 1 2 4 1 1e160\n");
    DisplayList mapPage({700, 400});
    std::ostringstream trace;
    ASSERT_EQ(ComputeFieldMap(state, page, mapPage, RunControl{}, trace), RunOutcome::Done);
    EXPECT_TRUE(std::isfinite(state.FieldMaxB));
    EXPECT_GT(state.FieldMaxB, 1e154);
    EXPECT_EQ(Read("Bvect.txt").find("inf"), std::string::npos);
    DisplayList list({700, 400});
    DrawVectorPlot(list, state);
    EXPECT_EQ(Arrows(list), 16);  // z and r from 0 to 3 in steps of 1
}

TEST_F(PlotFromRun, FilesAndScalesThePicturesCannotUseAreNamed)
{
    Write("Bvect.txt", "\n      0      0           0           1\n      1      0      0.3         inf\n");
    EXPECT_EQ(Message(true), Path("Bvect.txt") + ": record 2: an arrow needs four finite numbers, found \"1      0  "
                                                 "    0.3         inf\"");
    Write("Bvect.txt", "      0      0           0           1\n");
    state.FieldMaxB = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Message(true), "the arrows cannot be scaled: the field map's largest |B| is inf and its z step 1");
    state.FieldMaxB = 1;
    EXPECT_EQ(Message(true), "");

    // The files replaced by folders after the runs: a read error, never an endless read.
    std::filesystem::remove(Path("Bvect.txt"));
    std::filesystem::create_directories(Path("Bvect.txt"));
    std::filesystem::create_directories(Path("BLines.txt"));
    EXPECT_EQ(Message(true), Path("Bvect.txt") + ": the vector file cannot be read to the end: Is a directory");
    EXPECT_EQ(Message(false), Path("BLines.txt") + ": the field-line file cannot be read to the end: Is a directory");
}

}  // namespace
