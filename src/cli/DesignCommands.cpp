// convert and materials: a magnet data file to a design file and back, and the material library.

#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "model/data/DesignConversions.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetDocument.h"
#include "model/data/Materials.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct ConvertArgs {
    std::string mag, out;
    std::optional<LengthUnit> unit;
};

void RunConvert(const ConvertArgs& a)
{
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    CheckUnitOption(a.mag, a.unit);
    std::string text, what;
    if (IsDesignFile(a.mag)) {
        const Design design = LoadMagnetOption(a.mag, std::nullopt);
        const MagnetDocument document = MagnetDocumentOfDesign(design, a.mag);
        text = FormatMagnetDocument(document);
        const std::string unit(Label(design.Unit));
        what = "magnet data file, lengths in " + unit + ": read it with --unit " + unit;
    } else {
        // The whole file, its line-data section included: a damaged one would be lost.
        const MagnetDocument document = ReadMagnetDocument(a.mag);
        const Design design = DesignOfMagnetDocument(document, a.unit.value_or(LengthUnit::Centimetre));
        // The rules of a design file are stricter than a magnet data file's (no overlaps, no
        // inner radius above the outer): refuse what would not read back.
        if (const auto problem = CheckDesign(design))
            throw InputError(a.mag + ": " +
                             (problem->Part ? "coil " + std::to_string(*problem->Part + 1) + ": " : std::string()) +
                             problem->Message + "; a design file cannot hold it");
        text = FormatDesign(design);
        what = "design file, lengths in " + std::string(Label(design.Unit));
    }
    OutputFile out;
    out.Open(a.out, "output file");
    out.Write(text);
    out.Commit();
    std::fprintf(stderr, "convert: wrote %s (%s)\n", a.out.c_str(), what.c_str());
}

// A CSV field: quoted when it holds a comma or a quote.
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void RunMaterials()
{
    std::string text = "name,family,br_T,hcj_kA_per_m,alpha_br_pct_per_K,beta_hcj_pct_per_K,max_temp_C\n";
    for (const Material& m : Materials())
        text += CsvField(m.Name) + "," + CsvField(m.Family) + "," + ShortestNumber(m.Br) + "," +
                ShortestNumber(m.HcJ) + "," + ShortestNumber(m.AlphaBr) + "," + ShortestNumber(m.BetaHcJ) + "," +
                std::to_string(m.MaxTemperature) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void AddConvertCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<ConvertArgs>();
    auto* cmd = app.add_subcommand(
        "convert", "Turn a magnet data file into a design file, or a design file into a magnet data file");
    AddMagOption(*cmd, a->mag)->required();
    cmd->add_option("--out", a->out, "The file to write: a design file from a magnet data file, and back")
        ->required();
    AddLengthUnitOption(*cmd, a->unit);
    cmd->callback([a, &work] { work = [a] { RunConvert(*a); }; });
}

void AddMaterialsCommand(CLI::App& app, CommandWork& work)
{
    auto* cmd = app.add_subcommand("materials", "Print the material library as CSV");
    cmd->callback([&work] { work = [] { RunMaterials(); }; });
}
