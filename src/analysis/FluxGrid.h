#pragma once
// The flux function sampled on a grid over the calculation range: where the contours are seeded
// and where the search for psi's smallest and largest values starts.

#include "model/field/FieldEvaluator.h"
#include "infra/RunControl.h"

#include <vector>

// The range as a closed box, its lower bounds first whatever order the user gave them in.
struct FluxBox {
    double r0 = 0, r1 = 0, z0 = 0, z1 = 0;
    bool Inside(double r, double z) const { return r0 <= r && r <= r1 && z0 <= z && z <= z1; }
};

struct FluxGrid {
    std::vector<double> R, Z;  // grid lines, ascending, the box's edges included
    std::vector<double> Psi;   // psi at (R[i], Z[j]) is Psi[j * R.size() + i]

    int Cols() const { return static_cast<int>(R.size()); }
    int Rows() const { return static_cast<int>(Z.size()); }
    double At(int i, int j) const { return Psi[static_cast<std::size_t>(j) * R.size() + static_cast<std::size_t>(i)]; }
    // The cell column [R[i], R[i+1]] that holds r, and the cell row of z (clamped to the grid).
    int ColumnOf(double r) const;
    int RowOf(double z) const;
};

// Grid cells along each side of the box. A piece of a contour larger than two cells cuts off a grid
// node from the rest (a closed one encloses part of a sheet, whose radius is a grid line), so some
// grid edge has its ends on two sides of the level, and the piece is seeded there.
inline constexpr int kFluxGridCells = 100;

// kFluxGridCells cells along each side, plus lines through the axis, the sheets' radii and the
// coils' ends where they lie inside the box: psi has its kinks there, and its largest and
// smallest values lie on them or on the box's edges. Rows on all threads; progress is reported
// from `from` to `to`. Returns false when cancelled.
bool MakeFluxGrid(const FieldEvaluator& field, const FluxBox& box, const RunControl& control, double from, double to,
                  FluxGrid& grid);

struct FluxExtremes {
    double Min = 0, Max = 0;
};

// psi's smallest and largest values over the box: the grid's, refined by a compass search from
// the best grid points (psi has no extremes away from the current sheets and the box's edges, so
// they sit on the grid's lines; the search finds where along them).
FluxExtremes FindFluxExtremes(const FieldEvaluator& field, const FluxGrid& grid, const FluxBox& box);
