#pragma once
// The edge circles of the magnet's current sheets: a sheet's radius at one of its ends. There the
// sheet's own Br is infinite (the field of a current edge), so a value written there (the other
// sheets' Br only) says nothing of the field beside it; the probe and `field` say so.

#include "model/data/Magnet.h"

// Whether (r, z), r of either sign, lies on the circle r = Rmax, or r = Rmin for a ring, at
// z = Zmin or z = Zmax of a coil with a non-zero NI (the point is the circle's exactly, as the
// solvers see it).
bool OnEdgeCircle(const Magnet& magnet, double r, double z);
