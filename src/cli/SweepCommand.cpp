// morvantm-cli sweep: the outputs of a design over a grid or a Latin hypercube of its parameters,
// one CSV row per design, rows written whole and in order as they finish.

#include "cli/Commands.h"
#include "cli/DaskRows.h"
#include "cli/RunFeedback.h"
#include "cli/StudyOptions.h"
#include "infra/FileClash.h"
#include "infra/OutputFile.h"
#include "infra/ParallelInOrder.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "study/StudySweep.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The options as typed; RunSweep checks them. An empty out means standard output, an empty shard
// the whole sweep, an empty dask a run on this machine, and samples of 0 the full grid.
struct SweepArgs {
    StudyArgs study;
    std::vector<std::string> vary;
    int samples = 0;
    unsigned long long seed = 1;
    std::string out;
    bool resume = false;
    std::string shard;
    std::string dask;
};

// Follows links, and counts a path that cannot be examined for whatever reason as absent.
bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Binary, so that the bytes compared and copied by RowsDone are exactly those in the file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole lines of an interrupted sweep's CSV; checks the header (when this slice writes one)
// and the parameters of each row against the plan.
std::size_t RowsDone(const std::string& path, const std::string& text, const std::string& header,
                     const std::vector<std::vector<double>>& rows, std::size_t first, std::string& kept)
{
    // pos stays at the start of a line and done counts the lines accepted, so the line at pos
    // belongs to rows[first + done].
    std::size_t pos = 0, done = 0;
    if (!header.empty()) {
        if (text.compare(0, header.size(), header) != 0)
            throw InputError("--resume: " + path + " is not this sweep's: its header differs from\n  " +
                             header.substr(0, header.size() - 1));
        pos = header.size();
    }
    kept = text.substr(0, pos);
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            break;  // a row cut short by the interrupt: written again
        if (first + done >= rows.size())
            throw InputError("--resume: " + path + " has more rows than the sweep");
        const std::string line = text.substr(pos, end - pos + 1);
        // The planned row without outputs, compared without its closing newline, is the beginning
        // that the line must share. Only the parameters are checked; the outputs in the file are
        // taken over as they are.
        const std::string expected = SweepRow(rows[first + done], {});
        if (line.compare(0, expected.size() - 1, expected, 0, expected.size() - 1) != 0)
            throw InputError("--resume: " + path + ": row " + std::to_string(done + 1) +
                             " was written for other parameter values");
        // The line goes in with its newline, byte for byte, so resuming does not reformat earlier
        // rows.
        kept += line;
        pos = end + 1;
        ++done;
    }
    return done;
}

