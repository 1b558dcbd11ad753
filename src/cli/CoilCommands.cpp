// coil and inductance: a design's coils as circuits, and the force command's constants.

#include "analysis/CoilCircuit.h"
#include "analysis/CoilInductance.h"
#include "cli/NumberGuards.h"
#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "cli/RunFeedback.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "model/data/InputError.h"
#include "study/StudyCoilConstants.h"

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
    // An inner quote is doubled, as CSV readers expect: the name 5" coil, A is written as "5""
    // coil, A".
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// An absent value gives an empty cell, so that a figure not known can be told from a true 0.
std::string Cell(const std::optional<double>& v) { return v ? ShortestNumber(*v) : std::string(); }

// Shared by the coil and inductance commands. Only coil offers the option that sets incremental,
// so it stays false for the other.
struct CoilArgs {
    std::string mag, out;
    std::optional<LengthUnit> unit;
    bool incremental = false;
    bool verbose = false;
};

void RunCoil(const CoilArgs& a)
{
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    const Design design = LoadMagnetOption(a.mag, a.unit);
    // Refused here, before the output is opened, rather than answered with a table that has only a
    // header.
    if (inductance::CoilIndices(design).empty())
        throw InputError(a.mag + ": the design has no coil");
    std::vector<std::string> notes;
    std::vector<CoilCircuitRow> rows;
    // The output file is opened first: an unwritable one is refused before any work, and a
    // cancelled run leaves an earlier one as it was.
    OutputFile out;
    if (!a.out.empty())
        out.Open(a.out, "output file");
    // The rows and notes come back through the captures. CoilCircuits returns no outcome of its
    // own, so the control is asked afterwards whether it was cancelled; rows from a cancelled run
    // are not used.
    RunInterruptible(
        "coil", true,
        [&](RunControl& control) {
            rows = CoilCircuits(design, notes, a.incremental, control);
            return control.Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
        },
        a.verbose);
    std::string text =
        "part,name,turns,resistance_ohm,mass_g,current_A,power_W,current_density_A_per_mm2,flux_linkage_Wb,"
        "self_inductance_H";
    // The header and the rows below test the same flag. Both must change together, or the columns
    // would no longer line up.
    text += a.incremental ? ",incremental_inductance_H\n" : "\n";
    for (const CoilCircuitRow& r : rows) {
        const WindingFigures& w = r.Winding;
        // Zero stands for an absent figure in the finite check only; in the CSV the same figure
        // becomes an empty cell.
        const auto value = [](const std::optional<double>& v) { return v.value_or(0.0); };
        RequireFinite("coil", "part " + std::to_string(r.Part + 1),
                      {{"resistance", value(w.Resistance)}, {"mass", value(w.Mass)}, {"power", value(w.Power)},
                       {"current density", value(w.CurrentDensity)}, {"flux linkage", r.FluxLinkage},
                       {"self-inductance", value(r.SelfInductance)},
                       {"incremental inductance", value(r.IncrementalInductance)}});
        // Parts are numbered from 1 in the output, so index 0 is part 1. The mass is held in
        // kilograms and written in grams, 0.25 becoming 250; an absent mass must stay absent,
        // hence the test before the multiplication.
        text += std::to_string(r.Part + 1) + "," + CsvName(r.Name) + "," + ShortestNumber(r.Turns) + "," +
                Cell(w.Resistance) + "," + Cell(w.Mass ? std::optional<double>(*w.Mass * 1e3) : std::nullopt) + "," +
                ShortestNumber(r.Current) + "," + Cell(w.Power) + "," + Cell(w.CurrentDensity) + "," +
                ShortestNumber(r.FluxLinkage) + "," + Cell(r.SelfInductance) +
                (a.incremental ? "," + Cell(r.IncrementalInductance) : std::string()) + "\n";
    }
    // Written to standard error, so that the notes do not mix with a CSV on standard output.
    for (const std::string& note : notes)
        std::fprintf(stderr, "coil: %s\n", note.c_str());
    Deliver(text, out, a.out, "coil", std::to_string(rows.size()) + (rows.size() == 1 ? " coil" : " coils"));
}

void RunInductance(const CoilArgs& a)
{
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    const Design design = LoadMagnetOption(a.mag, a.unit);
    // These are indices into the design's parts, not a count of coils: a magnet followed by two
    // coils gives 1 and 2.
    const std::vector<int> coils = inductance::CoilIndices(design);
    if (coils.empty())
        throw InputError(a.mag + ": the design has no coil");
    std::vector<std::vector<double>> m;
    OutputFile out;
    if (!a.out.empty())
        out.Open(a.out, "output file");
    RunInterruptible(
        "inductance", true,
        [&](RunControl& control) {
            m = CoilInductances(design, control);
            return control.Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
        },
        a.verbose);
    std::string text;
    for (std::size_t i = 0; i < coils.size(); ++i) {
        // The index came from CoilIndices, so the part does hold a coil; for any other kind
        // std::get would throw.
        const auto& c = std::get<CoilPart>(design.Parts[static_cast<std::size_t>(coils[i])]);
        // A nameless coil is called by its part number in the design, not by its place among the
        // coils: index 2 becomes "coil 3" even if it is the first coil.
        text += (i ? "," : "") + CsvName(c.Name.empty() ? "coil " + std::to_string(coils[i] + 1) : c.Name);
    }
    text += "\n";
    for (std::size_t i = 0; i < m.size(); ++i) {
        const auto& row = m[i];
        for (std::size_t j = 0; j < row.size(); ++j) {
            // The row and column in the message are places in the matrix, counted from 1, and not
            // part numbers.
            RequireFinite("inductance", "row " + std::to_string(i + 1) + ", column " + std::to_string(j + 1),
                          {{"the inductance", row[j]}});
            text += (j ? "," : "") + ShortestNumber(row[j]);
        }
        text += "\n";
    }
    Deliver(text, out, a.out, "inductance", std::to_string(coils.size()) + (coils.size() == 1 ? " coil" : " coils"));
}

// The options keep references to the fields of a, so it must live until parsing is over; both
// callers hold it in a shared pointer that their work shares.
void AddCoilOptions(CLI::App& cmd, CoilArgs& a)
{
    AddMagOption(cmd, a.mag)->required();
    AddIronOptions(cmd, a.mag);
    AddLengthUnitOption(cmd, a.unit);
    cmd.add_option("--out", a.out, "Write the CSV to this file instead of standard output");
    AddVerboseOption(cmd, a.verbose);
}

}  // namespace

void CheckCoilConstantsOption(const Design& design, const std::vector<int>& moving,
                              const std::vector<double>& offsets)
{
    // The check is written for any caller and names no option. The prefix tells the user of the
    // force command which one to change; other exceptions pass through as they are.
    try {
        CheckStudyCoilConstants(design, moving, offsets);
    } catch (const InputError& e) {
        throw InputError(std::string("--constant: ") + e.what());
    }
}

void AddCoilCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<CoilArgs>();
    auto* cmd = app.add_subcommand(
        "coil", "The coils as circuits, one CSV row each: resistance, mass, power, current density, flux linkage "
                "and self-inductance (SI)");
    AddCoilOptions(*cmd, *a);
    cmd->add_flag("--incremental", a->incremental,
                  "Add the column incremental_inductance_H, dlambda/dI at the coil's current (with iron a "
                  "central difference of two more solves; without iron the self-inductance)");
    // Runs nothing yet: the work is stored for later, with its own share of the arguments.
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
