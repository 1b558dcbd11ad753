// The loop-terms kernel for processors with AVX2 (four lanes). Built with -mavx2 and without
// fused multiply-add, so every lane rounds as the baseline build does.

#include "model/slices/FastKernel.h"
#include "model/slices/FluxKernel.h"

#include <immintrin.h>

namespace {
using V = __m256d;
constexpr int kLanes = 4;
inline V VSqrt(V x) { return _mm256_sqrt_pd(x); }
}  // namespace

#include "model/slices/FastKernel.inc"
#include "model/slices/FluxKernel.inc"

void fastkernel::TermsAvx2(const PhiTable& phi, const LoopRun& loops, double r, double z) { Terms(phi, loops, r, z); }
void fastkernel::FluxTermsAvx2(const PhiTable& phi, const FluxRun& loops, double r, double z)
{
    FluxTerms(phi, loops, r, z);
}
