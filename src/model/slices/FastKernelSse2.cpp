// The loop-terms kernel for the baseline x86-64 instruction set (two lanes).

#include "model/slices/FastKernel.h"
#include "model/slices/FluxKernel.h"

#include <emmintrin.h>

namespace {
using V = __m128d;
constexpr int kLanes = 2;
inline V VSqrt(V x) { return _mm_sqrt_pd(x); }
}  // namespace

#include "model/slices/FastKernel.inc"
#include "model/slices/FluxKernel.inc"

void fastkernel::TermsSse2(const PhiTable& phi, const LoopRun& loops, double r, double z) { Terms(phi, loops, r, z); }
void fastkernel::FluxTermsSse2(const PhiTable& phi, const FluxRun& loops, double r, double z)
{
    FluxTerms(phi, loops, r, z);
}
