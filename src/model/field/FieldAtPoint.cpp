/*
 * Adds the coils' components into a sample that starts at zero, and takes the magnitude once both
 * sums are complete.
 */
#include "model/field/FieldAtPoint.h"

#include "model/slices/CoilSolver.h"
#include "model/exact/ExactSolver.h"
#include "model/data/FieldMagnitude.h"

#include <cmath>

void AddCoilField(const Coil& c, double r, double z, SolverKind solver, FieldSample& f)
{
    if (solver == SolverKind::Exact) {
        // One evaluation gives both components; they are added Bz first, then Br.
        const BrBz b = ExactCoilField(r, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.NI);
        f.Bz += b.Bz;
        f.Br += b.Br;
    } else {
        f.Bz += CoilBz(r, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
        f.Br += CoilBr(r, z, c.Zmin, c.Zmax, c.Rmin, c.Rmax, c.Nz, c.Nr, c.NI);
    }
}

FieldSample FieldAtPoint(const Magnet& magnet, double r, double z, SolverKind solver)
{
    FieldSample f;
    for (const Coil& c : magnet.Coils)
        AddCoilField(c, r, z, solver, f);
    // Magnitudes do not add: two coils giving Bz of 3 and -3 on the axis make 0, not 6.
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}
