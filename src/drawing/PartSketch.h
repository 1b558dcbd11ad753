#pragma once
// The parts of a design as the field view draws them over its map, in plot coordinates (r, z),
// for both of its back ends (the window's plot and the command line's picture): outlines, a
// coil's hatching, an iron outline to fill, and the arrows of the magnetisation. The back ends
// choose only pens and brushes.

#include "model/data/Design.h"
#include "model/data/Magnet.h"

#include <array>
#include <vector>

enum class SketchStroke {
    Magnet,  // a magnet's outline (a rectangle or a sphere's circle), over a halo
    Coil,    // a coil's rectangle, over a halo
    Hatch,   // a coil's diagonal hatching, thin, no halo
    Iron,    // an iron outline, filled translucent, no halo
};

struct SketchLine {
    SketchStroke Stroke = SketchStroke::Magnet;
    std::vector<std::array<double, 2>> Points;  // a NaN point breaks the line
};

struct SketchArrow {
    double R0 = 0, Z0 = 0, R1 = 0, Z1 = 0;  // from tail to head
};

struct PartSketch {
    std::vector<SketchLine> Lines;  // in drawing order
    std::vector<SketchArrow> Arrows;
};

// Every part of the design; with `mirror` the cross-section left of the axis too. A solid
// cylinder seen whole is one section across the axis with one arrow.
PartSketch SketchOf(const Design& design, bool mirror);
// The coils of a magnet data file, each an axial magnet (arrow by the sign of NI).
PartSketch SketchOf(const Magnet& magnet, bool mirror);
