// The exact solver's batch kernels for processors with AVX2 (four lanes). Built with -mavx2 and
// without fused multiply-add, so every lane rounds as the baseline build does.

#include "model/exact/ExactKernel.h"

#include <immintrin.h>

namespace {
using V = __m256d;
constexpr int kLanes = 4;
inline V VSqrt(V x) { return _mm256_sqrt_pd(x); }
}  // namespace

#include "model/exact/ExactKernel.inc"

exactkernel::Kernels exactkernel::KernelsAvx2() { return MakeKernels(); }
