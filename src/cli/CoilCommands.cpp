// coil and inductance: a design's coils as circuits, and the force command's constants.

#include "analysis/CoilCircuit.h"
#include "analysis/CoilInductance.h"
#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "cli/RunFeedback.h"
#include "infra/CsvText.h"
#include "infra/OutputFile.h"
#include "model/data/InputError.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A name as a CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvName(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Cell(const std::optional<double>& v) { return v ? ShortestNumber(*v) : std::string(); }

void Write(const std::string& text, const std::string& outName, const char* command, const std::string& what)
{
    OutputFile out;
    if (outName.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    out.Open(outName, "output file");
    out.Write(text);
    out.Commit();
    std::fprintf(stderr, "%s: wrote %s (%s)\n", command, outName.c_str(), what.c_str());
}

struct CoilArgs {
    std::string mag, out;
    std::optional<LengthUnit> unit;
};

void RunCoil(const CoilArgs& a)
{
    const Design design = LoadMagnetOption(a.mag, a.unit);
    if (inductance::CoilIndices(design).empty())
        throw InputError(a.mag + ": the design has no coil");
    std::vector<std::string> notes;
    std::vector<CoilCircuitRow> rows;
    RunInterruptible("coil", false, [&](RunControl&) {
        rows = CoilCircuits(design, notes);
        return RunOutcome::Done;
    });
    std::string text =
        "part,name,turns,resistance_ohm,mass_g,current_A,power_W,current_density_A_per_mm2,flux_linkage_Wb,"
        "self_inductance_H\n";
    for (const CoilCircuitRow& r : rows) {
        const WindingFigures& w = r.Winding;
        text += std::to_string(r.Part + 1) + "," + CsvName(r.Name) + "," + ShortestNumber(r.Turns) + "," +
                Cell(w.Resistance) + "," + Cell(w.Mass ? std::optional<double>(*w.Mass * 1e3) : std::nullopt) + "," +
                ShortestNumber(r.Current) + "," + Cell(w.Power) + "," + Cell(w.CurrentDensity) + "," +
                ShortestNumber(r.FluxLinkage) + "," + Cell(r.SelfInductance) + "\n";
    }
    for (const std::string& note : notes)
        std::fprintf(stderr, "coil: %s\n", note.c_str());
    Write(text, a.out, "coil", std::to_string(rows.size()) + (rows.size() == 1 ? " coil" : " coils"));
}

void RunInductance(const CoilArgs& a)
{
    const Design design = LoadMagnetOption(a.mag, a.unit);
    const std::vector<int> coils = inductance::CoilIndices(design);
    if (coils.empty())
        throw InputError(a.mag + ": the design has no coil");
    std::vector<std::vector<double>> m;
    RunInterruptible("inductance", false, [&](RunControl&) {
        m = CoilInductances(design);
        return RunOutcome::Done;
    });
    std::string text;
    for (std::size_t i = 0; i < coils.size(); ++i) {
        const auto& c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[i])]);
        text += (i ? "," : "") + CsvName(c.Name.empty() ? "coil " + std::to_string(coils[i] + 1) : c.Name);
    }
    text += "\n";
    for (const auto& row : m) {
        for (std::size_t j = 0; j < row.size(); ++j)
            text += (j ? "," : "") + ShortestNumber(row[j]);
        text += "\n";
    }
    Write(text, a.out, "inductance", std::to_string(coils.size()) + (coils.size() == 1 ? " coil" : " coils"));
}

void AddCoilOptions(CLI::App& cmd, CoilArgs& a)
{
    AddMagOption(cmd, a.mag)->required();
    AddLengthUnitOption(cmd, a.unit);
    cmd.add_option("--out", a.out, "Write the CSV to this file instead of standard output");
}

}  // namespace

void CheckCoilConstantsOption(const Design& design, const std::vector<int>& moving)
{
    try {
        CheckCoilConstants(design, moving);
    } catch (const InputError& e) {
        throw InputError(std::string("--constant: ") + e.what());
    }
}

std::string WithCoilConstants(const std::string& csv, const Design& design, const std::vector<int>& moving,
                              const std::vector<double>& offsets)
{
    std::vector<CoilConstants> k;
    try {
        for (const double dz : offsets)
            k.push_back(CoilConstantsAt(design, moving, dz));
    } catch (const InputError& e) {
        throw InputError(std::string("--constant: ") + e.what());
    }
    std::string out;
    std::size_t start = 0, row = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        out += csv.substr(start, end - start);
        if (row == 0)
            out += ",kF_N_per_A,ke_V_s_per_m";
        else if (row - 1 < k.size())
            out += "," + ShortestNumber(k[row - 1].KF) + "," + ShortestNumber(k[row - 1].KE);
        out += "\n";
        ++row;
        start = end == std::string::npos ? csv.size() : end + 1;
    }
    return out;
}

void AddCoilCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<CoilArgs>();
    auto* cmd = app.add_subcommand(
        "coil", "The coils as circuits, one CSV row each: resistance, mass, power, current density, flux linkage "
                "and self-inductance (SI)");
    AddCoilOptions(*cmd, *a);
    cmd->callback([a, &work] { work = [a] { RunCoil(*a); }; });
}

void AddInductanceCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<CoilArgs>();
    auto* cmd = app.add_subcommand("inductance", "The inductance matrix of the coils in henries, as CSV under a "
                                                 "header of their names");
    AddCoilOptions(*cmd, *a);
    cmd->callback([a, &work] { work = [a] { RunInductance(*a); }; });
}
