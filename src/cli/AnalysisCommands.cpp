// line and force: the field along a segment and the axial force between parts, as CSV.

#include "infra/ParallelInOrder.h"
#include "analysis/AxialForce.h"
#include "model/parts/Parts.h"
#include "analysis/CsvOutput.h"
#include "analysis/Demagnetisation.h"
#include "analysis/EdgeCircle.h"
#include "analysis/IrreversibleLoss.h"
#include "analysis/FieldAlongLine.h"
#include "analysis/PartForce.h"
#include "analysis/PartForceCurve.h"
#include "study/StudyCoilConstants.h"
#include "study/StudyForce.h"
#include "cli/Commands.h"
#include "cli/MagnetOptions.h"
#include "cli/NumberGuards.h"
#include "cli/RunFeedback.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/MagnetReader.h"
#include "model/data/TokenReader.h"
#include "model/data/Units.h"
#include "infra/CsvText.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// As for the line's points (kMaxLinePoints), a bound on the offsets asked for.
constexpr int kMaxOffsetSteps = 1000000;

// The text between the separators; `parts` pieces exactly.
bool Split(const std::string& text, char separator, std::size_t parts, std::vector<std::string>& out)
{
    // The pieces stay in out even when their count is wrong, and ParseCoilList relies on that: it
    // looks at the size after a false result. Empty pieces count too, so "1,,2" gives three and an
    // empty text gives one.
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return out.size() == parts;
}

// "R,Z"
bool ParsePoint(const std::string& text, double& r, double& z)
{
    std::vector<std::string> p;
    // Split comes first, so both pieces exist when they are read; "1,2,3" has three pieces and is
    // refused there.
    return Split(text, ',', 2, p) && ParseReal(p[0], r) && ParseReal(p[1], z);
}

// "FROM:TO:N"
struct OffsetRange {
    double from = 0, to = 0;
    // Counts intervals, not points: N steps make N+1 offsets.
    int steps = 0;
};

bool ParseOffsets(const std::string& text, OffsetRange& range)
{
    std::vector<std::string> p;
    return Split(text, ':', 3, p) && ParseReal(p[0], range.from) && ParseReal(p[1], range.to) &&
           ParseInt(p[2], range.steps);
}

// "1,3-5": coil numbers and ranges of them, as written (checked against the magnet later).
bool ParseCoilList(const std::string& text, std::vector<std::pair<int, int>>& ranges)
{
    // Plain digits only, at least one. "-3" splits into an empty piece and "3", and the empty
    // piece is refused here.
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    std::vector<std::string> items;
    // No text splits into 0 pieces, so the result is always false and is ignored; only the pieces
    // are wanted.
    Split(text, ',', 0, items);
    ranges.clear();
    for (const std::string& item : items) {
        std::vector<std::string> ends;
        // For "1,3-5" the item "1" is one piece and gives the pair (1, 1), while "3-5" is two
        // pieces and gives (3, 5). "1-2-3" makes three and is refused. A backward range such as
        // "5-3" passes here, because RunForce refuses it with a message of its own.
        if (Split(item, '-', 1, ends)) {
            int n = 0;
            if (!digits(item) || !ParseInt(item, n))
                return false;
            ranges.emplace_back(n, n);
        } else if (ends.size() == 2) {
            int lo = 0, hi = 0;
            if (!digits(ends[0]) || !digits(ends[1]) || !ParseInt(ends[0], lo) || !ParseInt(ends[1], hi))
                return false;
            ranges.emplace_back(lo, hi);
        } else {
            return false;
        }
    }
    return true;
}

// Builds a validator in CLI11's convention: an empty string accepts the text, any other is the
// error shown. The parser is a plain function pointer, so the lambdas handed in cannot capture;
// they parse into throwaway values, and the Run functions parse the same text again for use.
CLI::Validator Checked(bool (*parse)(const std::string&), const std::string& expected)
{
    return CLI::Validator(
        [parse, expected](std::string& text) -> std::string {
            return parse(text) ? std::string() : "expected " + expected + ", found " + QuoteToken(text);
        },
        "");
}

CLI::Validator PointValue()
{
    return Checked(
        [](const std::string& t) {
            double r, z;
            return ParsePoint(t, r, z);
        },
        "R,Z (two finite numbers separated by a comma)");
}

CLI::Validator WholeNumberValue()
{
    return Checked(
        [](const std::string& t) {
            int n;
            return ParseInt(t, n);
        },
        "a whole number");
}

