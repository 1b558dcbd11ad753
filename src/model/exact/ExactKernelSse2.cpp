// The exact solver's batch kernels for the baseline x86-64 instruction set (two lanes).

#include "model/exact/ExactKernel.h"

#include <emmintrin.h>

namespace {
using V = __m128d;
constexpr int kLanes = 2;
inline V VSqrt(V x) { return _mm_sqrt_pd(x); }
}  // namespace

#include "model/exact/ExactKernel.inc"

exactkernel::Kernels exactkernel::KernelsSse2() { return MakeKernels(); }
