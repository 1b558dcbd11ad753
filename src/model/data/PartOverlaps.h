#pragma once
// Whether two parts' cross-sections share an area: rectangles, polygons (iron, polygon magnets)
// and the circles of spheres alike. Touching along an edge or at a point does not count, nor a
// part of no area (a sheet).

#include "model/data/Design.h"

#include <cstddef>
#include <optional>
#include <utility>

// The first pair (first < second, the lowest first, then the lowest second) of overlapping
// parts, if any.
std::optional<std::pair<std::size_t, std::size_t>> FindPartOverlap(const Design& design);
