// import-dxf and export-dxf: designs from and to DXF sections of other drawing programs.

#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "infra/OutputFile.h"
#include "interop/DxfDesign.h"
#include "model/data/DesignFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

struct ImportDxfArgs {
    std::string dxf, out, map;
    std::optional<LengthUnit> unit;
    double chord = 1e-3;
};

void RunImportDxf(const ImportDxfArgs& a)
{
    const DxfImport in = ImportDxf(a.dxf, a.map.empty() ? std::nullopt : std::optional<std::string>(a.map), a.unit, a.chord);
    OutputFile out;
    out.Open(a.out, "design file");
    out.Write(FormatDesign(in.Result));
    out.Commit();
    for (const std::string& line : in.Report)
        std::fprintf(stderr, "import-dxf: %s\n", line.c_str());
    std::fprintf(stderr, "import-dxf: wrote %s\n", a.out.c_str());
}

struct ExportDxfArgs {
    std::string mag, out, map;
};

void RunExportDxf(const ExportDxfArgs& a)
{
    const Design design = LoadMagnetOption(a.mag, std::nullopt);
    const DxfExport drawn = ExportDxf(design);
    OutputFile dxf, map;
    dxf.Open(a.out, "DXF file");
    dxf.Write(drawn.Dxf);
    if (!a.map.empty()) {
        map.Open(a.map, "mapping file");
        map.Write(drawn.Map);
        CommitTogether({&dxf, &map});
    } else {
        dxf.Commit();
    }
    std::fprintf(stderr, "export-dxf: wrote %s (%zu parts, lengths in %s)%s\n", a.out.c_str(), design.Parts.size(),
                 std::string(Label(design.Unit)).c_str(), a.map.empty() ? "" : (" and " + a.map).c_str());
}

}  // namespace

void AddDxfCommands(CLI::App& app, CommandWork& work)
{
    {
        auto a = std::make_shared<ImportDxfArgs>();
        auto* cmd = app.add_subcommand("import-dxf", "Turn the closed regions of a DXF r-z section into a design file");
        cmd->add_option("section", a->dxf, "DXF file of the section: x is r, y is z")->required();
        cmd->add_option("--out", a->out, "Design file to write")->required();
        cmd->add_option("--map", a->map, "Mapping file: what each layer holds (else the layers' names tell)");
        cmd->add_option_function<std::string>(
               "--unit", [a](const std::string& label) { a->unit = ParseLengthUnit(label); },
               "Length unit of the drawing (default: the header's $INSUNITS)")
            ->check(CLI::IsMember({"mm", "cm", "m", "in"}).description(""))
            ->type_name("mm|cm|m|in");
        cmd->add_option("--chord", a->chord, "Largest sagitta of the chords arcs are cut into, as a fraction of the drawing's size (default 1e-3)")
            ->check(CLI::Range(1e-12, 0.5));
        cmd->callback([a, &work] { work = [a] { RunImportDxf(*a); }; });
    }
    {
        auto a = std::make_shared<ExportDxfArgs>();
        auto* cmd = app.add_subcommand("export-dxf", "Draw each part of a design as a closed polyline in a DXF file");
        AddMagOption(*cmd, a->mag)->required();
        cmd->add_option("--out", a->out, "DXF file to write")->required();
        cmd->add_option("--map", a->map, "Mapping file to write beside it, which reads the drawing back as the design");
        cmd->callback([a, &work] { work = [a] { RunExportDxf(*a); }; });
    }
}
