/*
 * Turns typed output requests into numbers for a design. A request is parsed into a kind and the
 * numbers after '@', which later code indexes without checking their count again, so requests must
 * have passed ParseStudyOutput. CheckStudyOutputs refuses what the design cannot give, partly
 * through the same helpers the evaluation calls. Both public evaluators end in one internal
 * Evaluate and differ only in whether they hand it a prepared Study. Evaluate fills one value per
 * request, in request order, and keeps the force, circuit and demagnetisation answers so that
 * several requests in one call share them.
 */
#include "study/StudyOutputs.h"

#include "analysis/CoilCircuit.h"
#include "infra/CsvText.h"
#include "model/data/DesignFile.h"
#include "model/data/InputError.h"
#include "model/data/Units.h"
#include "model/parts/Parts.h"
#include "study/Study.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct OutputName {
    const char* Name;
    OutputKind Kind;
    int Numbers;  // after '@': 2 a point, 4 a box, 1 a coil number, -1 none or a coil number, 0 none
};

// The parser and the list of known names in its error both read this table. Names match exactly
// and with case, so "B" and "Br" stay distinct. A new output needs a row here, a unit in
// OutputUnit and a case in Evaluate, where a kind without a case would leave its value NaN.
const OutputName kOutputs[] = {
    {"force", OutputKind::Force, 0},          {"stiffness", OutputKind::Stiffness, 0},
    {"B", OutputKind::B, 2},                  {"Br", OutputKind::Br, 2},
    {"Bz", OutputKind::Bz, 2},                {"B_mean", OutputKind::BMean, 4},
    {"B_uniformity", OutputKind::BUniformity, 4}, {"flux", OutputKind::Flux, 2},
    {"demag_margin", OutputKind::DemagMargin, 0}, {"kF", OutputKind::KF, 0},
    {"L", OutputKind::L, -1},                 {"R", OutputKind::R, -1},
    {"volume", OutputKind::Volume, 0},        {"mass", OutputKind::Mass, 0},
};

std::string KnownOutputs()
{
    std::string known;
    for (const OutputName& o : kOutputs)
        known += (known.empty() ? "" : ", ") + std::string(o.Name);
    return known;
}

bool NeedsField(OutputKind k)
{
    switch (k) {
    case OutputKind::B:
    case OutputKind::Br:
    case OutputKind::Bz:
    case OutputKind::BMean:
    case OutputKind::BUniformity:
    case OutputKind::Flux:
    case OutputKind::DemagMargin: return true;
    default: return false;
    }
}

// The coil an L or R is of: part At[0] (from 1) or the design's one coil; its index.
int CoilOf(const Design& design, const StudyOutput& o)
{
    // The number was typed as a double, so it must be whole and within the part count before the
    // cast to int. "L@3" gives index 2, and that part must be a coil.
    if (!o.At.empty()) {
        const double n = o.At[0];
        if (n != std::floor(n) || n < 1 || n > static_cast<double>(design.Parts.size()))
            throw InputError(o.Text + ": no part " + ShortestNumber(n) + " (the design has " +
                             std::to_string(design.Parts.size()) + " parts)");
        const int i = static_cast<int>(n) - 1;
        if (KindOf(design.Parts[static_cast<std::size_t>(i)]) != PartKind::Coil)
            throw InputError(o.Text + ": part " + std::to_string(i + 1) + " is not a coil");
        return i;
    }
    // Without a number the choice must be unambiguous. The scan goes on after the first coil so
    // that a second one raises an error, which suggests the first coil's part number as an
    // example.
    int found = -1;
    for (std::size_t i = 0; i < design.Parts.size(); ++i)
        if (KindOf(design.Parts[i]) == PartKind::Coil) {
            if (found >= 0)
                throw InputError(o.Text + ": the design has several coils: name one, e.g. " + o.Text + "@" +
                                 std::to_string(found + 1));
            found = static_cast<int>(i);
        }
    if (found < 0)
        throw InputError(o.Text + ": the design has no coil");
    return found;
}

