// Parameter expressions (muparser): the first lines up to "--" are parameters "name value", the
// rest one expression a line. Every expression must end: accepted, a finite value; refused, a
// message. One evaluator serves every line, as a design file's reader uses it, and must give each
// line what a fresh one gives (nothing carries over). The expressions then stand as a magnet's
// z in a design file of those [parameters], which must read or refuse with the file and line,
// and --set's name=value reader must take or refuse each line naming the option.

#include "FuzzCheck.h"

#include "model/data/DesignFile.h"
#include "model/data/DesignParameters.h"
#include "model/data/InputError.h"
#include "model/data/MagnetDocument.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    ParameterList parameters;
    std::string table;
    while (!text.empty()) {
        const std::string line = TakeLine(text);
        if (line == "--")
            break;
        const auto space = line.find(' ');
        const std::string name = line.substr(0, space);
        const double value = Numbers(space == std::string::npos ? "" : line.substr(space), 1, 1)[0];
        if (!IsParameterName(name) || !std::isfinite(value))
            continue;
        bool known = false;
        for (const auto& p : parameters)
            known = known || p.first == name;
        if (known)
            continue;
        parameters.emplace_back(name, value);
        table += name + " = " + RoundTripNumber(value) + "\n";
    }
    const ExpressionEvaluator shared(parameters);
    int lines = 0;
    while (!text.empty() && lines++ < 16) {
        const std::string expression = TakeLine(text);
        double value = 0, fresh = 0;
        std::string error, freshError;
        const bool ok = shared.Evaluate(expression, value, error);
        Require(!ok || std::isfinite(value), "an accepted expression is not finite");
        Require(ok || !error.empty(), "a refused expression without a message");
        const bool freshOk = ExpressionEvaluator(parameters).Evaluate(expression, fresh, freshError);
        Require(ok == freshOk, "the shared evaluator and a fresh one disagree on accepting");
        Require(!ok || std::memcmp(&value, &fresh, sizeof value) == 0, "the shared evaluator's value differs");

        const std::string design = "format = 1\nunit = \"mm\"\n[parameters]\n" + table +
                                   "[[magnet]]\nr = [0, 1]\nz = [\"" + expression + "\", 1e6]\nmaterial = \"N42\"\n";
        try {
            (void)ParseDesign(design, "fuzz.toml");
        } catch (const InputError& e) {
            Require(std::strncmp(e.what(), "fuzz.toml:", 10) == 0, "a design's refusal without file and line");
        }
        try {
            const auto [name, set] = ParseParameterSetting(expression, "--set");
            Require(IsParameterName(name) && std::isfinite(set), "--set took a bad name or value");
        } catch (const InputError& e) {
            Require(std::strncmp(e.what(), "--set: ", 7) == 0, "--set's refusal does not name the option");
        }
    }
    return 0;
}
