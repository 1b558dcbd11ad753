/*
 * Sizes the coil columns to n + 1 zeros, so coils 1..n index them directly.
 */
#include "model/RunState.h"

void CoilTable::Resize(int n)
{
    NCoil = n;
    const auto size = static_cast<std::size_t>(n) + 1;
    Zmin.assign(size, 0.0);
    Zmax.assign(size, 0.0);
    Rmin.assign(size, 0.0);
    Rmax.assign(size, 0.0);
    Nz.assign(size, 0);
    Nr.assign(size, 0);
    NI.assign(size, 0.0);
}
