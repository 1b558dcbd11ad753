#pragma once
// The far zone's series (AxialSeries.h) for several points side by side in SIMD lanes, one build
// per instruction set. Each lane performs the scalar code's operations and stops where it would,
// so the results equal SeriesField's bit for bit.

#include "model/sources/AxialSeries.h"

namespace serieskernel {

// Br and Bz at the points (rho[i] >= 0, z[i]) for i < n, n a multiple of the lane count; every
// point in the series' zone.
using FieldFn = void (*)(const sources::AxialSeries& s, const double* rho, const double* z, int n, double* br,
                         double* bz);

struct Kernel {
    int lanes = 1;
    FieldFn field = nullptr;
};

// Two, four and eight lanes; the wider ones only where the processor has the instruction set.
Kernel KernelSse2();
Kernel KernelAvx2();
Kernel KernelAvx512();

}  // namespace serieskernel
