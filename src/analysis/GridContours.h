#pragma once
// The lines along which a quantity of a sampled field grid equals a level (the 0.5 mT line of a
// safety zone, say), found cell by cell: where two corners of a cell lie on either side of the
// level, the line crosses the edge between them at the linearly interpolated point.

#include "analysis/FieldGrid.h"
#include "analysis/MapValues.h"

#include <vector>

struct ContourSegment {
    double R0 = 0, Z0 = 0, R1 = 0, Z1 = 0;
};

// The pieces of the level line of `quantity` (in gauss) in every cell of the grid. A cell with a
// corner that is not a finite number gives none. A cell crossed twice (a saddle) gives two pieces,
// joined as its centre's value says.
std::vector<ContourSegment> GridContour(const FieldGrid& grid, MapQuantity quantity, double level);
