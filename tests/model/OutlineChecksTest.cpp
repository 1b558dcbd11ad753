// The outline checks against the pairwise scan they replace: the same verdict and the same first
// fault on small random polygons full of shared lines and touching corners, and outlines of the
// largest allowed size.

#include "model/data/InputError.h"
#include "model/data/IronOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using P = std::array<double, 2>;

double Cross(const P& o, const P& a, const P& b) { return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]); }

bool OnSegment(const P& a, const P& b, const P& p)
{
    return std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
           p[1] <= std::max(a[1], b[1]);
}

bool Meet(const P& a, const P& b, const P& c, const P& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
           (d4 == 0 && OnSegment(a, b, d));
}

bool Cross4(const P& a, const P& b, const P& c, const P& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Every pair of edges in row order: "fold i" or "cross j i" for the first fault, "" for none.
std::string FirstFault(const Outline& o)
{
    const std::size_t n = o.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto &a = o[i], &b = o[(i + 1) % n], &c = o[j], &d = o[(j + 1) % n];
            if (j == i + 1 || (i == 0 && j == n - 1)) {
                const auto& s = (j == i + 1) ? b : a;
                const auto& p = (j == i + 1) ? a : b;
                const auto& q = (j == i + 1) ? d : c;
                if (Cross(s, p, q) == 0 && (p[0] - s[0]) * (q[0] - s[0]) + (p[1] - s[1]) * (q[1] - s[1]) > 0)
                    return "point " + std::to_string((j == i + 1 ? j : i) + 1) + " (";
            } else if (Meet(a, b, c, d)) {
                return "point " + std::to_string(j + 1) + " (";
            }
        }
    return "";
}

bool Overlap(const Outline& a, const Outline& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (Cross4(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()]))
                return true;
    auto probe = [](const Outline& p, const Outline& q) {
        const double sign = OutlineArea(p) > 0 ? 1 : -1;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto &s = p[i], &e = p[(i + 1) % p.size()];
            const double dr = e[0] - s[0], dz = e[1] - s[1], len = std::hypot(dr, dz), eps = 1e-7 * len;
            if (InsideOutline(q, (s[0] + e[0]) / 2 - sign * dz / len * eps, (s[1] + e[1]) / 2 + sign * dr / len * eps))
                return true;
        }
        return false;
    };
    return probe(a, b) || probe(b, a);
}

std::string Refusal(const Outline& o)
{
    try {
        CheckOutline("yoke", o);
        return "";
    } catch (const InputError& e) {
        return e.what();
    }
}

Outline Circle(std::size_t n, double r, double z, double radius)
{
    Outline o;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = 2 * M_PI * static_cast<double>(k) / static_cast<double>(n);
        o.push_back({r + radius * std::cos(t), z + radius * std::sin(t)});
    }
    return o;
}

}  // namespace

TEST(OutlineChecks, AgreeWithEveryPairOnRandomPolygons)
{
    std::mt19937 random(7);
    int faults = 0, accepted = 0, overlaps = 0;
    for (int round = 0; round < 20000; ++round) {
        // Points of a coarse grid, some scaled far from 1: many collinear edges, shared points
        // and touching corners, which a bucket boundary must not hide.
        const int n = 3 + static_cast<int>(random() % 10);
        const double scale = round % 3 == 0 ? 1e-3 : round % 3 == 1 ? 1 : 1e4;
        std::uniform_int_distribution<int> coord(0, round % 2 ? 4 : 40);
        Outline o, other;
        for (int k = 0; k < n; ++k)
            o.push_back({coord(random) * scale, coord(random) * scale});
        for (int k = 0; k < 3 + static_cast<int>(random() % 6); ++k)
            other.push_back({coord(random) * scale, coord(random) * scale});

        const std::string got = Refusal(o);
        const std::string fault = FirstFault(o);
        if (got.find("crosses") != std::string::npos || got.find("folds back") != std::string::npos) {
            ++faults;
            EXPECT_NE(got.find("iron \"yoke\": " + fault), std::string::npos) << got << " | " << fault;
        } else if (got.empty()) {
            ++accepted;
            EXPECT_EQ(fault, "") << "accepted an outline whose edges meet";
        }
        if (got.empty() && Refusal(other).empty()) {
            const bool want = Overlap(o, other);
            overlaps += want;
            EXPECT_EQ(OutlinesOverlap(o, other), want) << round;
            EXPECT_EQ(OutlinesOverlap(other, o), want) << round;
        }
    }
    // The table reached each outcome often.
    EXPECT_GT(faults, 1000);
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(overlaps, 100);
}

TEST(OutlineChecks, LargestOutlinesAreCheckedAndOneMoreIsRefused)
{
    const Outline ring = Circle(kMaxOutlinePoints, 10, 0, 5);
    EXPECT_EQ(Refusal(ring), "");
    // A crossing near the end of a long outline is found and named.
    Outline crossed = ring;
    std::swap(crossed[kMaxOutlinePoints - 3], crossed[kMaxOutlinePoints - 2]);
    EXPECT_NE(Refusal(crossed).find("the outline must not cross itself"), std::string::npos) << Refusal(crossed);
    // Two fine circles: apart, one inside the other, and crossing.
    EXPECT_FALSE(OutlinesOverlap(ring, Circle(kMaxOutlinePoints, 10, 11, 5)));
    EXPECT_TRUE(OutlinesOverlap(ring, Circle(kMaxOutlinePoints, 10, 0, 4)));
    EXPECT_TRUE(OutlinesOverlap(ring, Circle(kMaxOutlinePoints, 12, 1, 5)));
    // A tiny square inside near the rim, whose edges lie in few buckets of the ring's.
    EXPECT_TRUE(OutlinesOverlap(ring, Outline{{14.9, 0}, {14.95, 0}, {14.95, 0.01}, {14.9, 0.01}}));

    // A comb of 24000 teeth, whose edges nearly all span its height: a box in a gap is apart from
    // it, one across a tooth overlaps it.
    Outline comb{{0, -1}, {48000, -1}};
    for (int k = 23999; k >= 0; --k)
        for (const P p : {P{2.0 * k + 2, 10}, P{2.0 * k + 1, 10}, P{2.0 * k + 1, 0}, P{2.0 * k, 0}})
            comb.push_back(p);
    comb.pop_back();  // (0, 0) and then (0, -1): the first point closes it
    ASSERT_LE(comb.size(), kMaxOutlinePoints);
    EXPECT_EQ(Refusal(comb), "");
    const auto box = [](double r0, double r1) { return Outline{{r0, 2}, {r1, 2}, {r1, 3}, {r0, 3}}; };
    EXPECT_FALSE(OutlinesOverlap(comb, box(200.25, 200.75)));
    EXPECT_TRUE(OutlinesOverlap(box(200.5, 201.5), comb));
    EXPECT_TRUE(OutlinesOverlap(comb, box(201.25, 201.75)));  // inside a tooth, no edge crossed

    EXPECT_EQ(Refusal(Circle(kMaxOutlinePoints + 1, 10, 0, 5)),
              "iron \"yoke\": the outline has 100001 points; it may have at most 100000");
}
