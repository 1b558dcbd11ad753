// The loop kernel on four lanes, built with -mavx2 and without fused multiply-add.

#include <immintrin.h>

namespace {
using V = __m256d;
constexpr int kLanes = 4;
inline V VSqrt(V x) { return _mm256_sqrt_pd(x); }
}  // namespace

#include "model/sources/LoopKernel.inc"

loopkernel::Kernel loopkernel::KernelAvx2() { return MakeKernel(); }
