/*
 * Checks sampling of the field along a straight segment and the CSV text made from such samples.
 * The sampling tests build an evaluator from one shared magnet, run the segment through it and
 * compare each sample with a direct query at the same point. The CSV test needs no field: it fills
 * samples by hand, formats them and parses the text back.
 */
#include "analysis/FieldAlongLine.h"

#include "analysis/CsvOutput.h"
#include "model/data/InputError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const Magnet kRingAndCylinder{{Coil{-5, 5, 5, 10, 20, 1, 9550}, Coil{-5, 5, 0, 3, 20, 1, -9550}}};

// Every sample is the evaluator's field at evenly spaced points; both ends are exactly the
// given ones and s runs from 0 to the segment's length.
TEST(FieldAlongLine, SamplesTheSegmentEvenly)
{
    struct Case {
        SegmentInput segment;
        double length;
    };
    const Case cases[] = {
        {{0, -12, 0, 12, 7}, 24},            // the axis
        {{-7.5, 5.05, 7.5, 5.05, 200}, 15},  // across the axis, just above the ring
        {{0.1, 0.3, 3.1, 4.3, 2}, 5},        // a slanted segment, its two ends only
    };
    for (SolverKind solver : {SolverKind::Exact, SolverKind::Slices}) {
        const FieldEvaluator field(kRingAndCylinder, solver);
        for (const Case& c : cases) {
            std::vector<LineSample> samples;
            ASSERT_EQ(FieldAlongSegment(field, c.segment, {}, samples), RunOutcome::Done);
            ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.segment.Points));
            EXPECT_EQ(samples.front().R, c.segment.R1);
            EXPECT_EQ(samples.front().Z, c.segment.Z1);
            EXPECT_EQ(samples.back().R, c.segment.R2);
            EXPECT_EQ(samples.back().Z, c.segment.Z2);
            EXPECT_NEAR(samples.back().S, c.length, 1e-14 * c.length);
            // N points leave N - 1 gaps: the axis case has 7 points over a length of 24, so s goes
            // up by 4.
            const double step = c.length / (c.segment.Points - 1);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const LineSample& p = samples[i];
                EXPECT_NEAR(p.S, step * static_cast<double>(i), 1e-13 * c.length);
                // The straight distance from the first end must equal s, which ties the stored r
                // and z to the stored s.
                EXPECT_NEAR(std::hypot(p.R - c.segment.R1, p.Z - c.segment.Z1), p.S, 1e-13 * c.length);
                const FieldSample b = field.At(p.R, p.Z);
                // Exact equality holds only if the field was evaluated at the very r and z stored
                // in the sample.
                EXPECT_EQ(p.B.Br, b.Br);
                EXPECT_EQ(p.B.Bz, b.Bz);
                EXPECT_EQ(p.B.Bmag, b.Bmag);
            }
        }
    }
}

TEST(FieldAlongLine, RefusesBadSegmentsAndStopsOnCancel)
{
    const FieldEvaluator field(kRingAndCylinder, SolverKind::Exact);
    const double inf = std::numeric_limits<double>::infinity();
    // In order: a single point, a negative count, a NaN, an infinity, and two finite ends whose
    // difference, 2e308, overflows a double.
    const SegmentInput bad[] = {
        {0, 0, 1, 1, 1}, {0, 0, 1, 1, -3}, {0, std::nan(""), 1, 1, 5}, {0, 0, inf, 1, 5}, {-1e308, 0, 1e308, 0, 5}};
    for (const SegmentInput& s : bad) {
        std::vector<LineSample> samples;
        EXPECT_THROW(FieldAlongSegment(field, s, {}, samples), InputError) << s.R1 << "," << s.Z1 << " " << s.Points;
    }

    // Set before the call, so the outcome does not depend on timing.
    std::atomic<bool> cancel{true};
    RunControl control;
    control.Cancel = &cancel;
    std::vector<LineSample> samples;
    EXPECT_EQ(FieldAlongSegment(field, {0, 0, 1, 1, 1000}, control, samples), RunOutcome::Cancelled);
}

// Each number reads back as the same double, in the shortest text that does; -0 is 0.
TEST(CsvOutput, ShortestRoundTripNumbers)
{
    std::vector<LineSample> samples(2);
    samples[0] = {0, 0.1, -0.0, {1.0 / 3, -2e-300, 12345.678901234567}};
    // The smallest subnormal and the largest finite double, the two ends of the range the text
    // must carry.
    samples[1] = {2.5, 1e21, 7, {0, 5e-324, 1.7976931348623157e308}};
    const std::string text = LineCsv(samples);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "s,r,z,Br,Bz,B\n");
    EXPECT_NE(text.find("\n0,0.1,0,0.3333333333333333,-2e-300,12345.678901234567\n"), std::string::npos) << text;
    std::istringstream in(text.substr(text.find('\n') + 1));
    std::string line;
    for (const LineSample& p : samples) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream row(line);
        std::string cell;
        for (double v : {p.S, p.R, p.Z, p.B.Br, p.B.Bz, p.B.Bmag}) {
            ASSERT_TRUE(std::getline(row, cell, ','));
            // Since -0.0 == 0 is true, this passes for either sign of zero; the text search above
            // is what pins the printed form.
            EXPECT_EQ(std::strtod(cell.c_str(), nullptr), v) << cell;
        }
    }
    EXPECT_EQ(ForceCsv({-1, 0.5}, {-113.25189582969986, -0.0}), "dz,Fz\n-1,-113.25189582969986\n0.5,0\n");
}

}  // namespace