CLI::Validator OffsetsValue()
{
    return Checked(
        [](const std::string& t) {
            OffsetRange range;
            return ParseOffsets(t, range);
        },
        "FROM:TO:N (two finite numbers and a whole number separated by colons)");
}

CLI::Validator CoilListValue()
{
    return Checked(
        [](const std::string& t) {
            std::vector<std::pair<int, int>> ranges;
            return ParseCoilList(t, ranges);
        },
        "coil numbers and ranges separated by commas, such as 2 or 1,3-5");
}

// ---- line

struct LineArgs {
    std::string mag, from, to, out;
    // Kept as text, so that the help can show the default and an error can quote what was typed.
    std::string n = "101";
    SolverKind solver = SolverKind::Exact;
    FieldUnit unit = FieldUnit::Gauss;
    std::optional<LengthUnit> length;
    bool gradient = false;
    bool verbose = false;
    bool recoil = false;
};

void RunLine(const LineArgs& a)
{
    // Stands before the output is opened, so that an --out naming the magnet file is refused while
    // that file is still untouched.
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    SegmentInput segment;
    ParsePoint(a.from, segment.R1, segment.Z1);  // checked by the options' validators
    ParsePoint(a.to, segment.R2, segment.Z2);
    ParseInt(a.n, segment.Points);
    // The validator has only established that this is a whole number; its range is judged here.
    // Both ends are points of the line, hence the minimum of 2.
    if (segment.Points < 2)
        throw InputError("--n: a line needs at least 2 points, found " + a.n);
    if (segment.Points > kMaxLinePoints)
        throw InputError("--n: at most " + std::to_string(kMaxLinePoints) + " points, found " + a.n);
    CheckSegment(segment);

    const InterruptCancels interrupt;  // across the solve of any iron and the line
    const Design design = WithRecoil(LoadMagnetOption(a.mag, a.length), a.recoil);
    // These checks need the loaded design, which is why they cannot sit in the options'
    // validators. Each coordinate is passed with its option's name, so that a message can point at
    // the right end of the segment.
    CheckPointOption(design, "--from", segment.R1);
    CheckPointOption(design, "--from", segment.Z1);
    CheckPointOption(design, "--to", segment.R2);
    CheckPointOption(design, "--to", segment.Z2);
    const FieldEvaluator field = PreparedField(design, a.solver, EvalPath::Fast, "line", a.verbose);
    if (a.gradient)
        field.Gradient(segment.R1, segment.Z1);  // refused before any work when the solver has none
    OutputFile out;
    if (!a.out.empty())
        out.Open(a.out, "output file");

    // The CSV goes out in blocks as the points come, so that ten million points take no more
    // memory than a few blocks; a failed or cancelled run leaves an --out file as it was.
    constexpr std::size_t kBlock = 1 << 20;
    std::string text = a.gradient ? "s,r,z,Br,Bz,B,dBr_dr,dBr_dz,dBz_dr,dBz_dz\n" : "s,r,z,Br,Bz,B\n";
    // The buffer is sent as soon as a row brings it to kBlock, so it runs over by at most that one
    // row; the extra room is there for it.
    text.reserve(kBlock + 512);
    // Blocks sent to standard output cannot be taken back if a later point fails. Those for --out
    // go to the output object, which puts the file in place only at Commit. Clearing the text lets
    // the next block reuse the buffer.
    const auto send = [&] {
        if (a.out.empty())
            std::fwrite(text.data(), 1, text.size(), stdout);
        else
            out.Write(text);
        text.clear();
    };
    // Built from the evaluator's own design and magnet, so that points are compared with the edges
    // the field was computed from.
    EdgeTally edges(field.GetDesign(), field.GetMagnet());
    std::size_t written = 0;
    // Called by FieldAlongSegment with n samples at a time. Each row is checked before it is
    // appended, so a value that is not finite is reported with its point and does not enter the
    // CSV.
    const auto take = [&](const LineSample* block, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            const LineSample& p = block[k];
            // The field in the unit asked for; the header keeps its words.
            const FieldSample b = FromGauss(p.B, a.unit);
            const std::string at = PointText(p.R, p.Z);
            RequireFinite("line", at, {{"Br", b.Br}, {"Bz", b.Bz}, {"B", b.Bmag}});
            if (a.gradient) {
                // The gradient is worked out here, point by point, outside FieldAlongSegment's own
                // loop. Without this look at the flag an interrupt would have to wait for the rest
                // of the block.
                if (InterruptFlag().load())
                    ThrowCancelled();
                const FieldGradient g = field.Gradient(p.R, p.Z);
                RequireFinite("line", at, {{"dBr_dr", g.dBr_dr}, {"dBr_dz", g.dBr_dz}, {"dBz_dr", g.dBz_dr},
                                           {"dBz_dz", g.dBz_dz}});
                // The gradient comes in gauss per length unit, and one factor per component
                // converts it just as it does the field; position and length stay as they are.
                AppendCsvRow(text, {p.S, p.R, p.Z, b.Br, b.Bz, b.Bmag, FromGauss(g.dBr_dr, a.unit),
                                    FromGauss(g.dBr_dz, a.unit), FromGauss(g.dBz_dr, a.unit),
                                    FromGauss(g.dBz_dz, a.unit)});
            } else {
                AppendCsvRow(text, {p.S, p.R, p.Z, b.Br, b.Bz, b.Bmag});
            }
            edges.Add(p.R, p.Z);
            if (text.size() >= kBlock)
                send();
        }
        written += n;
    };
    RunInterruptible("line", true,
                     [&](RunControl& control) { return FieldAlongSegment(field, segment, control, take); });
    // Sends the rows left below a full block. Without it the end of the CSV would be missing, and
    // a short line would give no output at all.
    send();
    if (a.out.empty()) {
        std::fflush(stdout);
    } else {
        // Must follow the last send: until here an earlier file of that name is unchanged, and
        // afterwards nothing more can be added.
        out.Commit();
        std::fprintf(stderr, "line: wrote %s (%zu points)\n", a.out.c_str(), written);
    }
    // Notes go to standard error, so that a CSV piped from standard output holds nothing but rows.
    std::fputs(edges.Notes("line", written, a.gradient).c_str(), stderr);
}

