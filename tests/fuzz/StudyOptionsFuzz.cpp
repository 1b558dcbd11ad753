// The study's option readers on any text, each line given to every one of them: --vary's
// ranges, --output's quantities, --spread's distributions, --subject-to's constraints and
// --shard. Each must take the line or refuse it with an InputError naming its option. What they
// take is held to its promises: finite values in order, grids counted without overflow and the
// sweep's rows within them, outputs' headers and points, shards that tile the rows.

#include "FuzzCheck.h"

#include "model/data/InputError.h"
#include "study/StudyOptimise.h"
#include "study/StudyOutputs.h"
#include "study/StudySweep.h"
#include "study/StudyTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Splits one fuzzed text into lines and tries each line on five option readers in turn, every
// reader in its own try block so that a refusal by one does not keep the line from the next.
// Constraints and shards are checked on the spot. Accepted ranges, outputs and spreads pile up
// over the lines; after the loop the ranges are expanded together into a grid and into samples,
// and the spreads into offsets, whose rows are held to what each entry declared.
bool Names(const InputError& e, const char* option)
{
    // The order of the && matters: the character after the option is read only once the prefix has
    // matched, so at worst it is the closing null. The colon keeps longer names out: for --vary, a
    // message starting with --varying has an i at index 6 and fails.
    return std::strncmp(e.what(), option, std::strlen(option)) == 0 && e.what()[std::strlen(option)] == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ParameterRange> ranges;
    std::vector<StudyOutput> outputs;
    std::vector<Spread> spreads;
    // The limit of sixteen lines also bounds each of the three vectors to sixteen entries; text
    // beyond it is ignored.
    for (int lines = 0; !text.empty() && lines < 16; ++lines) {
        const std::string line = TakeLine(text);
        // Only InputError counts as a refusal, here and in the blocks below; an exception of
        // another type leaves the function.
        try {
            ParameterRange r = ParseParameterRange(line);
            Require(!r.Values.empty(), "a range of no values");
            for (const double v : r.Values)
                Require(std::isfinite(v), "a range's value is not finite");
            // Low may equal High, and the two are looked at only when the range is continuous.
            Require(!r.Continuous || (std::isfinite(r.Low) && std::isfinite(r.High) && r.Low <= r.High),
                    "a continuous range out of order");
            ranges.push_back(std::move(r));
        } catch (const InputError& e) {
            Require(Names(e, "--vary"), "--vary's refusal does not name it");
        }
        try {
            StudyOutput o = ParseStudyOutput(line);
            for (const double v : o.At)
                Require(std::isfinite(v), "an output's point is not finite");
            Require(!OutputHeader(o, LengthUnit::Millimetre).empty(), "an output without a header");
            outputs.push_back(std::move(o));
        } catch (const InputError& e) {
            Require(Names(e, "--output"), "--output's refusal does not name it");
        }
        try {
            Spread s = ParseSpread(line);
            Require(std::isfinite(s.Width) && s.Width >= 0, "a spread's width is not a finite number >= 0");
            spreads.push_back(std::move(s));
        } catch (const InputError& e) {
            Require(Names(e, "--spread"), "--spread's refusal does not name it");
        }
        try {
            std::string output;
            bool atMost = false;
            double bound = 0;
            ParseConstraint(line, output, atMost, bound);
            Require(std::isfinite(bound) && !output.empty(), "a constraint without an output or a finite bound");
        } catch (const InputError& e) {
            Require(Names(e, "--subject-to") || Names(e, "--output"), "--subject-to's refusal does not name it");
        }
        try {
            int index = 0, shards = 0;
            ParseShard(line, index, shards);
            Require(index >= 1 && index <= shards, "a shard out of its range");
            // The shards of a run tile its rows in order.
            for (const std::size_t count : {std::size_t(0), std::size_t(7), std::size_t(1000003)}) {
                // Rows run from first up to but not including last, so an empty shard has first ==
                // last. A count of 0 forces both to 0, and 7 rows over 10 shards must leave at
                // least three shards empty.
                std::size_t first = 0, last = 0;
                ShardRows(count, index, shards, first, last);
                Require(first <= last && last <= count, "a shard's rows out of the run");
                Require(index > 1 || first == 0, "the first shard does not start at the first row");
                Require(index < shards || last == count, "the last shard stops short of the last row");
                // Only the border with the shard before is compared, so the cost does not grow
                // with the number of shards a line asks for.
                if (index > 1) {
                    std::size_t a = 0, before = 0;
                    ShardRows(count, index - 1, shards, a, before);
                    Require(before == first, "shards leave a gap or overlap");
                }
            }
        } catch (const InputError& e) {
            Require(Names(e, "--shard"), "--shard's refusal does not name it");
        }
    }
    if (!ranges.empty()) {
        try {
            // GridSize runs before the grid is built, so when it refuses the ranges SweepPoints is
            // not reached.
            const std::size_t rows = GridSize(ranges, 4096);
            const auto grid = SweepPoints(ranges, 0, 1);
            Require(grid.size() == rows, "the grid's rows are not its size");
            // A count of 0 above stands for the whole grid; here sixteen rows are asked for,
            // however large the grid is.
            const auto samples = SweepPoints(ranges, 16, 7);
            Require(samples.size() == 16, "not as many samples as asked");
            for (const auto& row : samples)
                for (std::size_t k = 0; k < ranges.size(); ++k) {
                    const ParameterRange& r = ranges[k];
                    Require(row.size() == ranges.size(), "a sample's row of the wrong length");
                    if (r.Continuous) {
                        // Written as a negated "inside" test so that a NaN, for which both
                        // comparisons are false, fails too.
                        if (!(row[k] >= r.Low && row[k] <= r.High)) {
                            std::fprintf(stderr, "%s: %.17g not in [%.17g, %.17g]\n", r.Name.c_str(), row[k], r.Low, r.High);
                            Require(false, "a sample outside its range");
                        }
                    } else if (std::find(r.Values.begin(), r.Values.end(), row[k]) == r.Values.end()) {
                        // The search compares with ==, so a sample must be one of the listed
                        // values itself, not one rounded or interpolated.
                        std::fprintf(stderr, "%s: %.17g is none of %zu values\n", r.Name.c_str(), row[k], r.Values.size());
                        Require(false, "a sample that is none of the list's values");
                    }
                }
            (void)SweepHeader(ranges, outputs, LengthUnit::Millimetre);
        } catch (const InputError& e) {
            Require(Names(e, "--vary"), "the grid's refusal does not name --vary");
        }
    }
    if (!spreads.empty()) {
        // No try block here: spreads that were accepted one by one must also work together. A
        // normal spread has no bound to check, while a uniform one of width 0 allows only offsets
        // of 0.
        const auto offsets = SpreadOffsets(spreads, 8, 3);
        for (const auto& row : offsets)
            for (std::size_t k = 0; k < spreads.size(); ++k)
                Require(std::isfinite(row[k]) && (spreads[k].Normal || std::abs(row[k]) <= spreads[k].Width),
                        "an offset not finite or beyond its uniform half-width");
    }
    return 0;
}
