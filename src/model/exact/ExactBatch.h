#pragma once
// The exact solver for many points at once: the fast path of the exact field. For each coil the
// points are sorted by the course the scalar solver takes for them (the far series, the closed
// form or the series of each end, or the scalar code itself on the axis and in the rare cases
// the shared code leaves out), each course runs in the SIMD kernels over the points that take
// it, and the coils are summed as FieldAtPoint sums them. The results equal FieldAtPoint's exact
// solver bit for bit.
//
// An ExactBatch holds no state that changes: one object may serve several threads at once.

#include "model/exact/ExactFarField.h"
#include "model/exact/ExactKernel.h"
#include "model/exact/ExactSheet.h"
#include "model/data/FieldSample.h"
#include "model/data/Magnet.h"

#include <cstddef>
#include <vector>

class ExactBatch {
public:
    ExactBatch() = default;
    ExactBatch(const std::vector<Coil>& coils, const exactkernel::Kernels& kernels);

    // The field at (r[i], z[i]) for i < n.
    void Field(const double* r, const double* z, std::size_t n, FieldSample* out) const;

    // Sheets of radius other than 0 over all coils: what one point costs, counted per sheet.
    int Sheets() const;

    struct CoilData {
        Coil coil;
        bool empty = true;             // Zmax not above Zmin: the coil adds nothing
        bool has[2] = {false, false};  // inner and outer sheet of radius other than 0
        exactsheet::Sheet sheet[2];
        ExactFarCoil far;
    };
    struct Scratch;

private:
    void AddCoil(const CoilData& c, const double* r, const double* z, std::size_t n, FieldSample* out,
                 Scratch& s) const;

    std::vector<CoilData> m_coils;
    exactkernel::Kernels m_kernels;
};
