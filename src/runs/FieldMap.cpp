#include "runs/FieldMap.h"

#include "analysis/EdgeCircle.h"
#include "runs/RunField.h"

#include "drawing/PixelMath.h"
#include "model/data/InputError.h"
#include "infra/DiskSpace.h"
#include "infra/OutputFile.h"
#include "infra/OutputFormat.h"
#include "infra/ParallelInOrder.h"
#include "drawing/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>

namespace {

std::string Num(double v) { return FormatGeneral(v, 6); }

// A count in full while a double holds it exactly.
std::string Count(double n) { return n < 9e15 ? std::to_string(static_cast<long long>(n)) : Num(n); }

// The distance from |x| to the next larger double: a step below it can leave a value in
// [-|x|, |x|] unchanged when added to it.
double Spacing(double x)
{
    const double a = std::fabs(x);
    return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

}  // namespace

void CheckFieldMapRange(const FieldMapInput& in)
{
    RequireFiniteRange(in.Range);
    const CalcRange& s = in.Range;
    if (in.N_Zr < 1)
        throw InputError("N_Zr must be at least 1, found " + std::to_string(in.N_Zr));
    if (in.N_Rr < 1)
        throw InputError("N_Rr must be at least 1, found " + std::to_string(in.N_Rr));
    if (in.N_Rr > kMaxMapColumns)
        throw InputError("N_Rr must be at most " + std::to_string(kMaxMapColumns) +
                         " (a row of the map is held whole in memory), found " + std::to_string(in.N_Rr));

    const double dz = (s.Zr2 - s.Zr1) / static_cast<double>(in.N_Zr);
    const double dr = (s.Rr2 - s.Rr1) / static_cast<double>(in.N_Rr);
    const std::string zStep = "the z step (Zr2 - Zr1) / N_Zr = (" + Num(s.Zr2) + " - " + Num(s.Zr1) + ") / " +
                              std::to_string(in.N_Zr) + " = " + Num(dz);
    const std::string rStep = "the r step (Rr2 - Rr1) / N_Rr = (" + Num(s.Rr2) + " - " + Num(s.Rr1) + ") / " +
                              std::to_string(in.N_Rr) + " = " + Num(dr);
    if (!std::isfinite(dz))
        throw InputError(zStep + " is not a finite number");
    if (!std::isfinite(dr))
        throw InputError(rStep + " is not a finite number");
    // The rows run from -Zr2 up to Zr2 and the columns from Rr1 up to Rr2 by repeated addition.
    if (s.Zr2 >= 0) {
        if (dz <= 0)
            throw InputError(zStep + " is not positive, so the rows from -Zr2 to Zr2 would never end");
        if (dz < Spacing(s.Zr2))
            throw InputError(zStep + " is too small to advance z from -Zr2 = " + Num(-s.Zr2) +
                             ", so the rows would never end");
    }
    if (s.Rr1 <= s.Rr2) {
        if (dr <= 0)
            throw InputError(rStep + " is not positive, so the columns from Rr1 to Rr2 would never end");
        if (dr < Spacing(std::max(std::fabs(s.Rr1), std::fabs(s.Rr2))))
            throw InputError(rStep + " is too small to advance r from Rr1 = " + Num(s.Rr1) +
                             ", so the columns would never end");
    }
}

FieldMapSize FieldMapSizeOf(const FieldMapInput& in)
{
    const CalcRange& s = in.Range;
    FieldMapSize size;
    const double dz = (s.Zr2 - s.Zr1) / static_cast<double>(in.N_Zr);
    const double dr = (s.Rr2 - s.Rr1) / static_cast<double>(in.N_Rr);
    // The counts of the loops' repeated additions, but for rounding in their last step.
    size.Rows = s.Zr2 >= 0 ? std::floor((s.Zr2 + s.Zr2) / dz) + 1 : 0;
    size.Columns = s.Rr1 <= s.Rr2 ? std::floor((s.Rr2 - s.Rr1) / dr) + 1 : 0;
    const double upperRows = s.Zr2 >= 0 ? std::floor(s.Zr2 / dz) + 1 : 0;  // z >= 0: the vector file's
    // A header and a line per row of "z" in 5 and a number in 12 per column; four numbers in
    // 7, 7, 12 and 12 a line per point of the upper half, and a blank line per row.
    const double table = (size.Rows + 1) * (5 + 12 * size.Columns + 1);
    size.BrBytes = table;
    size.BzBytes = table;
    size.VectBytes = upperRows * size.Columns * (7 + 7 + 12 + 12 + 1) + size.Rows;
    return size;
}

void CheckFieldMapSpace(const FieldMapInput& in)
{
    const FieldMapSize size = FieldMapSizeOf(in);
    const std::string what = "the field map of " + Count(size.Rows) + " x " + Count(size.Columns) +
                             " points would write about " + ByteCount(size.Total());
    if (size.Total() > in.MaxBytes)
        throw InputError(what + ", more than the limit of " + ByteCount(in.MaxBytes) +
                         " for a map's files: make the grid coarser or raise the limit");
    // Files on one device share its free space; the temporary files are written beside the old
    // ones, which go only when the run has ended.
    struct Target {
        FolderSpace space;
        double bytes;
    };
    std::vector<Target> targets;
    const std::pair<const std::string*, double> files[] = {
        {&in.BrFile, size.BrBytes}, {&in.BzFile, size.BzBytes}, {&in.BvectFile, size.VectBytes}};
    for (const auto& [name, bytes] : files) {
        FolderSpace space = SpaceFor(*name);
        if (!space.Known)
            continue;  // the file's own open gives the reason
        auto same = std::find_if(targets.begin(), targets.end(),
                                 [&space](const Target& t) { return t.space.Device == space.Device; });
        if (same == targets.end())
            targets.push_back({space, bytes});
        else
            same->bytes += bytes;
    }
    for (const Target& t : targets)
        if (t.bytes > static_cast<double>(t.space.FreeBytes))
            throw InputError(what + (t.bytes < size.Total() ? " (" + ByteCount(t.bytes) + " of it there)" : "") +
                             ", the folder " + t.space.Folder + " has " +
                             ByteCount(static_cast<double>(t.space.FreeBytes)) + " free");
}

std::vector<double> FieldMapColumns(const FieldMapInput& in)
{
    const CalcRange& s = in.Range;
    const double dr = (s.Rr2 - s.Rr1) / static_cast<double>(in.N_Rr);
    std::vector<double> columns;
    for (double r = s.Rr1; r <= s.Rr2; r += dr)
        columns.push_back(r);
    return columns;
}

namespace {

// The samples of one row into `samples`, a stretch of points at a time: enough to fill the
// batch path's SIMD lanes, few enough that a cancel is seen soon (a stretch of the slices takes
// well under a millisecond). False when the run was cancelled part-way.
bool FieldRow(const FieldEvaluator& field, double z, const std::vector<double>& columns, const RunControl& control,
              std::vector<FieldSample>& samples)
{
    constexpr std::size_t kPointsBetweenChecks = 64;
    samples.resize(columns.size());
    for (std::size_t k = 0; k < columns.size(); k += kPointsBetweenChecks) {
        if (control.Cancelled())
            return false;
        const std::size_t n = std::min(kPointsBetweenChecks, columns.size() - k);
        field.Row(z, columns.data() + k, n, samples.data() + k);
    }
    return true;
}

// One row on its way from a worker to the files: its samples and its three pieces of text.
struct MapRow {
    double z = 0;
    bool cancelled = false;
    std::vector<FieldSample> samples;
    std::vector<FieldSample> reference;
    FieldMapDeviation deviation;
    std::string br, bz, vect;
    double maxB = 0;  // the largest |B| of its vector-file lines
    std::string notFinite;  // the first value that is not a finite number, as a message names it
};

// "Br at (15, -30) is not a finite number (nan)" for the first such value of a row, else empty.
std::string FirstNotFinite(const std::vector<FieldSample>& samples, const std::vector<double>& columns, double z)
{
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const FieldSample& f = samples[k];
        for (const auto& [name, v] : {std::pair<const char*, double>{"Br", f.Br}, {"Bz", f.Bz}, {"|B|", f.Bmag}})
            if (!std::isfinite(v))
                return std::string(name) + " at (" + Num(columns[k]) + ", " + Num(z) + ") is not a finite number (" +
                       (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf") + ")";
    }
    return {};
}

}  // namespace

