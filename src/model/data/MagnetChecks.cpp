/*
 * Reports doubtful coils as data instead of throwing, so a caller can show every finding at once.
 * CheckCoil looks at one coil alone; FindOverlaps compares coils by sweeping upwards in z, and
 * copes with coils whose ends or radii are reversed.
 */
#include "model/data/MagnetChecks.h"

#include <algorithm>
#include <numeric>

std::vector<CoilProblem> CheckCoil(const Coil& c)
{
    std::vector<CoilProblem> problems;
    auto add = [&problems](CoilValue v, const char* reason) { problems.push_back({v, reason}); };
    if (c.Zmax == c.Zmin) {
        add(CoilValue::Zmin, "the magnet has zero height");
        add(CoilValue::Zmax, "the magnet has zero height");
    } else if (c.Zmax < c.Zmin) {
        add(CoilValue::Zmin, "z to is below z from");
        add(CoilValue::Zmax, "z to is below z from");
    }
    if (c.Rmin < 0)
        add(CoilValue::Rmin, "a radius must not be negative");
    if (c.Rmax < 0)
        add(CoilValue::Rmax, "a radius must not be negative");
    // Independent of the sign tests, so one value can carry two reasons: Rmin 1 with Rmax -2 marks
    // Rmax as negative and as below the inner radius.
    if (c.Rmin > c.Rmax) {
        add(CoilValue::Rmin, "the inner radius is above the outer radius");
        add(CoilValue::Rmax, "the inner radius is above the outer radius");
    }
    if (c.Nz < 1)
        add(CoilValue::Nz, "Nz must be at least 1");
    return problems;
}

std::vector<Overlap> FindOverlaps(const Magnet& magnet, std::size_t limit)
{
    const std::vector<Coil>& coils = magnet.Coils;
    // Sorted by the lower z end, a coil can only meet the ones that start below its top.
    std::vector<std::size_t> order(coils.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The ends are ordered here because a coil under edit may have Zmax below Zmin.
    auto low = [&](std::size_t i) { return std::min(coils[i].Zmin, coils[i].Zmax); };
    auto high = [&](std::size_t i) { return std::max(coils[i].Zmin, coils[i].Zmax); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return low(a) < low(b); });

    std::vector<Overlap> found;
    for (std::size_t a = 0; a < order.size() && found.size() < limit; ++a) {
        const std::size_t i = order[a];
        // Later coils start no lower, so the first one starting at or above this top ends the
        // search. For 0 to 2 and 2 to 3 the test 2 < 2 fails: touching is no overlap.
        for (std::size_t b = a + 1; b < order.size() && low(order[b]) < high(i) && found.size() < limit; ++b) {
            const std::size_t j = order[b];
            const Coil& p = coils[i];
            const Coil& q = coils[j];
            // The common radial span: 1 to 3 and 2 to 5 give 2 to 3, while 1 to 2 and 2 to 4 give
            // 2 to 2, which is empty.
            const double r1 = std::max(std::min(p.Rmin, p.Rmax), std::min(q.Rmin, q.Rmax));
            const double r2 = std::min(std::max(p.Rmin, p.Rmax), std::max(q.Rmin, q.Rmax));
            // A coil of zero height has no cross-section to share.
            if (r1 < r2 && low(j) < high(j) && low(i) < high(i))
                found.push_back({std::min(i, j), std::max(i, j)});
        }
    }
    // Pairs were found in z order, and the limit was applied in that order before this sort by
    // file index.
    std::sort(found.begin(), found.end(), [](const Overlap& x, const Overlap& y) {
        return x.First != y.First ? x.First < y.First : x.Second < y.Second;
    });
    return found;
}
