/*
 * Sums the field of a list of coils at one point. Both FieldAtPoint overloads pass each coil to
 * AddCoilField, which adds its Bz and Br to a running sample, and take the magnitude once at the
 * end. The coil order fixes the order of the additions and so the rounding of the sums.
 */
#include "model/FieldAtPoint.h"

#include "model/CoilSolver.h"
#include "model/ExactSolver.h"
#include "model/FieldMagnitude.h"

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
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}

FieldSample FieldAtPoint(const CoilTable& t, double r, double z, SolverKind solver)
{
    FieldSample f;
    // Columns are indexed from 1, with slot 0 unused.
    for (int i = 1; i <= t.NCoil; ++i)
        AddCoilField({t.Zmin[i], t.Zmax[i], t.Rmin[i], t.Rmax[i], t.Nz[i], t.Nr[i], t.NI[i]}, r, z, solver, f);
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}
