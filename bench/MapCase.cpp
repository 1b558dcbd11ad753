/*
 * Two cases over the same grid of points. The first times whole map runs, slices and then exact,
 * each pair writing the same three files, so the plain files are read before the fast run
 * overwrites them. The second skips files and pictures and times the evaluator's rows alone,
 * keeping the samples in memory to compare them value by value.
 */
#include "BenchContext.h"

void BenchMap(Bench& b)
{
    const std::vector<double> columns = FieldMapColumns(b.m_map);
    double rows = 0;
    const double dz = (b.m_map.Range.Zr2 - b.m_map.Range.Zr1) / b.m_map.N_Zr;
    // The rows run from -Zr2 to Zr2 while dz comes from Zr1..Zr2: with 0..20 and N_Zr 100, dz is
    // 0.2 and there are nominally 201 rows. The steps accumulate rounding, which decides whether
    // the last row is counted.
    for (double z = -b.m_map.Range.Zr2; z <= b.m_map.Range.Zr2; z += dz)
        ++rows;
    const double loops = Loops(b.m_magnet);
    double perRow = 0;  // off the axis 60 integrands per loop, on it one power per loop
    // With 10 loops, the axis column adds 10 and any other column 600.
    for (double r : columns)
        perRow += r == 0 ? loops : 60 * loops;
    const double points = rows * static_cast<double>(columns.size());
    char size[32];
    std::snprintf(size, sizeof size, "%.0f x %zu", rows, columns.size());
    const std::string slices = std::string("map ") + size + ", slices";
    const std::string exact = std::string("map ") + size + ", exact";

    Measure plain, fast;
    plain.points = fast.points = points;
    plain.integrands = fast.integrands = rows * perRow;
    b.Set(plain, b.RunMap(SolverKind::Slices, true, 1));
    const Files plainFiles = b.ReadMap();
    b.Set(fast, b.RunMap(SolverKind::Slices, false, b.m_o.repeat));
    PrintRow(slices, "plain, 1 thread", plain, 0);
    PrintRow(slices, "fast, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    // The threshold scales with the field: a largest |B| of 5000 gives 5e-6, and two differing
    // numbers both below that count as noise.
    b.PrintMapAgreement(plainFiles, b.ReadMap(), 1e-9 * b.LargestB(plainFiles.br, plainFiles.bz));

    Measure exactPlain, exactFast;
    exactPlain.points = exactFast.points = points;
    // integrands stays 0 here, which makes PrintRow show sheet-points per second instead.
    exactPlain.sheetPoints = exactFast.sheetPoints = points * Sheets(b.m_magnet);
    b.Set(exactPlain, b.RunMap(SolverKind::Exact, true, 1));
    const Files exactFiles = b.ReadMap();
    b.Set(exactFast, b.RunMap(SolverKind::Exact, false, b.m_o.repeat));
    PrintRow(exact, "plain, 1 thread", exactPlain, 0);
    PrintRow(exact, "fast, " + Threads(b.m_threads), exactFast, exactPlain.seconds / exactFast.seconds);
    b.PrintMapAgreement(exactFiles, b.ReadMap(), 0);
    // This ratio crosses solvers: 12 s for plain slices and 0.5 s for fast exact print 24.0x.
    std::printf("  %-22s (against the plain slices: %.1fx)\n", "", plain.seconds / exactFast.seconds);
}

// The exact field alone over the map's points, row by row: the evaluator's plain path on one
// thread against its batch path on every thread (ParallelInOrder, as the runs spread rows).
void BenchExactField(Bench& b)
{
    const std::vector<double> columns = FieldMapColumns(b.m_map);
    std::vector<double> zs;
    const double dz = (b.m_map.Range.Zr2 - b.m_map.Range.Zr1) / b.m_map.N_Zr;
    for (double z = -b.m_map.Range.Zr2; z <= b.m_map.Range.Zr2; z += dz)
        zs.push_back(z);
    const std::size_t n = columns.size();
    // Sized up front, one block of n samples per row, so that threads can fill separate rows
    // without a lock.
    std::vector<FieldSample> plainSamples(zs.size() * n), fastSamples(zs.size() * n);

    auto run = [&](bool plain, int threads, std::vector<FieldSample>& out) {
        return Time([&] {
            const FieldEvaluator field = b.Field(SolverKind::Exact, plain);
            ParallelInOrder::Run(
                static_cast<int>(zs.size()), threads,
                [&](int i, int) {
                    const std::size_t row = static_cast<std::size_t>(i);
                    // Row 3 with n = 201 starts at sample 603.
                    field.Row(zs[row], columns.data(), n, out.data() + row * n);
                },
                [](int, int) {}, [] { return false; });
        });
    };
    Measure plain, fast;
    plain.points = fast.points = static_cast<double>(zs.size() * n);
    plain.sheetPoints = fast.sheetPoints = plain.points * Sheets(b.m_magnet);
    b.Set(plain, run(true, 1, plainSamples));
    Timing best;
    for (int k = 0; k < b.m_o.repeat; ++k)
        best = Faster(best, run(false, b.m_threads, fastSamples));
    b.Set(fast, best);
    long differing = 0;
    // Exact comparison with no tolerance; a point counts once even if both components differ.
    for (std::size_t i = 0; i < plainSamples.size(); ++i)
        differing += plainSamples[i].Br != fastSamples[i].Br || plainSamples[i].Bz != fastSamples[i].Bz;
    char what[64];
    std::snprintf(what, sizeof what, "field %zu x %zu, exact", zs.size(), n);
    PrintRow(what, "plain, 1 thread", plain, 0);
    PrintRow(what, "batch, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    std::printf("  %-22s values against the plain path: %s\n", "",
                differing == 0 ? "identical" : (std::to_string(differing) + " differ").c_str());
}
