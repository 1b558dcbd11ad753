// The series kernel on eight lanes, built with -mavx512f and without fused multiply-add.

#include <immintrin.h>

namespace {
using V = __m512d;
constexpr int kLanes = 8;
// The merge form with all lanes selected, as the exact solver's kernel (GCC 12's header warns on
// the plain one).
inline V VSqrt(V x) { return _mm512_mask_sqrt_pd(x, 0xFF, x); }
}  // namespace

#include "model/sources/SeriesKernel.inc"

serieskernel::Kernel serieskernel::KernelAvx512() { return MakeKernel(); }
