#pragma once
// Designs from the text models (.fem, format 4) of a 2-D finite-element package for
// magnetostatics: an axisymmetric magnetostatic problem's block labels become parts.
//
//   magnet  a block with H_c != 0: a rigid magnet of Br = mu0 mu_x H_c (to 12 significant
//           digits) along the label's magdir (degrees from +r toward +z: 90 or 270 are +z and
//           -z, 0 or 180 +r and -r, any other the angle 90 - magdir from +z toward +r), its
//           region a rectangle (r and z) or any other polygon (an outline);
//   coil    a block label in a circuit (series: its turns and the circuit's current; parallel:
//           one turn of the circuit's current), or a block of source current density J (one turn
//           of J times the area): its region a rectangle;
//   iron    a block of mu_x = mu_y != 1 (mu_r) or with B-H points (the table);
//   air     a block of mu 1 without a source: left out.
// The regions are the faces of the model's segments and arcs (arcs cut into chords of at most
// their maximum segment angle, or of a tenth of a degree when it is finer) holding each label; a
// coil's must be a rectangle.
// Refused: a planar problem, a frequency other than 0, polar coordinates, anisotropic iron, a
// conductivity or an imaginary part in a current-carrying region, a magdir that is not a number
// (an expression), periodic or other boundaries that are not open space, a region with a hole, open contours.

#include "model/data/Design.h"

#include <string>
#include <vector>

struct FemImport {
    Design Result;
    std::vector<std::string> Report;  // one line per block label, then what was taken as what
};

// InputError "file:line: message" naming the block label (its number from 1 and its point).
FemImport ImportFem(const std::string& path);
