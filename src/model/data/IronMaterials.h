#pragma once
// Soft iron's magnetisation curves as the design holds them: the built-in B-H tables and the
// checks any table must pass, so that a design is refused when it is read, not when its iron is
// solved. The curve through the points is model/iron's (BHCurve).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The relative permeability a linear iron, a magnet's recoil and every step of a B-H table may
// have: the range the iron solver is verified over (above 1e6 the reluctivity of iron falls
// below the rounding of the air's beside it).
inline constexpr double kMaxRelativePermeability = 1e6;

struct IronMaterial {
    const char* Name;
    std::vector<std::array<double, 2>> Points;  // H in A/m, B in T
};

// The built-in curves, in the order the messages list them.
const std::vector<IronMaterial>& IronMaterials();
// The curve of that name; null for any other.
const IronMaterial* FindIronMaterial(const std::string& name);
// "pure-iron, steel-1010, ...": the names, for a message.
std::string IronMaterialList();

// What is wrong with a B-H table of (H in A/m, B in T) points, from (0, 0) on: the point (from 1;
// 0 for the table as a whole) and a sentence. Refused: fewer than two points, a value not finite
// or negative, H or B not increasing, B above 1e5 T or H above 1e12 A/m, and a step whose slope
// dB/dH is below mu0 or above 1e6 mu0 (a relative permeability outside 1 to 1e6).
struct BHTableProblem {
    std::size_t Point = 0;
    std::string Message;
};
std::optional<BHTableProblem> CheckBHTable(const std::vector<std::array<double, 2>>& bh);
