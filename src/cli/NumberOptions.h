#pragma once
// Number options of every command. A number on the command line is decimal and finite, read as
// the magnet data file reads its numbers (ParseReal, ParseInt): "010" is ten, "08" eight; "nan",
// "inf", "0x10", "1e999" and a value beyond the largest double are bad usage, refused with a
// message naming the option. The parser's own conversion (octal for a leading 0, hexadecimal,
// and reals through long double, which can round a value just below the largest double up to
// inf) is never used.

#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

// A real option stored into `target`; its default shows with capture_default_str().
CLI::Option* AddRealOption(CLI::App& cmd, const std::string& name, double& target, const std::string& description);
// A real option with no default: `target` holds a value only when the option is given.
CLI::Option* AddOptionalRealOption(CLI::App& cmd, const std::string& name, std::optional<double>& target,
                                   const std::string& description);
// A whole-number option (an int) stored into `target`; its default shows with capture_default_str().
CLI::Option* AddWholeOption(CLI::App& cmd, const std::string& name, int& target, const std::string& description);
// A check of a whole-number option's range, read as the option reads it.
CLI::Validator WholeNumberRange(int min, int max);

// A picture size "WxH": whole numbers from 1 to maxSide each, read as whole-number options are.
bool ParsePixelSize(const std::string& text, int maxSide, int& width, int& height);
// The check of a "WxH" option, with the message every size option gives.
CLI::Validator PixelSize(int maxSide);

// The checks behind them, for a text given on the command line.
bool ParseOptionReal(const std::string& text, double& value);
bool ParseOptionWhole(const std::string& text, int& value);