// The points of a box (21 x 21) or, when its corners share an r or a z, of a segment (101).
std::vector<std::array<double, 2>> RegionPoints(const std::vector<double>& at)
{
    const double r0 = at[0], z0 = at[1], r1 = at[2], z1 = at[3];
    std::vector<std::array<double, 2>> points;
    // A box with no width or no height becomes a line, sampled at both ends and 99 points between.
    // Corners may come in either order, since the steps carry their own sign. If both corners
    // coincide, the same point is returned 101 times.
    if (r0 == r1 || z0 == z1) {
        const int n = 100;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            points.push_back({r0 + (r1 - r0) * t, z0 + (z1 - z0) * t});
        }
        return points;
    }
    // Both edges are included, hence 21 points each way. Corners 0,0 and 10,20 give steps of 0.5
    // in r and 1 in z, with r running fastest.
    const int n = 20;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({r0 + (r1 - r0) * i / n, z0 + (z1 - z0) * j / n});
    return points;
}

}  // namespace

StudyOutput ParseStudyOutput(const std::string& text, const std::string& what)
{
    // When there is no '@', find returns npos and substr takes the whole text as the name.
    const auto at = text.find('@');
    const std::string name = text.substr(0, at);
    const OutputName* found = nullptr;
    for (const OutputName& o : kOutputs)
        if (name == o.Name)
            found = &o;
    if (!found)
        throw InputError(what + ": unknown output \"" + name + "\" (known: " + KnownOutputs() + ")");
    StudyOutput out{text, found->Kind, {}};
    if (at != std::string::npos) {
        const std::string list = text.substr(at + 1);
        std::size_t pos = 0;
        // The test is <= so that an empty item at the end is still read and refused: "Bz@" and
        // "Bz@0," both fail instead of losing a number silently. For "Bz@0,10" the items are "0"
        // and "10", after which pos is 5, past the list's size of 4, and the loop ends.
        while (pos <= list.size()) {
            const auto comma = std::min(list.find(',', pos), list.size());
            const std::string item = list.substr(pos, comma - pos);
            char* end = nullptr;
            const double v = std::strtod(item.c_str(), &end);
            // strtod stops at the first character it cannot use, so the end pointer must reach the
            // end of the item. This refuses "10mm", and isfinite refuses "inf" and "nan", which
            // strtod accepts.
            if (item.empty() || end != item.c_str() + item.size() || !std::isfinite(v))
                throw InputError(what + ": " + text + ": expected numbers after @, found \"" + item + "\"");
            out.At.push_back(v);
            pos = comma + 1;
        }
    }
    const std::size_t n = out.At.size();
    // The count is settled here once, so Evaluate can read At[0] and At[1], and RegionPoints all
    // four numbers, without a check. For L and R only the count is tested, because whether the
    // part exists and is a coil depends on the design, which CoilOf sees later.
    switch (found->Numbers) {
    case 0:
        if (n != 0)
            throw InputError(what + ": " + text + ": " + name + " takes no @");
        break;
    case -1:
        if (n > 1)
            throw InputError(what + ": " + text + ": " + name + " takes at most a coil's part number after @");
        break;
    case 2:
        if (n != 2)
            throw InputError(what + ": " + text + ": " + name + " is at a point: " + name + "@r,z");
        if (out.At[0] < 0)
            throw InputError(what + ": " + text + ": r must not be below 0");
        break;
    default:
        if (n != 4)
            throw InputError(what + ": " + text + ": " + name + " is over a box or segment: " + name +
                             "@r0,z0,r1,z1");
        // Only the radii are limited, as r is a distance from the axis. Heights may be negative.
        if (out.At[0] < 0 || out.At[2] < 0)
            throw InputError(what + ": " + text + ": r must not be below 0");
        break;
    }
    return out;
}

