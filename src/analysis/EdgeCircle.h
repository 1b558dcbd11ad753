#pragma once
// The edge circles of the magnet's current sheets: a sheet's radius at one of its ends. There the
// sheet's own Br is infinite (the field of a current edge), so a value written there (the other
// sheets' Br only) says nothing of the field beside it; the probe and `field` say so. The other
// kinds of part have edges of their own: a disc sheet's rim (a radially magnetised ring's face, a
// flat coil) and a polygon magnet's vertex, where the whole field is infinite, and a winding's
// corner, where the field is finite but its gradient is not.

#include "model/data/Design.h"
#include "model/data/Magnet.h"

// Whether (r, z), r of either sign, lies on the circle r = Rmax, or r = Rmin for a ring, at
// z = Zmin or z = Zmax of a coil with a non-zero NI (the point is the circle's exactly, as the
// solvers see it).
bool OnEdgeCircle(const Magnet& magnet, double r, double z);

// The edges of a design's parts other than its plain axial magnets (OnEdgeCircle covers those)
// that pass exactly through (r, z), r of either sign: the worst of them.
enum class PartEdge {
    None,
    Corner,      // a winding's corner: its gradient is infinite
    SheetEdge,   // a thin solenoid's or an angled magnet's sheet's edge circle: Br is infinite
    Infinite,    // a disc sheet's rim, a polygon's vertex or a loop's wire: B is infinite
};
PartEdge PartEdgeAt(const Design& design, double r, double z);
