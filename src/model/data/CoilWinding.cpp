/*
 * Checks how a coil's winding is described and derives its electrical figures: turn length, fill,
 * resistance, mass, power and current density. CheckWinding returns the first problem it meets,
 * while ComputeWinding itself rejects only an unknown conductor, so conflicting or out-of-range
 * values have to be caught by the check beforehand. Both convert lengths to metres and take the
 * wire's diameter from the same helper.
 */
#include "model/data/CoilWinding.h"

#include "model/data/InputError.h"

#include <cmath>
#include <numbers>

namespace {

// The first entry is the default for a coil that names no metal. The message in CheckWinding lists
// these names by hand, so a new entry has to be added there too.
const Conductor kConductors[] = {
    {"copper", 1.724e-8, 0.00393, 8960, 1085},
    {"aluminium", 2.65e-8, 0.00429, 2700, 660},
};

// The wire's bare diameter in metres, when the coil names one.
std::optional<double> WireDiameter(const CoilPart& c, LengthUnit unit)
{
    // Wire is in the design's length unit and needs converting; AwgDiameter already returns
    // metres.
    if (c.Wire)
        return *c.Wire * MetresPer(unit);
    if (c.Awg)
        return AwgDiameter(*c.Awg);
    return std::nullopt;
}

std::string Text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// Names must match exactly, including case. The result points into the static table, so it stays
// valid and must not be freed.
const Conductor* FindConductor(const std::string& name)
{
    if (name.empty())
        return &kConductors[0];
    for (const Conductor& c : kConductors)
        if (name == c.Name)
            return &c;
    return nullptr;
}

// Gauge 36 is 0.127 mm, and 39 gauges lower is 92 times thicker; gauge 0 comes to about 8.25 mm.
double AwgDiameter(int gauge) { return 0.127e-3 * std::pow(92.0, (36.0 - gauge) / 39.0); }

std::optional<WindingProblem> CheckWinding(const CoilPart& c, LengthUnit unit)
{
    if (!FindConductor(c.Conductor))
        return WindingProblem{"conductor", "unknown conductor \"" + c.Conductor + "\" (known: copper, aluminium)"};
    if (c.Wire && c.Awg)
        return WindingProblem{"awg", "give wire or awg, not both"};
    if (c.Awg && (*c.Awg < kAwgMin || *c.Awg > kAwgMax))
        return WindingProblem{"awg", "the gauge must be from 0 to 46, found " + std::to_string(*c.Awg)};
    // Testing for the good range and negating it also refuses NaN, which fails every comparison.
    if (c.Wire && !(*c.Wire > 0 && std::isfinite(*c.Wire)))
        return WindingProblem{"wire", "the wire's diameter must be above 0, found " + Text(*c.Wire)};
    if (c.Fill && (c.Wire || c.Awg))
        return WindingProblem{"fill", "give fill or a wire, not both (the wire and the turns make the fill)"};
    if (c.Fill && !(*c.Fill > 0 && *c.Fill <= kHexagonalFill))
        return WindingProblem{"fill", "the fill must be above 0 and at most 0.9069 (round wire packed hexagonally), "
                                      "found " + Text(*c.Fill)};
    if (c.Temperature && !(std::isfinite(*c.Temperature) && *c.Temperature >= -273.15))
        return WindingProblem{"temperature", Text(*c.Temperature) + " degrees C is below absolute zero"};
    // Comes last because the fit needs a diameter already known to be valid. At a limit of 0.9069,
    // 100 turns of 1 mm wire (78.5 mm² of metal) need a section of at least 86.6 mm².
    if (const auto d = WireDiameter(c, unit)) {
        const double m = MetresPer(unit);
        const double area = (c.ROuter - c.RInner) * (c.ZTop - c.ZBottom) * m * m;
        const double copper = c.Turns * std::numbers::pi * *d * *d / 4;
        if (!(copper <= kHexagonalFill * area))
            return WindingProblem{c.Wire ? "wire" : "awg",
                                  "the " + Text(c.Turns) + " turns of this wire do not fit the winding: they need " +
                                      Text(copper / (m * m)) + " of copper in " + Text(area / (m * m)) +
                                      " (more than 0.9069 of it, round wire packed hexagonally)"};
    }
    return std::nullopt;
}

WindingFigures ComputeWinding(const CoilPart& c, LengthUnit unit, double designTemperature)
{
    WindingFigures f;
    const double m = MetresPer(unit);
    // This is 2 pi times the mean radius: radii of 2 and 4 cm give 18.85 cm.
    f.MeanTurnLength = std::numbers::pi * (c.RInner + c.ROuter) * m;
    const Conductor* metal = FindConductor(c.Conductor);
    if (!metal)
        throw InputError("unknown conductor \"" + c.Conductor + "\"");
    const double area = (c.ROuter - c.RInner) * (c.ZTop - c.ZBottom) * m * m;
    double wireArea = 0;
    if (const auto d = WireDiameter(c, unit)) {
        wireArea = std::numbers::pi * *d * *d / 4;
        f.Fill = c.Turns * wireArea / area;
    } else if (c.Fill) {
        f.Fill = *c.Fill;
        // The fill run backwards: 0.6 of 100 mm² over 50 turns leaves 1.2 mm² of metal per turn.
        wireArea = *c.Fill * area / c.Turns;
    }
    // Without a usable wire area the result still carries the mean turn length, and Missing says
    // what to supply.
    if (!(wireArea > 0)) {
        f.Missing = "give wire, awg or fill for its resistance and mass";
        return f;
    }
    const double t = c.Temperature.value_or(designTemperature);
    // Linear in the distance from 20 degrees C: copper at 70 gets a factor of 1.1965, about
    // 2.06e-8.
    const double rho = metal->Resistivity20 * (1 + metal->Alpha * (t - 20));
    const double wireLength = c.Turns * f.MeanTurnLength;
    f.Resistance = rho * wireLength / wireArea;
    f.Mass = wireLength * wireArea * metal->Density;
    f.Power = c.Current * c.Current * *f.Resistance;
    // The 1e6 turns square metres into square millimetres, so 10 A in 2 mm² gives 5 A/mm².
    f.CurrentDensity = c.Current / (wireArea * 1e6);
    return f;
}
