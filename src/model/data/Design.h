#pragma once
// A design: the parts of an axisymmetric assembly in one length unit, at one temperature. It is
// what a design file holds and what a magnet data file becomes once its unit is known. Lengths are
// in `Unit`; the field sources scale them where the size enters (coils, forces).
//
// The parts are a closed set of kinds, one struct each: a file format has to know every kind it
// reads and writes, so the variant is where a new kind is declared. What each kind does in a
// field lives in its source (model/field), registered in one table.

#include "model/data/Magnet.h"
#include "model/data/Materials.h"
#include "model/data/DesignParameters.h"
#include "model/data/Units.h"

#include <array>
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A ring (RInner > 0) or cylinder magnet of uniform magnetisation, rigid (relative permeability 1).
struct MagnetPart {
    std::string Name;
    double RInner = 0, ROuter = 0, ZBottom = 0, ZTop = 0;
    std::string Material;              // a grade of the built-in library; empty when Br is given
    std::optional<double> Br;          // remanence at 20 degrees C in T, when no grade is named
    // The sheet current density (A/cm, toward the magnetisation) of a magnet data file's coil whose
    // NI no decimal remanence gives exactly: kept so that the file's NI comes back bit for bit.
    std::optional<double> NI;
    Direction Magnetisation = Direction::PlusZ;
    int Slices = 40;                   // the sliced model's Nz
    int Nr = 1;                        // carried from a magnet data file, unused
    std::optional<double> Temperature; // degrees C; the design's when absent
    // The relative recoil permeability (>= 1), overriding the grade's; a magnet given by br alone
    // is rigid (1) unless it says. It enters a finite-element solve (with iron, or [solve] recoil).
    // MuRAcross, when given (mu_r = [along, across]), is the value across the magnetisation and MuR
    // the value along it.
    std::optional<double> MuR = std::nullopt;
    std::optional<double> MuRAcross = std::nullopt;
    // M at an angle and a polygon cross-section. Angle: degrees from +z toward +r as the file gave
    // it; when it is one of the words' angles exactly (0, 90, 180, 270, -90, -180) Magnetisation is
    // that word and the part is computed as the word, otherwise Magnetisation is +r (not axial).
    // Outline: the (r, z) corners of the cross-section, checked as iron's; RInner..ZTop its box.
    std::optional<double> Angle = std::nullopt;
    std::vector<std::array<double, 2>> Outline = {};

    bool operator==(const MagnetPart&) const = default;
};

// The word an angle of M is exactly (0 +z, 90 +r, 180 or -180 -z, 270 or -90 -r), if any.
std::optional<Direction> DirectionOfMagnetAngle(double degrees);
// M's angle from +z toward +r in degrees: the given one, else the word's.
double AngleOf(const MagnetPart& part);
// A rectangle magnetised exactly along +-z: the coils of the axial solvers.
bool IsPlainAxial(const MagnetPart& part);

// A winding of `Turns` turns carrying `Current` amperes, uniform over its cross-section; positive
// current circulates right-handed about +z.
struct CoilPart {
    std::string Name;
    double RInner = 0, ROuter = 0, ZBottom = 0, ZTop = 0;
    double Turns = 1;
    double Current = 0;
    // The winding as a conductor (CoilWinding.h), each optional: the bare wire's diameter in the
    // design's unit or its AWG gauge, the copper fraction of the cross-section, the metal ("copper"
    // when empty) and the temperature in degrees C (the design's when absent).
    // (Initialised, so that a part written as {name, r0, r1, z0, z1, turns, current} leaves them out.)
    std::optional<double> Wire = std::nullopt;
    std::optional<int> Awg = std::nullopt;
    std::optional<double> Fill = std::nullopt;
    std::string Conductor = {};
    std::optional<double> Temperature = std::nullopt;

    bool operator==(const CoilPart&) const = default;
};

// Soft iron: a closed polygon in the r-z half-plane with a linear permeability, a named B-H curve
// or a B-H table of its own ((H in A/m, B in T) pairs).
struct IronPart {
    std::string Name;
    std::vector<std::array<double, 2>> Outline;
    std::optional<double> MuR;
    std::string Material;
    std::vector<std::array<double, 2>> BH;

    bool operator==(const IronPart&) const = default;
};

// A sphere of uniform magnetisation along +z or -z, centred on the axis at Z: its remanence,
// temperature and recoil permeability as a magnet's.
struct SpherePart {
    std::string Name;
    double Z = 0, Radius = 0;
    std::string Material;
    std::optional<double> Br;
    Direction Magnetisation = Direction::PlusZ;
    std::optional<double> Temperature;
    std::optional<double> MuR = std::nullopt;
    std::optional<double> MuRAcross = std::nullopt;  // as a magnet's

    bool operator==(const SpherePart&) const = default;
};

using Part = std::variant<MagnetPart, CoilPart, IronPart, SpherePart>;

// Where a number given by an expression stands: the part (its index; -1 for the design's own
// keys: temperature, lines.r, lines.z), the design file's key and the element of a list.
struct ExpressionPlace {
    int Part = -1;
    std::string Key;
    int Element = 0;
    auto operator<=>(const ExpressionPlace&) const = default;
};

struct Design {
    LengthUnit Unit = LengthUnit::Centimetre;
    double Temperature = 20;  // degrees C
    std::vector<Part> Parts;
    // The start points of the traced field lines, when the design gives them.
    std::optional<std::vector<std::array<double, 2>>> Lines;
    // The [parameters] table and the numbers given as expressions of them (their text, so that a
    // file written back keeps the expressions); the numbers above hold their values.
    ParameterList Parameters = {};
    std::map<ExpressionPlace, std::string> Expressions = {};
    // [solve] recoil = true: without iron too, the magnets' recoil permeability is solved by
    // finite elements instead of the rigid exact field.
    bool Recoil = false;
    // [solve] refine: the iron mesh's element sizes are divided by it (kMinRefine to kMaxRefine;
    // twice finer takes about four times the triangles). [solve] iron_tol, in T (0 for none): the
    // mesh is refined by twos from Refine until the fields of two meshes agree within it.
    double Refine = 1;
    double IronTolerance = 0;

    bool operator==(const Design&) const = default;
};

inline constexpr double kMinRefine = 0.25, kMaxRefine = 16;

// The remanence of a magnet part at its temperature (T): Br20 (1 + alpha (T - 20) / 100) for a
// grade, the given Br (or the Br of the given NI) otherwise. Throws InputError for an unknown
// grade.
double PartRemanence(const MagnetPart& part, double designTemperature);

// The relative recoil permeability of a magnet part: its mu_r, else its grade's, else 1 (rigid);
// along its magnetisation, and across it (the along value unless the part gives its own).
double PartRecoilPermeability(const MagnetPart& part);
double PartRecoilPermeabilityAcross(const MagnetPart& part);

// The coil table of the axially magnetised magnets of a design, in part order: the model the
// slices and exact coil solvers compute. Other kinds are left out.
Magnet AxialCoils(const Design& design);

// A design of the coils of a magnet data file whose lengths are in `unit`: one axially
// magnetised magnet part per coil, NI kept exactly.
Design DesignOfMagnet(const Magnet& magnet, LengthUnit unit);
