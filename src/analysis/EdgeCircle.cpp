/*
 * Compares the point, with r folded to |r|, exactly and without tolerance against each
 * current-carrying coil's end circles.
 */
#include "analysis/EdgeCircle.h"

#include <cmath>

bool OnEdgeCircle(const Magnet& magnet, double r, double z)
{
    const double a = std::fabs(r);
    for (const Coil& c : magnet.Coils) {
        if (c.NI == 0 || (z != c.Zmin && z != c.Zmax))
            continue;
        if (a == c.Rmax || (c.Rmin > 0 && a == c.Rmin))
            return true;
    }
    return false;
}
