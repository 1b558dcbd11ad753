#pragma once
// Whether two parts' cross-sections share an area: rectangles, polygons (iron, polygon magnets)
// and the circles of spheres alike. Touching along an edge or at a point does not count, nor a
// part of no area (a sheet).

#include "model/data/Design.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The first pair (first < second, the lowest first, then the lowest second) of overlapping
// parts, if any.
std::optional<std::pair<std::size_t, std::size_t>> FindPartOverlap(const Design& design);

// Overlapping pairs (first < second) for a list of them: the first `limit` the sweep up z finds,
// sorted; all of them when there are no more than `limit`.
std::vector<std::pair<std::size_t, std::size_t>> FindPartOverlaps(const Design& design, std::size_t limit);
