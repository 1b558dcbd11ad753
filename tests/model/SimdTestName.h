#pragma once
// The name of a kernel test run at one SIMD level: the level's.

#include "model/field/FastField.h"

#include <gtest/gtest.h>

#include <string>

inline std::string SimdTestName(const testing::TestParamInfo<SimdLevel>& p)
{
    return p.param == SimdLevel::Avx2 ? "Avx2" : p.param == SimdLevel::Avx512 ? "Avx512" : "Sse2";
}
