// import-dxf and export-dxf: designs from and to DXF sections of other drawing programs.

#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "interop/DxfDesign.h"
#include "interop/FemModel.h"
#include "interop/SolidExport.h"
#include "model/data/DesignFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// An empty `map` means no mapping file, and an unset `unit` leaves the choice to the drawing's
// header.
struct ImportDxfArgs {
    std::string dxf, out, map;
    std::optional<LengthUnit> unit;
    // Relative to the drawing's size: at 1e-3, a drawing of size 200 allows a sagitta of 0.2.
    double chord = 1e-3;
};

// The drawing is converted before the output file is opened, so a section that ImportDxf refuses
// by throwing ends the command with no output begun.
void RunImportDxf(const ImportDxfArgs& a)
{
    RefuseFileClashes({{"section", a.dxf}, {"--map", a.map}}, {{"--out", a.out}});
    // ImportDxf takes a missing mapping file as an empty optional, so the empty string of an
    // option not given is translated here.
    const DxfImport in = ImportDxf(a.dxf, a.map.empty() ? std::nullopt : std::optional<std::string>(a.map), a.unit, a.chord);
    OutputFile out;
    out.Open(a.out, "design file");
    out.Write(FormatDesign(in.Result));
    out.Commit();
    // Printed after the commit, so these notes describe a design file that has been written. They
    // go to stderr, as does the closing line.
    for (const std::string& line : in.Report)
        std::fprintf(stderr, "import-dxf: %s\n", line.c_str());
    std::fprintf(stderr, "import-dxf: wrote %s\n", a.out.c_str());
}

struct ExportDxfArgs {
    std::string mag, out, map;
};

// Draws the design once and takes both texts from that one result, so the drawing and its mapping
// belong together.
void RunExportDxf(const ExportDxfArgs& a)
{
    // The mapping file is an output here, while import-dxf lists it among its inputs.
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}, {"--map", a.map}});
    const Design design = LoadMagnetOption(a.mag, std::nullopt);
    const DxfExport drawn = ExportDxf(design);
    // `map` stays unopened when --map is not given, and the drawing is then committed alone.
    OutputFile dxf, map;
    dxf.Open(a.out, "DXF file");
    dxf.Write(drawn.Dxf);
    if (!a.map.empty()) {
        map.Open(a.map, "mapping file");
        map.Write(drawn.Map);
        // Both texts are written before either file is committed, so an error thrown while opening
        // or writing the mapping comes before the drawing is put in place.
        CommitTogether({&dxf, &map});
    } else {
        dxf.Commit();
    }
    std::fprintf(stderr, "export-dxf: wrote %s (%zu parts, lengths in %s)%s\n", a.out.c_str(), design.Parts.size(),
                 std::string(Label(design.Unit)).c_str(), a.map.empty() ? "" : (" and " + a.map).c_str());
}

// One set of arguments serves both export-step and export-stl; the format is passed separately.
struct SolidArgs {
    std::string mag, out;
    double angle = 360;
};

// `format` selects both the conversion and the wording of the file's kind, while `command` is just
// the prefix of the closing message.
void RunSolids(const SolidArgs& a, SolidFormat format, const char* command)
{
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    const Design design = LoadMagnetOption(a.mag, std::nullopt);
    // The whole solid file is built in memory first, so a failed conversion throws before the
    // output is opened.
    const std::string bytes = SolidsOf(design, a.angle, format);
    OutputFile out;
    out.Open(a.out, format == SolidFormat::Step ? "STEP file" : "STL file");
    out.Write(bytes);
    out.Commit();
    std::fprintf(stderr, "%s: wrote %s (%zu solids, lengths in %s, revolved by %g degrees)\n", command, a.out.c_str(),
                 design.Parts.size(), std::string(Label(design.Unit)).c_str(), a.angle);
}

