#pragma once
// A design's parts as 3-D solids: each section revolved about the axis, written as STEP or STL by
// the mesher's plugin (Gmsh's OpenCASCADE kernel), loaded with the first export.

#include "model/data/Design.h"

#include <string>

enum class SolidFormat { Step, Stl };

// The file's bytes: one named solid per part (its name, or "part N"), revolved by `angleDegrees`
// (0 < angle <= 360; less cuts the solids away). A sphere's section is its half-disc of chords
// whose sagitta is at most 1e-4 of its radius. InputError for a design with a problem, or an
// angle out of range.
std::string SolidsOf(const Design& design, double angleDegrees, SolidFormat format);

// The volume of a part's solid revolved by `angle` radians: angle times the integral of r over
// its section (the polygon the solid is made of).
double RevolvedVolume(const std::vector<std::array<double, 2>>& section, double angle);
// The polygon of a part's section, as SolidsOf revolves it.
std::vector<std::array<double, 2>> SolidSectionOf(const Part& part);
