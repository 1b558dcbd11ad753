// morvantm-bench: the plain single-threaded path against the fast path, side by side in one run,
// on the shipped benchmark magnet (bench/data/BenchMagnet.txt: a stack of 5 coaxial coils, Nz 50
// each, mirror-symmetric about z = 0, a solid cylinder in the middle):
//   map    the field map over Zr 0..20 (N_Zr 100) by Rr 0..20 (N_Rr 200): 201 x 201 points
//   trace  40 field lines from the default start points over the same range
// and the field map with the exact solver on the fast path.
// For each: wall time, points per second, integrand evaluations per second, the ratio, and how
// far the fast results are from the plain ones.

#include "model/CoilSolver.h"
#include "model/FastField.h"
#include "model/FieldAtPoint.h"
#include "model/InputError.h"
#include "model/MagnetData.h"
#include "model/RunState.h"
#include "runs/ParallelInOrder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef MORVANT_BENCH_DATA
#define MORVANT_BENCH_DATA "bench/data"
#endif

namespace {

struct Options {
    std::string data = MORVANT_BENCH_DATA;
    int threads = 0;
    int repeat = 3;
    SimdLevel simd = SimdLevel::Best;
    bool map = true, trace = true;
};

[[noreturn]] void Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "morvantm-bench: %s\n", problem);
    std::fprintf(stderr,
                 "usage: morvantm-bench [--data DIR] [--threads N] [--repeat N] [--simd sse2|avx2|avx512]\n"
                 "                      [--only map|trace]\n"
                 "  --data DIR   folder holding BenchMagnet.txt (default: the source tree's bench/data)\n"
                 "  --threads N  threads of the fast path (default: one per core)\n"
                 "  --repeat N   runs of the fast path; the fastest counts (default 3)\n"
                 "  --simd ISA   instruction set of the fast kernel (default: the widest available)\n");
    std::exit(problem ? 2 : 0);
}

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage((a + " needs a value").c_str());
            return argv[++i];
        };
        auto count = [&](int min) {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (end == v.c_str() || *end != '\0' || n < min || n > 1024)
                Usage((a + ": not a count: " + v).c_str());
            return static_cast<int>(n);
        };
        if (a == "--data")
            o.data = value();
        else if (a == "--threads")
            o.threads = count(1);
        else if (a == "--repeat")
            o.repeat = count(1);
        else if (a == "--simd") {
            const std::string v = value();
            if (v == "sse2")
                o.simd = SimdLevel::Sse2;
            else if (v == "avx2")
                o.simd = SimdLevel::Avx2;
            else if (v == "avx512")
                o.simd = SimdLevel::Avx512;
            else
                Usage(("--simd: unknown instruction set: " + v).c_str());
            if (!SimdSupported(o.simd))
                Usage(("--simd: this processor has no " + v).c_str());
        } else if (a == "--only") {
            const std::string v = value();
            o.map = v == "map";
            o.trace = v == "trace";
            if (!o.map && !o.trace)
                Usage(("--only: unknown case: " + v).c_str());
        } else if (a == "--help" || a == "-h")
            Usage(nullptr);
        else
            Usage(("unknown argument: " + a).c_str());
    }
    return o;
}

double Seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Integrand evaluations of the plain solver at a point, as it counts them: off the axis 20 for
// Br and 40 for Bz per loop, on the axis one power per loop for Bz.
double PlainIntegrands(const CoilTable& c, double r)
{
    double loops = 0;
    for (int i = 1; i <= c.NCoil; ++i) {
        if (c.Nz[i] < 1)
            continue;
        const double dz = (c.Zmax[i] - c.Zmin[i]) / static_cast<double>(c.Nz[i]);
        double zp = c.Zmin[i] + dz / 2;
        for (int j = 0; j < c.Nz[i] && zp < c.Zmax[i]; ++j, zp += dz)
            loops += (c.Rmin[i] != 0) + (c.Rmax[i] != 0);
    }
    return r == 0 ? loops : 60 * loops;
}

