#pragma once
// The closed form of the loop's field (LoopField.h, the course with the radius given by its
// offset from the point's) for many loops at one point, side by side in SIMD lanes: the
// integrand of a disc sheet's field over its radius. One build per instruction set; each lane
// performs Loop's operations and stops its means where Loop would, so the values are Loop's
// bit for bit.

namespace loopkernel {

// Loops of unit current and radius rho + t[i] at (rho, zeta), for i < n, n a multiple of the
// lane count; every loop one that Loop takes by its closed form (see LoopFields). Br, Bz and psi
// of loop i to y[3 i] .. y[3 i + 2].
struct Items {
    int n = 0;
    double rho = 0, zeta = 0;
    const double* t = nullptr;
    double* y = nullptr;
};

using ClosedFn = void (*)(const Items&);

struct Kernel {
    int lanes = 1;
    ClosedFn closed = nullptr;
};

// Two, four and eight lanes; the wider ones only where the processor has the instruction set.
Kernel KernelSse2();
Kernel KernelAvx2();
Kernel KernelAvx512();

}  // namespace loopkernel
