// A small field map and trace from a fuzzed magnet. The first line holds Zr1 Zr2 Rr1 Rr2 N_Zr
// N_Rr, the solver (0 slices, 1 exact) and the number of field lines; the rest is the magnet data
// file. The runs must end, refuse what they cannot do with InputError, and, for a magnet within
// the solvers' promise, write only finite numbers that the pictures then draw in full.

#include "FuzzCheck.h"

#include "drawing/DisplayList.h"
#include "drawing/PlotPictures.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "runs/FieldLines.h"
#include "runs/FieldMap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool InDomain(double v)
{
    const double a = std::fabs(v);
    return a == 0 || (a >= 1e-50 && a <= 1e50);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HoldsOnlyFiniteNumbers(const std::string& text)
{
    return text.find("inf") == std::string::npos && text.find("nan") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<double> head = Numbers(TakeLine(text), 8, 1);
    std::istringstream magnetText(text);
    MagnetFile file;
    try {
        file = ReadMagnet(magnetText, "fuzz.txt");
    } catch (const InputError&) {
        return 0;
    }
    // Keep each run to a fraction of a second: few coils, few slices, few lines.
    long long loops = 0;
    bool promised = true;
    for (const Coil& c : file.magnet.Coils) {
        loops += c.Nz;
        promised =
            promised && InDomain(c.Zmin) && InDomain(c.Zmax) && InDomain(c.Rmin) && InDomain(c.Rmax) && InDomain(c.NI);
    }
    if (file.magnet.Coils.size() > 3 || loops > 12)
        return 0;

    CalcRange range;
    range.Zr1 = head[0], range.Zr2 = head[1], range.Rr1 = head[2], range.Rr2 = head[3];
    for (double v : head)
        if (!std::isfinite(v) || std::fabs(v) > 1e6)
            return 0;
    const SolverKind solver = head[6] == 1 ? SolverKind::Exact : SolverKind::Slices;
    const FieldEvaluator field(file.magnet, solver);
    RunControl control;
    control.Threads = 1;

    FieldMapInput map;
    map.Range = range;
    map.N_Zr = static_cast<int>(head[4]);
    map.N_Rr = static_cast<int>(head[5]);
    map.BrFile = (ScratchFolder() / "Br.txt").string();
    map.BzFile = (ScratchFolder() / "Bz.txt").string();
    map.BvectFile = (ScratchFolder() / "Bvect.txt").string();
    const double dz = (range.Zr2 - range.Zr1) / map.N_Zr;
    // A handful of rows (from -Zr2 to Zr2) and columns.
    if (map.N_Zr >= 1 && map.N_Zr <= 6 && map.N_Rr >= 1 && map.N_Rr <= 6 && dz > 0 && 2 * range.Zr2 / dz <= 12) {
        DisplayList page;
        std::ostringstream trace;
        try {
            const FieldMapResult result = ComputeFieldMap(field, map, page, control, trace);
            Require(result.Outcome == RunOutcome::Done, "a run with no cancel is done");
            if (promised) {
                Require(std::isfinite(result.FieldMaxB), "the largest |B| is finite");
                for (const std::string* name : {&map.BrFile, &map.BzFile, &map.BvectFile})
                    Require(HoldsOnlyFiniteNumbers(Read(*name)), "the map files hold finite numbers");
                DisplayList arrows;
                PlotInputs plot;
                plot.Rr1 = range.Rr1, plot.Rr2 = range.Rr2, plot.Zr1 = range.Zr1, plot.Zr2 = range.Zr2;
                plot.Coils = file.magnet.Coils;
                FileReading reading;
                DrawVectorPlot(arrows, plot, map.BvectFile, result.FieldStepZ, result.FieldMaxB, &reading);
                Require(!reading.Unusable && !reading.ReadError, "the vector picture uses every record");
            }
        } catch (const InputError&) {
        }
    }

    TraceInput lines;
    lines.Range = range;
    lines.BLinesFile = (ScratchFolder() / "BLines.txt").string();
    try {
        const int n = static_cast<int>(head[7]);
        if (n == -1)
            lines.Starts = StartPointsFrom(ReadLineStarts(file.Tail));
        else if (n >= 0 && n <= 2)
            lines.Starts = DefaultStartPoints(file.magnet, range, n, "fuzz.txt");
        if (lines.Starts.size() > 2)
            lines.Starts.resize(2);
        DisplayList page;
        const TraceResult result = TraceFieldLines(field, lines, page, control);
        Require(result.Outcome == RunOutcome::Done, "a trace with no cancel is done");
        if (promised)
            Require(HoldsOnlyFiniteNumbers(Read(lines.BLinesFile)), "the field-line file holds finite numbers");
    } catch (const InputError&) {
    }
    return 0;
}
