/*
 * Computes a range of study rows by running an embedded Python program as a child process and
 * talking to it over two pipes. The study's fixed settings travel as arguments and the rows as
 * lines on the child's standard input, which is closed to mark their end. Result lines come back
 * in whatever order the batches finish, are parsed, and wait in a map until the rows before them
 * have been handed on. The order of closing the pipe ends matters, because both sides recognise
 * the end of data by it.
 */
#include "cli/DaskRows.h"

#include "model/data/InputError.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so the client runs
// with our environment.
extern char** environ;

namespace {

// The client. Arguments: address, design file, moving parts (from 0, comma-separated), dz, solver,
// parameter names (comma-separated), the count of --set values and their name/value pairs, then the
// outputs. Standard input: "index value..." per row; standard output: "index ok value..." or
// "index err words", values as float.hex(), as each batch finishes.
constexpr const char* kClient = R"PY(
import sys


def compute(batch, design, names, outputs, moving, dz, solver):
    import morvantm
    out = []
    for i, values in batch:
        try:
            d = design.with_params(**dict(zip(names, values))) if names else design
            v = morvantm.outputs(d, outputs, moving=moving, dz=dz, solver=solver)
            out.append(f"{i} ok " + " ".join(float(x).hex() for x in v) + "\n")
        except ValueError as e:
            out.append(f"{i} err " + " ".join(str(e).split()) + "\n")
    return out


def main():
    address, path, moving, dz, solver, names = sys.argv[1:7]
    count, k, base = int(sys.argv[7]), 8, {}
    for _ in range(count):
        base[sys.argv[k]] = float.fromhex(sys.argv[k + 1])
        k += 2
    outputs = sys.argv[k:]
    names = names.split(",") if names else []
    moving = [int(m) for m in moving.split(",")] if moving else None
    rows = []
    for line in sys.stdin:
        fields = line.split()
        rows.append((int(fields[0]), [float.fromhex(x) for x in fields[1:]]))
    try:
        from dask.distributed import Client, as_completed
    except ImportError:
        sys.exit("morvantm-cli: --dask needs dask.distributed (Debian: apt-get install python3-distributed)")
    import morvantm
    design = morvantm.Design.load(path)
    if base:
        design = design.with_params(**base)
    try:
        client = Client(address, timeout=30)
    except Exception as e:
        sys.exit(f"morvantm-cli: --dask: cannot reach the scheduler at {address}: {e}")
    with client:
        workers = max(1, len(client.scheduler_info()["workers"]))
        # A design takes about a millisecond: eight batches per worker outweigh a task's own cost.
        per = max(1, -(-len(rows) // (8 * workers)))
        batches = [rows[i:i + per] for i in range(0, len(rows), per)]
        futures = client.map(compute, batches, design=design, names=names, outputs=outputs, moving=moving,
                             dz=float.fromhex(dz), solver=solver, pure=False)
        try:
            for future in as_completed(futures):
                sys.stdout.write("".join(future.result()))
                sys.stdout.flush()
        except BrokenPipeError:
            sys.exit(1)  # the command has stopped reading: it says why


main()
)PY";

// Without a precision, %a prints the double exactly, so Python's float.fromhex restores the same
// bits: 1.5 becomes 0x1.8p+0. The longest finite value, such as -0x1.fffffffffffffp-1022, takes 24
// characters and fits the buffer.
std::string Hex(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Writes all of `text` to `fd`; false when the reader went away.
bool WriteAll(int fd, const std::string& text)
{
    // A client that died must not kill us with SIGPIPE: its end is reported below.
    struct sigaction ignore {}, previous {};
    // While SIGPIPE is ignored, writing to a closed pipe fails with EPIPE instead. The setting
    // belongs to the whole process, so the previous one is put back before returning.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    std::size_t at = 0;
    bool ok = true;
    // A pipe may accept part of the text, so `at` moves on by what was taken and the rest is
    // offered again.
    while (at < text.size()) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

}  // namespace

// An empty range succeeds without starting a client. `done` runs on the calling thread, inside the
// read loop, so a slow callback also delays reading and the check of `cancel`.
bool RunRowsOnDask(const std::string& address, const StudyInputs& in, const std::vector<std::string>& names,
                   const std::vector<std::vector<double>>& rows, std::size_t begin, std::size_t last,
                   const DaskRowDone& done, const std::atomic<bool>& cancel)
{
    if (begin >= last)
        return true;
    // The order must match the client's sys.argv, where "-c" is entry 0 and the address entry 1.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", kClient, address, in.FileName};
    std::string moving, joined;
    for (const int m : in.Question.Moving)
        moving += (moving.empty() ? "" : ",") + std::to_string(m);
    for (const std::string& n : names)
        joined += (joined.empty() ? "" : ",") + n;
    args.push_back(moving);
    args.push_back(Hex(in.Question.Offset));
    args.push_back(in.Question.Solver == SolverKind::Exact ? "exact" : "slices");
    args.push_back(joined);
    // The count tells the client where the outputs begin: with two pairs, they fill sys.argv[8] to
    // [11] and the outputs start at [12].
    args.push_back(std::to_string(in.Base.size()));
    for (const auto& [name, value] : in.Base) {
        args.push_back(name);
        args.push_back(Hex(value));
    }
    for (const StudyOutput& o : in.Outputs)
        args.push_back(o.Text);
    // These pointers lead into the strings of `args`, which must not change or grow until the
    // spawn has returned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int toChild[2], fromChild[2];
    // Close-on-exec keeps the original descriptors out of the client; the copies made by dup2 stay
    // open. If the client inherited the write end of its own input, it would never see the end of
    // the rows.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw InputError(std::string("--dask: cannot start the client: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the client's ends. Keeping fromChild[1] open would stop the read loop from
    // seeing end of file when the client exits.
    close(toChild[0]);
    close(fromChild[1]);
    // posix_spawn returns the error number itself, so the message is made from `spawned` and not
    // from errno.
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        throw InputError(std::string("--dask: cannot run /usr/bin/python3: ") + std::strerror(spawned));
    }
    std::string request;
    // Each line carries the row's index in `rows`, not its place in the range, so an answer can be
    // matched whatever its order.
    for (std::size_t i = begin; i < last; ++i) {
        request += std::to_string(i);
        for (const double v : rows[i])
            request += " " + Hex(v);
        request += "\n";
    }
    // Sending everything before reading cannot block both sides, because the client reads its
    // input to the end before it writes a row. A failed write needs no check here: the rows that
    // do not come back are counted at the end.
    WriteAll(toChild[1], request);
    close(toChild[1]);

    // Rows come back as batches finish; they are handed on in order.
    std::map<std::size_t, std::pair<std::vector<double>, std::string>> waiting;
    // The next index owed to `done`. If 12 arrives while 10 is owed, it waits; once 10 and 11 are
    // in, all three go out in order.
    std::size_t next = begin;
    std::string buffer;
    bool cancelled = false;
    for (;;) {
        if (cancel.load()) {
            cancelled = true;
            kill(pid, SIGTERM);
            break;
        }
        pollfd p{fromChild[0], POLLIN, 0};
        // The 100 ms limit brings the loop back to check `cancel` even when the cluster is silent.
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = read(fromChild[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the client has closed its output. Other read errors end the loop too, and the
        // count of rows handed on decides whether that was a failure.
        if (n <= 0)
            break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        std::size_t eol;
        // A read can end in the middle of a line; the unfinished tail stays in `buffer` until the
        // next read completes it.
        while ((eol = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            char* end = nullptr;
            const unsigned long long index = std::strtoull(line.c_str(), &end, 10);
            const std::string rest = end ? std::string(end) : std::string();
            std::vector<double> values;
            std::string error;
            if (rest.rfind(" ok", 0) == 0) {
                // Skips " ok"; strtod passes over the space before each value and leaves `after`
                // where the next one starts.
                const char* at = rest.c_str() + 3;
                for (std::size_t k = 0; k < in.Outputs.size(); ++k) {
                    char* after = nullptr;
                    values.push_back(std::strtod(at, &after));
                    at = after;
                }
            } else {
                // A refused row still gets one value per output, so `done` receives vectors of the
                // same length either way. The words start after the five characters of " err ";
                // with nothing behind them the error becomes "refused".
                values.assign(in.Outputs.size(), std::nan(""));
                error = rest.size() > 5 ? rest.substr(5) : "refused";
            }
            if (index >= begin && index < last)
                waiting[index] = {values, error};
        }
        while (!waiting.empty() && waiting.begin()->first == next) {
            done(next, waiting.begin()->second.first, waiting.begin()->second.second);
            waiting.erase(waiting.begin());
            ++next;
        }
    }
    // Closed before waiting: a client still writing then gets a broken pipe, rather than blocking
    // on a full one while we wait for it to exit.
    close(fromChild[0]);
    int status = 0;
    // Collects the exit status on the cancelled path too, so no zombie process remains.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (cancelled)
        return false;
    // Counts from the first row not handed on: with `last` 100 and `next` 97 the message says 3. A
    // client ended by a signal has no exit status to add.
    if (next < last)
        throw InputError("--dask: the cluster's client ended with " + std::to_string(last - next) +
                         " of the designs not computed" +
                         (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")" : std::string()));
    return true;
}
