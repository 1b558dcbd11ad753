#pragma once
// The batch kernels of the exact solver: the closed form and the two series of ExactSheet.h and
// ExactFarField.h for several items side by side in SIMD lanes, one build per instruction set.
// Each lane performs exactly the operations of the scalar solver for its item and stops its
// iterations when the scalar code would, so the results equal the scalar ones bit for bit.
//
// Every call takes n items, n a multiple of the kernel's lane count; items past the caller's
// own must still be valid inputs (a copy of a real item will do).

#include "model/exact/ExactFarField.h"

namespace exactkernel {

// The closed form of one end: quarter radius, rho > 0 and the quarter height above the end in;
// x and t of EndCel out.
struct CelItems {
    int n = 0;
    const double* qa = nullptr;
    const double* rho = nullptr;
    const double* zeta = nullptr;
    double* x = nullptr;
    double* t = nullptr;
    // May be null: otherwise a quarter of each radius's exact distance from rho (EndCelAt).
    const double* diff = nullptr;
};

// The series of one end (EndSeries): as above with mu0 K / 2; Br and Bz out.
struct SeriesItems {
    int n = 0;
    const double* qa = nullptr;
    const double* kEnd = nullptr;
    const double* rho = nullptr;
    const double* zeta = nullptr;
    double* br = nullptr;
    double* bz = nullptr;
};

// The far-zone series of one coil (FarField) at points (rho >= 0, z).
struct FarItems {
    int n = 0;
    const double* rho = nullptr;
    const double* z = nullptr;
    double* br = nullptr;
    double* bz = nullptr;
};

struct Kernels {
    int lanes = 1;
    void (*cel)(const CelItems&) = nullptr;
    void (*series)(const SeriesItems&) = nullptr;
    void (*far)(const ExactFarCoil&, const FarItems&) = nullptr;
};

// Two, four and eight lanes. The wider ones may be called only where the processor has the
// instruction set.
Kernels KernelsSse2();
Kernels KernelsAvx2();
Kernels KernelsAvx512();

}  // namespace exactkernel
