#pragma once
// The inner kernel of the slices' flux function on the fast path: the psi terms of a run of
// current loops at one point off the axis, several loops side by side in SIMD lanes. Built in the
// same translation units as the field's kernel (one per instruction set, FastKernel*.cpp), whose
// lane helpers it shares.
//
// Each lane follows CoilFlux's arithmetic for its loop step by step: the same operands in the
// same order, the 20 angle samples summed in the same order, so the terms equal the plain ones.

#include "model/slices/FastKernel.h"

namespace fastkernel {

// n loops (a multiple of the kernel's lane count); loop j has mid-height zp[j], radius R[j] (not
// 0) and signed strength sk[j] = +-((dz * NI) / R) / 5. Writes term[j] = (sk R r) J for the point
// (r, z), r > 0, J the loop's 20-point angle integral of cos(phi) / sqrt(D).
struct FluxRun {
    int n = 0;
    const double* zp = nullptr;
    const double* R = nullptr;
    const double* sk = nullptr;
    double* term = nullptr;
};

using FluxTermsFn = void (*)(const PhiTable& phi, const FluxRun& loops, double r, double z);

void FluxTermsSse2(const PhiTable& phi, const FluxRun& loops, double r, double z);
void FluxTermsAvx2(const PhiTable& phi, const FluxRun& loops, double r, double z);
void FluxTermsAvx512(const PhiTable& phi, const FluxRun& loops, double r, double z);

}  // namespace fastkernel
