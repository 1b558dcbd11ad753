#include "cli/MagnetOptions.h"

#include "model/data/DesignFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>

CLI::Option* AddMagOption(CLI::App& cmd, std::string& path)
{
    return cmd.add_option("--mag", path, "Magnet data file or design file");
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
    if (unit && IsDesignFile(path))
        throw CLI::ValidationError("--unit", path + " is a design file, which gives its own length unit");
}

Design LoadMagnetOption(const std::string& path, std::optional<LengthUnit> unit)
{
    CheckUnitOption(path, unit);
    Design design = LoadDesignOrMagnetFile(path, unit);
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
    design.Recoil = design.Recoil || recoil;
    return design;
}