std::string OutputUnit(const StudyOutput& o, LengthUnit unit)
{
    const std::string length(Label(unit));
    switch (o.Kind) {
    case OutputKind::Force: return "N";
    case OutputKind::Stiffness: return "N/" + length;
    case OutputKind::B:
    case OutputKind::Br:
    case OutputKind::Bz:
    case OutputKind::BMean: return "T";
    // The uniformity is a ratio of two fields, so it has no dimension.
    case OutputKind::BUniformity: return "1";
    case OutputKind::Flux: return "Wb";
    case OutputKind::DemagMargin: return "kA/m";
    case OutputKind::KF: return "N/A";
    case OutputKind::L: return "H";
    case OutputKind::R: return "ohm";
    case OutputKind::Volume: return length + "^3";
    case OutputKind::Mass: return "g";
    }
    return "";
}

std::string OutputHeader(const StudyOutput& o, LengthUnit unit) { return o.Text + " [" + OutputUnit(o, unit) + "]"; }

double MaterialDensity(const Material& m)
{
    // The family is matched by substring and the first match wins, so the order of the tests
    // matters for a name that contains several of the words. The result 0 is a marker for an
    // unknown density, which MagnetMass turns into an error.
    const std::string_view f = m.Family;
    if (f.find("NdFeB") != std::string_view::npos)
        return 7500;
    if (f.find("cobalt") != std::string_view::npos || f.find("SmCo") != std::string_view::npos)
        return 8400;
    if (f.find("ferrite") != std::string_view::npos)
        return 4900;
    return 0;
}

namespace {

// Each magnet's volume (length unit^3) and, with `density`, its density; InputError for one whose
// density is unknown.
template <class Each>
void ForEachMagnet(const Design& design, Each&& each)
{
    // The callback gets the part's index, its volume and its material name. Parts that are neither
    // a MagnetPart nor a SpherePart are skipped. A ring with radii 10 and 5 and height 4 has
    // volume pi * 75 * 4, about 942.5.
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const Part& part = design.Parts[i];
        std::string material;
        double volume = 0;
        if (const auto* m = std::get_if<MagnetPart>(&part)) {
            volume = kPi * (m->ROuter * m->ROuter - m->RInner * m->RInner) * (m->ZTop - m->ZBottom);
            material = m->Material;
        } else if (const auto* s = std::get_if<SpherePart>(&part)) {
            volume = 4.0 / 3.0 * kPi * s->Radius * s->Radius * s->Radius;
            material = s->Material;
        } else {
            continue;
        }
        each(i, volume, material);
    }
}

}  // namespace

double MagnetVolume(const Design& design)
{
    double total = 0;
    ForEachMagnet(design, [&](std::size_t, double v, const std::string&) { total += v; });
    return total;
}

double MagnetMass(const Design& design)
{
    // Volumes are in the design's unit cubed and densities in kg/m^3, so the cube of the unit's
    // length in metres joins them. In millimetres, 1000 mm^3 at 7500 kg/m^3 is 1000 * 1e-9 * 7500
    // = 0.0075 kg.
    const double m3 = std::pow(MetresPer(design.Unit), 3);
    double total = 0;
    ForEachMagnet(design, [&](std::size_t i, double v, const std::string& material) {
        const Material* grade = FindMaterial(material);
        // No grade found and a grade of unknown family both end as 0 and stop the sum, since
        // leaving one magnet out would give a mass that looks right but is too small. The message
        // tells the two cases apart.
        const double density = grade ? MaterialDensity(*grade) : 0;
        if (density == 0)
            throw InputError("mass: " + PartLabel(design, i) +
                             (grade ? " is of a family whose density is not known"
                                    : " gives its remanence, not a material: its density is not known"));
        total += v * m3 * density;
    });
    return total;
}

