// report, field and flux: the magnet data file, the field and the flux function at one point.

#include "cli/Commands.h"
#include "model/FieldEvaluator.h"
#include "model/MagnetData.h"
#include "model/MagnetReader.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

void AddSolverOption(CLI::App& cmd, SolverKind& solver)
{
    cmd.add_option_function<std::string>(
           "--solver",
           [&solver](const std::string& name) { solver = name == "exact" ? SolverKind::Exact : SolverKind::Slices; },
           "Coil solver: slices (each current sheet cut into Nz loops; the default) or exact (closed form of "
           "the sheets, Nz ignored)")
        ->check(CLI::IsMember({"slices", "exact"}).description(""))
        ->type_name("slices|exact");
}

void AddReportCommand(CLI::App& app)
{
    auto* cmd = app.add_subcommand("report", "Print the coil report of a magnet data file");
    auto mag = std::make_shared<std::string>();
    cmd->add_option("--mag", *mag, "Magnet data file")->required();
    cmd->callback([mag] {
        RunState state;
        state.MagFileName = *mag;
        ReadMagnetData(state);
        std::fwrite(state.CoilReport.data(), 1, state.CoilReport.size(), stdout);
        std::fflush(stdout);
    });
}

void AddFieldCommand(CLI::App& app)
{
    struct Args {
        std::string mag;
        double r = 0, z = 0;
        SolverKind solver = SolverKind::Slices;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand("field", "Print Br Bz |B| of the whole magnet at one point (r, z)");
    cmd->add_option("--mag", a->mag, "Magnet data file")->required();
    cmd->add_option("--r", a->r, "Radial coordinate")->required();
    cmd->add_option("--z", a->z, "Axial coordinate")->required();
    AddSolverOption(*cmd, a->solver);
    cmd->callback([a] {
        const MagnetFile file = ReadMagnetFile(a->mag);
        const FieldEvaluator field(file.magnet, a->solver, EvalPath::Plain);
        const FieldSample f = field.At(a->r, a->z);
        std::printf("%.17g %.17g %.17g\n", f.Br, f.Bz, f.Bmag);
    });
}

void AddFluxCommand(CLI::App& app)
{
    struct Args {
        std::string mag;
        double r = 0, z = 0;
        SolverKind solver = SolverKind::Slices;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand(
        "flux", "Print the flux function psi(r, z), the flux of B through the disc of radius r at height z over 2 pi");
    cmd->add_option("--mag", a->mag, "Magnet data file")->required();
    cmd->add_option("--r", a->r, "Radial coordinate")->required();
    cmd->add_option("--z", a->z, "Axial coordinate")->required();
    AddSolverOption(*cmd, a->solver);
    cmd->callback([a] {
        const MagnetFile file = ReadMagnetFile(a->mag);
        const FieldEvaluator field(file.magnet, a->solver, EvalPath::Plain);
        std::printf("%.17g\n", field.Flux(a->r, a->z));
    });
}
