/*
 * Times a complete flux-line run once on the plain path and `repeat` times on the fast one, then
 * prints both rows and compares the text they wrote. Both paths write the same BLines.txt in the
 * scratch folder, so the plain text is read into memory before the fast runs replace it.
 */
#include "BenchContext.h"

// Equal-flux lines of the example magnet, exact solver: the plain path (the closed forms
// through FieldAtPoint and FluxAtPoint, one thread) against the fast one.
void BenchFlux(Bench& b)
{
    const Magnet example = ReadMagnetFile(MORVANT_BENCH_EXAMPLE).magnet;
    FluxLinesInput in;
    in.Range = {0, 30, 0, 30};
    in.NLevels = 20;
    in.BLinesFile = (b.m_dir / "BLines.txt").string();
    Measure plain, fast;
    auto run = [&](bool onePath, int repeat, Measure& m) {
        Timing best;
        for (int k = 0; k < repeat; ++k) {
            DisplayList list;
            // Building the evaluator is inside the timing, so its setup counts towards the run.
            best = Faster(best, Time([&] {
                              const FieldEvaluator field(example, SolverKind::Exact,
                                                         onePath ? EvalPath::Plain : EvalPath::Fast, b.m_o.simd);
                              RunFluxLines(field, in, list, b.Control(onePath));
                          }));
            // Reset on each repeat, so that the count is of one run and matches the single fastest
            // time.
            m.points = 0;
            for (const DrawOp& op : list.Ops())
                m.points += op.kind == DrawOp::Kind::LineTo;
        }
        return best;
    };
    b.Set(plain, run(true, 1, plain));
    const std::string plainFile = b.Read("BLines.txt");
    b.Set(fast, run(false, b.m_o.repeat, fast));
    const std::string what = "flux 20 levels";
    PrintRow(what, "exact plain, 1 thread", plain, 0);
    PrintRow(what, "exact, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    std::printf("  %-22s example magnet, range 0..30 x 0..30; goal: 0.2 s for the whole run on two cores\n", "");
    // With noise 0 no number is below the threshold, so each differing token counts as an other
    // difference.
    PrintAgreement({{"BLines", Compare(plainFile, b.Read("BLines.txt"), 0)}});
}
