// fieldmap and lines: the two runs of the desktop pages, with the pages' defaults, writing the
// same files. Each command has its options in one function and its run in another.

#include "cli/MagnetOptions.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "runs/FluxLinesRun.h"
#include "cli/Commands.h"
#include "cli/NumberOptions.h"
#include "cli/PictureOutputs.h"
#include "cli/RunFeedback.h"
#include "drawing/DisplayList.h"
#include "runs/MagnetData.h"
#include "model/data/TokenReader.h"
#include "runs/FieldLines.h"
#include "runs/FieldMap.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "runs/PlotFromRun.h"
#include "runs/RunField.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Limits both the width and the height. The validator and SizeOf must use the same limit, since
// SizeOf ignores the result of its parse.
constexpr int kMaxPageSide = 100000;

CLI::Validator PageSize() { return PixelSize(kMaxPageSide); }

// "2G", "500M", "1e9": a positive size in bytes, a suffix k, M, G or T multiplying by 1000^n.
bool ParseByteSize(std::string text, double& bytes)
{
    double scale = 1;
    if (!text.empty()) {
        // The position in this string gives the power of 1000: k is at 0 and gives 1000, G is at 2
        // and gives 1000^3. So "2G" becomes the text "2" and the scale 1e9. Only these cases of
        // the letters are suffixes.
        static const std::string kSuffixes = "kMGT";
        const std::size_t at = kSuffixes.find(text.back());
        if (at != std::string::npos) {
            scale = std::pow(1000.0, static_cast<double>(at + 1));
            text.pop_back();
        }
    }
    double value = 0;
    // Written as !(value > 0) so that NaN is refused along with zero and negatives. The product is
    // tested too, because a suffix can overflow a valid number, as in 1e308k. On refusal bytes
    // keeps its earlier value.
    if (!ParseOptionReal(text, value) || !(value > 0) || !std::isfinite(value * scale))
        return false;
    bytes = value * scale;
    return true;
}

// The calculation range, the magnet data file and the coil solver, as both pages have them.
struct RangeArgs {
    std::string mag = kDefaultMagFile;
    // Empty when no unit was given, which is different from naming the default one.
    std::optional<LengthUnit> unit;
    double zr1 = kDefaultZr1, zr2 = kDefaultZr2, rr1 = kDefaultRr1, rr2 = kDefaultRr2;
    // Not final until the command's callback has passed it to ExactForDesignFile together with the
    // magnet file.
    SolverKind solver = SolverKind::Slices;
};

// The size stays as text until SizeOf parses it. An empty pageOps means that no operations file is
// wanted.
struct PageArgs {
    std::string size = "700x400";
    std::string pageOps;
};

// Shared by both commands, so that their range options stay alike. The options write straight into
// a, which must therefore live until parsing is over.
void AddRangeOptions(CLI::App& cmd, RangeArgs& a)
{
    AddMagOption(cmd, a.mag)->capture_default_str();
    AddLengthUnitOption(cmd, a.unit);
    AddRealOption(cmd, "--zr1", a.zr1, "First bound of the z range")->capture_default_str();
    AddRealOption(cmd, "--zr2", a.zr2, "Second bound of the z range")->capture_default_str();
    AddRealOption(cmd, "--rr1", a.rr1, "First bound of the r range")->capture_default_str();
    AddRealOption(cmd, "--rr2", a.rr2, "Second bound of the r range")->capture_default_str();
    AddSolverOption(cmd, a.solver);
}

void AddPageOptions(CLI::App& cmd, PageArgs& a)
{
    cmd.add_option("--size", a.size, "Page client area the drawing is laid out for")
        ->check(PageSize())
        ->type_name("WxH")
        ->capture_default_str();
    cmd.add_option("--page-ops", a.pageOps, "Write the page's drawing operations to this file");
}

// The magnet's refusals before any output file is opened: a unit given for a design file, the
// design file's errors (and its warnings, once), a part the solver has no model of.
void CheckMagnet(const RangeArgs& a)
{
    // The field of a magnet does not depend on the unit of its lengths: the unit is only checked.
    CheckUnitOption(a.mag, a.unit);
    if (!ParameterSettings(a.mag).empty())
        throw InputError("--set: the page runs read the design file as it stands: write the values into its "
                         "[parameters]");
    // The design is loaded here only to be checked, and the result is dropped; the run gets its
    // magnet through ReadMagnetData. A plain magnet data file passes this point unread.
    if (IsDesignFile(a.mag))
        CheckRunSolver(LoadMagnetOption(a.mag, std::nullopt), a.solver);
}