FieldMapInput FieldMapInputFrom(const RunState& state, const FieldMapInput& plot)
{
    FieldMapInput in = plot;
    in.Range = {state.Zr1, state.Zr2, state.Rr1, state.Rr2};
    in.N_Zr = state.N_Zr;
    in.N_Rr = state.N_Rr;
    in.BrFile = state.BrFileName;
    in.BzFile = state.BzFileName;
    return in;
}

RunOutcome ComputeFieldMap(RunState& state, const FieldMapInput& plot, Surface& surface, const RunControl& control,
                           std::ostream& trace, FieldMapDeviation* deviation)
{
    const FieldMapInput in = FieldMapInputFrom(state, plot);
    CheckFieldMapRange(in);
    CheckFieldMapSpace(in);
    const std::optional<FieldEvaluator> field = RunField(state, control);
    if (!field)
        return RunOutcome::Cancelled;
    // The slices take only axial magnets: their coil table is the whole field.
    std::optional<FieldEvaluator> exact;
    if (deviation && state.Solver == SolverKind::Slices)
        exact.emplace(ToMagnet(state.Coils), SolverKind::Exact, EvalPath::Fast);
    const FieldMapResult result =
        ComputeFieldMap(*field, in, surface, control, trace, exact ? &*exact : nullptr);
    if (result.Outcome == RunOutcome::Done) {
        state.FieldStepZ = result.FieldStepZ;
        state.FieldMaxB = result.FieldMaxB;
        if (deviation)
            *deviation = result.Deviation;
    }
    return result.Outcome;
}

