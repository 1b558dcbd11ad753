/*
 * Converts between the coil table's columns, counted from 1, and a magnet's list of coils, counted
 * from 0, and sums the field of a table at a point.
 */
#include "runs/RunState.h"

#include "model/field/FieldAtPoint.h"
#include "model/data/FieldMagnitude.h"

void CoilTable::Resize(int n)
{
    NCoil = n;
    // One more than n for the unused entry 0: n = 3 gives four entries, with the coils at 1 to 3.
    const auto size = static_cast<std::size_t>(n) + 1;
    Zmin.assign(size, 0.0);
    Zmax.assign(size, 0.0);
    Rmin.assign(size, 0.0);
    Rmax.assign(size, 0.0);
    Nz.assign(size, 0);
    Nr.assign(size, 0);
    NI.assign(size, 0.0);
}

Magnet ToMagnet(const CoilTable& t)
{
    Magnet m;
    for (int i = 1; i <= t.NCoil; ++i)
        m.Coils.push_back({t.Zmin[i], t.Zmax[i], t.Rmin[i], t.Rmax[i], t.Nz[i], t.Nr[i], t.NI[i]});
    return m;
}

CoilTable ToCoilTable(const Magnet& m)
{
    CoilTable t;
    // A new table already holds entry 0 in its columns, so the first push_back lands at index 1.
    for (const Coil& c : m.Coils) {
        t.Zmin.push_back(c.Zmin);
        t.Zmax.push_back(c.Zmax);
        t.Rmin.push_back(c.Rmin);
        t.Rmax.push_back(c.Rmax);
        t.Nz.push_back(c.Nz);
        t.Nr.push_back(c.Nr);
        t.NI.push_back(c.NI);
    }
    t.NCoil = static_cast<int>(m.Coils.size());
    return t;
}

FieldSample FieldAtPoint(const CoilTable& t, double r, double z, SolverKind solver)
{
    FieldSample f;
    for (int i = 1; i <= t.NCoil; ++i)
        AddCoilField({t.Zmin[i], t.Zmax[i], t.Rmin[i], t.Rmax[i], t.Nz[i], t.Nr[i], t.NI[i]}, r, z, solver, f);
    // Taken from the summed components, because the magnitudes of single coils do not add up.
    f.Bmag = FieldMagnitude(f.Br, f.Bz);
    return f;
}