void RunSweep(const SweepArgs& a)
{
    // Comes before any file is opened for writing, so a clash between --out and the design file is
    // refused while the design is still intact.
    RefuseFileClashes({{"--mag", a.study.mag}}, {{"--out", a.out}});
    const StudyInputs in = ReadStudyInputs(a.study);
    if (a.vary.empty())
        throw InputError("--vary: give at least one parameter to vary");
    std::vector<ParameterRange> ranges;
    for (const std::string& v : a.vary) {
        ranges.push_back(ParseParameterRange(v));
        // A START:STOP:STEPS with one step also has two values, so the text is searched for ".."
        // to tell the two forms apart.
        if (ranges.back().Continuous && ranges.back().Values.size() == 2 && v.find("..") != std::string::npos &&
            a.samples == 0)
            throw InputError("--vary: " + v + ": LOW..HIGH has no grid: give START:STOP:STEPS, or --samples N");
    }
    for (std::size_t i = 0; i < ranges.size(); ++i)
        CheckParameterName(in, ranges[i].Name, "--vary");
    for (std::size_t i = 0; i < ranges.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (ranges[i].Name == ranges[j].Name)
                throw InputError("--vary: " + ranges[i].Name + " is varied twice");
    // The whole plan is made in every run, whatever the shard. Shards and resumed runs fit
    // together only if they are given the same --vary, --samples and --seed, since row numbers
    // index this list.
    const std::vector<std::vector<double>> rows = SweepPoints(ranges, a.samples, a.seed);

    int shard = 1, shards = 1;
    if (!a.shard.empty())
        ParseShard(a.shard, shard, shards);
    // The slice is half open: rows first to last - 1.
    std::size_t first = 0, last = 0;
    ShardRows(rows.size(), shard, shards, first, last);
    // Only the first shard writes the header, so that the shards' files put end to end are the
    // whole sweep's.
    const std::string header = shard == 1 ? SweepHeader(ranges, in.Outputs, in.Parsed.Unit) : std::string();

    if (a.resume && a.out.empty())
        throw InputError("--resume: give the CSV to continue (--out)");
    // Rows go to FILE.partial as they finish; it replaces FILE once the sweep is whole, so that an
    // interrupted or failed run leaves FILE as it was and --resume continues from FILE.partial.
    // FILE.partial is beside the file a link leads to; a device or a FIFO gets the rows as they come.
    OutputTarget target;
    if (!a.out.empty())
        target = ResolveOutput(a.out, "--out");
    const bool streamed = !a.out.empty() && target.How == OutputTarget::Streamed;
    if (a.resume && streamed)
        throw InputError("--resume: " + a.out + " is not a regular file: there are no rows to continue from");
    const std::string partial = target.Path + ".partial";
    std::size_t done = 0;
    std::FILE* file = stdout;
    if (streamed) {
        const int fd = OpenStream(target, a.out);
        // Text still buffered for standard output goes out before the rows, which matters when
        // both lead to the same place.
        std::fflush(stdout);
        file = ::fdopen(fd, "wb");
        // A failed fdopen leaves the descriptor with the caller, so it is closed here; after
        // success fclose takes care of it.
        if (!file) {
            ::close(fd);
            throw InputError(a.out + ": cannot be created: " + std::strerror(errno));
        }
        std::fputs(header.c_str(), file);
        std::fflush(file);
    } else if (!a.out.empty()) {
        std::string kept = header;
        if (a.resume) {
            // The partial file comes first because an interrupted run leaves its rows there. With
            // FILE alone, its rows are checked and copied into a new partial file.
            const std::string from = Exists(partial) ? partial : a.out;
            if (!Exists(from))
                throw InputError("--resume: neither " + partial + " nor " + a.out + " exists");
            done = RowsDone(from, ReadAll(from), header, rows, first, kept);
        }
        // Opening with "wb" empties the partial file, so RowsDone must have read the earlier rows
        // into kept before this point.
        file = std::fopen(partial.c_str(), "wb");
        if (!file)
            throw InputError(partial + ": cannot be created: " + std::strerror(errno));
        // The partial file takes the place of FILE by rename, so it has to carry FILE's mode and
        // owner itself.
        KeepModeAndOwner(::fileno(file), target);
        // Writing kept back drops a last line that was cut short, so new rows start on a line of
        // their own.
        std::fputs(kept.c_str(), file);
        std::fflush(file);
    } else {
        std::fputs(header.c_str(), file);
    }
    // With first = 25, last = 50 and 10 rows done, work starts at row 35 and the progress at 10 of
    // 25.
    const std::size_t begin = first + done;
    const std::size_t total = last - first;

    // Lives to the end of the function, so a Ctrl-C from here on raises InterruptFlag() and the
    // finished rows are kept.
    InterruptCancels interrupt;
    StudyProgress progress("sweep", total);
    progress.Show(done);
    // Carries one row's result from the evaluating callback to the writing one; it is used again
    // for later rows.
    struct Slot {
        std::vector<double> values;
        std::string error;
        RunOutcome outcome = RunOutcome::Done;
    };
    std::size_t refused = 0;
    bool cancelled = false;
    // A row finished: written whole, in order.
    const auto write = [&](std::size_t row, const std::vector<double>& values, const std::string& error) {
        // A refused design is counted but still written, with nan outputs. Leaving it out would
        // shift later rows against the plan and break --resume.
        if (!error.empty()) {
            ++refused;
            if (a.study.verbose)
                progress.Line("sweep: design " + std::to_string(row + 1) + ": " + error);
        }
        std::fputs(SweepRow(rows[row], values).c_str(), file);
        // Flushed after each row, so a run that is killed leaves its finished rows for --resume.
        std::fflush(file);
        progress.Show(row + 1 - first);
    };
    if (!a.dask.empty()) {
        std::vector<std::string> names;
        for (const ParameterRange& r : ranges)
            names.push_back(r.Name);
        // The Dask run hands its rows to the same write callback, so counting, flushing and
        // progress do not differ; false from it counts as cancelled.
        cancelled = !RunRowsOnDask(a.dask, in, names, rows, begin, last, write, InterruptFlag());
    } else {
        std::vector<Slot> slots(static_cast<std::size_t>(ParallelInOrder::Slots(RunThreadCount(a.study.threads))));
        // The callbacks say in turn whether row i exists, evaluate it into slot s, take the result
        // in order, and tell whether to stop. i counts from 0 at begin.
        ParallelInOrder::Run(
            RunThreadCount(a.study.threads),
            [&](int i, int) { return begin + static_cast<std::size_t>(i) < last; },
            [&](int i, int s) {
                Slot& slot = slots[static_cast<std::size_t>(s)];
                // EvaluateStudyRow leaves error alone on success, so a message from the slot's
                // previous row would otherwise mark this one as refused.
                slot.error.clear();
                slot.outcome = EvaluateStudyRow(in, RowSettings(ranges, rows[begin + static_cast<std::size_t>(i)]),
                                                &InterruptFlag(), slot.values, slot.error);
            },
            [&](int i, int s) {
                Slot& slot = slots[static_cast<std::size_t>(s)];
                // A cancelled row has no outputs to write. Leaving it out keeps the file a plain
                // run of finished rows, which is what RowsDone expects.
                if (slot.outcome == RunOutcome::Cancelled) {
                    cancelled = true;
                    return;
                }
                write(begin + static_cast<std::size_t>(i), slot.values, slot.error);
            },
            [&] { return cancelled || InterruptFlag().load(); });
    }
    // The flag is read as well because Ctrl-C may come after the last row was taken; the sweep
    // then counts as cancelled and FILE is not replaced.
    const bool whole = !cancelled && !InterruptFlag().load();
    // Closed before the rename so that FILE only ever receives a finished file. Standard output is
    // not this function's to close.
    if (file != stdout && std::fclose(file) != 0)
        throw InputError((streamed ? a.out : partial) + ": cannot be written: " + std::strerror(errno));
    if (refused)
        progress.Line("sweep: " + std::to_string(refused) + " of the designs were refused (their outputs nan)" +
                      (a.study.verbose ? "" : "; -v says why"));
    if (!whole) {
        if (!a.out.empty() && !streamed)
            throw Cancelled("cancelled; the rows done are in " + partial + ": --resume continues the sweep");
        ThrowCancelled();
    }
    // Both names are in one directory, so the rename replaces FILE in a single step, and only for
    // a whole sweep.
    if (!a.out.empty() && !streamed && std::rename(partial.c_str(), target.Path.c_str()) != 0)
        throw InputError(a.out + ": cannot be written: " + std::strerror(errno));
}

}  // namespace

