/*
 * Builds the parser by passing one shared `work` slot to each registration function in turn, so
 * that parsing a subcommand fills the slot and the caller runs it afterwards.
 */
#include "cli/CommandLine.h"

#include "MorvantVersion.h"

#include <CLI/CLI.hpp>

std::unique_ptr<CLI::App> MakeCommandLine(CommandWork& work)
{
    auto app = std::make_unique<CLI::App>("MorvantM - B field of axisymmetric permanent magnets, from the command line",
                                          "morvantm-cli");
    app->set_version_flag("--version", "morvantm-cli " MORVANT_VERSION, "Print the version and exit");
    // Exactly one subcommand must be given: with none, parsing fails instead of leaving `work`
    // empty, and a second cannot replace what the first stored.
    app->require_subcommand(1);
    AddReportCommand(*app, work);
    AddFieldCommand(*app, work);
    AddFluxCommand(*app, work);
    AddFieldMapCommand(*app, work);
    AddLinesCommand(*app, work);
    AddLineCommand(*app, work);
    AddForceCommand(*app, work);
    AddCoilCommand(*app, work);
    AddInductanceCommand(*app, work);
    AddConvertCommand(*app, work);
    AddMaterialsCommand(*app, work);
    AddDemagCommand(*app, work);
    AddMeshCommand(*app, work);
    AddViewCommand(*app, work);
    AddDxfCommands(*app, work);
    AddSolidCommands(*app, work);
    AddFemCommand(*app, work);
    AddSweepCommand(*app, work);
    AddOptimiseCommand(*app, work);
    AddToleranceCommand(*app, work);
    return app;
}
