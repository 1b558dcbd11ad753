#include "model/FieldAtPoint.h"

#include "model/CoilSolver.h"

#include <cmath>

FieldSample FieldAtPoint(const CoilTable& c, double r, double z, SolverKind /*solver*/)
{
    FieldSample f;
    for (int i = 1; i <= c.NCoil; ++i) {
        f.Bz += CoilBz(r, z, c.Zmin[i], c.Zmax[i], c.Rmin[i], c.Rmax[i], c.Nz[i], c.Nr[i], c.NI[i]);
        f.Br += CoilBr(r, z, c.Zmin[i], c.Zmax[i], c.Rmin[i], c.Rmax[i], c.Nz[i], c.Nr[i], c.NI[i]);
    }
    f.Bmag = std::sqrt(f.Br * f.Br + f.Bz * f.Bz);
    return f;
}
