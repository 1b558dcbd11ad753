#pragma once
// Permanent-magnet materials and the NI that stands for them. A magnet magnetised along z is
// modelled by the current sheets of its magnetisation: NI = Br[G] / (0.4 pi) with Br[G] =
// 10^4 Br[T], positive when the magnet points toward +z. The grades' remanences are nominal
// mid-range values of the manufacturers' published ranges, not the values of any one batch.

#include <span>
#include <string_view>

struct Material {
    std::string_view Name;    // the grade, e.g. "N42SH"
    std::string_view Family;  // e.g. "Sintered NdFeB"
    double Br = 0;            // nominal remanence, T
    int MaxTemperature = 0;   // the usual highest working temperature of the grade, degrees C
    double HcJ = 0;           // intrinsic coercivity, kA/m (the grade's guaranteed minimum)
    double AlphaBr = 0;       // reversible temperature coefficient of Br, %/K
    double BetaHcJ = 0;       // reversible temperature coefficient of HcJ, %/K
    double MuR = 1;           // relative recoil permeability (the slope of the second-quadrant B-H line over mu0)
};

// What a magnet whose Br was typed in, or matches no grade, shows as its material.
inline constexpr std::string_view kCustomMaterial = "Custom";

// The direction of magnetisation: along the axis, or radial (outward +r, inward -r).
enum class Direction { PlusZ, MinusZ, PlusR, MinusR };

// Every built-in grade, grouped by family; within a family by rising remanence, the plain
// sintered grades before their high-temperature variants of the same remanence.
std::span<const Material> Materials();
// The grade of that name; null for any other text (Custom included).
const Material* FindMaterial(std::string_view name);
// The Curie temperature of the grade's family, degrees C: there the magnetisation is gone, and the
// linear temperature coefficient of Br, which the remanence follows, means nothing well before.
double CurieTemperature(const Material& grade);

// NI in A/cm of a magnet of remanence `br` (T) magnetised along `direction`.
double NIOfRemanence(double br, Direction direction);
// The direction of an NI: its sign bit, so that -0 reads back as -z.
Direction DirectionOfNI(double ni);
// The remanence (T) to show for an NI: the shortest decimal whose NI is exactly |ni| when there is
// one (as for every NI this program writes), otherwise |ni| * 0.4 pi / 10^4 to 15 digits.
double RemanenceOfNI(double ni);
// The first grade whose NI is exactly |ni|; null when none is.
const Material* MaterialOfNI(double ni);
