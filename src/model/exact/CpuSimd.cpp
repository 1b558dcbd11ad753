/*
 * Asks the running processor, not the build flags, which vector extensions it has.
 */
#include "model/exact/CpuSimd.h"

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool CpuHasAvx512()
{
#if defined(__x86_64__) || defined(__i386__)
    // The foundation subset matches the eight-lane kernels' -mavx512f build.
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}
