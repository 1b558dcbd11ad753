#pragma once
// What the processor runs, asked in one place: every family of SIMD kernels (the exact sheets,
// the far series, the loops) picks its width by these.

bool CpuHasAvx2();
bool CpuHasAvx512();