// Registers one solid export. `name` is kept as a bare pointer in the stored work, so it must
// outlive the run; the string literals passed below do.
void AddSolidCommand(CLI::App& app, CommandWork& work, const char* name, SolidFormat format, const char* what)
{
    // The parser writes the options into this object after the function has returned. The callback
    // and the work it stores each hold a share, which keeps it alive until the run.
    auto a = std::make_shared<SolidArgs>();
    auto* cmd = app.add_subcommand(name, what);
    AddMagOption(*cmd, a->mag)->required();
    cmd->add_option("--out", a->out, format == SolidFormat::Step ? "STEP file to write" : "STL file to write")->required();
    // The range rejects zero and negative angles, which would sweep no solid, and anything beyond
    // one full turn.
    cmd->add_option("--angle", a->angle, "Degrees the sections are revolved by (default 360; less for a cut-away)")
        ->check(CLI::Range(1e-6, 360.0));
    cmd->callback([a, &work, format, name] { work = [a, format, name] { RunSolids(*a, format, name); }; });
}

struct ImportFemArgs {
    std::string fem, out;
};

// Follows the same order as import-dxf: convert, write, commit, then report. The model is the sole
// source, with no unit or mapping option.
void RunImportFem(const ImportFemArgs& a)
{
    RefuseFileClashes({{"model", a.fem}}, {{"--out", a.out}});
    const FemImport in = ImportFem(a.fem);
    OutputFile out;
    out.Open(a.out, "design file");
    out.Write(FormatDesign(in.Result));
    out.Commit();
    for (const std::string& line : in.Report)
        std::fprintf(stderr, "import-fem: %s\n", line.c_str());
    std::fprintf(stderr, "import-fem: wrote %s (%zu parts)\n", a.out.c_str(), in.Result.Parts.size());
}

}  // namespace

void AddFemCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<ImportFemArgs>();
    auto* cmd = app.add_subcommand("import-fem",
                                   "Turn an axisymmetric magnetostatic text model (.fem) into a design file");
    cmd->add_option("model", a->fem, "The model's .fem file")->required();
    cmd->add_option("--out", a->out, "Design file to write")->required();
    // Parsing stores the work without running it. `work` is held by reference and must still exist
    // when the parser runs this callback.
    cmd->callback([a, &work] { work = [a] { RunImportFem(*a); }; });
}

// The two commands differ in name, format and help text; their options and checks come from the
// shared helper.
void AddSolidCommands(CLI::App& app, CommandWork& work)
{
    AddSolidCommand(app, work, "export-step", SolidFormat::Step,
                    "Revolve each part into a named solid and write them as STEP (through the mesher's plugin)");
    AddSolidCommand(app, work, "export-stl", SolidFormat::Stl,
                    "Revolve each part into a solid and write its surface as STL, one solid per part");
}

void AddDxfCommands(CLI::App& app, CommandWork& work)
{
    {
        // Each block has its own argument object, so the two commands share no option values.
        auto a = std::make_shared<ImportDxfArgs>();
        auto* cmd = app.add_subcommand("import-dxf", "Turn the closed regions of a DXF r-z section into a design file");
        cmd->add_option("section", a->dxf, "DXF file of the section: x is r, y is z")->required();
        cmd->add_option("--out", a->out, "Design file to write")->required();
        cmd->add_option("--map", a->map, "Mapping file: what each layer holds (else the layers' names tell)");
        // Goes through a function because the label must be turned into a LengthUnit. The
        // membership check runs first, so ParseLengthUnit sees one of the four labels; without
        // --unit the function is not called and the optional stays empty. The blank description
        // keeps the help from listing the set a second time beside the type name.
        cmd->add_option_function<std::string>(
               "--unit", [a](const std::string& label) { a->unit = ParseLengthUnit(label); },
               "Length unit of the drawing (default: the header's $INSUNITS)")
            ->check(CLI::IsMember({"mm", "cm", "m", "in"}).description(""))
            ->type_name("mm|cm|m|in");
        // The lower bound keeps zero out, since no finite number of chords follows an arc exactly.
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