void CheckStudyOutputs(const Design& design, const std::vector<StudyOutput>& outputs, const OutputQuestion& q)
{
    // Force and stiffness are answered by one question, so the loop only notes that either was
    // asked and the check runs once after it.
    bool force = false;
    for (const StudyOutput& o : outputs) {
        switch (o.Kind) {
        case OutputKind::Force:
        case OutputKind::Stiffness: force = true; break;
        case OutputKind::KF:
            if (q.Moving.empty())
                throw InputError(o.Text + ": the force constant is of a moving coil: give the moving parts (--moving)");
            CheckCoilConstants(design, q.Moving);
            break;
        case OutputKind::L:
        // CoilOf and MagnetMass are called here only for the errors they throw; their results are
        // dropped and worked out again in Evaluate.
        case OutputKind::R: CoilOf(design, o); break;
        case OutputKind::Mass: MagnetMass(design); break;
        default: break;
        }
    }
    if (force) {
        if (q.Moving.empty())
            throw InputError("force: give the moving parts (--moving)");
        // This must be the same question that Evaluate builds, with the same moving parts, single
        // offset and stiffness flag, or the check would pass judgement on a different calculation.
        ForceQuestion fq;
        fq.Moving = q.Moving;
        fq.Offsets = {q.Offset};
        fq.Stiffness = std::any_of(outputs.begin(), outputs.end(),
                                   [](const StudyOutput& o) { return o.Kind == OutputKind::Stiffness; });
        CheckForceQuestion(design, q.Solver, fq);
    }
}