struct Measure {
    double seconds = 0;
    double points = 0;
    double integrands = 0;
};

void PrintRow(const char* what, const char* path, const Measure& m, double ratio)
{
    std::printf("  %-28s %-24s %9.3f s %9.0f pts %11.0f pts/s", what, path, m.seconds, m.points,
                m.points / m.seconds);
    if (m.integrands > 0)
        std::printf(" %10.3g evals/s", m.integrands / m.seconds);
    else
        std::printf(" %18s", "");
    if (ratio > 0)
        std::printf("  %7.1fx", ratio);
    std::printf("\n");
}

// ---- the field map

struct Grid {
    std::vector<double> rows, columns;
};

// Rows from -Zr2 up to Zr2 and columns from Rr1 up to Rr2, both by repeated addition.
Grid MapGrid(double Zr1, double Zr2, int N_Zr, double Rr1, double Rr2, int N_Rr)
{
    Grid g;
    const double dz = (Zr2 - Zr1) / static_cast<double>(N_Zr);
    const double dr = (Rr2 - Rr1) / static_cast<double>(N_Rr);
    for (double z = -Zr2; z <= Zr2; z += dz)
        g.rows.push_back(z);
    for (double r = Rr1; r <= Rr2; r += dr)
        g.columns.push_back(r);
    return g;
}

using Samples = std::vector<FieldSample>;

Samples PlainMap(const CoilTable& coils, const Grid& g)
{
    Samples out;
    out.reserve(g.rows.size() * g.columns.size());
    for (double z : g.rows)
        for (double r : g.columns)
            out.push_back(FieldAtPoint(coils, r, z));
    return out;
}

Samples FastMap(const CoilTable& coils, const Grid& g, int threads, SimdLevel simd,
                SolverKind solver = SolverKind::Slices)
{
    const FastField field(coils, solver, simd);
    const std::size_t nc = g.columns.size();
    std::vector<Samples> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)), Samples(nc));
    Samples out;
    out.reserve(g.rows.size() * nc);
    ParallelInOrder::Run(
        static_cast<int>(g.rows.size()), threads,
        [&](int i, int slot) {
            field.Row(g.rows[static_cast<std::size_t>(i)], g.columns.data(), nc, slots[static_cast<std::size_t>(slot)].data());
        },
        [&](int, int slot) {
            const Samples& s = slots[static_cast<std::size_t>(slot)];
            out.insert(out.end(), s.begin(), s.end());
        },
        [] { return false; });
    return out;
}

// ---- the trace

struct Line {
    std::vector<double> r, z;
};

// Steps of `step` along B until the point leaves the open range, the field is zero or the line
// is 100000 steps long.
template <class Field>
Line TraceLine(const Field& field, double r, double z, double step, double Rr1, double Rr2, double Zr1, double Zr2)
{
    Line line;
    for (int n = 0; n < 100000; ++n) {
        const FieldSample f = field(r, z);
        if (!(f.Bmag > 0) || !std::isfinite(f.Bmag))
            break;
        r = r + step * f.Br / f.Bmag;
        z = z + step * f.Bz / f.Bmag;
        line.r.push_back(r);
        line.z.push_back(z);
        if (!(Rr1 < r && r < Rr2 && Zr1 < z && z < Zr2))
            break;
    }
    return line;
}

struct TraceSetup {
    std::vector<double> startR, startZ;
    double step = 0;
    double Rr1 = 0, Rr2 = 20, Zr1 = 0, Zr2 = 20;
};

double LinePoints(const std::vector<Line>& lines)
{
    double n = 0;
    for (const Line& l : lines)
        n += static_cast<double>(l.r.size());
    return n;
}