// ---- force

struct ForceArgs {
    // An empty dz means that the option was not given. RunForce then computes one row at offset 0
    // and leaves --dz out of its messages.
    std::string mag, moving, dz, out;
    std::optional<LengthUnit> unit;
    SolverKind solver = SolverKind::Exact;
    bool stiffness = false;
    bool constant = false;
    bool verbose = false;
    bool recoil = false;
};

void RunForce(const ForceArgs& a)
{
    RefuseFileClashes({{"--mag", a.mag}}, {{"--out", a.out}});
    std::vector<std::pair<int, int>> ranges;
    ParseCoilList(a.moving, ranges);  // checked by the option's validator
    std::vector<double> offsets{0.0};
    if (!a.dz.empty()) {
        OffsetRange range;
        ParseOffsets(a.dz, range);
        // The parser accepts zero and negative counts, so they are stopped here, before the list
        // of offsets is built. The upper bound limits that list to 1000001 entries.
        if (range.steps < 1)
            throw InputError("--dz: N must be at least 1, found " + std::to_string(range.steps));
        if (range.steps > kMaxOffsetSteps)
            throw InputError("--dz: N must be at most " + std::to_string(kMaxOffsetSteps) + ", found " +
                             std::to_string(range.steps));
        // N steps give N+1 offsets with both ends included: 0:10:5 makes 0, 2, 4, 6, 8, 10.
        offsets = EvenOffsets(range.from, range.to, range.steps);
    }

    const Design design = WithRecoil(LoadMagnetOption(a.mag, a.unit), a.recoil);
    // Part numbers from 1 in the list, indices from 0 in the model.
    std::vector<int> moving;
    // Overlapping entries are passed on as written: "1,1-2" gives the indices 0, 0, 1. Judging the
    // finished list is left to CheckForceQuestion.
    for (const auto& [lo, hi] : ranges) {
        if (lo > hi)
            throw InputError("--moving: the range " + std::to_string(lo) + "-" + std::to_string(hi) +
                             " runs backwards");
        // Only the number at fault is passed on, not the whole range. With 4 parts, "3-2000000000"
        // adds the single index 1999999999 instead of filling memory with two billion entries;
        // "0-2" adds -1.
        if (lo < 1 || hi > static_cast<int>(design.Parts.size())) {
            moving.push_back((lo < 1 ? lo : hi) - 1);  // the checks name it
            continue;
        }
        for (int i = lo; i <= hi; ++i)
            moving.push_back(i - 1);
    }
    ForceQuestion question;
    question.Moving = moving;
    question.Offsets = offsets;
    question.Stiffness = a.stiffness;
    // The check knows the question but not the command line, so its refusal is turned here into an
    // input error that begins with the option's name.
    try {
        CheckForceQuestion(design, a.solver, question);
    } catch (const ForceRefused& e) {
        // The option at fault is named; a single row at dz 0 has no --dz to name.
        const char* option = e.Input == ForceInput::Moving ? "--moving: " : a.dz.empty() ? "" : "--dz: ";
        throw InputError(option + std::string(e.what()));
    }
    // Asked before the output is opened and the forces are solved, so that a list without coil
    // constants does not cost a whole run first.
    if (a.constant)
        CheckCoilConstantsOption(design, moving, offsets);
    OutputFile out;
    // Opened ahead of the run, so that an unwritable path is reported at once rather than after a
    // long solve.
    if (!a.out.empty())
        out.Open(a.out, "output file");
    ForceAnswer answer;
    CoilConstantsAnswer constants;
    if (a.verbose) {
        const int threads = RunThreadCount(0);
        std::fprintf(stderr, "force: %d %s, one per core this process may run on\n", threads,
                     threads == 1 ? "thread" : "threads");
    }
    RunInterruptible(
        "force", true,
        [&](RunControl& control) {
            // Without --constant the one study has the whole progress scale to itself.
            if (!a.constant)
                return StudyForce(design, a.solver, question, control, answer);
            // With --constant two studies run in turn and share the scale: the forces fill 0 to
            // 0.5 and the constants 0.5 to 1. A fraction of 0.6 is thus shown as 0.3 in the first
            // study and as 0.8 in the second. The copy keeps the rest of the control, and its
            // wrappers refer to the original, which outlives both studies.
            RunControl half = control;
            // Wrapped only when a progress function is set: a wrapper around an empty one would
            // look callable and fail when called.
            if (control.Progress)
                half.Progress = [&control](double f) { control.Progress(0.5 * f); };
            // A cancelled first study ends the run here, since constants without their forces
            // would leave the table half filled.
            if (StudyForce(design, a.solver, question, half, answer) != RunOutcome::Done)
                return RunOutcome::Cancelled;
            if (control.Progress)
                half.Progress = [&control](double f) { control.Progress(0.5 + 0.5 * f); };
            return StudyCoilConstants(design, a.solver, moving, offsets, half, constants);
        },
        a.verbose);
    // The whole answer is checked before any text is made, so a bad value at the last offset still
    // leaves the output without a single row.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string at = "dz " + ShortestNumber(offsets[i]);
        RequireFinite("force", at, {{"Fz", answer.Fz[i]}});
        // An infinite kz without iron is the stiffness where edges meet at contact (noted below).
        if (a.stiffness && !(answer.HasKr && std::isinf(answer.Kz[i])))
            RequireFinite("force", at, {{"kz", answer.Kz[i]}, {answer.HasKr ? "kr" : "kz_error",
                                                                answer.HasKr ? answer.Kz[i] : answer.KzError[i]}});
    }
    std::string text;
    if (!a.stiffness) {
        text = ForceCsv(offsets, answer.Fz);
    } else if (answer.HasKr) {
        // kz = -dFz/dz from the fixed field's gradient over the moving currents; kr = -kz / 2.
        text = "dz,Fz,kz,kr\n";
        // For fixed currents the axial and the two radial stiffnesses add up to zero, so kr needs
        // no computation of its own: kz = 8 gives kr = -4, and 8 - 4 - 4 = 0.
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // An infinite kz stays in its row, with kr infinite and of the opposite sign; the note
            // on standard error explains it to the reader of the CSV.
            AppendCsvRow(text, {offsets[i], answer.Fz[i], answer.Kz[i], -answer.Kz[i] / 2});
            if (std::isinf(answer.Kz[i]))
                std::fprintf(stderr,
                             "force: note: at dz %s a moving part's current edge meets a fixed part's (magnets of one "
                             "radius face to face): the stiffness grows as the logarithm of the gap and is infinite "
                             "at contact\n",
                             ShortestNumber(offsets[i]).c_str());
        }
    } else {
        // With iron: kz by differences of forces solved again, with the estimate of its error.
        text = "dz,Fz,kz,kz_error\n";
        for (std::size_t i = 0; i < offsets.size(); ++i)
            AppendCsvRow(text, {offsets[i], answer.Fz[i], answer.Kz[i], answer.KzError[i]});
        // One step serves all offsets, so a single note after the rows is enough.
        std::fprintf(stderr,
                     "force: note: kz is the central difference of the forces at dz -/+ %s (the %s solved again "
                     "at each), kz_error the difference from the step twice as long; %s\n",
                     ShortestNumber(answer.KzStep).c_str(), HasIron(design) ? "iron" : "magnets' recoil",
                     answer.KrNote.c_str());
    }
    if (a.constant) {
        // Adds to the finished text, so it works alike for each of the three tables above and must
        // come after the choice between them.
        text = WithConstantColumns(text, constants);
        if (constants.Iron)
            std::fprintf(stderr,
                         "force: note: with iron kF is the central difference of the forces at the coil's current "
                         "-/+ %s A and ke that of its flux linkage at dz -/+ %s (the iron solved again at each)\n",
                         ShortestNumber(constants.CurrentStep).c_str(), ShortestNumber(constants.ZStep).c_str());
    }
    // The text is handed over in one piece, after the run and all checks; up to here nothing has
    // been written to the output.
    Deliver(text, out, a.out, "force", std::to_string(offsets.size()) + (offsets.size() == 1 ? " offset" : " offsets"));
}

}  // namespace

