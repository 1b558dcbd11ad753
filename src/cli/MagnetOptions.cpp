/*
 * Registers the magnet options on a command and later turns what was typed into a Design.
 * Registration keeps the values of --set and of the iron options in two tables keyed by the
 * address of the caller's path string, and LoadMagnetOption looks them up by that address. The
 * string given to it must therefore be the registered object itself: a copy with the same text
 * finds nothing. One mutex guards both tables.
 */
#include "cli/MagnetOptions.h"

#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetDocument.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The --set values of each command's --mag, found again by the address of its path: every
// command that reads a design gets --set where it gets --mag. The option owns its values; the
// table only looks at them, and forgets those of parsers that are gone.
std::mutex g_setsMutex;
// Hands out the table itself, so a caller holds g_setsMutex for as long as it uses the reference.
std::map<const std::string*, std::weak_ptr<std::vector<std::string>>>& Sets()
{
    static std::map<const std::string*, std::weak_ptr<std::vector<std::string>>> sets;
    return sets;
}

// The iron options of each command that solves iron, found again as --set is.
using IronOptions = IronSettings;
std::map<const std::string*, std::weak_ptr<IronOptions>>& Irons()
{
    static std::map<const std::string*, std::weak_ptr<IronOptions>> irons;
    return irons;
}

}  // namespace

void AddIronOptions(CLI::App& cmd, std::string& path)
{
    auto options = std::make_shared<IronOptions>();
    {
        const std::lock_guard<std::mutex> lock(g_setsMutex);
        // Entries of destroyed parsers go first, so that a later string at a reused address does
        // not meet old values. erase returns the next iterator, which is why the loop header does
        // not advance.
        for (auto it = Irons().begin(); it != Irons().end();)
            it = it->second.expired() ? Irons().erase(it) : std::next(it);
        Irons()[&path] = options;
    }
    // Both options write into the one shared object, but only the callback of --refine holds a
    // share of it. Without that capture the two references would dangle once this function
    // returns.
    cmd.add_option("--refine", options->Refine,
                   "Divide the iron mesh's element sizes by K (" + RoundTripNumber(kMinRefine) + " to " +
                       RoundTripNumber(kMaxRefine) + "; 2 takes about four times the triangles); the design's [solve] refine otherwise")
        ->type_name("K")
        ->check(CLI::Range(kMinRefine, kMaxRefine))
        ->each([options](const std::string&) {});  // the option keeps its values alive
    cmd.add_option("--iron-tol", options->Tolerance,
                   "Refine the iron mesh by twos until two meshes' fields agree within T (tesla); -v reports the change")
        ->type_name("T")
        ->check(CLI::PositiveNumber);
}

// Returns a copy. An unregistered path or an expired entry gives zeros, which ApplyIronOptions
// reads as not given.
IronSettings IronOptionsOf(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_setsMutex);
    const auto found = Irons().find(&path);
    if (found != Irons().end())
        if (const auto iron = found->second.lock())
            return *iron;
    return {};
}

void ApplyIronOptions(const IronSettings& settings, Design& design)
{
    if (settings.Refine > 0)
        design.Refine = settings.Refine;
    if (settings.Tolerance > 0)
        design.IronTolerance = settings.Tolerance;
}

CLI::Option* AddMagOption(CLI::App& cmd, std::string& path)
{
    auto sets = std::make_shared<std::vector<std::string>>();
    {
        const std::lock_guard<std::mutex> lock(g_setsMutex);
        // The same sweep as in AddIronOptions, for the --set table.
        for (auto it = Sets().begin(); it != Sets().end();)
            it = it->second.expired() ? Sets().erase(it) : std::next(it);
        Sets()[&path] = sets;
    }
    CLI::Option* mag = cmd.add_option("--mag", path, "Magnet data file or design file");
    // Each --set takes exactly one value; a vector option would otherwise go on to take the words
    // after it.
    cmd.add_option("--set", *sets, "A value for a parameter of the design file's [parameters] (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->each([sets](const std::string&) {});  // the option keeps its values alive
    return mag;
}

ParameterValues ParameterSettings(const std::string& path)
{
    // The lock covers the lookup alone; the shared pointer taken there keeps the values alive
    // while they are parsed.
    std::shared_ptr<std::vector<std::string>> sets;
    {
        const std::lock_guard<std::mutex> lock(g_setsMutex);
        const auto found = Sets().find(&path);
        if (found != Sets().end())
            sets = found->second.lock();
    }
    ParameterValues values;
    if (sets)
        for (const std::string& text : *sets) {
            const auto [name, value] = ParseParameterSetting(text, "--set");
            // A name given twice keeps its last value: g=1 and then g=2 leaves 2.
            values[name] = value;
        }
    return values;
}

void AddLengthUnitOption(CLI::App& cmd, std::optional<LengthUnit>& unit)
{
    cmd.add_option_function<std::string>(
           "--unit", [&unit](const std::string& label) { unit = ParseLengthUnit(label); },
           "Length unit of a magnet data file (default cm); a design file gives its own")
        ->check(CLI::IsMember({"mm", "cm", "m", "in"}).description(""))
        ->type_name("mm|cm|m|in");
}

void CheckUnitOption(const std::string& path, std::optional<LengthUnit> unit)
{
    // Without --unit the file is not looked at here.
    if (unit && IsDesignFile(path))
        throw CLI::ValidationError("--unit", path + " is a design file, which gives its own length unit");
}

Design LoadMagnetOption(const std::string& path, std::optional<LengthUnit> unit)
{
    CheckUnitOption(path, unit);
    const ParameterValues set = ParameterSettings(path);
    Design design;
    if (set.empty()) {
        design = LoadDesignOrMagnetFile(path, unit);
    } else {
        if (!IsDesignFile(path))
            throw InputError("--set: " + path + " is not a design file: only a design file has [parameters]");
        // The unit is not passed on: CheckUnitOption has already refused one for a design file.
        design = ParseDesign(ReadDesignText(path), path, set);
    }
    // Comes after loading, so that the command line wins over the file, and before the warnings,
    // so that they are drawn from the final design.
    ApplyIronOptions(IronOptionsOf(path), design);
    for (const std::string& warning : DesignWarnings(design))
        std::fprintf(stderr, "morvantm-cli: warning: %s: %s\n", path.c_str(), warning.c_str());
    return design;
}

void AddRecoilOption(CLI::App& cmd, bool& recoil)
{
    cmd.add_flag("--recoil", recoil,
                 "Solve the magnets' recoil permeability (their grade's or mu_r) by finite elements, without iron too");
}

Design WithRecoil(Design design, bool recoil)
{
    // The flag can switch the setting on but not off: a design that already asks for recoil keeps
    // it.
    design.Recoil = design.Recoil || recoil;
    return design;
}
