/*
 * Draws random offsets for the spread parameters, turns a sample's offsets into design settings
 * and a remanence factor, and reduces the outputs to statistics. PlanTolerance fixes the offsets
 * once from the seed; the plan's methods then only look them up, so a sample gives the same values
 * however often or in what order it is asked for. The remanence travels apart from the parameters:
 * Settings leaves it out, and RemanenceScale gives the factor that EvaluateScaledOutputs takes.
 */
#include "study/StudyTolerance.h"

#include "model/data/DesignParameters.h"
#include "model/data/InputError.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A splitmix64 generator: the state moves on by a fixed step and the result is a mix of it.
// Unsigned 64-bit arithmetic wraps the same way everywhere, which the standard library's
// distributions would not promise for their results.
struct Random {
    std::uint64_t State;
    std::uint64_t Next()
    {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double's mantissa holds, scaled into [0, 1): 0 can come out, 1
    // cannot.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

// Needs a sorted list that is not empty. With 5 values and p = 0.01, h is 0.04, so the result lies
// 4 % of the way from the first value to the second.
double Quantile(const std::vector<double>& sorted, double p)
{
    const double h = (static_cast<double>(sorted.size()) - 1) * p;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    // The last index is the bound, so p = 1 or a single value does not read past the end.
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[hi] - sorted[lo]);
}

}  // namespace

Spread ParseSpread(const std::string& text)
{
    const auto eq = text.find('=');
    // The colon is looked for after the equals sign, so one standing in the name does not split
    // the text.
    const auto colon = text.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos)
        throw InputError("--spread: expected name=normal:SIGMA or name=uniform:HALF, found \"" + text + "\"");
    Spread s;
    s.Name = text.substr(0, eq);
    if (!IsParameterName(s.Name))
        throw InputError("--spread: \"" + s.Name + "\" is not a parameter name");
    const std::string kind = text.substr(eq + 1, colon - eq - 1);
    std::string width = text.substr(colon + 1);
    if (kind == "normal")
        s.Normal = true;
    else if (kind == "uniform")
        s.Normal = false;
    else
        throw InputError("--spread: " + text + ": expected normal or uniform, found \"" + kind + "\"");
    // One leading sign of plus-minus is dropped, so "+-0.1" reads as 0.1.
    for (const std::string sign : {"\xC2\xB1", "+-", "+/-"})
        if (width.rfind(sign, 0) == 0)
            width = width.substr(sign.size());
    char* end = nullptr;
    s.Width = std::strtod(width.c_str(), &end);
    // The number must take up the whole text, so "0.1mm" is refused. Empty text is tested on its
    // own because there the end pointer also matches; strtod reads "inf" and "nan" too, hence the
    // finite test.
    if (width.empty() || end != width.c_str() + width.size() || !std::isfinite(s.Width) || s.Width < 0)
        throw InputError("--spread: " + text + ": expected a width of 0 or more, found \"" + width + "\"");
    return s;
}

std::vector<std::vector<double>> SpreadOffsets(const std::vector<Spread>& spreads, int samples, std::uint64_t seed)
{
    Random random{seed};
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(samples), std::vector<double>(spreads.size()));
    // Drawn row by row, so with the same spreads and seed a longer run begins with the rows of a
    // shorter one. A normal offset takes two draws and a uniform one takes one: changing a
    // spread's kind shifts the offsets after it.
    for (auto& row : rows)
        for (std::size_t j = 0; j < spreads.size(); ++j) {
            const Spread& s = spreads[j];
            if (s.Normal) {
                // Turned round from [0, 1) so that the logarithm below is not taken of 0.
                const double u1 = 1 - random.Uniform();  // (0, 1]
                const double u2 = random.Uniform();
                row[j] = s.Width * std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
            } else {
                row[j] = s.Width * (2 * random.Uniform() - 1);
            }
        }
    return rows;
}

OutputStatistics Statistics(std::vector<double> values)
{
    // NaN has to go before the sort, whose comparison needs ordered values; Count then tells how
    // many were left.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    OutputStatistics s;
    s.Count = values.size();
    if (values.empty()) {
        s.Mean = s.StdDev = s.P1 = s.P99 = s.Min = s.Max = std::nan("");
        return s;
    }
    double sum = 0;
    for (double v : values)
        sum += v;
    s.Mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - s.Mean) * (v - s.Mean);
    // Divided by n - 1, which one value alone would make 0; its deviation is given as 0.
    s.StdDev = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
    std::sort(values.begin(), values.end());
    s.P1 = Quantile(values, 0.01);
    s.P99 = Quantile(values, 0.99);
    s.Min = values.front();
    s.Max = values.back();
    return s;
}

