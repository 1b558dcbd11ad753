#pragma once
// Each subcommand of morvantm-cli adds itself to the parser. A command's callback throws
// InputError for bad input; main turns that into "morvantm-cli: <message>" and exit status 1.

namespace CLI {
class App;
}

void AddReportCommand(CLI::App& app);
void AddFieldCommand(CLI::App& app);
