// morvantm-cli view: the field view's picture (colour map, colour scale, magnets, axes) as a PNG,
// SVG or PDF file, made without a display.

#include "analysis/CsvOutput.h"
#include "cli/NumberGuards.h"
#include "cli/MagnetOptions.h"
#include "analysis/FieldGrid.h"
#include "analysis/MapQuantities.h"
#include "analysis/MapValues.h"
#include "cli/Commands.h"
#include "cli/NumberOptions.h"
#include "cli/OffscreenQt.h"
#include "cli/RunFeedback.h"
#include "cli/VtkOutputs.h"
#include "model/field/FieldEvaluator.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "model/data/Units.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "picture/FieldPicture.h"
#include "picture/MapSampling.h"
#include "picture/PictureFile.h"

#include <QGuiApplication>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The longest side that --size may ask for. The option's check and the parse inside the job share
// this limit, so they cannot disagree about a size.
constexpr int kMaxSide = 16384;

template <class Unit>
QString UnitLabel(Unit unit)
{
    // The label is a view, which need not end in a zero byte, so its length is passed along with
    // the pointer.
    const std::string_view label = Label(unit);
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

// The option values of one run, filled while the command line is parsed and read when the job
// runs. The initial values are what the job sees for options left out.
struct ViewArgs {
    std::string mag;
    std::optional<LengthUnit> length;
    // Empty means not given, and the bound then comes from the region fitted to the design. A
    // plain double could not tell a given 0 from no value.
    std::optional<double> zr1, zr2, rr1, rr2;
    std::string quantity = "B";
    bool log = false;
    int fluxLines = 12;
    SolverKind solver = SolverKind::Exact;
    FieldUnit unit = FieldUnit::Gauss;
    std::string size = "800x600";
    std::string image;
    std::string data;
    std::string vtk;
    bool verbose = false;
    bool recoil = false;
};

}  // namespace