void AddLineCommand(CLI::App& app, CommandWork& work)
{
    // The options write into this object while the command line is parsed, and the work reads it
    // after this function has returned. Shared ownership keeps it alive for both; a local would
    // leave them with dangling references.
    auto a = std::make_shared<LineArgs>();
    auto* cmd = app.add_subcommand("line", "The field at evenly spaced points of a segment, as CSV: s,r,z,Br,Bz,B");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    AddLengthUnitOption(*cmd, a->length);
    cmd->add_option("--from", a->from, "First point of the segment")->check(PointValue())->type_name("R,Z")->required();
    cmd->add_option("--to", a->to, "Last point of the segment")->check(PointValue())->type_name("R,Z")->required();
    cmd->add_option("--n", a->n, "Number of points, both ends included (at least 2)")
        ->check(WholeNumberValue())
        ->type_name("N")
        ->capture_default_str();
    AddSolverOption(*cmd, a->solver);
    AddFieldUnitOption(*cmd, a->unit);
    cmd->add_flag("--gradient", a->gradient,
                  "Add the columns dBr_dr,dBr_dz,dBz_dr,dBz_dz (field unit per length unit; exact solver only)");
    cmd->add_option("--out", a->out, "Write the CSV to this file instead of standard output");
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);
    // The callback does not run the command but stores it in work, so the computation starts only
    // when the holder of work calls it. The work takes its own share of the arguments, while work
    // itself is held by reference and must outlive the parsing.
    cmd->callback([a, &work] { work = [a] { RunLine(*a); }; });
}

