// The command line's parser: the input is the argument list, one argument a line. Parsing must
// end, accept or refuse without leaving the process, and never run a command. A number an option
// takes is a finite decimal: the checks behind the options are held to that for every argument.

#include "FuzzCheck.h"

#include "cli/CommandLine.h"
#include "cli/NumberOptions.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Digits with at most a leading sign: what a whole number may look like.
bool LooksWhole(const std::string& t)
{
    std::size_t i = t.size() > 1 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i])))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"morvantm-cli"};
    while (!text.empty() && args.size() < 40)
        args.push_back(TakeLine(text));

    for (const std::string& a : args) {
        double real = 0;
        if (ParseOptionReal(a, real))
            Require(std::isfinite(real), "a real option is finite");
        int whole = 0;
        if (ParseOptionWhole(a, whole)) {
            Require(LooksWhole(a), "a whole-number option is decimal digits");
            Require(std::stoll(a) == whole, "a whole-number option is read in base ten");
        }
    }

    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    CommandWork work;
    const auto app = MakeCommandLine(work);
    try {
        app->parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::Error&) {
        return 0;  // refused, or a call for help: main prints it and ends with its status
    }
    Require(static_cast<bool>(work), "a parsed command line has a command to run");
    return 0;
}
