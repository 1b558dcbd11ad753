#pragma once
// The VTK files of view --vtk and mesh --vtk (interop/VtuFile.h): a map's grid and the iron's
// finite-element mesh with the field on them, in the design's length unit (x = r, y = z).

#include "analysis/FieldGrid.h"
#include "model/data/Design.h"
#include "model/data/Units.h"

#include <functional>
#include <string>
#include <string_view>

// The grid's points joined into quadrilaterals, with B (Br, Bz, 0) and |B| in `unit`, H (Hr, Hz,
// 0) in kA/m, the flux function psi (the unit times the length unit squared) and the part (its
// number from 1; 0 in air) at every point.
// Written to `write` in blocks of about a megabyte as the values are worked out: the file of a map
// of millions of points is never held whole.
void WriteMapVtu(const FieldGrid& grid, const FieldEvaluator& field, const Design& design, FieldUnit unit,
                 const std::function<void(std::string_view)>& write);

// The triangles the evaluator's iron was solved on (the mapped exterior left out), with B and |B|
// in `unit`, H in kA/m, mu_r and the iron part (its number among the iron parts from 1; 0 in
// air) of each triangle at its centroid. InputError when the evaluator has no iron.
std::string IronMeshVtu(const FieldEvaluator& field, const Design& design, FieldUnit unit);
