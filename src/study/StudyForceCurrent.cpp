/*
 * Sweeps the current of one coil at a fixed offset and collects the axial force on the moving
 * parts. After one check of the whole request, each current gets its own copy of the design and a
 * one-offset force question, so no result depends on the current before it. The forces come back
 * in the order of the currents, which is what the CSV writer pairs them by.
 */
#include "study/StudyForceCurrent.h"

#include "infra/CsvText.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"
#include "study/StudyForce.h"

#include <cmath>

namespace {

// The part must be a coil, or std::get throws; CheckForceAgainstCurrent settles that before the
// sweep.
Design WithCurrent(const Design& design, int coil, double current)
{
    Design d = design;
    std::get<CoilPart>(d.Parts[static_cast<std::size_t>(coil)]).Current = current;
    return d;
}

}  // namespace

void CheckForceAgainstCurrent(const Design& design, SolverKind solver, const std::vector<int>& moving, int coil,
                              double offset, const std::vector<double>& currents)
{
    if (coil < 0 || static_cast<std::size_t>(coil) >= design.Parts.size() ||
        KindOf(design.Parts[static_cast<std::size_t>(coil)]) != PartKind::Coil)
        throw InputError("the current swept must be a coil's: " +
                         (coil >= 0 && static_cast<std::size_t>(coil) < design.Parts.size()
                              ? PartLabel(design, static_cast<std::size_t>(coil)) + " is no coil"
                              : "no part " + std::to_string(coil + 1)));
    if (currents.empty() || currents.size() > 10000)
        throw InputError("give 1 to 10000 currents");
    for (double i : currents)
        if (!std::isfinite(i))
            throw InputError("the currents must be finite numbers");
    // Checked once before the sweep, as the designs differ in nothing but the coil's current.
    ForceQuestion q;
    q.Moving = moving;
    q.Offsets = {offset};
    CheckForceQuestion(design, solver, q);
}

RunOutcome StudyForceAgainstCurrent(const Design& design, SolverKind solver, const std::vector<int>& moving, int coil,
                                    double offset, const std::vector<double>& currents, const RunControl& control,
                                    std::vector<double>& fz)
{
    CheckForceAgainstCurrent(design, solver, moving, coil, offset, currents);
    fz.clear();
    // Stiffness stays off, so with iron each current needs the force at the offset itself and not
    // at the four difference steps as well.
    ForceQuestion q;
    q.Moving = moving;
    q.Offsets = {offset};
    for (std::size_t k = 0; k < currents.size(); ++k) {
        if (control.Cancelled())
            return RunOutcome::Cancelled;
        RunControl one = control;
        const double n = static_cast<double>(currents.size());
        // Maps one curve's progress into the sweep: with 4 currents, the second one half done
        // reports (1 + 0.5) / 4 = 0.375.
        if (control.Progress)
            one.Progress = [&control, k, n](double f) { control.Progress((static_cast<double>(k) + f) / n); };
        ForceAnswer answer;
        if (StudyForce(WithCurrent(design, coil, currents[k]), solver, q, one, answer) != RunOutcome::Done)
            return RunOutcome::Cancelled;
        fz.push_back(answer.Fz.at(0));
        control.Report(static_cast<double>(k + 1) / n);
    }
    return RunOutcome::Done;
}

std::string ForceCurrentCsv(const std::vector<double>& currents, const std::vector<double>& fz)
{
    std::string csv = "I,Fz\n";
    // Stops at the shorter list, so a cancelled sweep gives rows for the currents it finished.
    for (std::size_t k = 0; k < currents.size() && k < fz.size(); ++k)
        AppendCsvRow(csv, {currents[k], fz[k]});
    return csv;
}
