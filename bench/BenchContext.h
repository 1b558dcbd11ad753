#pragma once
// What every case of the benchmark shares: the options, the timing, the rows it prints, and the
// context (the benchmark magnet, the map and trace inputs, the scratch folder) a case runs in.
// A case is one function in a file of its own, listed once in Cases.cpp.
#include "analysis/AxialForce.h"
#include "analysis/CsvOutput.h"
#include "analysis/FieldAlongLine.h"
#include "analysis/FieldGrid.h"
#include "runs/FluxLinesRun.h"
#include "analysis/MapValues.h"
#include "drawing/DisplayList.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/MagnetReader.h"
#include "runs/FieldLines.h"
#include "runs/FieldMap.h"
#include "infra/ParallelInOrder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifndef MORVANT_BENCH_DATA
#define MORVANT_BENCH_DATA "bench/data"
#endif
#ifndef MORVANT_BENCH_EXAMPLE
#define MORVANT_BENCH_EXAMPLE "examples/MagData1.txt"
#endif


namespace fs = std::filesystem;

struct Options {
    std::string data = MORVANT_BENCH_DATA;
    int threads = 0;
    int repeat = 3;
    SimdLevel simd = SimdLevel::Best;
    std::string only;  // empty: every case
};

// Wall time, and the processor time of every thread of the process: on a machine busy with
// other work the threads get less than a core each, and the two tell how much less.
struct Timing {
    double wall = 1e300;
    double cpu = 0;
};

inline Timing Time(const std::function<void()>& f)
{
    const std::clock_t c0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    return t;
}

// The faster of two timings.
inline Timing Faster(const Timing& a, const Timing& b) { return a.wall <= b.wall ? a : b; }

inline double Seconds(const std::function<void()>& f) { return Time(f).wall; }

// Current loops of the slices solver over all coils, counted as it walks them.
inline double Loops(const Magnet& m)
{
    double loops = 0;
    for (const Coil& c : m.Coils) {
        if (c.Nz < 1)
            continue;
        const double dz = (c.Zmax - c.Zmin) / static_cast<double>(c.Nz);
        double zp = c.Zmin + dz / 2;
        for (int j = 0; j < c.Nz && zp < c.Zmax; ++j, zp += dz)
            loops += (c.Rmin != 0) + (c.Rmax != 0);
    }
    return loops;
}

// Sheets of radius other than 0 over the coils that have a height: the exact solver's work per
// point is one closed form (or series) per sheet.
inline double Sheets(const Magnet& m)
{
    double sheets = 0;
    for (const Coil& c : m.Coils)
        if (c.Zmax > c.Zmin)
            sheets += (c.Rmin != 0) + (c.Rmax != 0);
    return sheets;
}

// The processor's model name, as the system reports it.
inline std::string ProcessorModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos && colon + 2 <= line.size())
                return line.substr(colon + 2);
        }
    }
    return "unknown processor";
}

struct Measure {
    double seconds = 0;
    double cpu = 0;  // processor seconds, over all threads
    double points = 0;
    double integrands = 0;   // as the plain solver counts them; 0 where none is evaluated
    double sheetPoints = 0;  // the exact solver's: points times sheets
};

inline void PrintRow(const std::string& what, const std::string& path, const Measure& m, double ratio)
{
    std::printf("  %-22s %-20s %9.3f s", what.c_str(), path.c_str(), m.seconds);
    if (m.cpu > 0)
        std::printf(" (cpu %7.3f s)", m.cpu);
    else
        std::printf(" %15s", "");
    std::printf(" %8.0f pts %10.0f pts/s", m.points, m.points / m.seconds);
    if (m.integrands > 0)
        std::printf(" %10.3g evals/s      ", m.integrands / m.seconds);
    else if (m.sheetPoints > 0)
        std::printf(" %10.3g sheet-pts/s  ", m.sheetPoints / m.seconds);
    else
        std::printf(" %23s", "");
    if (ratio > 0)
        std::printf(" %8.1fx", ratio);
    std::printf("\n");
}

inline std::string Threads(int n) { return std::to_string(n) + (n == 1 ? " thread" : " threads"); }

inline std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How two output files stand: identical, or differing only in numbers below `noise`.
struct Agreement {
    long noiseValues = 0;  // numbers that differ but are both below noise
    long otherDiffs = 0;   // anything else that differs
};

inline Agreement Compare(const std::string& a, const std::string& b, double noise)
{
    Agreement g;
    if (a == b)
        return g;
    std::istringstream x(a), y(b);
    std::string s, t;
    while (x >> s) {
        if (!(y >> t)) {
            ++g.otherDiffs;
            return g;
        }
        if (s == t)
            continue;
        const double u = std::strtod(s.c_str(), nullptr), v = std::strtod(t.c_str(), nullptr);
        if (std::fabs(u) < noise && std::fabs(v) < noise)
            ++g.noiseValues;
        else
            ++g.otherDiffs;
    }
    if (y >> t)
        ++g.otherDiffs;
    return g;
}

// The three files of a map run.
struct Files {
    std::string br, bz, vect;
};

