/*
 * Sums psi over the magnet's coils by the exact or the sliced formula; only the sliced one takes
 * Nz and Nr. No coils gives 0.
 */
#include "model/field/FluxAtPoint.h"

#include "model/exact/ExactFlux.h"
#include "model/slices/SlicesFlux.h"

double FluxAtPoint(const Magnet& magnet, double r, double z, SolverKind solver)
{
    double psi = 0;
    for (const Coil& c : magnet.Coils)
        psi += solver == SolverKind::Exact ? ExactCoilFlux(r, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.NI)
                                           : CoilFlux(r, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
    return psi;
}
