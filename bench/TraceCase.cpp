/*
 * Keeps the plain run's BLines.txt in memory before the fast run starts, since both results are
 * read back under that one name for the comparison.
 */
#include "BenchContext.h"

void BenchTrace(Bench& b)
{
    Measure plain, fast;
    std::string plainFile;
    b.Set(plain, b.RunTrace(true, 1, plain));
    plainFile = b.Read("BLines.txt");
    b.Set(fast, b.RunTrace(false, b.m_o.repeat, fast));
    const std::string what = "trace 40 lines";
    PrintRow(what, "plain, 1 thread", plain, 0);
    PrintRow(what, "fast, " + Threads(b.m_threads), fast, plain.seconds / fast.seconds);
    PrintAgreement({{"BLines", Compare(plainFile, b.Read("BLines.txt"), 0)}});
}
