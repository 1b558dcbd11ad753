#pragma once
// The field of the whole magnet, built once per run for many points: what the field map and the
// tracer use. Its results equal FieldAtPoint's except for rounding noise in the last bits (the
// same operations in the same order, D^1.5 formed as D * sqrt(D)); the plain solver stays the
// reference the tests hold it against.
//
// Per point and coil the slice loop runs as in the plain solver (mid-heights by repeated
// addition, inner sheet before outer, the slice count capped at Nz); the 20 cosines of the angle
// rule are computed once, the two angle integrals share one pass and serve both Br and Bz, and
// several loops are integrated side by side in SIMD lanes. The loop terms are then added one by
// one in the plain solver's order. Points on the axis take the plain closed form, and loops the
// angle rule does not serve near the axis the plain solver's series (LoopAxisSeries.h): there the
// two paths agree bit for bit.
//
// A FastField holds no state that changes: one object may serve several threads at once.

#include "model/exact/ExactBatch.h"
#include "model/slices/FastKernel.h"
#include "model/data/FieldSample.h"
#include "model/data/Magnet.h"
#include "model/data/SolverKind.h"
#include "model/field/FieldSource.h"

#include <cstddef>
#include <vector>


class FastField {
public:
    // Copies what it needs of `magnet`. A level this processor cannot run falls back to Best.
    explicit FastField(const Magnet& magnet, SolverKind solver = SolverKind::Slices, SimdLevel simd = SimdLevel::Best);

    FieldSample At(double r, double z) const;
    // The field at (r[i], z) for i < n: one row of a field map.
    void Row(double z, const double* r, std::size_t n, FieldSample* out) const;
    // The field at (r[i], z[i]) for i < n. The exact solver takes its batch kernels here and in
    // Row; its results equal At's bit for bit.
    void Batch(const double* r, const double* z, std::size_t n, FieldSample* out) const;

    SimdLevel Simd() const { return m_simd; }
    SolverKind Solver() const { return m_solver; }

private:
    struct PreparedCoil {  // one coil's constants, worked out once
        double Zmin, Zmax, dz;
        int Nz;
        bool inner, outer;  // sheets of radius 0 add nothing
        double Rmin, Rmax;
        double kInner, kOuter;    // -k and +k of the two sheets
        double pkInner, pkOuter;  // -PI k and +PI k, for the axis
    };

    void AddCoil(const PreparedCoil& c, double r, double z, double& br, double& bz) const;
    double AxisBz(const PreparedCoil& c, double z) const;
    void PackLoops();
    // Whether the angle rule holds at (r, z) for every loop of the coil, or of every coil: where
    // it does not, AddCoil gives those loops the expansion about the axis.
    static bool AngleRuleHolds(const PreparedCoil& c, double r, double z);
    bool AngleRuleHoldsForAll(double r, double z) const;

    SolverKind m_solver;
    SimdLevel m_simd;
    fastkernel::TermsFn m_terms;
    int m_lanes;  // the kernel's lane count: each run of loops is padded to a multiple of it
    fastkernel::PhiTable m_phi;
    std::vector<PreparedCoil> m_coils;
    // Every loop of every coil in one run for the kernel, in the plain solver's order, padded at
    // the end to the lane count; coilEnd[i] is one past coil i's last loop. Empty when the coils
    // have too many loops to hold: then each point walks them in chunks.
    struct PackedLoops {
        std::vector<double> zp, R, sk;
        std::vector<std::size_t> coilEnd;
    } m_packed;
    Magnet m_magnet;     // for the solvers that go through FieldAtPoint
    ExactBatch m_exact;  // the exact solver's batch path
};
