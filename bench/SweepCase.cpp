/*
 * Times a parameter sweep end to end and in its parts. A table of parameter rows is built once,
 * then a worker callback reads or copies a design and works out its force, while a second callback
 * formats the row and adds to a checksum. The two callbacks share storage indexed by slot. Each
 * thread count is measured in three variants: reading with force, reading alone and force alone.
 */
#include "BenchContext.h"

#include "model/data/DesignFile.h"
#include "study/StudyOutputs.h"
#include "study/StudySweep.h"

namespace {

// The upper magnet's ends are expressions, so both move with the parameters: at gap 2 and height 5
// the lower one spans 0 to 5 and the upper one 7 to 12.
const char* kTwoMagnets = R"(unit = "mm"
[parameters]
gap = 2
height = 5
[[magnet]]
r = [0, 10]
z = [0, "height"]
material = "N42"
magnetisation = "+z"
[[magnet]]
r = [0, 10]
z = ["height + gap", "2 * height + gap"]
material = "N42"
magnetisation = "-z"
)";

}  // namespace

void BenchSweep(Bench& b)
{
    // A sweep as the sweep command runs it: 10 000 designs of two axial magnets (a 100 x 100
    // grid of gap and height), each read from the file's text with its parameters set, then the
    // force on the upper one at one offset; designs spread over threads in order.
    const std::vector<ParameterRange> ranges = {ParseParameterRange("gap=0.5:5:99"),
                                                ParseParameterRange("height=1:10:99")};
    const auto rows = SweepPoints(ranges, 0, 1);
    const std::vector<StudyOutput> outputs = {ParseStudyOutput("force")};
    OutputQuestion q;
    // The index counts from zero, so 1 is the second magnet, the upper one.
    q.Moving = {1};
    auto sweep = [&](int threads, bool parse, bool force, double& checksum) {
        const int slots = ParallelInOrder::Slots(threads);
        std::vector<std::vector<double>> values(static_cast<std::size_t>(slots));
        std::vector<Design> designs(static_cast<std::size_t>(slots));
        const Design fixed = ParseDesign(kTwoMagnets, "two.toml");
        checksum = 0;
        ParallelInOrder::Run(
            threads, [&](int i, int) { return static_cast<std::size_t>(i) < rows.size(); },
            [&](int i, int s) {
                Design& d = designs[static_cast<std::size_t>(s)];
                d = parse ? ParseDesign(kTwoMagnets, "two.toml", RowSettings(ranges, rows[static_cast<std::size_t>(i)]))
                          : fixed;
                // The threads are spent across designs, so each force runs on one and the thread
                // counts do not multiply.
                RunControl one;
                one.Threads = 1;
                if (force)
                    EvaluateStudyOutputs(d, outputs, q, one, values[static_cast<std::size_t>(s)]);
                else
                    values[static_cast<std::size_t>(s)] = {0};
            },
            [&](int i, int s) {
                // The row as the CSV writes it, so that its formatting is timed too.
                const std::string row = SweepRow(rows[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(s)]);
                // Element 0 must exist even when no force is computed, hence the {0} above. Adding
                // in row order keeps the rounding of the sum independent of the thread count.
                checksum += values[static_cast<std::size_t>(s)][0] + (row.empty() ? 1 : 0);
            },
            [] { return false; });
    };
    for (int threads : {1, 2, b.m_threads}) {
        double sum = 0;
        Measure whole, parseOnly, forceOnly;
        whole.points = parseOnly.points = forceOnly.points = static_cast<double>(rows.size());
        Bench::Set(whole, Faster(Time([&] { sweep(threads, true, true, sum); }), Time([&] { sweep(threads, true, true, sum); })));
        double ignored = 0;
        Bench::Set(parseOnly, Time([&] { sweep(threads, true, false, ignored); }));
        Bench::Set(forceOnly, Time([&] { sweep(threads, false, true, ignored); }));
        const std::string what = "sweep 10000 designs";
        PrintRow(what, "read+force, " + Threads(threads), whole, 0);
        PrintRow(what, "read only, " + Threads(threads), parseOnly, 0);
        PrintRow(what, "force only, " + Threads(threads), forceOnly, 0);
        std::printf("  %-22s %.0f designs/s on %s (checksum %.6g)\n", "", whole.points / whole.seconds,
                    Threads(threads).c_str(), sum);
        // Stops a repeat when the full count is 1 or 2: with 1 the list is 1, 2, 1 and ends after
        // its first entry.
        if (threads == b.m_threads)
            break;
    }
}
