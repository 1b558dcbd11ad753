#pragma once
// The flux function of the whole magnet for many points: the fast path behind
// FieldEvaluator::Flux. Slices: the loops of each coil handed to the SIMD flux kernel in runs
// (mid-heights by repeated addition as CoilFlux forms them, inner sheet before outer), the terms
// then added one by one in CoilFlux's order, so the result equals FluxAtPoint's. Exact: the closed
// form coil by coil (its work per point varies too much for lanes to pay).
//
// A FastFlux holds no state that changes: one object may serve several threads at once.

#include "model/field/FastField.h"
#include "model/slices/FluxKernel.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"

#include <cstddef>
#include <vector>

class FastFlux {
public:
    // A level this processor cannot run falls back to the widest one it can.
    explicit FastFlux(const Magnet& magnet, SolverKind solver = SolverKind::Slices, SimdLevel simd = SimdLevel::Best);

    double At(double r, double z) const;
    // psi at (r[i], z) for i < n: one row of a grid.
    void Row(double z, const double* r, std::size_t n, double* out) const;

    // One coil as the kernel takes it.
    struct Sheets {
        double Zmin, Zmax, dz;
        int Nz;
        double Rmin, Rmax;
        double kInner, kOuter;  // -k and +k of the two sheets; a sheet of radius 0 is left out
    };

private:
    double CoilSum(const Sheets& c, double r, double z) const;

    Magnet m_magnet;
    SolverKind m_solver;
    fastkernel::FluxTermsFn m_terms;
    int m_lanes;
    fastkernel::PhiTable m_phi;
    std::vector<Sheets> m_coils;
};