std::vector<Line> PlainTrace(const CoilTable& coils, const TraceSetup& t)
{
    std::vector<Line> lines;
    auto field = [&](double r, double z) { return FieldAtPoint(coils, r, z); };
    for (std::size_t j = 0; j < t.startR.size(); ++j)
        lines.push_back(TraceLine(field, t.startR[j], t.startZ[j], t.step, t.Rr1, t.Rr2, t.Zr1, t.Zr2));
    return lines;
}

std::vector<Line> FastTrace(const CoilTable& coils, const TraceSetup& t, int threads, SimdLevel simd)
{
    const FastField fast(coils, SolverKind::Slices, simd);
    auto field = [&](double r, double z) { return fast.At(r, z); };
    std::vector<Line> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    std::vector<Line> lines;
    ParallelInOrder::Run(
        static_cast<int>(t.startR.size()), threads,
        [&](int j, int slot) {
            const auto k = static_cast<std::size_t>(j);
            slots[static_cast<std::size_t>(slot)] =
                TraceLine(field, t.startR[k], t.startZ[k], t.step, t.Rr1, t.Rr2, t.Zr1, t.Zr2);
        },
        [&](int, int slot) { lines.push_back(std::move(slots[static_cast<std::size_t>(slot)])); },
        [] { return false; });
    return lines;
}

// How the fast results stand against the plain ones: the largest difference relative to the
// largest |B|, and the values whose 5-digit print differs by more than noise.
struct Agreement {
    double worst = 0;
    long printDiffs = 0;  // differing prints of values above 1e-9 of the largest |B|
};

bool SamePrint(double a, double b)
{
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.5g", a);
    std::snprintf(y, sizeof y, "%.5g", b);
    return std::strcmp(x, y) == 0;
}

Agreement Compare(const Samples& plain, const Samples& fast)
{
    double largest = 0;
    for (const FieldSample& f : plain)
        largest = std::max(largest, f.Bmag);
    Agreement a;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const double d = std::max(std::fabs(plain[i].Br - fast[i].Br), std::fabs(plain[i].Bz - fast[i].Bz));
        a.worst = std::max(a.worst, largest > 0 ? d / largest : d);
        for (auto [p, q] : {std::pair{plain[i].Br, fast[i].Br}, std::pair{plain[i].Bz, fast[i].Bz}})
            if (!SamePrint(p, q) && std::max(std::fabs(p), std::fabs(q)) >= 1e-9 * largest)
                ++a.printDiffs;
    }
    return a;
}

void RunMap(const Options& o, const CoilTable& coils, int threads)
{
    const Grid g = MapGrid(0, 20, 100, 0, 20, 200);
    char what[64];
    std::snprintf(what, sizeof what, "map %zu x %zu", g.rows.size(), g.columns.size());
    Measure plain, fast;
    for (double z : g.rows) {
        (void)z;
        for (double r : g.columns)
            plain.integrands += PlainIntegrands(coils, r);
    }
    plain.points = fast.points = static_cast<double>(g.rows.size() * g.columns.size());
    fast.integrands = plain.integrands;

    Samples plainOut, fastOut;
    plain.seconds = Seconds([&] { plainOut = PlainMap(coils, g); });
    fast.seconds = 1e300;
    for (int k = 0; k < o.repeat; ++k)
        fast.seconds = std::min(fast.seconds, Seconds([&] { fastOut = FastMap(coils, g, threads, o.simd); }));
    PrintRow(what, "plain, 1 thread", plain, 0);
    char path[64];
    std::snprintf(path, sizeof path, "fast, %d thread%s", threads, threads == 1 ? "" : "s");
    PrintRow(what, path, fast, plain.seconds / fast.seconds);
    const Agreement a = Compare(plainOut, fastOut);
    std::printf("  %-28s largest difference %.3g of the largest |B|; %ld printed values differ beyond noise\n", "",
                a.worst, a.printDiffs);

    // The exact solver on the same grid and threads, against the plain slices.
    Measure exact;
    exact.points = fast.points;
    exact.integrands = 0;
    exact.seconds = 1e300;
    Samples exactOut;
    for (int k = 0; k < o.repeat; ++k)
        exact.seconds = std::min(exact.seconds,
                                 Seconds([&] { exactOut = FastMap(coils, g, threads, o.simd, SolverKind::Exact); }));
    std::snprintf(path, sizeof path, "exact, %d thread%s", threads, threads == 1 ? "" : "s");
    PrintRow(what, path, exact, plain.seconds / exact.seconds);
    std::printf("  %-28s (evaluates no integrand; the ratio is against the plain slices)\n", "");
}

