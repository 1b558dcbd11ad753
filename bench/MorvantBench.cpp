// morvantm-bench: the plain single-threaded path against the fast path, side by side in one run,
// on the shipped benchmark magnet (bench/data/BenchMagnet.txt: a stack of 5 coaxial coils, Nz 50
// each, mirror-symmetric about z = 0, a solid cylinder in the middle):
//   map    the field map over Zr 0..20 (N_Zr 100) by Rr 0..20 (N_Rr 200), with the slices and
//          with the exact solver
//   trace  40 field lines from the default start points over the same range
//   field  the exact field alone over the map's points (part of map);
// on the example magnet (examples/MagData1.txt),
//   flux   20 equal-flux lines over the default range, Zr 0..30 by Rr 0..30, exact solver;
// and, with the exact solver (the default of both commands),
//   force  a 101-point force curve between the two rings of bench/data/MagnetPair.txt, from
//          touching (gap 0, equal radii: Br singular on the edge circles) to a gap of 2
//   line   the field at 1001 points of a segment across the benchmark magnet;
// and the field view's work on the benchmark magnet:
//   view   the |B| map at 1000 x 1000 values with the exact solver, over the half-plane and the
//          whole cross-section, its coarse picture (one value per 4 x 4 pixels) and its full
//          picture, and the probe's latency (one point, plain path as the probe computes it).
// Each of the first three is the whole run as the programs make it (ComputeFieldMap,
// TraceFieldLines, RunFluxLines: files written, pictures recorded), in a scratch folder. For each:
// wall time, points per second, integrand evaluations (slices) or sheet-points (exact) per
// second, the ratio against the plain path, and whether the files agree. Besides, the exact field
// alone over the map's points: the evaluator's batch path against its plain one-point-at-a-time
// path, with the results compared bit for bit. The header names the processor, the instruction
// set and the thread count, so that figures from different machines can be told apart.

#include "analysis/AxialForce.h"
#include "analysis/CsvOutput.h"
#include "analysis/FieldAlongLine.h"
#include "analysis/FieldGrid.h"
#include "runs/FluxLinesRun.h"
#include "analysis/MapValues.h"
#include "drawing/DisplayList.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/IronReactionSource.h"
#include "model/iron/IronMesh.h"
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
#include <memory>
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

namespace {

struct Options {
    std::string data = MORVANT_BENCH_DATA;
    int threads = 0;
    int repeat = 3;
    SimdLevel simd = SimdLevel::Best;
    bool map = true, trace = true, flux = true, force = true, line = true, view = true, field = true, iron = true;
};

[[noreturn]] void Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "morvantm-bench: %s\n", problem);
    std::fprintf(stderr, "usage: morvantm-bench [--data DIR] [--threads N] [--repeat N] [--simd sse2|avx2|avx512]\n"
                         "                      [--only map|trace|flux|force|line|view|field|iron]\n"
                         "  --data DIR   folder holding BenchMagnet.txt (default: the source tree's bench/data)\n"
                         "  --threads N  threads of the fast path (default: one per core)\n"
                         "  --repeat N   runs of the fast path; the fastest counts (default 3)\n"
                         "  --simd ISA   instruction set of the fast kernels (default: the widest available)\n"
                         "  --only CASE  one case: map (both solvers, and the exact field), trace, flux, force, line,\n"
                         "               view, field (the exact field alone), or iron (a saturating pot magnet)\n");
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
            o.flux = v == "flux";
            o.force = v == "force";
            o.line = v == "line";
            o.view = v == "view";
            o.field = v == "map" || v == "field";
            o.iron = v == "iron";
            if (!o.map && !o.trace && !o.flux && !o.force && !o.line && !o.view && !o.field && !o.iron)
                Usage(("--only: unknown case: " + v).c_str());
        } else if (a == "--help" || a == "-h")
            Usage(nullptr);
        else
            Usage(("unknown argument: " + a).c_str());
    }
    return o;
}

// Wall time, and the processor time of every thread of the process: on a machine busy with
// other work the threads get less than a core each, and the two tell how much less.
struct Timing {
    double wall = 1e300;
    double cpu = 0;
};

