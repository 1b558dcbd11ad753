/*
 * Takes numbers from the command line as text and stores them through references, so the targets
 * must outlive the parsing. Each option's text is first checked by a validator, which supplies the
 * error message, and then parsed again by the same function to store the value; the store step
 * therefore need not report a failure. Where a default is shown, its text is made from the target
 * itself.
 */
#include "cli/NumberOptions.h"

#include "model/data/TokenReader.h"

#include <CLI/CLI.hpp>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// The default as the parser shows it for a number it stores itself.
template <class T>
std::string DefaultText(const T& value)
{
    // Six significant digits, the stream's default: 0.1234567 shows as 0.123457, while the stored
    // value keeps its digits.
    std::ostringstream text;
    text << value;
    return text.str();
}

CLI::Validator RealCheck()
{
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double v = 0;
            return ParseOptionReal(text, v) ? std::string() : "expected a finite number, found " + QuoteToken(text);
        },
        "");
}

}  // namespace

bool ParseOptionReal(const std::string& text, double& value)
{
    // Parsed into a local, so a refused text leaves `value` as it was. For the check below:
    // 1.7976931348623157e308 lies under the largest double and passes; 1.7976931348623158e308 lies
    // above it yet rounds to it, and is refused.
    double v = 0;
    if (!ParseReal(text, v))
        return false;
    // A decimal just above the largest double still rounds to it; it names a value no double
    // holds, so it is refused like one that overflows. long double has the digits to tell.
    if (std::fabs(v) == DBL_MAX && std::fabs(std::strtold(text.c_str(), nullptr)) > static_cast<long double>(DBL_MAX))
        return false;
    value = v;
    return true;
}

bool ParseOptionWhole(const std::string& text, int& value) { return ParseInt(text, value); }

CLI::Option* AddRealOption(CLI::App& cmd, const std::string& name, double& target, const std::string& description)
{
    return cmd
        .add_option_function<std::string>(
            name, [&target](const std::string& text) { ParseOptionReal(text, target); }, description)
        ->check(RealCheck())
        ->type_name("FLOAT")
        ->default_function([&target] { return DefaultText(target); });
}

CLI::Option* AddOptionalRealOption(CLI::App& cmd, const std::string& name, std::optional<double>& target,
                                   const std::string& description)
{
    return cmd
        .add_option_function<std::string>(
            name,
            [&target](const std::string& text) {
                // The optional is set on success only, so it stays as it was until a number has
                // been read.
                double v = 0;
                if (ParseOptionReal(text, v))
                    target = v;
            },
            description)
        ->check(RealCheck())
        ->type_name("FLOAT");
}

CLI::Option* AddWholeOption(CLI::App& cmd, const std::string& name, int& target, const std::string& description)
{
    return cmd
        .add_option_function<std::string>(
            name, [&target](const std::string& text) { ParseOptionWhole(text, target); }, description)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int v = 0;
                return ParseOptionWhole(text, v) ? std::string() : "expected a whole number, found " + QuoteToken(text);
            },
            ""))
        ->type_name("INT")
        ->default_function([&target] { return DefaultText(target); });
}

CLI::Validator WholeNumberRange(int min, int max)
{
    // The parser's own range check would read "010" as eight.
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            // Both bounds are allowed; text that is no whole number gets the same message as a
            // number out of range.
            int v = 0;
            if (ParseOptionWhole(text, v) && v >= min && v <= max)
                return std::string();
            return "Value " + text + " not in range " + std::to_string(min) + " to " + std::to_string(max);
        },
        "");
}

bool ParsePixelSize(const std::string& text, int maxSide, int& width, int& height)
{
    // "640x480" splits at the first x into 640 and 480; a capital X does not count as the
    // separator.
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    int w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > maxSide || h > maxSide)
        return false;
    // Both are written after every test has passed, so a refusal changes neither.
    width = w;
    height = h;
    return true;
}

CLI::Validator PixelSize(int maxSide)
{
    return CLI::Validator(
        [maxSide](std::string& text) -> std::string {
            // The sizes are thrown away here: the check only accepts or refuses the text.
            int w = 0, h = 0;
            return ParsePixelSize(text, maxSide, w, h) ? std::string()
                                                       : "expected WIDTHxHEIGHT in whole pixels from 1 to " +
                                                             std::to_string(maxSide) + ", found " + QuoteToken(text);
        },
        "");
}
