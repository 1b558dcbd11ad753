/*
 * Runs CheckCoil and FindOverlaps over tables of small hand-made coils and compares the results
 * exactly, order and repeats included. Each coil literal starts with Zmin, Zmax, Rmin, Rmax and
 * Nz, the values the checks can mark.
 */
#include "model/data/MagnetChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = CoilValue;

TEST(MagnetChecks, EachProblemIsMarkedOnTheValuesItInvolves)
{
    struct Case {
        const char* what;
        Coil coil;
        // One entry per reported problem, in report order, so a value can appear twice. With radii
        // 0 and -3, Rmax is marked for being negative, then Rmin and Rmax because 0 is above -3.
        std::vector<V> marked;
    };
    const Case cases[] = {
        {"valid ring", {-5, 5, 5, 10, 40, 1, 9550}, {}},
        {"solid cylinder", {-5, 5, 0, 3, 1, 1, -9550}, {}},
        {"thin shell (inner equals outer)", {0, 1, 2, 2, 1, 1, 1}, {}},
        {"zero height", {1, 1, 0, 3, 10, 1, 1}, {V::Zmin, V::Zmax}},
        {"upside down", {2, 1, 0, 3, 10, 1, 1}, {V::Zmin, V::Zmax}},
        {"negative inner radius", {0, 1, -1, 3, 10, 1, 1}, {V::Rmin}},
        {"negative outer radius", {0, 1, 0, -3, 10, 1, 1}, {V::Rmax, V::Rmin, V::Rmax}},
        {"inner above outer", {0, 1, 4, 3, 10, 1, 1}, {V::Rmin, V::Rmax}},
        {"no slices", {0, 1, 0, 3, 0, 1, 1}, {V::Nz}},
        {"negative slices", {0, 1, 0, 3, -5, 1, 1}, {V::Nz}},
        {"everything", {1, 1, -2, -3, 0, 1, 1}, {V::Zmin, V::Zmax, V::Rmin, V::Rmax, V::Rmin, V::Rmax, V::Nz}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<V> marked;
        for (const CoilProblem& p : CheckCoil(c.coil)) {
            marked.push_back(p.Value);
            EXPECT_FALSE(p.Reason.empty());
        }
        EXPECT_EQ(marked, c.marked);
    }
    const std::vector<CoilProblem> inverted = CheckCoil({0, 1, 4, 3, 10, 1, 1});
    // ASSERT rather than EXPECT, since the lines below index both entries and must not run on a
    // shorter list.
    ASSERT_EQ(inverted.size(), 2u);
    EXPECT_EQ(inverted[0].Reason, "the inner radius is above the outer radius");
    EXPECT_EQ(inverted[1].Reason, inverted[0].Reason);
    EXPECT_EQ(CheckCoil({1, 1, 0, 3, 10, 1, 1})[0].Reason, "the magnet has zero height");
    EXPECT_EQ(CheckCoil({2, 1, 0, 3, 10, 1, 1})[0].Reason, "z to is below z from");
}

TEST(MagnetChecks, OverlapsShareAnAreaTouchingDoesNot)
{
    const Coil ring{-5, 5, 5, 10, 40, 1, 9550};
    struct Case {
        const char* what;
        Coil other;
        // True only if the cross-sections share area. Against the ring's inner radius 5, a
        // cylinder of radius 5 merely touches, while 5.5 cuts in by 0.5. Swapped bounds still span
        // a region, but zero height spans none.
        bool overlaps;
    };
    const Case cases[] = {
        {"same", ring, true},
        {"inside", {-1, 1, 6, 7, 1, 1, 1}, true},
        {"corner", {4, 6, 9, 11, 1, 1, 1}, true},
        {"cylinder through the hole", {-8, 8, 0, 5, 1, 1, 1}, false},
        {"cylinder into the ring", {-8, 8, 0, 5.5, 1, 1, 1}, true},
        {"stacked on top", {5, 7, 5, 10, 1, 1, 1}, false},
        {"outside", {-5, 5, 10, 12, 1, 1, 1}, false},
        {"zero height inside", {0, 0, 6, 7, 1, 1, 1}, false},
        {"written upside down, inside", {1, -1, 7, 6, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto both = FindOverlaps(Magnet{{ring, c.other}});
        // A pair holds coil indices, lower first, which is why swapping the coils below gives the
        // same result.
        const std::vector<Overlap> expected = c.overlaps ? std::vector<Overlap>{{0, 1}} : std::vector<Overlap>{};
        EXPECT_EQ(both, expected);
        // The order in the file does not matter.
        EXPECT_EQ(FindOverlaps(Magnet{{c.other, ring}}), both);
    }

    // Pairs in file order, whatever the z order; at most the limit.
    const Magnet stack{
        {{10, 20, 0, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 1, 1}, {15, 30, 0, 2, 1, 1, 1}, {0.5, 2, 0, 1, 1, 1, 1}}};
    // Coils 0 and 2 share z 15 to 20, coils 1 and 3 share 0.5 to 1. Sorting by z would put the
    // second pair first.
    EXPECT_EQ(FindOverlaps(stack), (std::vector<Overlap>{{0, 2}, {1, 3}}));
    EXPECT_EQ(FindOverlaps(stack, 1).size(), 1u);
    EXPECT_TRUE(FindOverlaps(Magnet{}).empty());
}

}  // namespace