Timing Time(const std::function<void()>& f)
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
Timing Faster(const Timing& a, const Timing& b) { return a.wall <= b.wall ? a : b; }

double Seconds(const std::function<void()>& f) { return Time(f).wall; }

// Current loops of the slices solver over all coils, counted as it walks them.
double Loops(const Magnet& m)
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
double Sheets(const Magnet& m)
{
    double sheets = 0;
    for (const Coil& c : m.Coils)
        if (c.Zmax > c.Zmin)
            sheets += (c.Rmin != 0) + (c.Rmax != 0);
    return sheets;
}

// The processor's model name, as the system reports it.
std::string ProcessorModel()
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

void PrintRow(const std::string& what, const std::string& path, const Measure& m, double ratio)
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

std::string Threads(int n) { return std::to_string(n) + (n == 1 ? " thread" : " threads"); }

std::string ReadFile(const fs::path& p)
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

Agreement Compare(const std::string& a, const std::string& b, double noise)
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

void PrintAgreement(const std::vector<std::pair<std::string, Agreement>>& files)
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
        const unsigned cores = std::thread::hardware_concurrency();
        std::printf("morvantm-bench: %s; fast path: %s kernels, %s on %u cores\n", ProcessorModel().c_str(),
                    SimdName(o.simd), Threads(m_threads).c_str(), cores);
        std::printf("magnet: %s, %zu coils, %.0f current sheets, %.0f current loops (slices)\n", magFile.c_str(),
                    m_magnet.Coils.size(), Sheets(m_magnet), Loops(m_magnet));
        // Other work on the machine slows both paths, the threaded one most.
        std::ifstream loadavg("/proc/loadavg");
        std::string load;
        if (loadavg >> load)
            std::printf("load average at start: %s\n", load.c_str());
    }

    void Map()
    {
        const std::vector<double> columns = FieldMapColumns(m_map);
        double rows = 0;
        const double dz = (m_map.Range.Zr2 - m_map.Range.Zr1) / m_map.N_Zr;
        for (double z = -m_map.Range.Zr2; z <= m_map.Range.Zr2; z += dz)
            ++rows;
        const double loops = Loops(m_magnet);
        double perRow = 0;  // off the axis 60 integrands per loop, on it one power per loop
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
        Set(plain, RunMap(SolverKind::Slices, true, 1));
        const Files plainFiles = ReadMap();
        Set(fast, RunMap(SolverKind::Slices, false, m_o.repeat));
        PrintRow(slices, "plain, 1 thread", plain, 0);
        PrintRow(slices, "fast, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        PrintMapAgreement(plainFiles, ReadMap(), 1e-9 * LargestB(plainFiles.br, plainFiles.bz));

        Measure exactPlain, exactFast;
        exactPlain.points = exactFast.points = points;
        exactPlain.sheetPoints = exactFast.sheetPoints = points * Sheets(m_magnet);
        Set(exactPlain, RunMap(SolverKind::Exact, true, 1));
        const Files exactFiles = ReadMap();
        Set(exactFast, RunMap(SolverKind::Exact, false, m_o.repeat));
        PrintRow(exact, "plain, 1 thread", exactPlain, 0);
        PrintRow(exact, "fast, " + Threads(m_threads), exactFast, exactPlain.seconds / exactFast.seconds);
        PrintMapAgreement(exactFiles, ReadMap(), 0);
        std::printf("  %-22s (against the plain slices: %.1fx)\n", "", plain.seconds / exactFast.seconds);
    }

    // The exact field alone over the map's points, row by row: the evaluator's plain path on one
    // thread against its batch path on every thread (ParallelInOrder, as the runs spread rows).
    void ExactField()
    {
        const std::vector<double> columns = FieldMapColumns(m_map);
        std::vector<double> zs;
        const double dz = (m_map.Range.Zr2 - m_map.Range.Zr1) / m_map.N_Zr;
        for (double z = -m_map.Range.Zr2; z <= m_map.Range.Zr2; z += dz)
            zs.push_back(z);
        const std::size_t n = columns.size();
        std::vector<FieldSample> plainSamples(zs.size() * n), fastSamples(zs.size() * n);

        auto run = [&](bool plain, int threads, std::vector<FieldSample>& out) {
            return Time([&] {
                const FieldEvaluator field = Field(SolverKind::Exact, plain);
                ParallelInOrder::Run(
                    static_cast<int>(zs.size()), threads,
                    [&](int i, int) {
                        const std::size_t row = static_cast<std::size_t>(i);
                        field.Row(zs[row], columns.data(), n, out.data() + row * n);
                    },
                    [](int, int) {}, [] { return false; });
            });
        };
        Measure plain, fast;
        plain.points = fast.points = static_cast<double>(zs.size() * n);
        plain.sheetPoints = fast.sheetPoints = plain.points * Sheets(m_magnet);
        Set(plain, run(true, 1, plainSamples));
        Timing best;
        for (int k = 0; k < m_o.repeat; ++k)
            best = Faster(best, run(false, m_threads, fastSamples));
        Set(fast, best);
        long differing = 0;
        for (std::size_t i = 0; i < plainSamples.size(); ++i)
            differing += plainSamples[i].Br != fastSamples[i].Br || plainSamples[i].Bz != fastSamples[i].Bz;
        char what[64];
        std::snprintf(what, sizeof what, "field %zu x %zu, exact", zs.size(), n);
        PrintRow(what, "plain, 1 thread", plain, 0);
        PrintRow(what, "batch, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        std::printf("  %-22s values against the plain path: %s\n", "",
                    differing == 0 ? "identical" : (std::to_string(differing) + " differ").c_str());
    }

    void Trace()
    {
        Measure plain, fast;
        std::string plainFile;
        Set(plain, RunTrace(true, 1, plain));
        plainFile = Read("BLines.txt");
        Set(fast, RunTrace(false, m_o.repeat, fast));
        const std::string what = "trace 40 lines";
        PrintRow(what, "plain, 1 thread", plain, 0);
        PrintRow(what, "fast, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        PrintAgreement({{"BLines", Compare(plainFile, Read("BLines.txt"), 0)}});
    }

    // Equal-flux lines of the example magnet, exact solver: the plain path (the closed forms
    // through FieldAtPoint and FluxAtPoint, one thread) against the fast one.
    void Flux()
    {
        const Magnet example = ReadMagnetFile(MORVANT_BENCH_EXAMPLE).magnet;
        FluxLinesInput in;
        in.Range = {0, 30, 0, 30};
        in.NLevels = 20;
        in.BLinesFile = (m_dir / "BLines.txt").string();
        Measure plain, fast;
        auto run = [&](bool onePath, int repeat, Measure& m) {
            Timing best;
            for (int k = 0; k < repeat; ++k) {
                DisplayList list;
                best = Faster(best, Time([&] {
                                  const FieldEvaluator field(example, SolverKind::Exact,
                                                             onePath ? EvalPath::Plain : EvalPath::Fast, m_o.simd);
                                  RunFluxLines(field, in, list, Control(onePath));
                              }));
                m.points = 0;
                for (const DrawOp& op : list.Ops())
                    m.points += op.kind == DrawOp::Kind::LineTo;
            }
            return best;
        };
        Set(plain, run(true, 1, plain));
        const std::string plainFile = Read("BLines.txt");
        Set(fast, run(false, m_o.repeat, fast));
        const std::string what = "flux 20 levels";
        PrintRow(what, "exact plain, 1 thread", plain, 0);
        PrintRow(what, "exact, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        std::printf("  %-22s example magnet, range 0..30 x 0..30; goal: 0.2 s for the whole run on two cores\n", "");
        PrintAgreement({{"BLines", Compare(plainFile, Read("BLines.txt"), 0)}});
    }

    void Force()
    {
        // The upper ring moves: the lower one's field, made with each path, pushes on it.
        const SplitCoils split = SplitMoving(ReadMagnetFile(m_o.data + "/MagnetPair.txt").magnet, {1});
        std::vector<double> offsets;
        for (int i = 0; i <= 100; ++i)
            offsets.push_back(std::lerp(0.0, 2.0, i / 100.0));

        std::vector<double> plainFz, fastFz;
        Measure plain, fast;
        plain.points = fast.points = static_cast<double>(offsets.size());
        plain.seconds = Seconds([&] {
            const FieldEvaluator fixed(split.Fixed, SolverKind::Exact, EvalPath::Plain);
            ComputeAxialForce(fixed, split.Moving, offsets, 0.01, Control(true), plainFz);
        });
        fast.seconds = Best([&] {
            const FieldEvaluator fixed(split.Fixed, SolverKind::Exact, EvalPath::Fast, m_o.simd);
            ComputeAxialForce(fixed, split.Moving, offsets, 0.01, Control(false), fastFz);
        });
        const std::string what = "force 101 offsets";
        PrintRow(what, "plain, 1 thread", plain, 0);
        PrintRow(what, "fast, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        PrintAgreement({{"Fz", Compare(ForceCsv(offsets, plainFz), ForceCsv(offsets, fastFz), 0)}});
    }

    void Line()
    {
        SegmentInput segment{0, -20, 20, 20, 1001};
        std::vector<LineSample> plainSamples, fastSamples;
        Measure plain, fast;
        plain.points = fast.points = segment.Points;
        plain.seconds = Seconds([&] {
            const FieldEvaluator field = Field(SolverKind::Exact, true);
            FieldAlongSegment(field, segment, Control(true), plainSamples);
        });
        fast.seconds = Best([&] {
            const FieldEvaluator field = Field(SolverKind::Exact, false);
            FieldAlongSegment(field, segment, Control(false), fastSamples);
        });
        const std::string what = "line 1001 points";
        PrintRow(what, "plain, 1 thread", plain, 0);
        PrintRow(what, "fast, " + Threads(m_threads), fast, plain.seconds / fast.seconds);
        PrintAgreement({{"line", Compare(LineCsv(plainSamples), LineCsv(fastSamples), 0)}});
    }

    void View()
    {
        // The picture of a 1000 x 1000 map area, as the view samples it: the pixels' centres.
        const int side = 1000;
        for (bool mirror : {false, true})
            ViewMaps(EqualScales(FitRegion(m_magnet, mirror), side, side), side, mirror ? "whole" : "half");
        ViewProbe(EqualScales(FitRegion(m_magnet, false), side, side));
    }

private:
    void ViewMaps(const Region& shown, int side, const char* region)
    {
        auto box = [&](int cells) {
            const double dr = (shown.R1 - shown.R0) / cells, dz = (shown.Z1 - shown.Z0) / cells;
            return GridBox{shown.R0 + dr / 2, shown.R1 - dr / 2, shown.Z0 + dz / 2, shown.Z1 - dz / 2, cells, cells};
        };
        const FieldEvaluator fast = Field(SolverKind::Exact, false), plain = Field(SolverKind::Exact, true);
        auto grid = [&](const FieldEvaluator& field, const GridBox& b, bool onePath, int repeat) {
            double best = 1e300;
            for (int k = 0; k < repeat; ++k) {
                FieldGrid g;
                best = std::min(best, Seconds([&] { SampleFieldGrid(field, b, Control(onePath), g); }));
            }
            return best;
        };
        for (const auto& [cells, name] : {std::pair{side / 4, "coarse"}, std::pair{side, "full"}}) {
            Measure p, f;
            p.points = f.points = static_cast<double>(cells) * cells;
            p.seconds = grid(plain, box(cells), true, 1);
            f.seconds = grid(fast, box(cells), false, m_o.repeat);
            char what[64];
            std::snprintf(what, sizeof what, "view %s %s %d^2", region, name, cells);
            PrintRow(what, "exact plain, 1 thread", p, 0);
            PrintRow(what, "exact fast, " + Threads(m_threads), f, p.seconds / f.seconds);
        }
    }

    // The probe: one point at a time, spread over the view.
    void ViewProbe(const Region& shown)
    {
        const FieldEvaluator fast = Field(SolverKind::Exact, false), plain = Field(SolverKind::Exact, true);
        const int probes = 2000;
        for (const auto& [field, name] : {std::pair{&plain, "plain"}, std::pair{&fast, "fast"}}) {
            double sum = 0;
            const double seconds = Seconds([&, field = field] {
                for (int k = 0; k < probes; ++k) {
                    const double r = shown.R0 + (shown.R1 - shown.R0) * ((k * 37) % probes + 0.5) / probes;
                    const double z = shown.Z0 + (shown.Z1 - shown.Z0) * ((k * 53) % probes + 0.5) / probes;
                    sum += field->At(std::fabs(r), z).Bmag;
                }
            });
            std::printf("  %-22s exact %-14s %9.1f us per point (checksum %.6g)\n", "view probe", name,
                        1e6 * seconds / probes, sum);
        }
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

// A pot magnet: an NdFeB disc in a low-carbon steel cup under a pole plate, the steel saturating.
// The mesh alone, then mesh and nonlinear solve together (the evaluator's construction), then the
// field at a point of the gap, one point at a time.
void IronBench(const Options& o)
{
    Design pot;
    MagnetPart magnet;
    magnet.Name = "disc";
    magnet.ROuter = 1;
    magnet.ZTop = 0.6;
    magnet.Br = 1.3;
    IronPart cup;
    cup.Name = "cup";
    cup.Outline = {{0, -0.3}, {1.5, -0.3}, {1.5, 0.8}, {1.2, 0.8}, {1.2, 0}, {0, 0}};
    cup.Material = "steel-1010";
    IronPart pole;
    pole.Name = "pole";
    pole.Outline = {{0, 0.6}, {1, 0.6}, {1, 0.8}, {0, 0.8}};
    pole.Material = "steel-1010";
    pot.Parts = {magnet, cup, pole};

    IronMeshInput meshInput;
    meshInput.Iron = {cup.Outline, pole.Outline};
    meshInput.Sources = {{0, 1, 0, 0.6}};
    IronMesh mesh;
    double meshTime = 1e300, solveTime = 1e300;
    std::unique_ptr<FieldEvaluator> evaluator;
    for (int k = 0; k < o.repeat; ++k) {
        meshTime = std::min(meshTime, Seconds([&] { mesh = MeshIron(meshInput); }));
        solveTime = std::min(solveTime, Seconds([&] { evaluator = std::make_unique<FieldEvaluator>(pot, SolverKind::Exact); }));
    }
    const auto& iron = dynamic_cast<const IronReactionSource&>(*evaluator->Sources().back());
    const IronSolution& s = iron.Solution();
    const int points = 200000;
    FieldSample f;
    double sink = 0;
    double pointTime = 1e300;
    for (int k = 0; k < o.repeat; ++k)
        pointTime = std::min(pointTime, Seconds([&] {
                                 for (int i = 0; i < points; ++i) {
                                     f = evaluator->At(1.1, 0.3 + 1e-7 * (i % 7));
                                     sink += f.Bz;
                                 }
                             }));
    const FieldSample gap = evaluator->At(1.1, 0.3);
    std::printf("\niron: pot magnet (steel-1010 cup and pole, NdFeB disc), exact sources\n");
    std::printf("  mesh                 %8.3f s   %zu triangles\n", meshTime, mesh.Triangles.size());
    std::printf("  mesh + solve         %8.3f s   %zu unknowns, %d Newton iterations (residual %.1e)\n", solveTime,
                s.Unknowns(), s.NewtonIterations(), s.FinalResidual());
    std::printf("  field at a point     %8.3f us  (r 1.1, z 0.3: Br %.2f G, Bz %.2f G; mu_r in the wall %.0f)\n",
                pointTime / points * 1e6, gap.Br, gap.Bz, iron.MuRAt(1.35, 0.3));
    if (sink == 0.5)
        std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = Parse(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("morvantm-bench-" + std::to_string(::getpid()));
    int status = 0;
    try {
        fs::create_directories(dir);
        Bench bench(o, dir);
        if (o.map)
            bench.Map();
        if (o.field)
            bench.ExactField();
        if (o.trace)
            bench.Trace();
        if (o.flux)
            bench.Flux();
        if (o.force)
            bench.Force();
        if (o.line)
            bench.Line();
        if (o.view)
            bench.View();
        if (o.iron)
            IronBench(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvantm-bench: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
