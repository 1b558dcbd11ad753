#include "cli/Commands.h"
#include <CLI/CLI.hpp>
void AddOptimiseCommand(CLI::App&, CommandWork&) {}
