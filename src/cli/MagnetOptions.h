#pragma once
// --mag and --unit, as every command that reads a magnet has them: the file is a magnet data
// file or a design file (told apart by content), and --unit gives the lengths of a magnet data
// file their unit. A design file says its own unit, so --unit with one is bad usage.

#include "model/data/Design.h"
#include "model/data/Units.h"

#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}

// --mag FILE (the caller marks it required or gives it a default), and with it --set NAME=VALUE
// (repeatable): the values of the design file's parameters that LoadMagnetOption(path) uses.
CLI::Option* AddMagOption(CLI::App& cmd, std::string& path);
// The --set values given with the --mag that stores into `path` (checked: name=value).
ParameterValues ParameterSettings(const std::string& path);
// --unit mm|cm|m|in, unset unless given.
void AddLengthUnitOption(CLI::App& cmd, std::optional<LengthUnit>& unit);

// --refine K and --iron-tol T on a command that solves iron (after AddMagOption with the same
// path): LoadMagnetOption(path) sets the design's [solve] refine and iron_tol from them.
void AddIronOptions(CLI::App& cmd, std::string& path);
// The values given (0 where not), and the design with them set.
struct IronSettings {
    double Refine = 0;
    double Tolerance = 0;
};
IronSettings IronOptionsOf(const std::string& path);
void ApplyIronOptions(const IronSettings& settings, Design& design);

// --recoil: the magnets' recoil permeability solved by finite elements without iron too, as
// [solve] recoil = true in a design file.
void AddRecoilOption(CLI::App& cmd, bool& recoil);
// The design with [solve] recoil set when `recoil` is (else as it is).
Design WithRecoil(Design design, bool recoil);

// Throws CLI::ValidationError (exit status 2) when a unit is given for a design file.
void CheckUnitOption(const std::string& path, std::optional<LengthUnit> unit);
// The design of the file (a magnet data file in `unit`, centimetres when none is given), after
// CheckUnitOption, with the --set values of its parameters; its warnings (a grade above its maximum temperature) go to standard error.
Design LoadMagnetOption(const std::string& path, std::optional<LengthUnit> unit);