// Has to come before ReadMagnetData, which is given nothing but the state. The unit is not copied,
// as it has done its work in CheckMagnet.
void CopyRange(const RangeArgs& a, RunState& state)
{
    state.MagFileName = a.mag;
    state.Zr1 = a.zr1;
    state.Zr2 = a.zr2;
    state.Rr1 = a.rr1;
    state.Rr2 = a.rr2;
    state.Solver = a.solver;
}

// The page a run draws on: kept only when --page-ops or --page-image will show it, so that a
// run without them holds none of its drawing.
class PageDrawing : public Surface {
public:
    // Holds a reference to the list, which must outlive this object. Whether to keep the drawing
    // is settled once, here, and each drawing call below passes through or does nothing
    // accordingly.
    PageDrawing(DisplayList& list, const PageArgs& page, const PictureArgs& pictures)
        : m_list(list), m_keep(!page.pageOps.empty() || !pictures.pageImage.empty())
    {
    }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        if (m_keep)
            m_list.Rectangle(x1, y1, x2, y2);
    }
    void MoveTo(int x, int y) override
    {
        if (m_keep)
            m_list.MoveTo(x, y);
    }
    void LineTo(int x, int y) override
    {
        if (m_keep)
            m_list.LineTo(x, y);
    }
    void Text(int x, int y, const std::string& text) override
    {
        if (m_keep)
            m_list.Text(x, y, text);
    }
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override
    {
        if (m_keep)
            m_list.FillRect(x1, y1, x2, y2, colour);
    }
    void SelectPen(Rgb colour) override
    {
        if (m_keep)
            m_list.SelectPen(colour);
    }
    void RestorePen() override
    {
        if (m_keep)
            m_list.RestorePen();
    }
    // Answered even when nothing is kept, because the run may still ask for the size while it
    // draws.
    ClientSize Size() const override { return m_list.Size(); }
    // Held back like the drawing calls, so that the list is not told to expect operations that
    // will not reach it.
    void Expect(std::size_t operations) override
    {
        if (m_keep)
            m_list.Expect(operations);
    }

private:
    DisplayList& m_list;
    bool m_keep;
};

// The default "700x400" gives width 700 and height 400. Both run functions and PictureOutputs take
// the size from here, so the page and the pictures agree.
ClientSize SizeOf(const PageArgs& a)
{
    ClientSize size;
    ParsePixelSize(a.size, kMaxPageSide, size.width, size.height);  // checked by the option's validator
    return size;
}

// ---- fieldmap

struct FieldMapArgs {
    RangeArgs range;
    int nzr = kDefaultN_Zr, nrr = kDefaultN_Rr;
    // Taken from a default FieldMapInput, so that the command and the computation share one
    // default limit.
    double maxOutput = FieldMapInput{}.MaxBytes;
    std::string br = kDefaultBrFile, bz = kDefaultBzFile, bvect = kDefaultBvectFile;
    int component = kDefaultPlotComponent;
    double plotScale = kDefaultPlotScale;
    PageArgs page;
    PictureArgs pictures;
    bool trace = false;
    bool slicesNamed = false;  // --solver slices given: the map is compared with the exact solver's
    std::string note;          // what the comparison found, for standard error
};

void AddFieldMapOptions(CLI::App& cmd, FieldMapArgs& a)
{
    AddRangeOptions(cmd, a.range);
    AddWholeOption(cmd, "--nzr", a.nzr, "Number of grid steps in z (N_Zr)")->capture_default_str();
    AddWholeOption(cmd, "--nrr", a.nrr, "Number of grid steps in r (N_Rr)")->capture_default_str();
    // The text is parsed twice: the validator parses it into a scratch variable to produce the
    // message, then this function stores the value. The validator runs first, so a bad size does
    // not get as far as being silently ignored here.
    cmd.add_option_function<std::string>(
           "--max-output", [&a](const std::string& text) { ParseByteSize(text, a.maxOutput); },
           "The most the Br, Bz and vector files may hold together: bytes, or a number with k, M, G or T "
           "(powers of 1000); default 100G. A map that would write more, or more than its folder has free, "
           "is refused before anything is computed")
        ->check(CLI::Validator(
            [](std::string& text) {
                double bytes = 0;
                return ParseByteSize(text, bytes) ? std::string() : "a size in bytes such as 500M or 2G: " + text;
            },
            "SIZE"))
        ->type_name("SIZE");
    cmd.add_option("--br", a.br, "Br output file")->capture_default_str();
    cmd.add_option("--bz", a.bz, "Bz output file")->capture_default_str();
    cmd.add_option("--bvect", a.bvect, "Vector output file")->capture_default_str();
    AddWholeOption(cmd, "--component", a.component, "Component drawn on the page: 0 Br, 1 Bz")
        ->check(CLI::IsMember({0, 1}))
        ->capture_default_str();
    AddRealOption(cmd, "--plot-scale", a.plotScale, "Plot scale of the curves")->capture_default_str();
    AddPageOptions(cmd, a.page);
    AddPictureOptions(cmd, a.pictures);
    cmd.add_flag("--trace", a.trace, "Write the progress trace, and nothing else, to standard output");
}

