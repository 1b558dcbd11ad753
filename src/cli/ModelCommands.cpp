// report, field and flux: the magnet data file or design file, the field and the flux function at one point.

#include "analysis/EdgeCircle.h"
#include "cli/Commands.h"
#include "cli/InterruptibleWork.h"
#include "cli/MagnetOptions.h"
#include "cli/NumberGuards.h"
#include "cli/NumberOptions.h"
#include "cli/RunFeedback.h"
#include "model/field/FieldEvaluator.h"
#include "model/field/Magnetisation.h"
#include "study/Study.h"
#include "runs/MagnetData.h"
#include "model/data/DesignFile.h"
#include "model/data/MagnetDocument.h"
#include "model/data/MagnetReader.h"
#include "model/data/Units.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

void AddSolverOption(CLI::App& cmd, SolverKind& solver)
{
    // The value that `solver` holds on entry is the command's default and chooses the help text,
    // so the caller sets it before this call.
    const bool exact = solver == SolverKind::Exact;
    cmd.add_option_function<std::string>(
           "--solver",
           [&solver](const std::string& name) { solver = name == "exact" ? SolverKind::Exact : SolverKind::Slices; },
           std::string("Coil solver: slices (each current sheet cut into Nz loops") +
               (exact ? "" : "; the default for a magnet data file") + ") or exact (closed form of the sheets, Nz ignored" +
               (exact ? "; the default" : "; the default for a design file") + ")")
        ->check(CLI::IsMember({"slices", "exact"}).description(""))
        ->type_name("slices|exact");
}

// Call this after parsing, on a command that has --solver: the option's count tells a typed
// "slices" from the default of the same value, and get_option throws if there is no such option.
void ExactForDesignFile(const CLI::App& cmd, const std::string& path, SolverKind& solver)
{
    // The slices model axial magnets alone: a design file, which may hold any kind, is computed
    // exactly unless the slices are asked for.
    if (cmd.get_option("--solver")->count() == 0 && IsDesignFile(path))
        solver = SolverKind::Exact;
}

void AddFieldUnitOption(CLI::App& cmd, FieldUnit& unit)
{
    // The check admits only the four labels listed. The callback writes through a reference, so
    // `unit` must live until parsing is over.
    cmd.add_option_function<std::string>(
           "--b-unit", [&unit](const std::string& label) { unit = ParseFieldUnit(label).value_or(FieldUnit::Gauss); },
           "Unit of the field values: T, mT, G (the default) or kG")
        ->check(CLI::IsMember({"T", "mT", "G", "kG"}).description(""))
        ->type_name("T|mT|G|kG");
}

void AddReportCommand(CLI::App& app, CommandWork& work)
{
    struct Args {
        std::string mag;
        std::optional<LengthUnit> unit;
    };
    // Shared with the stored work, which runs after this function has returned.
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand(
        "report", "Print the coil report of a magnet data file (of a design file: of its axially magnetised magnets)");
    AddMagOption(*cmd, a->mag)->required();
    AddLengthUnitOption(*cmd, a->unit);
    cmd->callback([a, &work] {
        work = [a] {
            const Design design = LoadMagnetOption(a->mag, a->unit);
            // A magnet's own recoil permeability is a line of its block (a magnet data file has none).
            std::vector<std::string> notes;
            // Each plain axial magnet adds one note, empty when it gives no mu_r, so the notes
            // stay one per magnet in the order of the parts. With 1.05 along and 1.1 across the
            // note reads "mu_r=1.05 along, 1.1 across"; with one value, "mu_r=1.05".
            for (const Part& p : design.Parts)
                if (const auto* m = std::get_if<MagnetPart>(&p); m && IsPlainAxial(*m))
                    notes.push_back(!m->MuR ? std::string()
                                    : m->MuRAcross ? "mu_r=" + RoundTripNumber(*m->MuR) + " along, " +
                                                         RoundTripNumber(*m->MuRAcross) + " across"
                                                   : "mu_r=" + RoundTripNumber(*m->MuR));
            const std::string report = FormatCoilReport(AxialCoils(design), notes);
            // Written by length and not as a format string, so a percent sign in the report comes
            // out as it is.
            std::fwrite(report.data(), 1, report.size(), stdout);
            std::fflush(stdout);
        };
    });
}

