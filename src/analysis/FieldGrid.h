#pragma once
// The field sampled on a regular grid of the r-z plane: the values behind a colour map. Pure: a
// box and a column and row count in, one FieldSample per grid point out.
//
// The grid may reach r < 0 (the whole cross-section): a point at -r is the point at r seen from
// the other side of the axis, where Bz is the same and Br points the other way. A column whose
// mirror image is another column takes that column's values.

#include "model/field/FieldEvaluator.h"
#include "model/data/FieldSample.h"
#include "infra/RunControl.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Cols x Rows points; the first and last column lie on R0 and R1, the first and last row on Z0
// and Z1 (one column or row lies on R0 or Z0). R1 < R0 or Z1 < Z0 is allowed: the grid runs
// that way.
struct GridBox {
    double R0 = 0, R1 = 0, Z0 = 0, Z1 = 0;
    int Cols = 0, Rows = 0;

    double R(int i) const { return Cols > 1 ? R0 + (R1 - R0) * i / (Cols - 1) : R0; }
    double Z(int j) const { return Rows > 1 ? Z0 + (Z1 - Z0) * j / (Rows - 1) : Z0; }
};

// Grids above this many points are refused: a map of one value per pixel of a very large picture.
inline constexpr long long kMaxGridPoints = 64LL * 1024 * 1024;

// An allocator that leaves new elements unwritten: a grid of a large picture holds tens of
// megabytes, and zeroing them on one thread before the sampling threads overwrite every value
// cost as much as a fifth of the map. (FieldSample is an aggregate of doubles, so its objects
// begin with their storage.)
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct FieldGrid {
    GridBox Box;
    // The point (i, j) is Values[j * Cols + i]. SampleFieldGrid writes every value (rows it did
    // not reach when stopped are zero).
    std::vector<FieldSample, UnwrittenAllocator<FieldSample>> Values;
    // The field's derivatives at the same points (at |r| left of the axis), when asked for.
    std::vector<FieldGradient> Gradients;

    const FieldSample& At(int i, int j) const
    {
        return Values[static_cast<std::size_t>(j) * static_cast<std::size_t>(Box.Cols) + static_cast<std::size_t>(i)];
    }
};

// Throws InputError for a box value that is not finite, a column or row count below 1, or more
// than kMaxGridPoints points.
void CheckGridBox(const GridBox& box);

// Samples `field` on `box` into `grid` (checked first). Rows are spread over control.Threads
// threads; progress goes from 0 to 1 as rows are done, and a raised cancel flag stops the work
// between rows (the values are then incomplete).
RunOutcome SampleFieldGrid(const FieldEvaluator& field, const GridBox& box, const RunControl& control, FieldGrid& grid);
// Adds the field's gradient at the points of a sampled grid, the same way. Throws InputError for a
// source that has no gradient (the slices; the iron's reaction).
RunOutcome SampleGradientGrid(const FieldEvaluator& field, const RunControl& control, FieldGrid& grid);
