// The edges of parts other than the plain axial magnets through a point, for the notes of
// `field` and the probe: exactly on them, and not a step beside.

#include "analysis/EdgeCircle.h"

#include "model/data/DesignFile.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EdgeCircle, FindsEachKindsEdgesExactly)
{
    const Design design = ParseDesign(R"(format = 1
unit = "cm"
[[magnet]]
r = [1, 2]
z = [0, 1]
br = 1.2
magnetisation = "+r"
[[magnet]]
r = [8, 9]
z = [0, 1]
br = 1.2
magnetisation = "+z"
[[coil]]
r = [3, 4]
z = [0, 1]
turns = 10
current = 1
[[coil]]
r = [5, 5]
z = [0, 1]
turns = 10
current = 1
[[coil]]
r = [6, 7]
z = [2, 2]
turns = 10
current = 1
)", "edges.toml");
    struct Case {
        double r, z;
        PartEdge want;
    };
    const double beside = std::nextafter(2.0, 3.0);
    const Case cases[] = {
        {2, 1, PartEdge::Infinite},   {-1, 0, PartEdge::Infinite}, {beside, 1, PartEdge::None},
        {1.5, 1, PartEdge::None},     {3, 1, PartEdge::Corner},    {4, 0, PartEdge::Corner},
        {3.5, 1, PartEdge::None},     {5, 0, PartEdge::SheetEdge}, {5, 0.5, PartEdge::None},
        {7, 2, PartEdge::Infinite},   {6.5, 2, PartEdge::None},    {9, 1, PartEdge::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartEdgeAt(design, c.r, c.z), c.want) << c.r << ", " << c.z;
}
