/*
 * Evaluates a batch of loops at one point by sorting them: radii that are not positive give zeros,
 * loops suited to a series go singly through Loop, and the rest are packed together for one SIMD
 * kernel call, whose results are then scattered back to their places in y.
 */
#include "model/sources/DiscLoops.h"

#include "model/exact/CpuSimd.h"
#include "model/sources/LoopField.h"
#include "model/sources/LoopKernel.h"

namespace sources {
namespace {

const loopkernel::Kernel& BestKernel()
{
    // Chosen on the first call and kept; the widest set is tested first, since a processor may
    // have both.
    static const loopkernel::Kernel kernel = CpuHasAvx512() ? loopkernel::KernelAvx512()
                                             : CpuHasAvx2()   ? loopkernel::KernelAvx2()
                                                              : loopkernel::KernelSse2();
    return kernel;
}

}  // namespace

void LoopFields(double rho, double zeta, const double* t, int n, double* y)
{
    const loopkernel::Kernel& k = BestKernel();
    double offsets[kMaxLoops + 8], values[3 * (kMaxLoops + 8)];
    int index[kMaxLoops];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double a = rho + t[i];
        double* out = y + 3 * i;
        if (a <= 0) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        // Loop's courses: the multipole series far away, the power series next to the axis.
        const double h2 = (a + rho) * (a + rho) + zeta * zeta;
        // These tests must match Loop's own, rounding included, because the kernel has only the
        // closed form.
        if (rho * rho + zeta * zeta >= 6.25 * a * a || (4 * a) * rho / h2 < 0.25) {
            const auto v = loopfield::Loop<double>(a, rho, zeta, 1.0, &t[i]);
            out[0] = v.Br, out[1] = v.Bz, out[2] = v.Psi;
            continue;
        }
        index[count] = i;
        offsets[count++] = t[i];
    }
    if (count == 0)
        return;
    // The kernel needs whole groups of lanes, so copies of the first packed loop, already known to
    // suit the closed form, fill the last one: 5 loops on 4 lanes become 8, and the 3 extra
    // results are never copied out.
    int padded = count;
    while (padded % k.lanes != 0)
        offsets[padded++] = offsets[0];
    k.closed({padded, rho, zeta, offsets, values});
    for (int j = 0; j < count; ++j)
        for (int c = 0; c < 3; ++c)
            y[3 * index[j] + c] = values[3 * j + c];
}

}  // namespace sources