inline void PrintAgreement(const std::vector<std::pair<std::string, Agreement>>& files)
{
    std::string text;
    for (const auto& [name, g] : files) {
        if (!text.empty())
            text += "; ";
        if (g.noiseValues == 0 && g.otherDiffs == 0)
            text += name + " identical";
        else
            text += name + " " + std::to_string(g.noiseValues) + " noise values, " + std::to_string(g.otherDiffs) +
                    " other differences";
    }
    std::printf("  %-22s files against the plain path: %s\n", "", text.c_str());
}

class Bench {
public:
    Bench(const Options& o, fs::path dir) : m_o(o), m_dir(std::move(dir)), m_threads(RunThreadCount(o.threads))
    {
        const std::string magFile = o.data + "/BenchMagnet.txt";
        m_magnet = ReadMagnetFile(magFile).magnet;
        m_map.Range = {0, 20, 0, 20};
        m_map.N_Zr = 100, m_map.N_Rr = 200;
        m_map.BrFile = (m_dir / "Br.txt").string();
        m_map.BzFile = (m_dir / "Bz.txt").string();
        m_map.BvectFile = (m_dir / "Bvect.txt").string();
        m_trace.Range = m_map.Range;
        m_trace.Starts = DefaultStartPoints(m_magnet, m_trace.Range, 40, magFile);
        m_trace.BLinesFile = (m_dir / "BLines.txt").string();
        const int cores = AllowedCores();
        std::printf("morvantm-bench: %s; fast path: %s kernels, %s on %d allowed cores\n", ProcessorModel().c_str(),
                    SimdName(o.simd), Threads(m_threads).c_str(), cores);
        std::printf("magnet: %s, %zu coils, %.0f current sheets, %.0f current loops (slices)\n", magFile.c_str(),
                    m_magnet.Coils.size(), Sheets(m_magnet), Loops(m_magnet));
        // Other work on the machine slows both paths, the threaded one most.
        std::ifstream loadavg("/proc/loadavg");
        std::string load;
        if (loadavg >> load)
            std::printf("load average at start: %s\n", load.c_str());
    }










    RunControl Control(bool plain) const
    {
        RunControl c;
        c.Threads = plain ? 1 : m_threads;
        return c;
    }

    FieldEvaluator Field(SolverKind solver, bool plain) const
    {
        return FieldEvaluator(m_magnet, solver, plain ? EvalPath::Plain : EvalPath::Fast, m_o.simd);
    }

    static void Set(Measure& m, const Timing& t)
    {
        m.seconds = t.wall;
        m.cpu = t.cpu;
    }

    // The fastest of `repeat` runs.
    Timing RunMap(SolverKind solver, bool plain, int repeat)
    {
        Timing best;
        for (int k = 0; k < repeat; ++k) {
            DisplayList list;
            std::ostringstream trace;
            best = Faster(best, Time([&] {
                              const FieldEvaluator field = Field(solver, plain);
                              ComputeFieldMap(field, m_map, list, Control(plain), trace);
                          }));
        }
        return best;
    }

    Timing RunTrace(bool plain, int repeat, Measure& m)
    {
        Timing best;
        for (int k = 0; k < repeat; ++k) {
            DisplayList list;
            best = Faster(best, Time([&] {
                              const FieldEvaluator field = Field(SolverKind::Slices, plain);
                              TraceFieldLines(field, m_trace, list, Control(plain));
                          }));
            // Every point reached, drawn or not written, cost one field evaluation.
            m.points = 0;
            for (const DrawOp& op : list.Ops())
                m.points += op.kind == DrawOp::Kind::LineTo;
        }
        m.integrands = m.points * 60 * Loops(m_magnet);
        return best;
    }

    std::string Read(const char* name) const { return ReadFile(m_dir / name); }
    Files ReadMap() const { return {Read("Br.txt"), Read("Bz.txt"), Read("Bvect.txt")}; }

    static void PrintMapAgreement(const Files& plain, const Files& fast, double noise)
    {
        PrintAgreement({{"Br", Compare(plain.br, fast.br, noise)},
                        {"Bz", Compare(plain.bz, fast.bz, noise)},
                        {"Bvect", Compare(plain.vect, fast.vect, noise)}});
    }

    // The fastest of the fast path's runs.
    double Best(const std::function<void()>& f) const
    {
        double best = 1e300;
        for (int k = 0; k < m_o.repeat; ++k)
            best = std::min(best, Seconds(f));
        return best;
    }

    // The largest |B| of the map, from its Br and Bz tables.
    static double LargestB(const std::string& br, const std::string& bz)
    {
        std::istringstream x(br), y(bz);
        std::string lx, ly;
        std::getline(x, lx), std::getline(y, ly);  // headers
        double largest = 0;
        while (std::getline(x, lx) && std::getline(y, ly)) {
            std::istringstream a(lx), b(ly);
            double u, v;
            a >> u, b >> v;  // z
            while (a >> u && b >> v)
                largest = std::max(largest, std::hypot(u, v));
        }
        return largest;
    }

    const Options& m_o;
    fs::path m_dir;
    int m_threads;
    Magnet m_magnet;
    FieldMapInput m_map;
    TraceInput m_trace;
};

// One case: the names --only selects it by, and what it runs.
struct BenchCase {
    std::vector<std::string> Names;
    void (*Run)(Bench& b);
};
// Every case, in the order they run.
const std::vector<BenchCase>& BenchCases();
