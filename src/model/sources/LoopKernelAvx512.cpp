// The loop kernel on eight lanes, built with -mavx512f and without fused multiply-add.

#include <immintrin.h>

namespace {
using V = __m512d;
constexpr int kLanes = 8;
inline V VSqrt(V x) { return _mm512_mask_sqrt_pd(x, 0xFF, x); }
}  // namespace

#include "model/sources/LoopKernel.inc"

loopkernel::Kernel loopkernel::KernelAvx512() { return MakeKernel(); }