namespace {

RunOutcome Evaluate(const Design& design, const Study* prepared, const std::vector<StudyOutput>& outputs,
                    const OutputQuestion& q, const RunControl& control, std::vector<double>& values)
{
    // Each value starts as NaN, so after a cancelled run the outputs not reached cannot be taken
    // for results.
    values.assign(outputs.size(), std::numeric_limits<double>::quiet_NaN());
    std::shared_ptr<const Study> made;
    // The Study is made on the first request that needs the field and then reused. A run that asks
    // only for volume, mass, force or coil values never prepares one here. A Study passed in by
    // the caller takes precedence.
    auto study = [&]() -> const Study& {
        if (prepared)
            return *prepared;
        if (!made)
            made = Study::Prepare(design, {q.Solver, EvalPath::Plain, SimdLevel::Best},
                                  SourcesControl{{}, control.Cancel, control.Log});
        return *made;
    };
    // These hold answers that serve several outputs. They live for one call only, so nothing
    // carries over from one design to the next.
    std::optional<ForceAnswer> force;
    std::optional<std::vector<CoilCircuitRow>> circuits;
    std::optional<double> demag;
    const double m2 = MetresPer(design.Unit) * MetresPer(design.Unit);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        // Cancellation is looked at between outputs, so a single output's own work, such as the
        // points of a box, runs to its end unless the called code stops it.
        if (control.Cancelled())
            return RunOutcome::Cancelled;
        const StudyOutput& o = outputs[k];
        const std::vector<double>& at = o.At;
        double& v = values[k];
        switch (o.Kind) {
        case OutputKind::Force:
        case OutputKind::Stiffness: {
            if (!force) {
                ForceQuestion fq;
                fq.Moving = q.Moving;
                fq.Offsets = {q.Offset};
                // Stiffness is requested if any output in the list wants it, not just the current
                // one. With "force,stiffness" the first output triggers the calculation, and the
                // second must find Kz already there.
                fq.Stiffness = std::any_of(outputs.begin(), outputs.end(),
                                           [](const StudyOutput& x) { return x.Kind == OutputKind::Stiffness; });
                // The force runs on a copy of the control with one thread and no progress reports,
                // while cancellation still comes from the caller's control.
                RunControl one = control;
                one.Progress = nullptr;
                one.Threads = 1;
                force.emplace();
                if (StudyForce(design, q.Solver, fq, one, *force) != RunOutcome::Done)
                    return RunOutcome::Cancelled;
            }
            // The question held a single offset, so the answer is element 0.
            v = o.Kind == OutputKind::Force ? force->Fz[0] : force->Kz[0];
            break;
        }
        case OutputKind::B: v = FromGauss(study().At(at[0], at[1]).Bmag, FieldUnit::Tesla); break;
        case OutputKind::Br: v = FromGauss(study().At(at[0], at[1]).Br, FieldUnit::Tesla); break;
        case OutputKind::Bz: v = FromGauss(study().At(at[0], at[1]).Bz, FieldUnit::Tesla); break;
        case OutputKind::BMean:
        case OutputKind::BUniformity: {
            // Mean and uniformity come from the same points and the same |B|. The mean is a plain
            // average over the points, not weighted by r, so it is not an average over the volume
            // swept around the axis.
            const auto points = RegionPoints(at);
            std::vector<double> b;
            b.reserve(points.size());
            double sum = 0;
            for (const auto& p : points) {
                b.push_back(FromGauss(study().At(p[0], p[1]).Bmag, FieldUnit::Tesla));
                sum += b.back();
            }
            const double mean = sum / static_cast<double>(b.size());
            double worst = 0;
            for (double x : b)
                worst = std::max(worst, std::abs(x - mean));
            // With a mean of 0.5 T and a farthest point at 0.48 T the uniformity is 0.02 / 0.5 =
            // 0.04. The deviation counts in both directions.
            v = o.Kind == OutputKind::BMean ? mean : worst / mean;
            break;
        }
        // The flux function comes in gauss times the design's length unit squared. FromGauss
        // handles the field part and m2 the area, which leaves webers after the factor 2 pi.
        case OutputKind::Flux: v = 2 * kPi * FromGauss(study().Flux(at[0], at[1]), FieldUnit::Tesla) * m2; break;
        case OutputKind::DemagMargin: {
            if (!demag) {
                // The smallest figure over the rows is the worst one. A row without HcJ has no
                // margin to compare, so its HAlongM stands in. With no rows at all the result
                // stays infinite.
                double worst = std::numeric_limits<double>::infinity();
                for (const DemagRow& row : study().Demag(64))
                    worst = std::min(worst, row.HcJ ? row.Margin : row.HAlongM);
                demag = worst;
            }
            v = *demag;
            break;
        }
        case OutputKind::KF: v = CoilConstantsAt(design, q.Moving, q.Offset).KF; break;
        case OutputKind::L:
        case OutputKind::R: {
            // The circuits of all coils are computed together on the first L or R and kept for the
            // others. The notes they produce are not passed on.
            if (!circuits) {
                std::vector<std::string> notes;
                circuits = CoilCircuits(design, notes);
            }
            const int part = CoilOf(design, o);
            for (const CoilCircuitRow& row : *circuits)
                if (row.Part == part) {
                    const std::optional<double>& x =
                        o.Kind == OutputKind::L ? row.SelfInductance : row.Winding.Resistance;
                    // The inductance or resistance may be absent even for a valid coil. That is an
                    // error the user can mend, so it is thrown with the cause instead of being
                    // left as NaN.
                    if (!x)
                        throw InputError(o.Text + ": " + PartLabel(design, static_cast<std::size_t>(part)) +
                                         (o.Kind == OutputKind::L ? " has no self-inductance without a current"
                                                                  : " has no resistance: give its wire and fill"));
                    v = *x;
                }
            break;
        }
        case OutputKind::Volume: v = MagnetVolume(design); break;
        // MagnetMass returns kilograms, while OutputUnit labels the column in grams.
        case OutputKind::Mass: v = MagnetMass(design) * 1000; break;
        }
    }
    return RunOutcome::Done;
}

}  // namespace

RunOutcome EvaluateStudyOutputs(const Design& design, const std::vector<StudyOutput>& outputs,
                                const OutputQuestion& question, const RunControl& control, std::vector<double>& values)
{
    return Evaluate(design, nullptr, outputs, question, control, values);
}

RunOutcome EvaluateStudyOutputs(const Study& study, const std::vector<StudyOutput>& outputs,
                                const OutputQuestion& question, const RunControl& control, std::vector<double>& values)
{
    return Evaluate(study.GetDesign(), &study, outputs, question, control, values);
}
