#pragma once
// One row of the Magnets page: a part of the design as the file will hold it. The edits a cell
// makes are functions of the row, so that each is one undoable replacement of it: a grade sets
// the remanence, a typed Br makes the material Custom, the direction and the kind turn a magnet
// round or into another kind.

#include "model/data/Design.h"
#include "model/data/IronOutline.h"
#include "model/parts/Parts.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// A row's kind, its Kind cell's text and its section's box are the kind's (model/parts/Parts.h).

// The grade a magnet names, or "Custom" for a typed remanence (or a kept NI).
std::string MaterialText(const MagnetPart& magnet);
// The remanence a magnet shows: its grade's nominal Br (at 20 degrees C), the typed one, or the
// one its NI stands for.
double ShownRemanence(const MagnetPart& magnet);
// The NI (A/cm) the magnet stands for at its temperature, negative toward -z or -r.
double SignedNI(const MagnetPart& magnet, double designTemperature);

// The magnet with the grade chosen: its remanence is the grade's. "Custom" keeps the remanence
// shown, now as a typed one.
MagnetPart WithMaterial(MagnetPart magnet, const std::string& name);
// The magnet with a remanence typed in: the material becomes Custom.
MagnetPart WithRemanence(MagnetPart magnet, double br);
// The part as another kind, keeping its name and section: an axial magnet turned radial keeps the
// sense (+z to +r), a magnet made a coil gets 100 turns of 1 A, a coil made a magnet an N42
// toward +z; a magnet or coil made iron is a rectangle of mu_r 1000, iron made another kind
// takes the box around its outline.
std::optional<Part> WithKind(const Part& part, PartKind kind);
// The Kind cell's text: the kind's ("axial magnet", "coil", ...), "polygon magnet" for a magnet
// given by its outline, "magnet at 30°" for a rectangle magnetised at an angle no word is.
inline constexpr const char* kPolygonMagnetText = "polygon magnet";
std::string KindText(const Part& part);
// The texts the Kind cell offers, in the editor's order: every kind's and "polygon magnet".
std::vector<std::string> KindChoices();
// The part as the kind the Kind cell names; nothing for another text. A polygon magnet is a magnet
// whose outline is its rectangle (an iron's outline kept); a polygon magnet made iron keeps its
// outline, made an axial or radial magnet its box. The row's own text leaves it as it is.
std::optional<Part> WithKindText(const Part& part, const std::string& text);
// The magnet with the corners given, its box the box around them.
MagnetPart WithOutline(MagnetPart magnet, std::vector<std::array<double, 2>> corners);
// The polygon magnet as the rectangle of its box, magnetised as it was.
MagnetPart AsRectangle(MagnetPart magnet);

// A magnet's or sphere's recoil permeability as its cell shows it: "1.05", or along and across
// its magnetisation "1.05, 1.2"; empty when it gives none (its grade's holds). The value that
// stands in for an empty one: its grade's, or 1.
std::string RecoilText(const std::optional<double>& along, const std::optional<double>& across);
std::string DefaultRecoilText(const MagnetPart& magnet);
// Reads "1.05", "1.05, 1.2", "1.05 1.2" or "[1.05, 1.2]" (empty: none given); false for other
// text. The values are not checked.
bool ReadRecoilText(const std::string& text, std::optional<double>& along, std::optional<double>& across);

// A sphere's magnetised body as the magnet cells edit it (grade or Br, direction, temperature),
// and the sphere with that body's values taken back.
MagnetPart BodyMagnet(const SpherePart& sphere);
SpherePart WithBody(SpherePart sphere, const MagnetPart& body);

// Iron given as a rectangle: the outline the design reader makes of r = [inner, outer] and
// z = [bottom, top], (inner, bottom) first and counter-clockwise, inner below outer and bottom
// below top.
Outline RectangleOutline(double rInner, double rOuter, double zBottom, double zTop);
bool IsRectangle(const Outline& outline);

// The iron's material as its cell shows it: "\u03bcr 1000", a B-H curve's name, or "B-H table".
std::string IronMaterialText(const IronPart& iron);
// The text that stands for a user's B-H table in the material cell.
inline constexpr const char* kBHTableText = "B-H table";
// The iron with the material typed: a built-in curve's name, "B-H table" (the iron's own table
// kept, or a soft-iron starting table), or a relative permeability ("\u03bcr 500", "mu_r 500" or
// "500"). Nothing for another text.
std::optional<IronPart> WithIronMaterial(IronPart iron, const std::string& text);

// The iron the Add Iron button appends: a plate of mu_r 1000 as wide as the parts, 1 thick, on top
// of them (at z 0 to 1 in an empty design).
IronPart NextIron(const std::vector<Part>& parts);

// The row the Add button appends: stacked on top of `last` (same kind, radii, values and height)
// so that the new part does not overlap it; an N42 cylinder magnetised toward +z, 1 high and 1 in
// radius, with 40 slices when there is none (or the last is iron).
Part NextPart(const Part* last);

// The magnet data file's coils carry an NI; where a grade's NI is exactly that, the row names the
// grade as the editor would have written it.
void NameGrades(Design& design);
