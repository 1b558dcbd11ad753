/*
 * Times the inductance matrix of ten coils, once on one thread and as the fastest repeat on the
 * bench's threads, then compares both results exactly.
 */
#include "BenchContext.h"

#include "analysis/CoilInductance.h"

void BenchInductance(Bench& b)
{
    // Ten thick windings side by side and stacked, some touching: ten self-terms (the singular
    // integrals) and 45 mutuals.
    Design d;
    d.Unit = LengthUnit::Millimetre;
    for (int i = 0; i < 10; ++i) {
        CoilPart c;
        c.RInner = 5 + 4 * (i % 5);
        // Width alternates 3 and 4: i = 1 spans 9 to 13 and so touches i = 2.
        c.ROuter = c.RInner + 3 + (i % 2);
        c.ZBottom = i < 5 ? 0 : 6;
        c.ZTop = c.ZBottom + 4 + i % 3;
        c.Turns = 50 + 10 * i;
        d.Parts.push_back(c);
    }
    std::vector<std::vector<double>> plainM, fastM;
    Measure plain, fast;
    plain.points = fast.points = 55;
    plain.seconds = Seconds([&] { plainM = inductance::InductanceMatrix(d, 1); });
    fast.seconds = b.Best([&] { fastM = inductance::InductanceMatrix(d, b.m_threads); });
    const std::string what = "inductance 10 coils";
    PrintRow(what, "one loop, 1 thread", plain, 0);
    PrintRow(what, "pairs, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    // No tolerance here: one differing last bit in any element prints DIFFER.
    std::printf("  matrices %s\n", plainM == fastM ? "equal to the bit" : "DIFFER");
}
