/*
 * Finds Br and Bz of many cylindrical sheets at one point, the sheets' radii given as offsets from
 * the point's. A first pass sends far sheets and special cases straight to the scalar solver and
 * queues the two ends of every other sheet, each end by its own method. The kernels then work
 * through the two queues in SIMD lanes, and a last pass joins each sheet's ends and writes the
 * pair to its place in the output.
 */
#include "model/sources/WindingSheets.h"

#include "model/exact/CpuSimd.h"
#include "model/exact/ExactKernel.h"
#include "model/exact/ExactSheet.h"
#include "model/exact/ExactSolver.h"

#include <cmath>
#include <limits>

namespace sources {
namespace {

const exactkernel::Kernels& BestKernels()
{
    // The processor is asked once, on the first call, and the widest set it has is kept for all
    // later ones.
    static const exactkernel::Kernels kernels = CpuHasAvx512() ? exactkernel::KernelsAvx512()
                                                : CpuHasAvx2()   ? exactkernel::KernelsAvx2()
                                                                 : exactkernel::KernelsSse2();
    return kernels;
}

// Sizes the far series of a sheet serves; outside them ExactCoilField takes its own course.
bool Moderate(double v) { return std::abs(v) <= 1e100; }

void Scalar(double rho, double z, double Z1, double Z2, double K, double t, double* y)
{
    // With rho = 0 the offset is the radius itself, so the sum loses nothing; a negative radius is
    // taken as 0.
    const BrBz b = rho > 0 ? ExactSheetAtOffset(rho, z, Z1, Z2, t, K)
                           : ExactCoilField(rho, z, Z1, Z2, 0, rho + t > 0 ? rho + t : 0.0, K);
    y[0] = b.Br, y[1] = b.Bz;
}

}  // namespace

// n must not exceed kMaxSheets, which sizes the local arrays.
void SheetFields(double rho, double z, double Z1, double Z2, double K, const double* t, int n, double* y)
{
    // A NaN in any of these values fails the test too, and the 1e100 bound keeps the squares taken
    // below finite.
    const bool plain = rho > 0 && Moderate(rho) && Moderate(z) && Moderate(Z1) && Moderate(Z2) && Z2 > Z1 &&
                       std::abs(K) <= std::numeric_limits<double>::max();
    const exactkernel::Kernels& k = BestKernels();
    // The ends' items, closed forms and series apart; each kernel call takes its own.
    constexpr int kItems = 2 * kMaxSheets + 8;
    // A sheet may put both its ends in the same queue, hence two places per sheet; the other 8
    // leave room for padding.
    struct Items {
        double qa[kItems], rho[kItems], zeta[kItems], kEnd[kItems], diff[kItems], first[kItems], second[kItems];
        int count = 0;
        int Add(double qa_, double rho_, double zeta_, double kEnd_, double diff_)
        {
            qa[count] = qa_, rho[count] = rho_, zeta[count] = zeta_, kEnd[count] = kEnd_, diff[count] = diff_;
            return count++;
        }
        // Pads to the lanes with copies of the first item.
        int Padded(int lanes)
        {
            // The queue must not be empty. count stays unchanged, so the copies' results are never
            // read: 5 items on 4 lanes go out as 8.
            int m = count;
            while (m % lanes != 0)
                qa[m] = qa[0], rho[m] = rho[0], zeta[m] = zeta[0], kEnd[m] = kEnd[0], diff[m] = diff[0], ++m;
            return m;
        }
    };
    Items cel, series;
    struct Node {
        int index;
        exactsheet::EndKind kind[2];
        int item[2];
    };
    Node nodes[kMaxSheets];
    int count = 0;
    // The sheet's far zone as ExactCoilField finds it: twice its sphere about the winding's middle.
    const double half = 0.5 * (Z2 - Z1);
    const double Z = (z - Z1) - half;
    for (int i = 0; i < n; ++i) {
        const double ai = rho + t[i];
        if (!plain || !(ai > 0) || !Moderate(ai)) {
            Scalar(rho, z, Z1, Z2, K, t[i], y + 2 * i);
            continue;
        }
        const double Rs = std::sqrt(half * half + ai * ai);
        // With Z1 = 0, Z2 = 6 and radius 4, Rs is 5, so the point rho = 6, z = 11 (Z = 8, distance
        // 10) just counts as far.
        if (Rs >= 1e-100 && rho * rho + Z * Z >= 4 * Rs * Rs) {
            Scalar(rho, z, Z1, Z2, K, t[i], y + 2 * i);
            continue;
        }
        const exactsheet::Sheet s = exactsheet::MakeSheet(Z1, Z2, ai, K);
        const double zeta[2] = {0.25 * z - s.qz[0], 0.25 * z - s.qz[1]};
        // Scaled from the offset itself, since subtracting the rounded radii would lose digits
        // beside a thin wall.
        const double diff = 0.25 * t[i];
        Node node{i, {}, {}};
        bool special = s.qa == 0;
        for (int e = 0; e < 2 && !special; ++e) {
            node.kind[e] = exactsheet::ClassifyEnd(s, rho, zeta[e], diff);
            special = node.kind[e] == exactsheet::EndKind::Special;
        }
        // Both ends are classified before either is queued, so a sheet leaving here has left no
        // stray item behind.
        if (special) {
            Scalar(rho, z, Z1, Z2, K, t[i], y + 2 * i);
            continue;
        }
        for (int e = 0; e < 2; ++e)
            node.item[e] =
                (node.kind[e] == exactsheet::EndKind::Cel ? cel : series).Add(s.qa, rho, zeta[e], s.kEnd, diff);
        nodes[count++] = node;
    }
    if (cel.count > 0) {
        const int m = cel.Padded(k.lanes);
        exactkernel::CelItems items{m, cel.qa, cel.rho, cel.zeta, cel.first, cel.second};
        items.diff = cel.diff;
        k.cel(items);
    }
    if (series.count > 0) {
        const int m = series.Padded(k.lanes);
        k.series({m, series.qa, series.kEnd, series.rho, series.zeta, series.first, series.second});
    }
    for (int j = 0; j < count; ++j) {
        const Node& node = nodes[j];
        // The same arguments as in the first pass give the same sheet again, so it need not be
        // stored.
        const exactsheet::Sheet s = exactsheet::MakeSheet(Z1, Z2, rho + t[node.index], K);
        exactsheet::EndValue end[2];
        for (int e = 0; e < 2; ++e) {
            const Items& from = node.kind[e] == exactsheet::EndKind::Cel ? cel : series;
            end[e] = {node.kind[e], from.first[node.item[e]], from.second[node.item[e]]};
        }
        double br = 0, bz = 0;
        exactsheet::CombineEnds(s, rho, end[0], end[1], br, bz);
        // As ExactCoilField adds its one sheet to nothing.
        y[2 * node.index] = 0.0 + br;
        // Adding 0.0 turns a negative zero into a positive one, which keeps the bits equal to the
        // scalar result.
        y[2 * node.index + 1] = 0.0 + bz;
    }
}

}  // namespace sources
