#pragma once
// A coil's winding as a conductor: its wire (a bare diameter or an AWG gauge), the metal, the
// copper fraction of the cross-section and the temperature, and what follows from them (the
// resistance, the mass, the current density). Lengths of the part are in the design's unit.
//
// Resistivity at 20 degrees C and its temperature coefficient:
//   copper (annealed, IEC 60028):      1.724e-8 ohm m, alpha 0.00393 / K, density 8960 kg/m^3;
//   aluminium (IEC 60889, handbook):   2.65e-8 ohm m,  alpha 0.00429 / K, density 2700 kg/m^3;
//   rho(T) = rho20 (1 + alpha (T - 20)); copper melts at 1085 and aluminium at 660 degrees C.
// The AWG diameter is d = 0.127 mm 92^((36 - n) / 39) (ASTM B258), gauges 0 to 46.
//
// The copper fraction (the fill) of a winding of round wire cannot exceed that of hexagonal
// packing, pi / (2 sqrt 3) = 0.9069: a wire whose turns would need more does not fit, and a stated
// fill above it is refused.

#include "model/data/Design.h"

#include <optional>
#include <string>

inline constexpr double kHexagonalFill = 0.90689968211710892529;  // pi / (2 sqrt 3)
inline constexpr int kAwgMin = 0, kAwgMax = 46;

struct Conductor {
    const char* Name;
    double Resistivity20;  // ohm m at 20 degrees C
    double Alpha;          // per K
    double Density;        // kg / m^3
    double Melting;        // degrees C
};

// The temperatures a winding's resistance is computed over: from -200 degrees C (the linear
// resistivity holds to liquid nitrogen's -196; it reaches 0 near -234) to the metal's melting
// point.
inline constexpr double kMinWindingTemperature = -200;

// "copper" (also for an empty name) or "aluminium"; nullptr for another name.
const Conductor* FindConductor(const std::string& name);

// The bare diameter of AWG gauge n, in metres.
double AwgDiameter(int gauge);

// What is wrong with a coil's winding keys (an unknown conductor, a gauge out of range, both wire
// and awg, a wire that cannot fit its turns, a fill outside (0, 0.9069]), as the key and a
// sentence; nullopt when they are sound.
struct WindingProblem {
    std::string Key, Message;
};
std::optional<WindingProblem> CheckWinding(const CoilPart& coil, LengthUnit unit);

// The electrical and mechanical figures of one winding, SI. A figure that needs the copper's area
// (a wire, or a fill) is empty without it, and `Missing` says why.
struct WindingFigures {
    std::optional<double> Resistance;       // ohm
    std::optional<double> Mass;             // kg
    std::optional<double> Power;            // W at the coil's current
    std::optional<double> CurrentDensity;   // A / mm^2 in the wire
    std::optional<double> Fill;             // the copper fraction used
    double MeanTurnLength = 0;              // m
    std::string Missing;
};
WindingFigures ComputeWinding(const CoilPart& coil, LengthUnit unit, double designTemperature);