TolerancePlan PlanTolerance(const std::vector<Spread>& spreads, const ParameterList& nominal, int samples,
                            std::uint64_t seed)
{
    TolerancePlan plan;
    plan.Spreads = spreads;
    plan.Nominal = nominal;
    for (std::size_t j = 0; j < spreads.size(); ++j) {
        bool parameter = false;
        for (const auto& p : nominal)
            parameter = parameter || p.first == spreads[j].Name;
        // A design parameter called "br" takes precedence: the spread then varies that parameter
        // and Remanence stays -1.
        if (!parameter && spreads[j].Name == "br")
            plan.Remanence = static_cast<int>(j);
    }
    plan.Offsets = SpreadOffsets(spreads, samples, seed);
    return plan;
}

ParameterValues TolerancePlan::Settings(std::size_t sample) const
{
    ParameterValues set;
    for (std::size_t j = 0; j < Spreads.size(); ++j) {
        if (static_cast<int>(j) == Remanence)
            continue;
        // A spread's name that is not among the nominal parameters sets nothing.
        for (const auto& p : Nominal)
            if (p.first == Spreads[j].Name)
                set[p.first] = p.second + Offsets[sample][j];
    }
    return set;
}

double TolerancePlan::RemanenceScale(std::size_t sample) const
{
    // An offset of -0.02 gives 0.98; without a remanence spread the factor is exactly 1.
    return Remanence < 0 ? 1.0 : 1 + Offsets[sample][static_cast<std::size_t>(Remanence)];
}

std::vector<double> TolerancePlan::Values(std::size_t sample) const
{
    std::vector<double> row;
    for (std::size_t j = 0; j < Spreads.size(); ++j) {
        double nominal = 0;
        for (const auto& p : Nominal)
            if (p.first == Spreads[j].Name)
                nominal = p.second;
        row.push_back(static_cast<int>(j) == Remanence ? RemanenceScale(sample) : nominal + Offsets[sample][j]);
    }
    return row;
}

void ScaleRemanence(Design& design, double scale)
{
    for (Part& part : design.Parts) {
        if (auto* m = std::get_if<MagnetPart>(&part)) {
            // The remanence is worked out while the grade is still named, and only then is the
            // name cleared.
            m->Br = PartRemanence(*m, design.Temperature) * scale;
            m->Material.clear();
            m->NI.reset();
        } else if (auto* s = std::get_if<SpherePart>(&part)) {
            // PartRemanence is given a MagnetPart, so the sphere's grade, Br and temperature are
            // lent to one.
            MagnetPart like;
            like.Material = s->Material;
            like.Br = s->Br;
            like.Temperature = s->Temperature;
            s->Br = PartRemanence(like, design.Temperature) * scale;
            s->Material.clear();
        }
    }
}

RunOutcome EvaluateScaledOutputs(const Design& design, const std::vector<StudyOutput>& outputs,
                                 const OutputQuestion& question, const RunControl& control, double scale,
                                 std::vector<double>& values)
{
    // An exact comparison is enough, since RemanenceScale returns a plain 1.0 when no remanence is
    // spread.
    if (scale == 1)
        return EvaluateStudyOutputs(design, outputs, question, control, values);
    // The field's outputs of the design with its remanence scaled; its volume and mass are of its
    // grades, which the scaled design no longer names.
    Design scaled = design;
    ScaleRemanence(scaled, scale);
    std::vector<StudyOutput> field;
    for (const StudyOutput& o : outputs)
        if (o.Kind != OutputKind::Volume && o.Kind != OutputKind::Mass)
            field.push_back(o);
    std::vector<double> fieldValues;
    if (EvaluateStudyOutputs(scaled, field, question, control, fieldValues) == RunOutcome::Cancelled)
        return RunOutcome::Cancelled;
    values.clear();
    // Counts the field outputs alone. For outputs Volume, A, Mass, B the field list is A, B, and
    // they are read back from places 0 and 1.
    std::size_t next = 0;
    for (const StudyOutput& o : outputs)
        values.push_back(o.Kind == OutputKind::Volume ? MagnetVolume(design)
                         : o.Kind == OutputKind::Mass ? MagnetMass(design) * 1000
                                                      : fieldValues[next++]);
    return RunOutcome::Done;
}