void AddSweepCommand(CLI::App& app, CommandWork& work)
{
    // The options keep references to these fields and the work runs after this function has
    // returned, so the shared pointer captured below keeps them alive.
    auto a = std::make_shared<SweepArgs>();
    auto* cmd = app.add_subcommand(
        "sweep", "The outputs of a design file over a grid or a Latin hypercube of its parameters, as CSV");
    AddStudyOptions(*cmd, a->study);
    cmd->add_option("--vary", a->vary,
                    "A parameter and its values (repeatable): name=START:STOP:STEPS (STEPS + 1 values), "
                    "name=a,b,c, or with --samples name=LOW..HIGH")
        ->type_name("NAME=VALUES")
        ->allow_extra_args(false)
        ->required();
    cmd->add_option("--samples", a->samples, "Latin-hypercube samples instead of the full grid")
        ->check(CLI::Range(1, 100000000));
    cmd->add_option("--seed", a->seed, "Seed of the samples (default 1)");
    cmd->add_option("--out", a->out, "CSV file (default: standard output)");
    cmd->add_flag("--resume", a->resume, "Continue an interrupted sweep from its CSV (--out)");
    cmd->add_option("--shard", a->shard, "Run slice i of n (from 1): the slices' CSVs put end to end are the whole sweep")
        ->type_name("i/n");
    cmd->add_option("--dask", a->dask,
                    "Compute the rows on the dask.distributed scheduler at ADDRESS (tcp://HOST:8786), whose "
                    "workers have the Python module; the same CSV as a run here")
        ->type_name("ADDRESS");
    // Parsing only stores the work; the sweep runs when the caller invokes it, after every option
    // has been read. work itself must outlive the parse.
    cmd->callback([a, &work] { work = [a] { RunSweep(*a); }; });
}
