/*
 * Turns a study's command line into checked inputs and then evaluates its designs one at a time.
 * AddStudyOptions fills a StudyArgs, ReadStudyInputs reads and parses the design file once from
 * it, and EvaluateStudyRow parses the kept text again for each row with that row's parameters laid
 * over the base ones. Evaluation only reads the StudyInputs and writes to the caller's values and
 * error, so rows can share one set of inputs. StudyProgress holds its state without a lock, so its
 * calls must not overlap.
 */
#include "cli/StudyOptions.h"

#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/Cancelled.h"
#include "study/StudyTolerance.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Seconds on a clock that never steps back, so a change of the system time cannot upset the ETA;
// only differences between two calls mean anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "1,3-5": part numbers from 1, as the force command's --moving; indices from 0.
std::vector<int> MovingParts(const std::string& text, std::size_t parts)
{
    std::vector<int> moving;
    if (text.empty())
        return moving;
    std::size_t start = 0;
    // The test is <= so that a trailing comma, as in "1,", still yields an empty last item, which
    // number() refuses. After the last item start is size + 1 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        auto number = [&](const std::string& s) {
            // Nine digits at most keep atoi within an int. A second dash fails here too: "1-2-3"
            // leaves "2-3" as its upper end.
            if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9)
                throw InputError("--moving: expected part numbers and ranges such as 1,3-5, found \"" + text + "\"");
            return std::atoi(s.c_str());
        };
        const int lo = number(item.substr(0, dash));
        const int hi = dash == std::string::npos ? lo : number(item.substr(dash + 1));
        if (lo > hi)
            throw InputError("--moving: the range " + item + " runs backwards");
        // With lo <= hi already known, testing the two ends covers the whole range.
        if (lo < 1 || static_cast<std::size_t>(hi) > parts)
            throw InputError("--moving: no part " + std::to_string(lo < 1 ? lo : hi) + " (the design has " +
                             std::to_string(parts) + " parts)");
        // "1,3-5" gives the indices 0, 2, 3, 4.
        for (int i = lo; i <= hi; ++i)
            moving.push_back(i - 1);
        start = comma + 1;
    }
    return moving;
}

}  // namespace

void AddStudyOptions(CLI::App& cmd, StudyArgs& a, bool outputsRequired)
{
    AddMagOption(cmd, a.mag)->required();
    AddIronOptions(cmd, a.mag);
    // Without allow_extra_args(false) a vector option would go on taking the words after its
    // value.
    auto* out = cmd.add_option("--output", a.outputs,
                               "An output (repeatable): force, stiffness, B@r,z, Br@r,z, Bz@r,z, B_mean@r0,z0,r1,z1, "
                               "B_uniformity@r0,z0,r1,z1, flux@r,z, demag_margin, kF, L[@N], R[@N], volume, mass")
                    ->type_name("NAME[@AT]")
                    ->allow_extra_args(false);
    if (outputsRequired)
        out->required();
    cmd.add_option("--moving", a.moving, "The moving parts, numbered from 1 (e.g. 2 or 1,3-5): for force, stiffness, kF");
    cmd.add_option("--dz", a.dz, "The moving parts' offset along z, in the design's unit (default 0)");
    AddSolverOption(cmd, a.solver);
    cmd.add_option("--threads", a.threads, "Designs computed at once (default: one per core)")
        ->check(CLI::Range(0, 1024));
    cmd.add_flag("-v,--verbose", a.verbose, "Report each refused design on standard error");
}

