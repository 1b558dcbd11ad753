// The loop-terms kernel for processors with AVX-512F (eight lanes). Built with -mavx512f and
// without fused multiply-add, so every lane rounds as the baseline build does.

#include "model/slices/FastKernel.h"
#include "model/slices/FluxKernel.h"

#include <immintrin.h>

namespace {
using V = __m512d;
constexpr int kLanes = 8;
// The merge form with all lanes selected: the plain form trips a false uninitialised-value
// warning in GCC 12's header.
inline V VSqrt(V x) { return _mm512_mask_sqrt_pd(x, 0xFF, x); }
}  // namespace

#include "model/slices/FastKernel.inc"
#include "model/slices/FluxKernel.inc"

void fastkernel::TermsAvx512(const PhiTable& phi, const LoopRun& loops, double r, double z) { Terms(phi, loops, r, z); }
void fastkernel::FluxTermsAvx512(const PhiTable& phi, const FluxRun& loops, double r, double z)
{
    FluxTerms(phi, loops, r, z);
}
