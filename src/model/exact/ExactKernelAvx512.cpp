// The exact solver's batch kernels for processors with AVX-512F (eight lanes). Built with
// -mavx512f and without fused multiply-add, so every lane rounds as the baseline build does.

#include "model/exact/ExactKernel.h"

#include <immintrin.h>

namespace {
using V = __m512d;
constexpr int kLanes = 8;
// The merge form with all lanes selected: the plain form trips a false uninitialised-value
// warning in GCC 12's header.
inline V VSqrt(V x) { return _mm512_mask_sqrt_pd(x, 0xFF, x); }
}  // namespace

#include "model/exact/ExactKernel.inc"

exactkernel::Kernels exactkernel::KernelsAvx512() { return MakeKernels(); }
