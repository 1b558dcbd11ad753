/*
 * Checks the sizes, strengths and temperatures of a design's parts against fixed bounds and
 * returns the first problem found, or nothing when all hold. CheckPartLimits handles one part:
 * std::visit picks the overloads for its kind, ExtentOf reduces it to a box for the shared length
 * check, and Values then tests its own quantities. CheckTemperatures covers the whole design,
 * because a part without its own temperature takes the design's. Limits are kept in metres while
 * parts are in the design's unit, so each bound is divided by MetresPer before comparing.
 */
#include "model/data/DesignLimits.h"

#include "model/data/CoilWinding.h"
#include "model/data/DesignFile.h"
#include "model/data/IronMaterials.h"
#include "model/data/MagnetDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kAbsoluteZero = -273.15;  // degrees C

std::string Number(double value) { return RoundTripNumber(value); }

// A limit in metres as a length of the design's unit, to six digits.
std::string InUnit(double metres, LengthUnit unit)
{
    // For example, a limit of 1e6 m in a design in mm prints as "1e+09 mm".
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", metres / MetresPer(unit));
    return std::string(text) + " " + std::string(Label(unit));
}

// The box of a part's cross-section and the keys that give its lengths.
struct Extent {
    // In the design's unit, not metres. The keys are what an error points the user to, so they
    // must match what the part's table uses.
    double R0 = 0, R1 = 0, Z0 = 0, Z1 = 0;
    const char* RKey = "r";
    const char* ZKey = "z";
};

Extent ExtentOf(const MagnetPart& m)
{
    // The box still comes from the radii and heights when the magnet has an outline; only the key
    // named in an error changes.
    const char* key = m.Outline.empty() ? nullptr : "outline";
    return {m.RInner, m.ROuter, m.ZBottom, m.ZTop, key ? key : "r", key ? key : "z"};
}
Extent ExtentOf(const CoilPart& c) { return {c.RInner, c.ROuter, c.ZBottom, c.ZTop}; }
Extent ExtentOf(const IronPart& iron)
{
    // A rectangle's lengths are named r and z, as the file writes one (the reader of a file that
    // gave it as an outline names the outline).
    const auto& o = iron.Outline;
    // True only for corners listed from the lowest r and z, first along r and then up, such as
    // (1,0), (3,0), (3,2), (1,2). The same rectangle begun at another corner counts as an outline.
    // The size test must stay first, since it guards the indexing after it.
    const bool rectangle = o.size() == 4 && o[1][1] == o[0][1] && o[2][0] == o[1][0] && o[3][0] == o[0][0] &&
                           o[3][1] == o[2][1] && o[0][0] < o[1][0] && o[0][1] < o[2][1];
    Extent e{0, 0, 0, 0, "r", "z"};
    if (!rectangle)
        e.RKey = e.ZKey = "outline";
    if (iron.Outline.empty())
        return e;
    // Starts from the first point rather than zero, which would otherwise stretch the box to the
    // origin.
    e.R0 = e.R1 = iron.Outline[0][0];
    e.Z0 = e.Z1 = iron.Outline[0][1];
    for (const auto& p : iron.Outline) {
        e.R0 = std::min(e.R0, p[0]), e.R1 = std::max(e.R1, p[0]);
        e.Z0 = std::min(e.Z0, p[1]), e.Z1 = std::max(e.Z1, p[1]);
    }
    return e;
}
// A sphere of radius 5 at z = 2 spans r 0 to 5 and z -3 to 7. Its larger side is thus the
// diameter.
Extent ExtentOf(const SpherePart& s) { return {0, s.Radius, s.Z - s.Radius, s.Z + s.Radius, "radius", "z"}; }

std::optional<DesignProblem> CheckLengths(std::size_t i, const Extent& e, LengthUnit unit)
{
    const double far = kMaxCoordinateMetres / MetresPer(unit);
    const std::pair<double, const char*> values[] = {{e.R0, e.RKey}, {e.R1, e.RKey}, {e.Z0, e.ZKey}, {e.Z1, e.ZKey}};
    // Written as a negated "at most" so that NaN, which fails every comparison, is refused too.
    for (const auto& [v, key] : values)
        if (!(std::abs(v) <= far))
            return DesignProblem{i, key, Number(v) + " is out of range: lengths are at most 1e6 m (" +
                                             InUnit(kMaxCoordinateMetres, unit) + ") from the origin"};
    // Only the larger side counts, so a thin disc passes as long as it is wide enough.
    const double size = std::max(e.R1 - e.R0, e.Z1 - e.Z0);
    if (!(size >= kMinPartSizeMetres / MetresPer(unit)))
        return DesignProblem{i, e.RKey, "the part is " + Number(size) + " " + std::string(Label(unit)) +
                                            " across; a part must be at least 1e-6 m (" +
                                            InUnit(kMinPartSizeMetres, unit) + ") across"};
    return std::nullopt;
}

std::optional<DesignProblem> CheckRemanence(std::size_t i, const std::optional<double>& br)
{
    if (br && *br > kMaxRemanence)
        return DesignProblem{i, "br", "the remanence " + Number(*br) + " T is above 100 T"};
    return std::nullopt;
}

std::optional<DesignProblem> CheckRecoil(std::size_t i, const std::optional<double>& muR)
{
    if (muR && *muR > kMaxRelativePermeability)
        return DesignProblem{i, "mu_r", "the recoil permeability must be at most 1e6, found " + Number(*muR)};
    return std::nullopt;
}

