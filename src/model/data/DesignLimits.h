#pragma once
// The ranges of a design's values: those the solvers are verified over. A value outside is
// refused when the design is read, as the key that holds it, rather than computed into numbers
// that overflow or lose their digits.
//
//   lengths        every r and z within 1e6 m of the origin; every part at least 1e-6 m across
//                  (its larger side; a sphere's diameter)
//   br, ni         remanence 0 to 100 T (ni: the A/cm of that remanence)
//   turns          above 0, at most 1e9
//   current        at most 1e9 A either way
//   mu_r           1 to 1e6 (a magnet's recoil, linear iron, each step of a B-H table)
//   temperature    above absolute zero; a magnet of a grade below its family's Curie point; a
//                  winding with a wire or fill from -200 degrees C to its metal's melting point

#include "model/data/Design.h"
#include "model/data/DesignProblem.h"

#include <optional>

inline constexpr double kMaxCoordinateMetres = 1e6;
inline constexpr double kMinPartSizeMetres = 1e-6;
inline constexpr double kMaxRemanence = 100;  // T
inline constexpr double kMaxTurns = 1e9;
inline constexpr double kMaxCurrent = 1e9;  // A

// The first value of part `i` outside its range: its lengths, its remanence, turns and current,
// its recoil permeability. The temperatures are CheckTemperatures'.
std::optional<DesignProblem> CheckPartLimits(const Design& design, std::size_t i);

// A temperature below absolute zero, a magnet of a grade at or above its Curie point and a
// winding outside its resistivity's range (its own temperature, or the design's when it has none).
std::optional<DesignProblem> CheckTemperatures(const Design& design);
