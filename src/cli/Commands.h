#pragma once
// Each subcommand of morvantm-cli adds itself to the parser. Parsing checks the arguments and
// leaves the chosen command's work in `work` without running it. The work throws InputError for
// bad input; main turns that into "morvantm-cli: <message>" and exit status 1. A run stopped by
// Ctrl-C throws Cancelled (exit status 130).

#include <functional>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
}
enum class SolverKind;
enum class FieldUnit;

// --solver slices|exact: which coil solver the command's field values come from. The default is
// the value `solver` holds when the option is added.
void AddSolverOption(CLI::App& cmd, SolverKind& solver);
// After parsing: the exact solver for a design file when --solver is not given (the slices stay the
// default of a magnet data file).
void ExactForDesignFile(const CLI::App& cmd, const std::string& path, SolverKind& solver);
// --b-unit T|mT|G|kG (default G): the unit the command's field values are printed in (convert
// with FromGauss). Files of the pages' runs stay in gauss; a CSV header keeps its words.
void AddFieldUnitOption(CLI::App& cmd, FieldUnit& unit);

using CommandWork = std::function<void()>;

void AddReportCommand(CLI::App& app, CommandWork& work);
void AddFieldCommand(CLI::App& app, CommandWork& work);
void AddFluxCommand(CLI::App& app, CommandWork& work);
void AddFieldMapCommand(CLI::App& app, CommandWork& work);
void AddLinesCommand(CLI::App& app, CommandWork& work);
void AddLineCommand(CLI::App& app, CommandWork& work);
void AddForceCommand(CLI::App& app, CommandWork& work);
// The coils as circuits (CoilCommands.cpp).
void AddCoilCommand(CLI::App& app, CommandWork& work);
void AddInductanceCommand(CLI::App& app, CommandWork& work);
void AddConvertCommand(CLI::App& app, CommandWork& work);
void AddMaterialsCommand(CLI::App& app, CommandWork& work);
void AddDemagCommand(CLI::App& app, CommandWork& work);
// The iron's mesh over the parts, as a picture.
void AddMeshCommand(CLI::App& app, CommandWork& work);
// The field view's picture, drawn with Qt Gui alone.
void AddViewCommand(CLI::App& app, CommandWork& work);
// Other programs' formats (InteropCommands.cpp): DXF sections in and out.
void AddDxfCommands(CLI::App& app, CommandWork& work);
// Text models of a finite-element package in.
void AddFemCommand(CLI::App& app, CommandWork& work);
// The parts revolved into solids: STEP and STL.
void AddSolidCommands(CLI::App& app, CommandWork& work);
// Design studies over a design file's parameters (SweepCommand.cpp, OptimiseCommand.cpp,
// ToleranceCommand.cpp).
void AddSweepCommand(CLI::App& app, CommandWork& work);
void AddOptimiseCommand(CLI::App& app, CommandWork& work);
void AddToleranceCommand(CLI::App& app, CommandWork& work);

#include "model/data/Design.h"
#include "model/data/Cancelled.h"
#include <vector>
// Refuses --constant (not one moving coil; with iron, offsets whose steps overlap) before any work.
void CheckCoilConstantsOption(const Design& design, const std::vector<int>& moving,
                              const std::vector<double>& offsets);