// The run of the "B Field" page. Leaves the run state (FieldStepZ, FieldMaxB, the coil table)
// and the page's drawing to the caller.
void RunFieldMap(const FieldMapArgs& a, RunState& state, DisplayList& page, std::string& note)
{
    // The state takes the range, the grid and the file names, and it is what the vector plot is
    // drawn from after the run. What has no place in it goes into the FieldMapInput below.
    CopyRange(a.range, state);
    state.N_Zr = a.nzr;
    state.N_Rr = a.nrr;
    state.BrFileName = a.br;
    state.BzFileName = a.bz;
    state.BvectFileName = a.bvect;
    FieldMapInput fields;
    fields.BvectFile = a.bvect;
    fields.PlotComponent = a.component;
    fields.PlotScale = a.plotScale;
    fields.MaxBytes = a.maxOutput;

    ReadMagnetData(state);
    // The map's refusals (its range, its files' size) before the page's file is opened too.
    CheckFieldMapRange(FieldMapInputFrom(state, fields));
    // Both checks build their input from the state after ReadMagnetData, so they see the magnet as
    // it was read.
    CheckFieldMapSpace(FieldMapInputFrom(state, fields));

    OutputFile ops;
    if (!a.page.pageOps.empty())
        ops.Open(a.page.pageOps, "page operations file");

    // The page gets its size before the run starts, because PageDrawing reports the list's own
    // size to whatever draws on it.
    page.Clear(SizeOf(a.page));
    PageDrawing drawing(page, a.page, a.pictures);
    // Filled only when --solver slices was typed. Otherwise the computation gets a null pointer,
    // makes no comparison, and the note comes from the untouched default.
    FieldMapDeviation deviation;
    // The progress display is off when a trace is written. A cancelled outcome leaves
    // RunInterruptible as an exception, so the code after it runs only for a completed map.
    RunInterruptible("fieldmap", !a.trace, [&](RunControl& control) {
        // A stream without a buffer discards what is written to it, so the computation can write
        // its trace unconditionally.
        std::ostream none(nullptr);
        const RunOutcome outcome = ComputeFieldMap(state, fields, drawing, control, a.trace ? std::cout : none,
                                                   a.slicesNamed ? &deviation : nullptr);
        if (a.trace)
            std::cout.flush();
        return outcome;
    });
    state.FieldDone = true;
    note = DeviationNote(deviation);

    // The page's operations are complete only after the run, though their file was opened before
    // it. An exception on the way leaves the earlier file as it was.
    if (!a.page.pageOps.empty()) {
        ops.Write(page.ToText());
        ops.Commit();
    }
}

// Goes to standard error, because with --trace standard output carries the trace alone. The
// pictures text starts with its own ", " or is empty, so it is appended without a separator.
void FieldMapSummary(const FieldMapArgs& a, const std::string& pictures)
{
    std::string files = a.br + ", " + a.bz + ", " + a.bvect;
    if (!a.page.pageOps.empty())
        files += ", " + a.page.pageOps;
    files += pictures;
    std::fprintf(stderr, "fieldmap: wrote %s\n", files.c_str());
    if (!a.note.empty())
        std::fprintf(stderr, "fieldmap: note: %s\n", a.note.c_str());
}

// ---- lines

struct LinesArgs {
    RangeArgs range;
    int nlines = kDefaultNLines;
    bool flux = false;  // --method flux: equal-flux lines instead of traced ones
    bool useLineData = false;
    std::string blines = kDefaultBLinesFile;
    PageArgs page;
    PictureArgs pictures;
};

