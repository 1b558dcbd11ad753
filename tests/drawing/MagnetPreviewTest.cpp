#include "drawing/DisplayList.h"
#include "drawing/MagnetPreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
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

// The line segments drawn, each with the pen it was drawn with and its direction kept.
struct Segment {
    int x0, y0, x1, y1;
    Rgb pen;
};

std::vector<Segment> Segments(const DisplayList& list)
{
    std::vector<Segment> out;
    std::vector<Rgb> pens{{0, 0, 0}};
    int x = 0, y = 0;
    for (const DrawOp& op : list.Ops()) {
        if (op.kind == DrawOp::Kind::Pen)
            pens.push_back(op.colour);
        else if (op.kind == DrawOp::Kind::RestorePen && pens.size() > 1)
            pens.pop_back();
        else if (op.kind == DrawOp::Kind::MoveTo) {
            x = op.x1;
            y = op.y1;
        } else if (op.kind == DrawOp::Kind::LineTo) {
            out.push_back({x, y, op.x1, op.y1, pens.back()});
            x = op.x1;
            y = op.y1;
        }
    }
    return out;
}

// The horizontal lines strictly inside the height of a section from z 0 to 4 (the outline's top
// and bottom edges left out), as (direction, x of the middle).
std::vector<std::pair<int, int>> InteriorShafts(const DisplayList& list, const PreviewFrame& f)
{
    int x, top, bottom;
    f.MapToPixel(0, 4, x, top);
    f.MapToPixel(0, 0, x, bottom);
    std::vector<std::pair<int, int>> out;
    for (const Segment& s : Segments(list))
        if (s.y0 == s.y1 && s.y0 > top && s.y0 < bottom && std::abs(s.x1 - s.x0) >= 10)
            out.push_back({s.x1 > s.x0 ? 1 : -1, (s.x0 + s.x1) / 2});
    return out;
}

TEST(MagnetPreview, ARadialMagnetPointsAlongRInEachHalf)
{
    for (const int sign : {+1, -1}) {
        PreviewInputs in;
        // A solid radial cylinder: two halves, each with its own arrow.
        in.Magnets = {{0, 4, 0, 6, sign, PartKind::RadialMagnet}};
        DisplayList list({400, 300});
        DrawMagnetPreview(list, in);
        const PreviewFrame f = LayOutPreview(in, {400, 300});
        EXPECT_EQ(Fills(list).size(), 2u);  // not one rectangle across the axis
        const auto shafts = InteriorShafts(list, f);
        ASSERT_EQ(shafts.size(), 2u);
        for (const auto& [direction, middle] : shafts)
            EXPECT_EQ(direction, middle > f.CentreX ? sign : -sign) << "outward for +r on both sides";
    }
    // An axial magnet's arrow is along z.
    PreviewInputs axial;
    axial.Magnets = {{0, 4, 2, 6, 1}};
    DisplayList list({400, 300});
    DrawMagnetPreview(list, axial);
    EXPECT_TRUE(InteriorShafts(list, LayOutPreview(axial, {400, 300})).empty());
}

// A polygon magnet fills its polygon, not its box, in the colour of its sign, and its arrow on
// each side of the axis points along its magnetisation there (mirrored in r).
TEST(MagnetPreview, APolygonMagnetIsItsPolygonWithItsArrowAtItsAngle)
{
    PreviewMagnet cone{0, 8, 0, 10, 1, PartKind::RadialMagnet, {{0, 0}, {10, 0}, {4, 8}, {0, 8}}};
    cone.Shaped = true;
    const double a = 30 * std::numbers::pi / 180;
    cone.Ur = std::sin(a), cone.Uz = std::cos(a);
    PreviewInputs in;
    in.Magnets = {cone};
    DisplayList list({400, 300});
    DrawMagnetPreview(list, in);
    const PreviewFrame f = LayOutPreview(in, {400, 300});
    double red = 0;
    for (const DrawOp& op : Fills(list)) {
        EXPECT_TRUE(op.colour == kPlusZColour);
        red += double(std::abs(op.x2 - op.x1)) * std::abs(op.y2 - op.y1);
    }
    // The trapezium's area (56) on both sides, not the box's (80).
    EXPECT_NEAR(red, 2 * 56 * f.Scale * f.Scale, 2 * 32 * f.Scale);
    // The shaft on each side runs through the middle of the corners (3.5, 4), 30 degrees off the
    // vertical, rising, away from the axis.
    const std::vector<Segment> segments = Segments(list);
    for (const int side : {1, -1}) {
        int cx, cy;
        f.MapToPixel(side * 3.5, 4, cx, cy);
        const Segment* shaft = nullptr;
        for (const Segment& seg : segments)
            if (std::abs((seg.x0 + seg.x1) / 2 - cx) <= 1 && std::abs((seg.y0 + seg.y1) / 2 - cy) <= 1)
                shaft = &seg;
        ASSERT_NE(shaft, nullptr);
        EXPECT_LT(shaft->y1, shaft->y0);
        EXPECT_GT((shaft->x1 - shaft->x0) * side, 0);
        EXPECT_NEAR(std::atan2(std::abs(shaft->x1 - shaft->x0), shaft->y0 - shaft->y1), a, 0.08);
    }
}