void AddForceCommand(CLI::App& app, CommandWork& work)
{
    auto a = std::make_shared<ForceArgs>();
    auto* cmd = app.add_subcommand(
        "force", "The axial force on the moving parts from the others, in newtons along +z, as CSV: dz,Fz");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    cmd->add_option("--moving", a->moving, "The parts that move, numbered from 1 in file order: such as 2 or 1,3-5")
        ->check(CoilListValue())
        ->type_name("LIST")
        ->required();
    // No default is captured here: the help text tells of the single row at 0, and RunForce
    // recognises the missing option by its empty text.
    cmd->add_option("--dz", a->dz,
                    "Shift the moving parts along z by N+1 evenly spaced offsets from FROM to TO (default: one "
                    "row at 0)")
        ->check(OffsetsValue())
        ->type_name("FROM:TO:N");
    AddLengthUnitOption(*cmd, a->unit);
    cmd->add_flag("--stiffness", a->stiffness,
                  "Add the columns kz = -dFz/dz (N per length unit, from the field's gradient; exact solver only) "
                  "and kr = -kz/2");
    cmd->add_flag("--constant", a->constant,
                  "Add the columns kF_N_per_A (dFz/dI) and ke_V_s_per_m (dlambda/dz) of the one moving coil "
                  "(with iron by differences of solves)");
    AddSolverOption(*cmd, a->solver);
    cmd->add_option("--out", a->out, "Write the CSV to this file instead of standard output");
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);
    cmd->callback([a, &work] { work = [a] { RunForce(*a); }; });
}