void RunTrace(const Options& o, const CoilTable& coils, int threads)
{
    TraceSetup t;
    const int n = 40;
    // The default start points: on z = Zr1, evenly from the first coil's Rmin to the last
    // coil's Rmax.
    const double h = (coils.Rmax[coils.NCoil] - coils.Rmin[1]) / n;
    for (int j = 0; j < n; ++j) {
        t.startR.push_back(coils.Rmin[1] + (j + 1) * h);
        t.startZ.push_back(t.Zr1);
    }
    t.step = std::fabs(t.Rr2 - t.Rr1) * 0.01;

    std::vector<Line> plainOut, fastOut;
    Measure plain, fast;
    plain.seconds = Seconds([&] { plainOut = PlainTrace(coils, t); });
    fast.seconds = 1e300;
    for (int k = 0; k < o.repeat; ++k)
        fast.seconds = std::min(fast.seconds, Seconds([&] { fastOut = FastTrace(coils, t, threads, o.simd); }));
    // Each point reached cost one field evaluation, at the point before it.
    auto evaluations = [&](const std::vector<Line>& lines, Measure& m) {
        m.points = 0;
        m.integrands = 0;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            double r = t.startR[j];
            for (std::size_t k = 0; k < lines[j].r.size(); ++k) {
                m.points += 1;
                m.integrands += PlainIntegrands(coils, r);
                r = lines[j].r[k];
            }
        }
    };
    evaluations(plainOut, plain);
    evaluations(fastOut, fast);
    char what[64];
    std::snprintf(what, sizeof what, "trace %d lines", n);
    PrintRow(what, "plain, 1 thread", plain, 0);
    char path[64];
    std::snprintf(path, sizeof path, "fast, %d thread%s", threads, threads == 1 ? "" : "s");
    PrintRow(what, path, fast, plain.seconds / fast.seconds);

    long differing = 0;
    for (std::size_t j = 0; j < plainOut.size(); ++j) {
        const Line &p = plainOut[j], &q = fastOut[j];
        if (p.r.size() != q.r.size()) {
            ++differing;
            continue;
        }
        for (std::size_t k = 0; k < p.r.size(); ++k)
            if (!SamePrint(p.r[k], q.r[k]) || !SamePrint(p.z[k], q.z[k])) {
                ++differing;
                break;
            }
    }
    std::printf("  %-28s %.0f points; %ld of %zu lines print differently\n", "", LinePoints(plainOut), differing,
                plainOut.size());
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = Parse(argc, argv);
    try {
        RunState state;
        state.MagFileName = o.data + "/BenchMagnet.txt";
        ReadMagnetData(state);
        state.MagStream.Close();
        const int threads = RunThreadCount(o.threads);
        std::printf("morvantm-bench: %s, %d coils; fast path: %s kernel, %d thread%s\n", state.MagFileName.c_str(),
                    state.Coils.NCoil, SimdName(o.simd), threads, threads == 1 ? "" : "s");
        // Other work on the machine slows both paths, the threaded one most.
        std::ifstream loadavg("/proc/loadavg");
        std::string load;
        if (loadavg >> load)
            std::printf("load average at start: %s\n", load.c_str());
        if (o.map)
            RunMap(o, state.Coils, threads);
        if (o.trace)
            RunTrace(o, state.Coils, threads);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvantm-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
