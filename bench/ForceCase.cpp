/*
 * Computes the same axial force curve with the fixed coils' field from the plain path and from the
 * fast one, times both, and compares the curves as CSV text in memory. No scratch file is
 * involved.
 */
#include "BenchContext.h"

void BenchForce(Bench& b)
{
    // The upper ring moves: the lower one's field, made with each path, pushes on it.
    const SplitCoils split = SplitMoving(ReadMagnetFile(b.m_o.data + "/MagnetPair.txt").magnet, {1});
    std::vector<double> offsets;
    // 101 offsets, both ends included: i = 50 gives 1.0 and i = 100 gives exactly 2.0.
    for (int i = 0; i <= 100; ++i)
        offsets.push_back(std::lerp(0.0, 2.0, i / 100.0));

    std::vector<double> plainFz, fastFz;
    Measure plain, fast;
    plain.points = fast.points = static_cast<double>(offsets.size());
    // Only wall time is taken; cpu stays 0 and PrintRow leaves that column blank.
    plain.seconds = Seconds([&] {
        const FieldEvaluator fixed(split.Fixed, SolverKind::Exact, EvalPath::Plain);
        ComputeAxialForce(fixed, split.Moving, offsets, 0.01, b.Control(true), plainFz);
    });
    fast.seconds = b.Best([&] {
        const FieldEvaluator fixed(split.Fixed, SolverKind::Exact, EvalPath::Fast, b.m_o.simd);
        ComputeAxialForce(fixed, split.Moving, offsets, 0.01, b.Control(false), fastFz);
    });
    const std::string what = "force 101 offsets";
    PrintRow(what, "plain, 1 thread", plain, 0);
    PrintRow(what, "fast, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    PrintAgreement({{"Fz", Compare(ForceCsv(offsets, plainFz), ForceCsv(offsets, fastFz), 0)}});
}