TEST(MagnetPreview, ACoilIsHatchedInsideItsSectionAndIronIsAGreyPolygon)
{
    PreviewInputs in;
    PreviewMagnet coil{0, 2, 3, 5, 1, PartKind::Coil};
    // An L-shaped cup wall: area 2 x 6 + 4 x 2 = 20.
    PreviewMagnet iron{-2, 4, 0, 6, 0, PartKind::Iron, {{0, -2}, {6, -2}, {6, 4}, {4, 4}, {4, 0}, {0, 0}}};
    in.Magnets = {coil, iron};
    DisplayList list({400, 300});
    DrawMagnetPreview(list, in);
    const PreviewFrame f = LayOutPreview(in, {400, 300});

    int hatch = 0;
    int x1, y1, x2, y2;
    f.MapToPixel(3, 2, x1, y1);
    f.MapToPixel(5, 0, x2, y2);
    for (const Segment& s : Segments(list)) {
        if (!(s.pen == kCoilHatchColour))
            continue;
        ++hatch;
        // Diagonal, and inside one of the coil's two sections (the mirror at -r).
        EXPECT_EQ(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0));
        for (const auto& [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
            EXPECT_GE(std::abs(x - f.CentreX), x1 - f.CentreX - 1);
            EXPECT_LE(std::abs(x - f.CentreX), x2 - f.CentreX + 1);
            EXPECT_GE(y, y1);
            EXPECT_LE(y, y2);
        }
    }
    EXPECT_GT(hatch, 10);

    // The iron's rows of grey add up to its area, both halves, within a pixel along its edge.
    double grey = 0;
    for (const DrawOp& op : Fills(list)) {
        if (op.colour == kIronColour)
            grey += double(std::abs(op.x2 - op.x1)) * std::abs(op.y2 - op.y1);
        else
            EXPECT_TRUE(op.colour == kCoilFillColour) << int(op.colour.r);
    }
    const double area = 2 * 20 * f.Scale * f.Scale;
    const double perimeter = 2 * 24 * f.Scale;
    EXPECT_NEAR(grey, area, perimeter);
    EXPECT_GT(grey, 0.9 * area);

    // Selected, the iron is highlighted.
    in.Selected = 1;
    DisplayList selected({400, 300});
    DrawMagnetPreview(selected, in);
    bool highlighted = false;
    for (const DrawOp& op : Fills(selected))
        highlighted = highlighted || op.colour == kSelectedColour;
    EXPECT_TRUE(highlighted);

    // Sizes far apart and flat sections stay on the surface, and take no longer than the picture.
    const PreviewInputs odd[] = {
        {{{0, 1e-12, 0, 1e-12, 1, PartKind::Coil},
          {-1e300, 1e300, 0, 1e300, 0, PartKind::Iron, {{0, -1e300}, {1e300, -1e300}, {1e300, 1e300}}}}},
        {{{0, 0, 1, 1, -1, PartKind::Coil}, {0, 1, 0, 0, 1, PartKind::RadialMagnet}}},
        {{{0, 1, 0, 1, 0, PartKind::Iron, {{0, 0}, {1, 1}}}}},  // not a polygon: left out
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
}

}  // namespace