std::string DeviationNote(const FieldMapDeviation& d, double limit)
{
    if (!d.Compared || !(d.Worst > limit))
        return {};
    const double percent = 100 * d.Worst;
    return "the sliced model differs from the exact solver by up to " + FormatGeneral(percent, 3) +
           " % of |B|, at r = " + Num(d.R) + ", z = " + Num(d.Z) + " (Br " + Num(d.Got.Br) + ", Bz " + Num(d.Got.Bz) +
           " G against Br " + Num(d.Want.Br) + ", Bz " + Num(d.Want.Bz) +
           " G); the files hold the sliced values: use the exact solver near the magnets";
}

FieldMapResult ComputeFieldMap(const FieldEvaluator& field, const FieldMapInput& in, Surface& surface,
                               const RunControl& control, std::ostream& trace, const FieldEvaluator* reference)
{
    CheckFieldMapRange(in);
    CheckFieldMapSpace(in);
    const double Zr1 = in.Range.Zr1, Zr2 = in.Range.Zr2, Rr1 = in.Range.Rr1, Rr2 = in.Range.Rr2;
    const double dz = (Zr2 - Zr1) / static_cast<double>(in.N_Zr);

    OutputFile brFile, bzFile, vectFile;
    brFile.Open(in.BrFile, "Br file");
    bzFile.Open(in.BzFile, "Bz file");
    vectFile.Open(in.BvectFile, "vector file");

    const std::vector<double> columns = FieldMapColumns(in);
    std::string header;
    AppendField(header, "z| r", 5, false);
    for (double r : columns)
        AppendNumber(header, r, 12, true);
    header += '\n';
    brFile.Write(header);
    bzFile.Write(header);

    // The frame: a square right of the middle, centred vertically, with the r axis across it.
    const FieldMapLayout l = FieldMapLayoutFor(surface.Size());
    const int x0 = l.x0, y0 = l.y0;
    surface.Rectangle(l.left, l.top, l.right, l.bottom);
    surface.Text(l.rLabel.x, l.rLabel.y, "r");
    surface.Text(l.bLabel.x, l.bLabel.y, "B");
    surface.MoveTo(x0, y0);
    surface.LineTo(l.right, y0);

    const int sx = WholeScale(kRunFrameSide, Rr2 - Rr1);
    const int sy = TruncToInt(kMapPixelsPerB * in.PlotScale);
    const bool plotBr = in.PlotComponent == 0;

    const double rows = Zr2 >= 0 ? std::floor((Zr2 + Zr2) / dz) + 1 : 0;
    // One point of every curve per value; a recording surface makes room for them once. Beyond
    // kMaxDrawnPoints a recording would outgrow the run's own memory: no curves then.
    const double curvePoints = rows * static_cast<double>(columns.size());
    const bool drawCurves = curvePoints <= kMaxDrawnPoints;
    if (!drawCurves)
        surface.Text(l.left + 5, l.top + 5,
                     "No curves: the map has " + Count(curvePoints) + " points, the page draws at most " +
                         Count(kMaxDrawnPoints) + " points");
    else if (curvePoints > 0)
        surface.Expect(static_cast<std::size_t>(curvePoints));
    // The rows are computed on all threads, each into a slot, and written and drawn here in row
    // order, so the files and the curves do not depend on the number of threads. Each slot holds
    // a row's samples and text: long rows get fewer threads, so the slots stay within kSlotBudget.
    constexpr double kSlotBudget = 128e6;
    const double slotBytes =
        static_cast<double>(columns.size()) * ((reference ? 2 : 1) * sizeof(FieldSample) + 12 + 12 + 39) + 1024;
    const int threads = std::max(
        1, static_cast<int>(std::min<double>(RunThreadCount(control.Threads),
                                             kSlotBudget / (slotBytes * ParallelInOrder::Slots(1)))));
    std::vector<MapRow> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    double nextZ = -Zr2;
    double maxB = 0;
    FieldMapDeviation deviation;
    bool cancelled = false;
    std::string notFinite;
    const bool complete = ParallelInOrder::Run(
        threads,
        [&](int, int slot) {
            // z from -Zr2 by repeated addition of dz, while z <= Zr2.
            if (!(nextZ <= Zr2))
                return false;
            slots[static_cast<std::size_t>(slot)].z = nextZ;
            nextZ += dz;
            return true;
        },
        [&](int, int slot) {
            MapRow& row = slots[static_cast<std::size_t>(slot)];
            const double z = row.z;
            row.cancelled = !FieldRow(field, z, columns, control, row.samples);
            if (row.cancelled)
                return;
            row.notFinite = FirstNotFinite(row.samples, columns, z);
            row.deviation = {};
            if (reference) {
                row.cancelled = !FieldRow(*reference, z, columns, control, row.reference);
                if (row.cancelled)
                    return;
                row.deviation.Compared = true;
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    const FieldSample& got = row.samples[k];
                    const FieldSample& want = row.reference[k];
                    // On an edge circle both values leave out the sheet's own (infinite) Br:
                    // they are conventions, not fields to compare.
                    if (!(want.Bmag > 0) || !std::isfinite(want.Bmag) ||
                        OnEdgeCircle(reference->GetMagnet(), columns[k], z))
                        continue;
                    const double off = std::hypot(got.Br - want.Br, got.Bz - want.Bz) / want.Bmag;
                    if (off > row.deviation.Worst)
                        row.deviation = {true, off, columns[k], z, got, want};
                }
            }
            row.br.clear();
            row.bz.clear();
            row.vect.clear();
            row.maxB = 0;
            AppendNumber(row.br, z, 5, false);
            AppendNumber(row.bz, z, 5, false);
            for (std::size_t k = 0; k < columns.size(); ++k) {
                const FieldSample& f = row.samples[k];
                if (z >= 0) {
                    const double theta = std::atan2(f.Bz, f.Br);
                    AppendNumber(row.vect, columns[k], 7, false);
                    AppendNumber(row.vect, z, 7, true);
                    AppendNumber(row.vect, theta, 12, true);
                    AppendNumber(row.vect, f.Bmag, 12, true);
                    row.vect += '\n';
                    if (f.Bmag > row.maxB)
                        row.maxB = f.Bmag;
                }
                AppendNumber(row.br, f.Br, 12, true);
                AppendNumber(row.bz, f.Bz, 12, true);
            }
            row.br += '\n';
            row.bz += '\n';
            row.vect += '\n';
        },
        [&](int i, int slot) {
            const MapRow& row = slots[static_cast<std::size_t>(slot)];
            if (row.cancelled) {
                cancelled = true;
                return;
            }
            if (!row.notFinite.empty()) {
                notFinite = row.notFinite;
                return;
            }
            const std::string step = "z= " + Num(row.z);
            trace.write(step.data(), static_cast<std::streamsize>(step.size()));
            trace.flush();
            // The curve of this row: r across from x0, the component up from the axis.
            for (std::size_t k = 0; drawCurves && k < columns.size(); ++k) {
                const FieldSample& f = row.samples[k];
                const double b = plotBr ? f.Br : f.Bz;
                const int px =
                    TruncToInt(static_cast<float>(sx) * static_cast<float>(columns[k] - Rr1) + static_cast<float>(x0));
                const int py = TruncToInt(static_cast<float>(y0) - static_cast<float>(sy) * static_cast<float>(b));
                if (k == 0)
                    surface.MoveTo(px, py);
                surface.LineTo(px, py);
            }
            vectFile.Write(row.vect);
            brFile.Write(row.br);
            bzFile.Write(row.bz);
            if (row.maxB > maxB)
                maxB = row.maxB;
            if (row.deviation.Compared && (!deviation.Compared || row.deviation.Worst > deviation.Worst))
                deviation = row.deviation;
            if (rows > 0)
                control.Report(std::min(1.0, static_cast<double>(i + 1) / rows));
        },
        [&] { return cancelled || !notFinite.empty() || control.Cancelled(); });
    // Nothing is written for a map with a value that is not a number: the files stay as they were.
    if (!notFinite.empty())
        throw InputError("the field map's " + notFinite + ": the design or the point is beyond what the solvers compute");
    FieldMapResult result;
    if (!complete || cancelled || control.Cancelled()) {
        result.Outcome = RunOutcome::Cancelled;
        return result;
    }

    CommitTogether({&brFile, &bzFile, &vectFile});
    result.FieldStepZ = dz;
    result.FieldMaxB = maxB;
    result.Deviation = deviation;
    control.Report(1.0);
    return result;
}