void AddDemagCommand(CLI::App& app, CommandWork& work)
{
    // Local to this function, as the work is written inline below; the shared pointer keeps the
    // arguments alive after the return.
    struct Args {
        std::string mag, out;
        std::string n = "64";
        SolverKind solver = SolverKind::Exact;
        std::optional<LengthUnit> length;
        bool verbose = false;
        bool recoil = false;
        std::string exposure;
    };
    auto a = std::make_shared<Args>();
    auto* cmd = app.add_subcommand(
        "demag", "Each magnet's worst demagnetisation margin HcJ + H.M/|M| and the fraction of it below zero, as CSV");
    AddMagOption(*cmd, a->mag)->required();
    AddIronOptions(*cmd, a->mag);
    AddLengthUnitOption(*cmd, a->length);
    cmd->add_option("--n", a->n, "Cells along r and along z of each magnet's grid (1 to 4096)")
        ->check(WholeNumberValue())
        ->type_name("N")
        ->capture_default_str();
    AddSolverOption(*cmd, a->solver);
    cmd->add_option("--out", a->out, "Write the CSV to this file instead of standard output");
    AddVerboseOption(*cmd, a->verbose);
    AddRecoilOption(*cmd, a->recoil);
    // This option has no validator. Its text is first judged by ParseExposure when the work runs,
    // so a malformed one is reported then and not during parsing.
    cmd->add_option("--exposure", a->exposure,
                    "Expose the assembly at TEMP degrees C (and its coils at these currents, A, in part order) and "
                    "write each magnet's irreversible loss: the cells past the knee HcJ(T), the flux lost at 20 C")
        ->type_name("TEMP[,I...]");
    cmd->callback([a, &work] {
        work = [a] {
            RefuseFileClashes({{"--mag", a->mag}}, {{"--out", a->out}});
            int n = 0;
            // The validator has already accepted the text as a whole number, so the result is not
            // looked at; the range is a separate question, answered next.
            ParseInt(a->n, n);
            if (n < 1 || n > 4096)
                throw InputError("--n: a grid of 1 to 4096 cells a side, found " + a->n);
            // This command does not go through RunInterruptible. The guard covers everything from
            // loading to the grid, and the flag is read by hand once the rows are there.
            const InterruptCancels interrupt;
            if (!a->exposure.empty()) {
                // Parsed before the magnet is loaded, so that a mistake in the option is reported
                // without any solving.
                const Exposure exposure = ParseExposure(a->exposure);
                const Design design = WithRecoil(LoadMagnetOption(a->mag, a->length), a->recoil);
                OutputFile out;
                if (!a->out.empty())
                    out.Open(a->out, "output file");
                // Takes a function that makes a field from a design, not one ready field, so that
                // it can ask for the field of a design other than the one loaded.
                const std::vector<LossRow> rows = IrreversibleLoss(design, exposure, n, [&](const Design& d) {
                    return PreparedField(d, a->solver, EvalPath::Fast, "demag", a->verbose);
                });
                // After an interrupt the rows may be incomplete. Throwing before Deliver keeps
                // them out of the output and leaves an earlier --out file as it was.
                if (InterruptFlag().load())
                    ThrowCancelled();
                Deliver(LossCsv(rows), out, a->out, "demag", std::to_string(rows.size()) + " magnets");
                return;
            }
            const FieldEvaluator field = PreparedField(WithRecoil(LoadMagnetOption(a->mag, a->length), a->recoil), a->solver, EvalPath::Fast, "demag",
                                                     a->verbose);
            OutputFile out;
            if (!a->out.empty())
                out.Open(a->out, "output file");
            const std::vector<DemagRow> rows = Demagnetisation(field, n);
            if (InterruptFlag().load())
                ThrowCancelled();
            // A part without an HcJ has no margin and no negative fraction. Zero takes their place
            // in this check alone, so that meaningless values cannot fail the run; H along M is
            // checked in every row.
            for (const DemagRow& row : rows)
                RequireFinite("demag", "part " + row.Part + " " + PointText(row.R, row.Z),
                              {{"H along M", row.HAlongM}, {"the margin", row.HcJ ? row.Margin : 0.0},
                               {"the negative fraction", row.HcJ ? row.NegativeFraction : 0.0}});
            Deliver(DemagCsv(rows), out, a->out, "demag", std::to_string(rows.size()) + " magnets");
        };
    });
}