void AddLinesOptions(CLI::App& cmd, LinesArgs& a)
{
    AddRangeOptions(cmd, a.range);
    AddWholeOption(cmd, "--nlines", a.nlines, "Number of field lines (with --method flux, of flux levels)")
        ->capture_default_str();
    // Whatever is not "flux" means traced, which holds because the check admits only the two
    // names.
    cmd.add_option_function<std::string>(
           "--method", [&a](const std::string& name) { a.flux = name == "flux"; },
           "Field lines: traced (stepped along B from start points; the default) or flux (contours of the flux "
           "function at evenly spaced levels)")
        ->check(CLI::IsMember({"traced", "flux"}).description(""))
        ->type_name("traced|flux");
    cmd.add_flag("--use-line-data", a.useLineData, "Take the start points from the magnet data file (traced lines)");
    cmd.add_option("--blines", a.blines, "Field-line output file")->capture_default_str();
    AddPageOptions(cmd, a.page);
    AddPictureOptions(cmd, a.pictures);
}

// The run of the "B Lines" page: `run` traces or follows the lines on the page under `control`.
// N_Zr and N_Rr keep the page's defaults; neither kind of line uses them.
template <class Run>
auto RunLinesPage(const LinesArgs& a, RunState& state, DisplayList& page, Run&& run)
{
    // The order matters: the state is filled, then the magnet is read, and only then is the page's
    // file opened, so a magnet that cannot be read is refused before that.
    CopyRange(a.range, state);
    state.N_Zr = kDefaultN_Zr;
    state.N_Rr = kDefaultN_Rr;
    state.BLinesFileName = a.blines;

    ReadMagnetData(state);

    OutputFile ops;
    if (!a.page.pageOps.empty())
        ops.Open(a.page.pageOps, "page operations file");

    page.Clear(SizeOf(a.page));
    PageDrawing drawing(page, a.page, a.pictures);
    // The result type follows from what run returns, a TraceResult or a FluxLinesRunResult; the
    // call inside decltype is never carried out. Such a type needs a default value and an Outcome
    // member.
    decltype(run(std::declval<RunControl&>(), drawing)) result{};
    // The whole result is kept outside the lambda because RunInterruptible passes on only the
    // outcome, while the callers need the counts for their summaries.
    RunInterruptible("lines", true, [&](RunControl& control) {
        result = run(control, drawing);
        return result.Outcome;
    });
    // Reached only when the lines were completed, since a cancellation has thrown by now.
    state.LinesDone = true;

    if (!a.page.pageOps.empty()) {
        ops.Write(page.ToText());
        ops.Commit();
    }
    return result;
}

TraceResult RunLines(const LinesArgs& a, RunState& state, DisplayList& page)
{
    // The tests run from left to right, so the file is read as a design only when it is one and
    // its start points are wanted. A plain magnet data file is not checked for start points here.
    if (a.useLineData && IsDesignFile(a.range.mag) && !ReadDesignFile(a.range.mag).Lines)
        throw InputError("--use-line-data: " + a.range.mag + " has no [lines] table of start points");
    LinesOptions fields;
    fields.UseLineData = a.useLineData ? 1 : 0;
    fields.NLines = a.nlines;
    return RunLinesPage(a, state, page,
                        [&](const RunControl& control, Surface& drawing) {
                            return TraceFieldLines(state, fields, drawing, control);
                        });
}

// "B Lines" Run with "Equal flux": --nlines levels.
FluxLinesRunResult RunFluxLineLevels(const LinesArgs& a, RunState& state, DisplayList& page)
{
    // Refused here rather than while the options are parsed, and before the state is filled or the
    // page's file opened.
    if (a.useLineData)
        throw CLI::ValidationError("--use-line-data",
                                   "start points are for traced lines; equal-flux lines (--method flux) have none");
    // Here --nlines counts levels, not lines. The number of lines drawn can differ from it, which
    // is why the summary gives both.
    return RunLinesPage(a, state, page,
                        [&](const RunControl& control, Surface& drawing) {
                            return RunFluxLines(state, a.nlines, drawing, control);
                        });
}

// No separator before pictures: the text is empty or already begins with ", ".
std::string WrittenFiles(const LinesArgs& a, const std::string& pictures)
{
    std::string files = a.blines;
    if (!a.page.pageOps.empty())
        files += ", " + a.page.pageOps;
    return files + pictures;
}

// Only a count of exactly 1 drops the plural: "1 equal-flux line at 1 level", but "0 equal-flux
// lines". The stopped count tells the user how many contours were cut short at the point limit.
void FluxLinesSummary(const LinesArgs& a, const FluxLinesRunResult& r, const std::string& pictures)
{
    std::fprintf(stderr, "lines: wrote %s; %d equal-flux line%s at %d level%s, %d stopped at the limit of %d points\n",
                 WrittenFiles(a, pictures).c_str(), r.NLines, r.NLines == 1 ? "" : "s", r.NLevels,
                 r.NLevels == 1 ? "" : "s", r.StoppedLines, kMaxPointsPerContour);
}

