#pragma once
// What the magnet editor checks as the user types. The reader accepts more (it only refuses
// what would stop a computation), so these are the checks of a magnet a designer means.

#include "model/data/Magnet.h"

#include <cstddef>
#include <string>
#include <vector>

// The values of a coil a problem can be marked on.
enum class CoilValue { Zmin, Zmax, Rmin, Rmax, Nz };

struct CoilProblem {
    CoilValue Value;
    std::string Reason;  // e.g. "the inner radius is above the outer radius"

    bool operator==(const CoilProblem&) const = default;
};

// Every problem of one coil, marked with the same reason on every value it involves: a negative radius, an inner
// radius above the outer, zero height or the top below the bottom, a slice count below 1.
std::vector<CoilProblem> CheckCoil(const Coil& coil);

// Two coils (indices in file order, first < second) whose cross-sections share an area. Coils
// that only touch do not overlap. Overlaps are allowed (the fields add); the editor warns.
struct Overlap {
    std::size_t First = 0, Second = 0;

    bool operator==(const Overlap&) const = default;
};

// The overlapping pairs in order of the first coil, then the second. When there are more than
// `limit`, `limit` of them (a designer needs the first few, not a list as long as the file).
std::vector<Overlap> FindOverlaps(const Magnet& magnet, std::size_t limit = 100);
