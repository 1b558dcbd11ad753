#include "model/sources/WindingSheets.h"

#include "model/exact/ExactKernel.h"
#include "model/exact/ExactSheet.h"
#include "model/exact/ExactSolver.h"

#include <cmath>
#include <limits>

namespace sources {
namespace {

const exactkernel::Kernels& BestKernels()
{
    static const exactkernel::Kernels kernels = [] {
#if defined(__x86_64__) || defined(__i386__)
        if (__builtin_cpu_supports("avx512f"))
            return exactkernel::KernelsAvx512();
        if (__builtin_cpu_supports("avx2"))
            return exactkernel::KernelsAvx2();
#endif
        return exactkernel::KernelsSse2();
    }();
    return kernels;
}

// Sizes the far series of a sheet serves; outside them ExactCoilField takes its own course.
bool Moderate(double v) { return std::abs(v) <= 1e100; }

void Scalar(double rho, double z, double Z1, double Z2, double K, double a, double* y)
{
    const BrBz b = ExactCoilField(rho, z, Z1, Z2, 0, a, K);
    y[0] = b.Br, y[1] = b.Bz;
}

}  // namespace

void SheetFields(double rho, double z, double Z1, double Z2, double K, const double* a, int n, double* y)
{
    const bool plain = rho > 0 && Moderate(rho) && Moderate(z) && Moderate(Z1) && Moderate(Z2) && Z2 > Z1 &&
                       std::abs(K) <= std::numeric_limits<double>::max();
    const exactkernel::Kernels& k = BestKernels();
    constexpr int kItems = 2 * kMaxSheets + 8;
    double qa[kItems], rr[kItems], ze[kItems], x[kItems], t[kItems];
    int sheet[kMaxSheets];  // the sheets whose two ends are items 2 j and 2 j + 1
    int items = 0;
    // The sheet's far zone as ExactCoilField finds it: twice its sphere about the winding's middle.
    const double half = 0.5 * (Z2 - Z1);
    const double Z = (z - Z1) - half;
    for (int i = 0; i < n; ++i) {
        const double ai = a[i];
        if (!plain || !(ai > 0) || !Moderate(ai)) {
            Scalar(rho, z, Z1, Z2, K, ai, y + 2 * i);
            continue;
        }
        const double Rs = std::sqrt(half * half + ai * ai);
        if (Rs >= 1e-100 && rho * rho + Z * Z >= 4 * Rs * Rs) {
            Scalar(rho, z, Z1, Z2, K, ai, y + 2 * i);
            continue;
        }
        const exactsheet::Sheet s = exactsheet::MakeSheet(Z1, Z2, ai, K);
        const double zl = 0.25 * z - s.qz[0], zu = 0.25 * z - s.qz[1];
        if (s.qa == 0 || exactsheet::ClassifyEnd(s, rho, zl) != exactsheet::EndKind::Cel ||
            exactsheet::ClassifyEnd(s, rho, zu) != exactsheet::EndKind::Cel) {
            Scalar(rho, z, Z1, Z2, K, ai, y + 2 * i);
            continue;
        }
        sheet[items / 2] = i;
        qa[items] = s.qa, rr[items] = rho, ze[items++] = zl;
        qa[items] = s.qa, rr[items] = rho, ze[items++] = zu;
    }
    if (items == 0)
        return;
    int padded = items;
    while (padded % k.lanes != 0) {
        qa[padded] = qa[0], rr[padded] = rr[0], ze[padded] = ze[0];
        ++padded;
    }
    k.cel({padded, qa, rr, ze, x, t});
    for (int j = 0; j < items / 2; ++j) {
        const int i = sheet[j];
        const exactsheet::Sheet s = exactsheet::MakeSheet(Z1, Z2, a[i], K);
        const exactsheet::EndValue lower{exactsheet::EndKind::Cel, x[2 * j], t[2 * j]};
        const exactsheet::EndValue upper{exactsheet::EndKind::Cel, x[2 * j + 1], t[2 * j + 1]};
        double br = 0, bz = 0;
        exactsheet::CombineEnds(s, rho, lower, upper, br, bz);
        // As ExactCoilField adds its one sheet to nothing.
        y[2 * i] = 0.0 + br;
        y[2 * i + 1] = 0.0 + bz;
    }
}

}  // namespace sources
