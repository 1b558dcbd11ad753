#pragma once
// The command line of morvantm-cli as one parser holding every command and its options. Parsing
// checks the arguments and leaves the chosen command's work in `work` without running it, so the
// parser can be driven without a process to end.

#include "cli/Commands.h"

#include <memory>

namespace CLI {
class App;
}

std::unique_ptr<CLI::App> MakeCommandLine(CommandWork& work);