// The limit here is in steps along a traced line, where the equal-flux summary counts points on a
// contour.
void LinesSummary(const LinesArgs& a, const TraceResult& r, const std::string& pictures)
{
    std::fprintf(stderr, "lines: wrote %s; %d line%s traced, %d stopped at the limit of %d steps\n",
                 WrittenFiles(a, pictures).c_str(), r.NLines, r.NLines == 1 ? "" : "s", r.StoppedLines,
                 kMaxStepsPerLine);
}

}  // namespace

// Runs in two stages: the callback settles what depends on the options as typed, and the work it
// stores does the run later. The work captures the arguments but not cmd, so it does not depend on
// the command object.
void AddFieldMapCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<FieldMapArgs>();
    auto* cmd = app.add_subcommand("fieldmap", "Compute the field map: the Br, Bz and vector files");
    AddFieldMapOptions(*cmd, *a);
    cmd->callback([a, cmd, &work] {
        ExactForDesignFile(*cmd, a->range.mag, a->range.solver);
        // Slices is also the default, so the value alone cannot show that it was asked for; the
        // count can. A plain run has count 0 and no comparison, while --solver slices has count 1
        // and gets one. This comes after ExactForDesignFile, so that it judges the solver that
        // will really be used.
        a->slicesNamed = cmd->get_option("--solver")->count() > 0 && a->range.solver == SolverKind::Slices;
        work = [a] {
            // Every output goes into one list, so that two options naming the same file, or one
            // naming the magnet file, are caught before anything is opened.
            std::vector<NamedFile> outputs{{"--br", a->br}, {"--bz", a->bz}, {"--bvect", a->bvect},
                                           {"--page-ops", a->page.pageOps}};
            for (const NamedFile& f : PictureNames(a->pictures))
                outputs.push_back(f);
            RefuseFileClashes({{"--mag", a->range.mag}}, outputs);
            CheckMagnet(a->range);
            RunState state;
            DisplayList page;
            // Built after the magnet's checks and before the run: a wrong magnet opens no picture
            // file, and a wrong picture name costs no computation. The state and the page are
            // declared outside the run because the pictures are drawn from them afterwards.
            PictureOutputs pictures(a->pictures, SizeOf(a->page));
            // The note is written into the shared arguments, where FieldMapSummary finds it.
            RunFieldMap(*a, state, page, a->note);
            // "B-Vector" right after this run: its range, coil table, vector file, FieldStepZ, FieldMaxB.
            pictures.Write(page, [&state](Surface& plot) { DrawVectorPlot(plot, state); });
            FieldMapSummary(*a, pictures.Names());
        };
    });
}

// Has the same two stages as fieldmap. Nothing depends on whether --solver was typed, so the
// callback only settles the solver.
void AddLinesCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<LinesArgs>();
    auto* cmd = app.add_subcommand("lines", "Trace field lines into the field-line file");
    AddLinesOptions(*cmd, *a);
    cmd->callback([a, cmd, &work] {
        ExactForDesignFile(*cmd, a->range.mag, a->range.solver);
        work = [a] {
            std::vector<NamedFile> outputs{{"--blines", a->blines}, {"--page-ops", a->page.pageOps}};
            for (const NamedFile& f : PictureNames(a->pictures))
                outputs.push_back(f);
            RefuseFileClashes({{"--mag", a->range.mag}}, outputs);
            CheckMagnet(a->range);
            RunState state;
            DisplayList page;
            PictureOutputs pictures(a->pictures, SizeOf(a->page));
            // The two methods return different result types, so each has its own branch with its
            // own summary. Both draw the plot from the state the run has filled, so pictures.Write
            // has to follow the run.
            if (a->flux) {
                const FluxLinesRunResult result = RunFluxLineLevels(*a, state, page);
                pictures.Write(page, [&state](Surface& plot) { DrawFieldLinePlot(plot, state); });
                FluxLinesSummary(*a, result, pictures.Names());
                return;
            }
            const TraceResult result = RunLines(*a, state, page);
            // "B-Lines" right after this run: its range, coil table and field-line file.
            pictures.Write(page, [&state](Surface& plot) { DrawFieldLinePlot(plot, state); });
            LinesSummary(*a, result, pictures.Names());
        };
    });
}
