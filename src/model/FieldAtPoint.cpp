#include "model/FieldAtPoint.h"

#include "model/CoilSolver.h"
#include "model/ExactSolver.h"

#include <cmath>

FieldSample FieldAtPoint(const CoilTable& c, double r, double z, SolverKind solver)
{
    FieldSample f;
    if (solver == SolverKind::Exact) {
        for (int i = 1; i <= c.NCoil; ++i) {
            // One evaluation gives both components; they are added Bz first, then Br.
            const BrBz b = ExactCoilField(r, z, c.Zmin[i], c.Zmax[i], c.Rmin[i], c.Rmax[i], c.NI[i]);
            f.Bz += b.Bz;
            f.Br += b.Br;
        }
    } else {
        for (int i = 1; i <= c.NCoil; ++i) {
            f.Bz += CoilBz(r, z, c.Zmin[i], c.Zmax[i], c.Rmin[i], c.Rmax[i], c.Nz[i], c.Nr[i], c.NI[i]);
            f.Br += CoilBr(r, z, c.Zmin[i], c.Zmax[i], c.Rmin[i], c.Rmax[i], c.Nz[i], c.Nr[i], c.NI[i]);
        }
    }
    f.Bmag = std::sqrt(f.Br * f.Br + f.Bz * f.Bz);
    return f;
}
