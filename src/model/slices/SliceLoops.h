#pragma once
// The loops of the sliced model, in the one order the field and the flux function both take.

// Calls f(zeta', dz, R, sign) for every slice, inner sheet before outer sheet, with the mid-height
// advanced by repeated addition of the slice height. The count cap keeps the loop finite even
// where adding the slice height no longer changes the mid-height.
template <class F>
inline void ForEachLoop(double Zmin, double Zmax, double Rmin, double Rmax, int Nz, F&& f)
{
    if (Nz < 1)
        return;
    const double dz = (Zmax - Zmin) / static_cast<double>(Nz);
    double zp = Zmin + dz / 2;
    for (int j = 0; j < Nz && zp < Zmax; ++j, zp += dz) {
        if (Rmin != 0)
            f(zp, dz, Rmin, -1.0);
        if (Rmax != 0)
            f(zp, dz, Rmax, +1.0);
    }
}