// Parsing fills the arguments, the callback settles the solver, and the stored work loads the
// design, computes on a worker thread, checks the results and prints them. The numbers go to
// standard output as one line, in the order B, gradient, H; remarks about the point go to standard
// error.
void AddFieldCommand(CLI::App& app, CommandWork& work)
{
    struct Args {
        std::string mag;
        double r = 0, z = 0;
        SolverKind solver = SolverKind::Slices;
        FieldUnit unit = FieldUnit::Gauss;
        std::optional<LengthUnit> length;
        bool gradient = false, h = false, verbose = false;
        bool recoil = false;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand("field", "Print Br Bz |B| of the whole magnet at one point (r, z)");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    AddLengthUnitOption(*cmd, a->length);
    AddRealOption(*cmd, "--r", a->r, "Radial coordinate")->required();
    AddRealOption(*cmd, "--z", a->z, "Axial coordinate")->required();
    AddSolverOption(*cmd, a->solver);
    AddFieldUnitOption(*cmd, a->unit);
    cmd->add_flag("--gradient", a->gradient,
                  "Append dBr/dr dBr/dz dBz/dr dBz/dz (field unit per length unit; exact solver only)");
    cmd->add_flag("--h", a->h,
                  "Append Hr Hz |H| in kA/m (H = B/mu0 - M, M of the magnet the point is in; in iron B/(mu0 mu_r))");
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);
    // The solver is settled here and not in the work, because this step needs the parsed command;
    // the work itself captures the arguments alone.
    cmd->callback([a, cmd, &work] {
        ExactForDesignFile(*cmd, a->mag, a->solver);
        work = [a] {
            const Design design = WithRecoil(LoadMagnetOption(a->mag, a->length), a->recoil);
            // The limit depends on the design's length unit, so the point can be checked only once
            // the design is loaded.
            CheckPointOption(design, "--r", a->r);
            CheckPointOption(design, "--z", a->z);
            // One point of a coil with a huge Nz can take hours: Ctrl-C ends the wait.
            struct Result {
                FieldSample f;
                FieldGradient g;
                FieldStrength h;
            };
            // On the heap and shared, because after Ctrl-C the worker may still be running and may
            // write its result when this frame is gone.
            auto res = std::make_shared<Result>();
            // For the same reason the design and the arguments are captured by value: a reference
            // to `design` or to `a` could dangle in a worker that is left behind.
            RunUntilInterrupted(
                [res, design, solver = a->solver, r = a->r, z = a->z, gradient = a->gradient,
                 h = a->h, verbose = a->verbose] {
                    // The study belongs to the worker and ends with it. The interrupt flag is
                    // passed in so that work which watches it can stop early.
                    const auto study = Study::Prepare(design, {solver, EvalPath::Plain, SimdLevel::Best},
                                                      SourcesControl{{}, &InterruptFlag(), VerboseLines(verbose)});
                    res->f = study->At(r, z);
                    if (gradient)
                        res->g = study->Gradient(r, z);
                    // H is derived from the field already stored, so At must have run first.
                    if (h)
                        res->h = study->H(r, z, res->f);
                },
                "cancelled");
            // Reached only when the work has finished, since a cancelled wait or a failure leaves
            // by exception; the worker no longer writes to the result.
            const FieldSample* f = &res->f;
            const std::string at = PointText(a->r, a->z);
            // All checks come before the first printf, so a result that is refused leaves no
            // partial line on standard output. The gradient and H are checked only when asked for,
            // as otherwise they were not computed.
            RequireFinite("field", at, {{"Br", f->Br}, {"Bz", f->Bz}, {"|B|", f->Bmag}});
            if (a->gradient)
                RequireFinite("field", at, {{"dBr/dr", res->g.dBr_dr}, {"dBr/dz", res->g.dBr_dz},
                                            {"dBz/dr", res->g.dBz_dr}, {"dBz/dz", res->g.dBz_dz}});
            if (a->h)
                RequireFinite("field", at, {{"Hr", res->h.Hr}, {"Hz", res->h.Hz}, {"|H|", res->h.H}});
            // Seventeen significant digits are enough to read back exactly the same double. The
            // samples are in gauss and are converted only here.
            std::printf("%.17g %.17g %.17g", FromGauss(f->Br, a->unit), FromGauss(f->Bz, a->unit),
                        FromGauss(f->Bmag, a->unit));
            if (a->gradient) {
                const FieldGradient& g = res->g;
                // Only the field part of the gradient is converted; the length stays the design's
                // own unit.
                std::printf(" %.17g %.17g %.17g %.17g", FromGauss(g.dBr_dr, a->unit), FromGauss(g.dBr_dz, a->unit),
                            FromGauss(g.dBz_dr, a->unit), FromGauss(g.dBz_dz, a->unit));
            }
            // H skips the conversion: it is in kA/m whatever --b-unit says.
            if (a->h)
                std::printf(" %.17g %.17g %.17g", res->h.Hr, res->h.Hz, res->h.H);
            std::printf("\n");
            // The notes qualify numbers already printed and do not change the exit path. They go
            // to standard error so that a script reading standard output sees the numbers alone.
            if (OnEdgeCircle(AxialCoils(design), a->r, a->z))
                std::fprintf(stderr, "field: note: (%.17g, %.17g) is on a sheet's edge circle, where that sheet's Br "
                                     "is infinite; the Br written is the other sheets' only, and the field beside "
                                     "the circle differs from it without bound\n", a->r, a->z);
            // This test looks at the design's parts, apart from the coil test above; each result
            // has its own wording because a different quantity is infinite.
            switch (PartEdgeAt(design, a->r, a->z)) {
            case PartEdge::Infinite:
                std::fprintf(stderr, "field: note: (%.17g, %.17g) is on the rim of a current sheet (a radially "
                                     "magnetised face, a flat coil, a polygon magnet's vertex), where the field is "
                                     "infinite; the values written are not the field's, which grows without bound "
                                     "beside it\n", a->r, a->z);
                break;
            case PartEdge::SheetEdge:
                std::fprintf(stderr, "field: note: (%.17g, %.17g) is on a sheet's edge circle, where that sheet's Br "
                                     "is infinite; the Br written says nothing of the field beside the circle, which "
                                     "differs from it without bound\n", a->r, a->z);
                break;
            case PartEdge::Corner:
                // At a corner the field itself is finite, so without --gradient there is nothing
                // to warn about.
                if (a->gradient)
                    std::fprintf(stderr, "field: note: (%.17g, %.17g) is on a winding's corner, where the field is "
                                         "finite but its gradient is infinite (it grows as the logarithm of the "
                                         "distance); the gradient written is not the field's\n", a->r, a->z);
                break;
            case PartEdge::None: break;
            }
        };
    });
}

