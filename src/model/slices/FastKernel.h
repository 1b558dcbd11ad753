#pragma once
// The inner kernel of FastField: the Br and Bz terms of a run of current loops at one point off
// the axis, several loops side by side in SIMD lanes. One build per instruction set; FastField
// picks the widest one the processor supports when it is made.
//
// Each lane follows the plain solver's arithmetic for its loop step by step: the same operands
// in the same order, the 20 angle samples summed in the same order. Only D^1.5 is formed as
// D * sqrt(D), which may differ from pow(D, 1.5) in the last bit.

#include <cstddef>

namespace fastkernel {

inline constexpr int kPhiSteps = 20;

struct PhiTable {
    double h = 0;                 // PI / 20
    double cos[kPhiSteps] = {};   // cos(h/2 + i h)
    double cos2[kPhiSteps] = {};  // the same squared
};

// n loops (a multiple of the kernel's lane count); loop j has mid-height zp[j], radius R[j]
// (not 0) and signed strength sk[j] = +-((dz * NI) / R) / 5. Writes brTerm[j] = (sk zeta) I1 and
// bzTerm[j] = sk (q I1 - I2) for the point (r, z), r != 0.
struct LoopRun {
    int n = 0;
    const double* zp = nullptr;
    const double* R = nullptr;
    const double* sk = nullptr;
    double* brTerm = nullptr;
    double* bzTerm = nullptr;
    // Optionally, the loops fall into `groups` runs (the coils), run g ending before ends[g]
    // (ends rising, the last at most n); then the kernel also adds each run's terms one by one
    // in loop order, from 0, into sumBr[g] and sumBz[g]: the same sums a loop over brTerm and
    // bzTerm gives, formed while the next loops' integrals are under way.
    int groups = 0;
    const std::size_t* ends = nullptr;
    double* sumBr = nullptr;
    double* sumBz = nullptr;
};

using TermsFn = void (*)(const PhiTable& phi, const LoopRun& loops, double r, double z);

// Lane counts: 2, 4 and 8 doubles. The wider ones may be called only where the processor has
// the instruction set.
void TermsSse2(const PhiTable& phi, const LoopRun& loops, double r, double z);
void TermsAvx2(const PhiTable& phi, const LoopRun& loops, double r, double z);
void TermsAvx512(const PhiTable& phi, const LoopRun& loops, double r, double z);

}  // namespace fastkernel
