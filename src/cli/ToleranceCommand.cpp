#include "cli/Commands.h"
#include <CLI/CLI.hpp>
void AddToleranceCommand(CLI::App&, CommandWork&) {}