std::optional<DesignProblem> Values(std::size_t i, const MagnetPart& m)
{
    if (auto p = CheckRemanence(i, m.Br))
        return p;
    // NI may carry a sign, so its magnitude is compared with the remanence limit converted to the
    // same quantity.
    if (m.NI && std::abs(*m.NI) > NIOfRemanence(kMaxRemanence, Direction::PlusZ))
        return DesignProblem{i, "ni", Number(*m.NI) + " A/cm stands for a remanence above 100 T"};
    return CheckRecoil(i, m.MuR);
}

std::optional<DesignProblem> Values(std::size_t i, const CoilPart& c)
{
    if (c.Turns > kMaxTurns)
        return DesignProblem{i, "turns", "the number of turns must be at most 1e9, found " + Number(c.Turns)};
    if (std::abs(c.Current) > kMaxCurrent)
        return DesignProblem{i, "current", "the current must be from -1e9 to 1e9 A, found " + Number(c.Current)};
    return std::nullopt;
}

std::optional<DesignProblem> Values(std::size_t, const IronPart&) { return std::nullopt; }

std::optional<DesignProblem> Values(std::size_t i, const SpherePart& s)
{
    if (auto p = CheckRemanence(i, s.Br))
        return p;
    return CheckRecoil(i, s.MuR);
}

// The grade and own temperature of a magnetised part.
struct Heat {
    // Both pointers refer into the part, so a Heat must not outlive the design. A null Temperature
    // means the kind has none; a non-null one may still point to an unset optional, hence the
    // double dereference by the callers. Any kind that sets Grade must set Temperature as well, as
    // the Curie check relies on it.
    const std::string* Grade = nullptr;
    const std::optional<double>* Temperature = nullptr;
};
Heat HeatOf(const MagnetPart& m) { return {&m.Material, &m.Temperature}; }
Heat HeatOf(const SpherePart& s) { return {&s.Material, &s.Temperature}; }
Heat HeatOf(const CoilPart& c) { return {nullptr, &c.Temperature}; }
Heat HeatOf(const IronPart&) { return {}; }

std::string Degrees(double t) { return Number(t) + " degrees C"; }

// A winding whose resistance is computed (it gives its wire or fill) at a temperature its metal's
// resistivity holds for.
std::optional<DesignProblem> CheckWindingTemperature(const Design& design, std::size_t i, const CoilPart& coil)
{
    const Conductor* metal = FindConductor(coil.Conductor);
    if (!metal || !(coil.Wire || coil.Awg || coil.Fill))
        return std::nullopt;
    // The coil's own temperature wins over the design's. Which of the two was used also decides
    // where the problem is reported: at the part, or at the design with the part named in the
    // message.
    const double t = coil.Temperature.value_or(design.Temperature);
    if (t >= kMinWindingTemperature && t <= metal->Melting)
        return std::nullopt;
    const std::string range = " is outside the range of the winding's resistance, " +
                              Degrees(kMinWindingTemperature) + " to " + Degrees(metal->Melting) + " (" +
                              metal->Name + " melts)";
    if (coil.Temperature)
        return DesignProblem{i, "temperature", Degrees(t) + range};
    return DesignProblem{std::nullopt, "temperature", PartLabel(design, i) + ": the design's " + Degrees(t) + range};
}

}  // namespace

// The index must be below the number of parts; it is not checked here. A new kind of part needs
// its own ExtentOf and Values overloads, or the visit will not compile.
std::optional<DesignProblem> CheckPartLimits(const Design& design, std::size_t i)
{
    return std::visit(
        [&](const auto& p) -> std::optional<DesignProblem> {
            if (auto problem = CheckLengths(i, ExtentOf(p), design.Unit))
                return problem;
            return Values(i, p);
        },
        design.Parts[i]);
}

std::optional<DesignProblem> CheckTemperatures(const Design& design)
{
    // Tested before the parts, since those without a temperature fall back on this value.
    if (!(design.Temperature >= kAbsoluteZero && std::isfinite(design.Temperature)))
        return DesignProblem{std::nullopt, "temperature", Degrees(design.Temperature) + " is below absolute zero"};
    for (std::size_t i = 0; i < design.Parts.size(); ++i) {
        const Heat heat = std::visit([](const auto& p) { return HeatOf(p); }, design.Parts[i]);
        if (heat.Temperature && *heat.Temperature && !(**heat.Temperature >= kAbsoluteZero))
            return DesignProblem{i, "temperature", Degrees(**heat.Temperature) + " is below absolute zero"};
        if (const auto* coil = std::get_if<CoilPart>(&design.Parts[i]))
            if (auto p = CheckWindingTemperature(design, i, *coil))
                return p;
        const Material* grade = heat.Grade ? FindMaterial(*heat.Grade) : nullptr;
        // Without a known grade there is no Curie point to compare with, so coils, iron and
        // magnets of no listed grade stop here.
        if (!grade)
            continue;
        const double curie = CurieTemperature(*grade);
        const std::string limit = " is at or above the Curie point of " + std::string(grade->Name) + " (" +
                                  Degrees(curie) + "), where the magnet has lost its magnetisation";
        // The design's temperature matters only when the part has none: a magnet set to 20 passes
        // in a design at 400, whatever its grade's Curie point between the two.
        if (*heat.Temperature) {
            if (**heat.Temperature >= curie)
                return DesignProblem{i, "temperature", Degrees(**heat.Temperature) + limit};
        } else if (design.Temperature >= curie) {
            return DesignProblem{std::nullopt, "temperature",
                                 PartLabel(design, i) + ": the design's " + Degrees(design.Temperature) + limit};
        }
    }
    return std::nullopt;
}
