/*
 * Turns a design text and a set of varied parameters into a checked plan of rows, then evaluates
 * the rows in parallel and hands them back in row order. Making the plan parses the design once,
 * to check names, parts and outputs before anything is computed. A row is evaluated by parsing the
 * same text again with its values set, so the workers share nothing but the constant plan. A row
 * whose design is refused becomes NaN values with a message and the run goes on, while a
 * cancellation ends it.
 */
#include "study/StudySweepRun.h"

#include "infra/ParallelInOrder.h"
#include "model/data/Cancelled.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"

#include <cmath>

SweepPlan MakeSweepPlan(std::string text, std::string fileName, std::vector<ParameterRange> ranges,
                        std::vector<StudyOutput> outputs, OutputQuestion question, std::size_t limit)
{
    SweepPlan plan;
    const Design design = ParseDesign(text, fileName);
    if (ranges.empty())
        throw InputError("give at least one parameter to vary");
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        bool known = false;
        for (const auto& [name, value] : design.Parameters)
            known = known || name == ranges[i].Name;
        if (!known)
            throw InputError("no parameter \"" + ranges[i].Name + "\" in " + fileName);
        for (std::size_t j = 0; j < i; ++j)
            if (ranges[i].Name == ranges[j].Name)
                throw InputError(ranges[i].Name + " is varied twice");
    }
    if (outputs.empty())
        throw InputError("give at least one output");
    // The indices count from 0 and the message from 1: in a design of four parts, index 4 is
    // refused as part 5.
    for (int m : question.Moving)
        if (m < 0 || static_cast<std::size_t>(m) >= design.Parts.size())
            throw InputError("no part " + std::to_string(m + 1) + " to move");
    CheckStudyOutputs(design, outputs, question);
    // Called for its refusal alone, and before SweepPoints, which would otherwise build a grid of
    // whatever size was asked for.
    GridSize(ranges, limit);
    // With samples = 0 the rows are the full grid.
    plan.Rows = SweepPoints(ranges, 0, 1);
    plan.Unit = design.Unit;
    // The arguments are moved from here on, so the checks that read them have to stay above.
    plan.Text = std::move(text);
    plan.FileName = std::move(fileName);
    plan.Ranges = std::move(ranges);
    plan.Outputs = std::move(outputs);
    plan.Question = std::move(question);
    return plan;
}

Design SweepRowDesign(const SweepPlan& plan, std::size_t row)
{
    // A row's value replaces one of the same name in Base.
    ParameterValues all = plan.Base;
    for (const auto& [name, value] : RowSettings(plan.Ranges, plan.Rows.at(row)))
        all[name] = value;
    return ParseDesign(plan.Text, plan.FileName, all);
}

RunOutcome EvaluateSweepRow(const SweepPlan& plan, std::size_t row, const std::atomic<bool>* cancel,
                            std::vector<double>& values, std::string& error)
{
    try {
        const Design design = SweepRowDesign(plan, row);
        RunControl control;
        control.Cancel = cancel;
        control.Threads = 1;  // the rows are the parallel work
        return EvaluateStudyOutputs(design, plan.Outputs, plan.Question, control, values);
    } catch (const Cancelled&) {
        return RunOutcome::Cancelled;
    } catch (const InputError& e) {
        // One NaN per output keeps the row as wide as the header.
        values.assign(plan.Outputs.size(), std::nan(""));
        error = e.what();
        return RunOutcome::Done;
    }
}

RunOutcome RunSweepPlan(const SweepPlan& plan, const RunControl& control, const SweepRowDone& done)
{
    struct Slot {
        std::vector<double> values;
        std::string error;
        RunOutcome outcome = RunOutcome::Done;
    };
    const int threads = RunThreadCount(control.Threads);
    std::vector<Slot> slots(static_cast<std::size_t>(ParallelInOrder::Slots(threads)));
    bool cancelled = false;
    const std::size_t total = plan.Rows.size();
    ParallelInOrder::Run(
        threads, [&](int i, int) { return static_cast<std::size_t>(i) < total; },
        [&](int i, int s) {
            Slot& slot = slots[static_cast<std::size_t>(s)];
            // Slots are reused by later rows, so an earlier row's message must go first.
            slot.error.clear();
            slot.outcome = EvaluateSweepRow(plan, static_cast<std::size_t>(i), control.Cancel, slot.values, slot.error);
        },
        [&](int i, int s) {
            const Slot& slot = slots[static_cast<std::size_t>(s)];
            if (slot.outcome == RunOutcome::Cancelled) {
                cancelled = true;
                return;
            }
            done(static_cast<std::size_t>(i), slot.values, slot.error);
            // Counted from the rows handed over: after row 2 of 8 the progress is 3/8.
            control.Report(static_cast<double>(i + 1) / static_cast<double>(total));
        },
        [&] { return cancelled || control.Cancelled(); });
    return cancelled || control.Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
}

std::string SweepCsv(const SweepPlan& plan, const std::vector<std::vector<double>>& values)
{
    std::string csv = SweepHeader(plan.Ranges, plan.Outputs, plan.Unit);
    // The shorter of the two ends the table, so values of a partial run give a partial CSV.
    for (std::size_t i = 0; i < values.size() && i < plan.Rows.size(); ++i)
        csv += SweepRow(plan.Rows[i], values[i]);
    return csv;
}
