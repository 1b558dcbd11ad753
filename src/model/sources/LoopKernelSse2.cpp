// The loop kernel on two lanes (SSE2, the baseline of x86-64).

#include <emmintrin.h>

namespace {
using V = __m128d;
constexpr int kLanes = 2;
inline V VSqrt(V x) { return _mm_sqrt_pd(x); }
}  // namespace

#include "model/sources/LoopKernel.inc"

loopkernel::Kernel loopkernel::KernelSse2() { return MakeKernel(); }