StudyInputs ReadStudyInputs(const StudyArgs& a)
{
    StudyInputs in;
    if (!IsDesignFile(a.mag))
        throw InputError("--mag: " + a.mag + " is not a design file: a study varies a design file's [parameters]");
    in.FileName = a.mag;
    in.Text = ReadDesignText(a.mag);
    in.Base = ParameterSettings(a.mag);
    // Parsed with the --set values in place, so the checks below see the design that the rows
    // start from.
    in.Parsed = ParseDesign(in.Text, a.mag, in.Base);
    in.Iron = IronOptionsOf(a.mag);
    ApplyIronOptions(in.Iron, in.Parsed);
    if (!std::isfinite(a.dz))
        throw InputError("--dz: expected a finite number");
    for (const std::string& o : a.outputs)
        in.Outputs.push_back(ParseStudyOutput(o));
    // The part count comes from the parsed design, so --moving can only be checked after the
    // parse.
    in.Question.Moving = MovingParts(a.moving, in.Parsed.Parts.size());
    in.Question.Offset = a.dz;
    in.Question.Solver = a.solver;
    CheckStudyOutputs(in.Parsed, in.Outputs, in.Question);
    return in;
}

void CheckParameterName(const StudyInputs& in, const std::string& name, const std::string& what)
{
    // Names passed over are collected on the way, so a failed search can list them in its message.
    std::string known;
    for (const auto& [p, value] : in.Parsed.Parameters) {
        if (p == name)
            return;
        known += (known.empty() ? "" : ", ") + p;
    }
    throw InputError(what + ": no parameter \"" + name + "\" in " + in.FileName + " (" +
                     (known.empty() ? std::string("it has no [parameters]") : "parameters: " + known) + ")");
}

// Sets error only when the design is refused and never clears it, so a caller that reuses the
// string must empty it first.
RunOutcome EvaluateStudyRow(const StudyInputs& in, const ParameterValues& set, const std::atomic<bool>* cancel,
                            std::vector<double>& values, std::string& error, double remanenceScale)
{
    // The row's values win over the --set ones: a base of a=1, b=2 with a row b=5 is evaluated at
    // a=1, b=5.
    ParameterValues all = in.Base;
    for (const auto& [name, value] : set)
        all[name] = value;
    try {
        Design design = ParseDesign(in.Text, in.FileName, all);
        ApplyIronOptions(in.Iron, design);
        RunControl control;
        control.Cancel = cancel;
        // One thread per design, since the study commands already run several designs at once.
        control.Threads = 1;
        return EvaluateScaledOutputs(design, in.Outputs, in.Question, control, remanenceScale, values);
    } catch (const Cancelled&) {
        return RunOutcome::Cancelled;
    } catch (const InputError& e) {
        // A refused design still gives one value per output, so its CSV row keeps all its columns.
        values.assign(in.Outputs.size(), std::nan(""));
        error = e.what();
        return RunOutcome::Done;
    }
}

StudyProgress::StudyProgress(const char* label, std::size_t total)
    : m_label(label), m_total(total), m_on(isatty(2) != 0), m_start(Now())
{
}

StudyProgress::~StudyProgress()
{
    if (m_on && m_shown)
        std::fprintf(stderr, "\r\033[K");
}

void StudyProgress::Show(std::size_t done)
{
    if (!m_on)
        return;
    const double now = Now();
    // Draws at most every 0.1 s, but the last design is always drawn. m_last starts at -1, so the
    // first call is not held back.
    if (done < m_total && now - m_last < 0.1)
        return;
    m_last = now;
    const double elapsed = now - m_start;
    const double fraction = m_total ? static_cast<double>(done) / static_cast<double>(m_total) : 1;
    const int width = 30;
    const int filled = static_cast<int>(fraction * width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(width, '.');
    std::string eta = "--:--";
    if (done > 0) {
        // Mean time per finished design times the designs left: 25 of 100 done in 10 s gives 10 /
        // 25 * 75 = 30, shown as 0:30.
        const long s = std::lround(elapsed / static_cast<double>(done) * static_cast<double>(m_total - done));
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
        eta = text;
    }
    std::fprintf(stderr, "\r\033[K%s [%s] %zu/%zu designs, %d%%, ETA %s", m_label, bar.c_str(), done, m_total,
                 static_cast<int>(fraction * 100), eta.c_str());
    std::fflush(stderr);
    m_shown = true;
}

void StudyProgress::Line(const std::string& line)
{
    if (m_on && m_shown)
        std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "%s\n", line.c_str());
    // Lifts the 0.1 s limit, so the next Show draws the bar again under the new line.
    m_last = -1;
}