// Declares the options and leaves the job in `work`, to be run once parsing is over. The job goes
// from cheap to costly: it checks the options, loads the design, settles the region, opens the
// outputs, solves and samples the field, writes, and commits last. `work` is held by reference, so
// it must still exist when `app` is parsed.
void AddViewCommand(CLI::App& app, CommandWork& work)
{
    // The options write into this object and the job reads it after this function has returned, so
    // it cannot live on the stack. The pointer captured by the callback keeps it alive.
    auto a = std::make_shared<ViewArgs>();
    auto* cmd = app.add_subcommand("view", "Write the field view's picture: a colour map of the field over the magnet");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    AddLengthUnitOption(*cmd, a->length);
    AddOptionalRealOption(*cmd, "--zr1", a->zr1, "Lowest z shown (default: the magnet with a margin)");
    AddOptionalRealOption(*cmd, "--zr2", a->zr2, "Highest z shown");
    AddOptionalRealOption(*cmd, "--rr1", a->rr1, "Lowest r shown; below 0 shows the whole cross-section");
    AddOptionalRealOption(*cmd, "--rr2", a->rr2, "Highest r shown");
    // The choice matters to the picture alone: the CSV and VTK files hold the same set of values
    // whatever is asked here.
    cmd->add_option("--quantity", a->quantity,
                    "The quantity mapped: B (|B|, the default), Br, Bz, H (|H| in kA/m), margin (the demagnetisation "
                    "margin HcJ + H.M/|M| in kA/m, inside magnets with a grade), gradB (|grad |B||, the field unit per "
                    "length unit) or BgradB (|B| |grad |B||, T^2/m); the last two need the exact solver")
        ->check(CLI::IsMember({"B", "Br", "Bz", "H", "margin", "gradB", "BgradB"}).description(""))
        ->type_name("B|Br|Bz|H|margin|gradB|BgradB");
    cmd->add_flag("--log", a->log, "A logarithmic colour scale for |B|");
    AddWholeOption(*cmd, "--flux-lines", a->fluxLines, "Equal-flux lines over the map (default 12; 0: none)")
        ->check(WholeNumberRange(0, 1000))
        ->type_name("N");
    // The check runs before this function, so a name that is not "slices" can be taken as "exact".
    cmd->add_option_function<std::string>(
           "--solver",
           [a](const std::string& name) { a->solver = name == "slices" ? SolverKind::Slices : SolverKind::Exact; },
           "Coil solver: exact (the default) or slices")
        ->check(CLI::IsMember({"slices", "exact"}).description(""))
        ->type_name("slices|exact");
    AddFieldUnitOption(*cmd, a->unit);
    cmd->add_option("--size", a->size, "Picture size in pixels (default 800x600)")
        ->check(PixelSize(kMaxSide))
        ->type_name("WxH");
    cmd->add_option("--data", a->data, "The map's values as CSV: r, z, Br, Bz, |B| at every pixel of the map")
        ->type_name("FILE.csv");
    cmd->add_option("--vtk", a->vtk,
                    "The map's grid as a VTK file for ParaView: B, H, |B|, psi and the part at every point")
        ->type_name("FILE.vtu");
    // A validator reports by the string it returns, empty for a good name, so the exception is
    // turned into text. The size may not be parsed yet, so the name is tried with 1 by 1 and the
    // job checks again with the real size.
    cmd->add_option("--image", a->image, "The picture: a name ending in .png, .svg or .pdf")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                try {
                    CheckPlotFile(name, 1, 1);
                    return {};
                } catch (const InputError&) {
                    return "the name must end in .png, .svg or .pdf";
                }
            },
            ""))
        ->type_name("FILE.png|.svg|.pdf");
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);

    // Runs inside the parse and just stores the job, so errors from the job itself arise after
    // parsing has ended.
    cmd->callback([a, &work] {
        work = [a] {
            // Past this test at least one output is named, which the last branch of the commits
            // without a picture relies on.
            if (a->image.empty() && a->data.empty() && a->vtk.empty())
                throw InputError("view: nothing to write: give --image, --data or both, or --vtk");
            RefuseFileClashes({{"--mag", a->mag}}, {{"--image", a->image}, {"--data", a->data}, {"--vtk", a->vtk}});
            int width = 0, height = 0;
            ParsePixelSize(a->size, kMaxSide, width, height);
            try {
                CheckMapPixels(width, height);
            } catch (const InputError& e) {
                throw InputError(std::string("view: --size: ") + e.what());
            }
            if (!a->image.empty())
                CheckPlotFile(a->image, width, height);
            // The map gets what the rest of the layout leaves, so a size that parses well can
            // still give it no pixels.
            if (const QRect map = FieldMapArea(width, height); map.width() <= 0 || map.height() <= 0)
                throw InputError("view: a picture of " + a->size + " pixels leaves no room for the map");
            const Design design = WithRecoil(LoadMagnetOption(a->mag, a->length), a->recoil);
            const Region fit = FitRegion(design, a->rr1 && *a->rr1 < 0);
            // Each bound falls back on its own: with --zr2 5 alone, Z1 is 5 and the other three
            // come from the fit.
            const Region asked{a->rr1.value_or(fit.R0), a->rr2.value_or(fit.R1), a->zr1.value_or(fit.Z0),
                               a->zr2.value_or(fit.Z1)};
            const std::pair<const char*, const std::optional<double>*> given[] = {
                {"--rr1", &a->rr1}, {"--rr2", &a->rr2}, {"--zr1", &a->zr1}, {"--zr2", &a->zr2}};
            for (const auto& [option, value] : given)
                if (*value)
                    CheckPointOption(design, option, **value);
            // Covers the fitted bounds too. It comes before the order tests, where a NaN would be
            // reported as an empty region.
            for (double v : {asked.R0, asked.R1, asked.Z0, asked.Z1})
                if (!std::isfinite(v))
                    throw InputError("view: the region's bounds must be finite numbers (give --rr1, --rr2, --zr1 "
                                     "and --zr2)");
            // A bound not given is the fitted region's: say which, as its value may surprise.
            const auto bound = [](const char* option, const std::optional<double>& value, double fitted) {
                return std::string(option) + " " + ShortestNumber(value.value_or(fitted)) +
                       (value ? "" : " (the default: the magnet with a margin)");
            };
            // Equal bounds are refused as well. With --rr1 50 and a fitted R1 of 30, the message
            // gives 50 as it stands and marks 30 as the default.
            if (!(asked.R0 < asked.R1))
                throw InputError("view: the region is empty: it needs --rr1 < --rr2, found " +
                                 bound("--rr1", a->rr1, fit.R0) + " and " + bound("--rr2", a->rr2, fit.R1));
            if (!(asked.Z0 < asked.Z1))
                throw InputError("view: the region is empty: it needs --zr1 < --zr2, found " +
                                 bound("--zr1", a->zr1, fit.Z0) + " and " + bound("--zr2", a->zr2, fit.Z1));

            // The option's check has limited the names, so the last case stands for "B". A name
            // added to that check but not here would be drawn as B without any message.
            const MapQuantity quantity = a->quantity == "Br"       ? MapQuantity::Br
                                         : a->quantity == "Bz"     ? MapQuantity::Bz
                                         : a->quantity == "H"      ? MapQuantity::H
                                         : a->quantity == "margin" ? MapQuantity::DemagMargin
                                         : a->quantity == "gradB"  ? MapQuantity::GradB
                                         : a->quantity == "BgradB" ? MapQuantity::BGradB
                                                                   : MapQuantity::B;
            // Without a picture the quantity is not used, so --quantity gradB with --data alone
            // skips the gradient pass and is accepted with --solver slices.
            const bool gradient = !a->image.empty() && NeedsGradient(quantity);
            if (gradient && a->solver == SolverKind::Slices)
                throw InputError("view: --quantity " + a->quantity + " needs the field's gradient: use --solver exact");
            // Opened ahead of the solve, so a throw from Open comes before the long work. An
            // output not asked for stays unopened, which is why each later write and commit tests
            // the names again.
            OutputFile out, data, vtk;
            if (!a->image.empty())
                out.Open(a->image, "picture");
            if (!a->data.empty())
                data.Open(a->data, "CSV file");
            if (!a->vtk.empty())
                vtk.Open(a->vtk, "VTK file");
            const InterruptCancels interrupt;  // across the solve of any iron and the map
            const FieldEvaluator field = PreparedField(design, a->solver, EvalPath::Fast, "view", a->verbose);

            // The picture's layout, as the field view page lays out a plot of this size.
            FieldPicture plot(width, height);
            plot.SetUnitLabels(UnitLabel(design.Unit), UnitLabel(a->unit));
            plot.SetDesign(design, asked.R0 < 0);
            plot.ShowRegion(asked);
            // Read back after the region is set: the map is sampled over the region and pixels the
            // plot reports, not those asked for, so that the values match the picture.
            const QSize px = plot.MapPixels();
            const Region shown = plot.ShownRegion();
            // The page's full map: one value per pixel of the map's area, at the pixels' centres.
            MapRequest request;
            request.Shown = shown;
            request.Cols = px.width();
            request.Rows = px.height();
            // Ctrl-C stops the map or the lines between rows; the picture is then not written.
            FieldGrid grid;
            std::vector<std::vector<std::pair<double, double>>> lines;
            const bool withLines = !a->image.empty() && a->fluxLines > 0;
            // The gradient pass takes the grid the first pass filled, so their order is fixed. The
            // code after this call treats the grid and lines as complete, so a cancelled run must
            // not reach it.
            RunInterruptible("view", false, [&](RunControl& control) {
                if (SampleFieldGrid(field, MapGridBox(request, false), control, grid) != RunOutcome::Done)
                    return RunOutcome::Cancelled;
                if (gradient && SampleGradientGrid(field, control, grid) != RunOutcome::Done)
                    return RunOutcome::Cancelled;
                // The control is asked again after a successful return, so a cancel that arrives
                // as the lines are finished still counts.
                if (withLines &&
                    (!FluxLinesOfView(field, shown, a->fluxLines, control, lines) || control.Cancelled()))
                    return RunOutcome::Cancelled;
                return RunOutcome::Done;
            });
            // Nothing is drawn or written from a map holding a value that is not a number.
            for (int j = 0; j < grid.Box.Rows; ++j)
                for (int i = 0; i < grid.Box.Cols; ++i)
                    if (const FieldSample& f = grid.At(i, j); !std::isfinite(f.Br + f.Bz + f.Bmag))
                        RequireFinite("view", PointText(grid.Box.R(i), grid.Box.Z(j)),
                                      {{"Br", f.Br}, {"Bz", f.Bz}, {"|B|", f.Bmag}});
            if (!a->data.empty())
                WriteGridCsv(grid, a->unit, [&data](std::string_view block) { data.Write(block); });
            if (!a->vtk.empty())
                WriteMapVtu(grid, field, design, a->unit, [&vtk](std::string_view block) { vtk.Write(block); });
            // Without a picture the run ends here, before any drawing or Qt application. The final
            // else means --vtk alone.
            if (a->image.empty()) {
                if (!a->data.empty() && !a->vtk.empty())
                    CommitTogether({&data, &vtk});
                else if (!a->data.empty())
                    data.Commit();
                else
                    vtk.Commit();
                if (!a->data.empty())
                    std::fprintf(stderr, "view: %s, %dx%d values\n", a->data.c_str(), request.Cols, request.Rows);
                if (!a->vtk.empty())
                    std::fprintf(stderr, "view: %s, %dx%d points\n", a->vtk.c_str(), request.Cols, request.Rows);
                return;
            }
            // The grid stays in gauss and the plot is given the factor to the chosen unit: a unit
            // of 10,000 gauss makes it 0.0001.
            if (BaseOf(quantity) == QuantityBase::Gauss) {
                plot.SetMap(grid, quantity, a->log, FromGauss(1.0, a->unit));
            } else {
                std::vector<double> values =
                    QuantityValues(grid, quantity, design, MetresPer(design.Unit), IronPermeability(field));
                // Holds for H and margin; the two gradient quantities replace it below.
                QString unit = QStringLiteral("kA/m");
                if (BaseOf(quantity) == QuantityBase::GaussPerLength) {
                    // The values arrive in gauss per length unit, so the field part alone is
                    // converted.
                    for (double& v : values)
                        v = FromGauss(v, a->unit);
                    unit = UnitLabel(a->unit) + QLatin1Char('/') + UnitLabel(design.Unit);
                } else if (BaseOf(quantity) == QuantityBase::TeslaSquaredPerMetre) {
                    unit = QStringLiteral("T\u00b2/m");
                }
                plot.SetValues(grid.Box, values, QString::fromLatin1(QuantityLabel(quantity)), unit,
                               CentredOnZero(quantity), quantity == MapQuantity::DemagMargin);
            }
            if (withLines)
                plot.SetFluxLines(lines);
            {
                // The Qt application lives for this block alone, around the drawing. The plot was
                // built and filled before it existed, so calls on the plot above this point must
                // not need one.
                const OffscreenQt gui(
                    [](int& argc, char** argv) { return std::make_unique<QGuiApplication>(argc, argv); });
                out.Write(plot.FileBytes(a->image));
            }
            // The writes are all done by now, so a throw while solving, sampling or drawing comes
            // before any commit. Several files go through one CommitTogether call.
            if (a->data.empty() && a->vtk.empty()) {
                out.Commit();
            } else if (a->vtk.empty()) {
                CommitTogether({&out, &data});
            } else if (a->data.empty()) {
                CommitTogether({&out, &vtk});
            } else {
                CommitTogether({&out, &data, &vtk});
            }
            // The counts are the map's columns and rows, while the picture's line gives the whole
            // size asked for.
            if (!a->data.empty())
                std::fprintf(stderr, "view: %s, %dx%d values\n", a->data.c_str(), request.Cols, request.Rows);
            if (!a->vtk.empty())
                std::fprintf(stderr, "view: %s, %dx%d points\n", a->vtk.c_str(), request.Cols, request.Rows);
            std::fprintf(stderr, "view: %s, %dx%d\n", a->image.c_str(), width, height);
        };
    });
}
