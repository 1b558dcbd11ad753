#include "drawing/DisplayList.h"
#include "drawing/MagnetPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<DrawOp> Fills(const DisplayList& list)
{
    std::vector<DrawOp> fills;
    for (const DrawOp& op : list.Ops())
        if (op.kind == DrawOp::Kind::Fill)
            fills.push_back(op);
    return fills;
}

PreviewInputs Example()
{
    PreviewInputs in;
    in.Magnets = {{-5, 5, 0, 3, -1}, {-5, 5, 5, 10, +1}};
    return in;
}

TEST(MagnetPreview, EachMagnetAndItsMirrorInTheColourOfItsDirectionAtOneScale)
{
    DisplayList list({400, 300});
    PreviewInputs in = Example();
    DrawMagnetPreview(list, in);
    const std::vector<DrawOp> fills = Fills(list);
    ASSERT_EQ(fills.size(), 3u);
    const PreviewFrame f = LayOutPreview(in, {400, 300});
    // The solid cylinder toward -z: one rectangle from -3 to 3, centred on the axis.
    const DrawOp& cylinder = fills[0];
    EXPECT_EQ(cylinder.colour, kMinusZColour);
    EXPECT_NEAR(cylinder.x1, f.CentreX - 3 * f.Scale, 1.0);
    EXPECT_NEAR(cylinder.x2, f.CentreX + 3 * f.Scale, 1.0);
    // The ring toward +z: its section and the mirror, the same rows, the columns reflected.
    const DrawOp& right = fills[1];
    const DrawOp& left = fills[2];
    EXPECT_EQ(right.colour, kPlusZColour);
    EXPECT_EQ(left.colour, kPlusZColour);
    EXPECT_EQ(left.y1, right.y1);
    EXPECT_EQ(left.y2, right.y2);
    EXPECT_NEAR(right.x1 - f.CentreX, f.CentreX - left.x1, 1.0);
    EXPECT_NEAR(right.x2 - f.CentreX, f.CentreX - left.x2, 1.0);
    // One scale: the 10-high ring is twice as many pixels as its 5 of radial width.
    EXPECT_NEAR(std::abs(right.y2 - right.y1), 10 * f.Scale, 1.0);
    EXPECT_NEAR(std::abs(right.x2 - right.x1), 5 * f.Scale, 1.0);
    EXPECT_EQ(std::abs(cylinder.y2 - cylinder.y1), std::abs(right.y2 - right.y1));
    // The magnets with their margin fill the width (20 + 4 wide, 10 + 4 high), centred.
    EXPECT_NEAR(f.R * 2 * f.Scale, 400 - 16, 1e-9);
    EXPECT_LE(f.Scale * (f.Z2 - f.Z1), 300 - 16 - 20);

    // The selected magnet is highlighted, both halves; the other keeps its colour.
    in.Selected = 1;
    DisplayList selected({400, 300});
    DrawMagnetPreview(selected, in);
    const std::vector<DrawOp> sf = Fills(selected);
    EXPECT_EQ(sf[0].colour, kMinusZColour);
    EXPECT_EQ(sf[1].colour, kSelectedColour);
    EXPECT_EQ(sf[2].colour, kSelectedColour);
}

TEST(MagnetPreview, ExtentLineAndDegenerateInputsStayOnTheSurface)
{
    DisplayList list({400, 300});
    DrawMagnetPreview(list, Example());
    const std::vector<DrawOp> ops = list.Ops();
    EXPECT_EQ(ops.back().kind, DrawOp::Kind::Text);
    EXPECT_EQ(ops.back().text, "r 0 to 10, z -5 to 5 cm");

    const double inf = std::numeric_limits<double>::infinity();
    const PreviewInputs odd[] = {
        {},                                                         // nothing to show
        {{{0, 0, 0, 0, 0}}, -1, "mm"},                              // a point
        {{{0, 1, 0, 0, 1}}, 0, "mm"},                               // a line on the axis
        {{{1e-12, 2e-12, 0, 1e-12, 1}, {0, 1, 0, 1, -1}}, 5, "m"},  // sizes far apart; selection out of range
        {{{0, inf, 0, 1, 1}, {0, 1, 0, 1, 1}}, -1, "in"},           // not finite: left out
        {{{-1e300, 1e300, 0, 1e300, 1}}, 0, "cm"},
    };
    for (const PreviewInputs& in : odd) {
        DisplayList d({200, 150});
        DrawMagnetPreview(d, in);
        for (const DrawOp& op : d.Ops()) {
            EXPECT_GE(std::min(op.x1, op.x2), -1);
            EXPECT_LE(std::max(op.x1, op.x2), 201);
            EXPECT_GE(std::min(op.y1, op.y2), -1);
            EXPECT_LE(std::max(op.y1, op.y2), 151);
        }
    }
    DisplayList none({200, 150});
    DrawMagnetPreview(none, {});
    EXPECT_EQ(none.Ops().back().text, "No magnets");
}

}  // namespace
