#pragma once
// What part a drawing's layer stands for, by its name or by a mapping file.
//
// By name (case does not matter; what follows the kind after "-" or "_" is the part's name, or
// for a magnet a grade of the library):
//   IRON...                  iron of the built-in steel-1010 B-H curve
//   MAGNET+Z, MAGNET-Z,      a magnet magnetised along +z, -z, +r or -r, of N42 unless a grade
//   MAGNET+R, MAGNET-R       follows: MAGNET+Z-N52
//   MAGNET@30                a magnet magnetised at 30 degrees from +z toward +r: MAGNET@-45-N52
//   MAGNET:N52:30            the same with colons: MAGNET:30, MAGNET:ring:+r, MAGNET:N42:-z
//                            (a magnet's region is a rectangle or any polygon)
//   COIL...                  a coil (a rectangle) of one turn carrying no current
//   SPHERE+Z, SPHERE-Z       a sphere (a half-disc on the axis) of N42 along +z or -z, or of the
//                            grade that follows
// Any other layer is not a part (construction lines, dimensions, a frame).
//
// A mapping file names layers and what they hold, overriding the names:
//   [layer."YOKE"]
//   kind = "iron"            # iron, magnet, coil or sphere
//   name = "yoke"            # the part's name (the layer's name after the kind when absent)
//   material = "steel-1010"  # iron: a B-H curve (or mu_r = 1000); magnet: a grade (or br = 1.3)
//   magnetisation = "+z"     # magnet: +z, -z, +r or -r, or degrees from +z toward +r (30);
//                            # sphere: +z or -z
//   outline = true           # magnet: a polygon magnet even when its region is a rectangle
//   slices = 40              # magnet: the sliced model's Nz
//   turns = 200              # coil
//   current = 1.5            # coil, A
//   temperature = 80         # magnet or coil, degrees C

#include "model/data/Design.h"

#include <map>
#include <optional>
#include <string>

struct LayerRule {
    enum Kind { Iron, Magnet, Coil, Sphere } Type = Iron;
    std::string Name;
    std::string Material;
    std::optional<double> MuR, Br, Temperature;
    Direction Magnetisation = Direction::PlusZ;
    std::optional<double> Angle;  // a magnet's, in degrees, as MagnetPart::Angle
    bool Polygon = false;         // a magnet: its region as an outline, a rectangle too
    int Slices = 40;
    double Turns = 1, Current = 0;

    bool operator==(const LayerRule&) const = default;
};

// The rule a layer's name gives; nothing for a layer that holds no part.
std::optional<LayerRule> RuleOfLayerName(const std::string& layer);

// Reads a mapping file; InputError "file:line: key: message" for anything else.
std::map<std::string, LayerRule> ReadLayerMap(const std::string& path);
// A mapping file of the rules in the given order of layers.
std::string FormatLayerMap(const std::vector<std::pair<std::string, LayerRule>>& rules);

// The rule that carries a part (its kind, name and values) and the layer export-dxf puts it on:
// "IRON-cup", "MAGNET+Z-disc", "COIL-drive", "SPHERE+Z-ball" ("MAGNET+Z-2" for the unnamed
// second part). InputError for a part a layer cannot carry (iron with a B-H table of its own, a
// coil's winding).
std::pair<std::string, LayerRule> LayerOfPart(const Design& design, std::size_t index);

// The part of a rule with the given cross-section (its box for a coil, a magnet that is not
// `polygon` and a sphere's half-disc; the outline itself for iron and a polygon magnet).
Part PartOfRule(const LayerRule& rule, const std::vector<std::array<double, 2>>& outline, bool polygon = false);
