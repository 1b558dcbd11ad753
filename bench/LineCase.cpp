/*
 * Samples the exact field along one segment on both paths, building the evaluator inside the timed
 * part, and compares the samples as CSV text.
 */
#include "BenchContext.h"

void BenchLine(Bench& b)
{
    SegmentInput segment{0, -20, 20, 20, 1001};
    std::vector<LineSample> plainSamples, fastSamples;
    Measure plain, fast;
    plain.points = fast.points = segment.Points;
    plain.seconds = Seconds([&] {
        const FieldEvaluator field = b.Field(SolverKind::Exact, true);
        FieldAlongSegment(field, segment, b.Control(true), plainSamples);
    });
    // Best keeps the shortest time, while fastSamples is what the last repeat left.
    fast.seconds = b.Best([&] {
        const FieldEvaluator field = b.Field(SolverKind::Exact, false);
        FieldAlongSegment(field, segment, b.Control(false), fastSamples);
    });
    const std::string what = "line 1001 points";
    PrintRow(what, "plain, 1 thread", plain, 0);
    PrintRow(what, "fast, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    // Noise 0: a differing number is reported however small it is.
    PrintAgreement({{"line", Compare(LineCsv(plainSamples), LineCsv(fastSamples), 0)}});
}
