#pragma once
// Each subcommand of morvantm-cli adds itself to the parser. A command's callback throws
// InputError for bad input; main turns that into "morvantm-cli: <message>" and exit status 1.
// A run stopped by Ctrl-C throws RunCancelled (exit status 130).

#include <stdexcept>
#include <string>

namespace CLI {
class App;
}
enum class SolverKind;

// --solver slices|exact: which coil solver the command's field values come from. The default is
// the value `solver` holds when the option is added.
void AddSolverOption(CLI::App& cmd, SolverKind& solver);

class RunCancelled : public std::runtime_error {
public:
    explicit RunCancelled(const std::string& message) : std::runtime_error(message) {}
};

void AddReportCommand(CLI::App& app);
void AddFieldCommand(CLI::App& app);
void AddFluxCommand(CLI::App& app);
void AddFieldMapCommand(CLI::App& app);
void AddLinesCommand(CLI::App& app);
void AddLineCommand(CLI::App& app);
void AddForceCommand(CLI::App& app);
// Only in a build with the desktop program's libraries (MORVANT_VIEW).
void AddViewCommand(CLI::App& app);