// Follows the same path as the field command, with a single number as the result: no field unit to
// choose and no notes on edges.
void AddFluxCommand(CLI::App& app, CommandWork& work)
{
    struct Args {
        std::string mag;
        double r = 0, z = 0;
        SolverKind solver = SolverKind::Slices;
        std::optional<LengthUnit> length;
        bool verbose = false;
        bool recoil = false;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand(
        "flux", "Print the flux function psi(r, z), the flux of B through the disc of radius r at height z over 2 pi");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    AddLengthUnitOption(*cmd, a->length);
    AddRealOption(*cmd, "--r", a->r, "Radial coordinate")->required();
    AddRealOption(*cmd, "--z", a->z, "Axial coordinate")->required();
    AddSolverOption(*cmd, a->solver);
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);
    cmd->callback([a, cmd, &work] {
        // As for field, this must run while the parsed command is at hand, before the work is
        // stored.
        ExactForDesignFile(*cmd, a->mag, a->solver);
        work = [a] {
            const Design design = WithRecoil(LoadMagnetOption(a->mag, a->length), a->recoil);
            CheckPointOption(design, "--r", a->r);
            CheckPointOption(design, "--z", a->z);
            // As for field: Ctrl-C ends the wait for one long point.
            auto psi = std::make_shared<double>();
            // The result is shared and the inputs are copied, so a worker left running after
            // Ctrl-C still owns all it touches. The study is a temporary that lives until Flux has
            // returned.
            RunUntilInterrupted([psi, design, solver = a->solver, r = a->r,
                                 z = a->z, verbose = a->verbose] {
                *psi = Study::Prepare(design, {solver, EvalPath::Plain, SimdLevel::Best},
                                      SourcesControl{{}, &InterruptFlag(), VerboseLines(verbose)})
                           ->Flux(r, z);
            },
                                "cancelled");
            // Throws before anything is printed, so standard output stays empty when psi is not
            // finite.
            RequireFinite("flux", PointText(a->r, a->z), {{"psi", *psi}});
            std::printf("%.17g\n", *psi);
        };
    });
}
