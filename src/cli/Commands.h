#pragma once
// Each subcommand of morvantm-cli adds itself to the parser. A command's callback throws
// InputError for bad input; main turns that into "morvantm-cli: <message>" and exit status 1.

namespace CLI {
class App;
}
enum class SolverKind;

// --solver slices|exact (default slices): which coil solver the command's field values come from.
void AddSolverOption(CLI::App& cmd, SolverKind& solver);

void AddReportCommand(CLI::App& app);
void AddFieldCommand(CLI::App& app);
