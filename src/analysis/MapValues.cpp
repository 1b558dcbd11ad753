/*
 * Chooses what a colour map spans, in value and in space. ColourRange reduces the grid's values to
 * the two ends of a scale, from a sample of their magnitudes. FitRegion finds the r-z box around
 * the parts, the design's version handing its boxes over as coils to the magnet's version.
 * EqualScales then widens such a region to suit a picture's proportions, and never shrinks it.
 */
#include "analysis/MapValues.h"

#include "model/parts/Parts.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>
#include <vector>

const char* QuantityLabel(MapQuantity q)
{
    switch (q) {
    case MapQuantity::Br: return "Br";
    case MapQuantity::Bz: return "Bz";
    case MapQuantity::H: return "|H|";
    case MapQuantity::DemagMargin: return "margin";
    case MapQuantity::GradB: return "|grad B|";
    case MapQuantity::BGradB: return "B grad B";
    default: return "|B|";
    }
}

ValueRange ColourRange(const FieldGrid& grid, MapQuantity q, bool log)
{
    std::vector<double> values(grid.Values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = QuantityOf(grid.Values[k], q);
    return ColourRange(values, q != MapQuantity::B, log && q == MapQuantity::B);
}

ValueRange ColourRange(const std::vector<double>& values, bool centred, bool log)
{
    // A few hundred thousand values settle a percentile as well as millions do.
    const std::size_t n = values.size();
    // A million values give a stride of 4 and 250000 reads; below 500000 the stride is 1 and
    // nothing is skipped.
    const std::size_t stride = std::max<std::size_t>(1, n / 250000);
    std::vector<double> mags;
    mags.reserve(n / stride + 1);
    for (std::size_t k = 0; k < n; k += stride) {
        const double v = std::fabs(values[k]);
        if (std::isfinite(v))
            mags.push_back(v);
    }
    double top = 0;
    double least = 0;
    if (!mags.empty()) {
        // With 1000 magnitudes this is index 995, so the four largest lie beyond the scale. The
        // min keeps the index inside the list.
        const std::size_t at =
            std::min(mags.size() - 1, static_cast<std::size_t>(0.995 * static_cast<double>(mags.size())));
        std::nth_element(mags.begin(), mags.begin() + static_cast<std::ptrdiff_t>(at), mags.end());
        top = mags[at];
        // After nth_element nothing up to this index exceeds top and nothing beyond it is smaller,
        // so this part holds the overall minimum without a full sort.
        least = *std::min_element(mags.begin(), mags.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    }
    // Catches both an empty list and a field that is zero up to the percentile.
    if (!(top > 0))
        return centred ? ValueRange{-1, 1} : log ? ValueRange{1e-4, 1} : ValueRange{0, 1};
    if (centred)
        return {-top, top};
    if (!log)
        return {0, top};
    // The floor limits a log scale to four decades and keeps its lower end above zero even when
    // some magnitudes are 0.
    return {std::max(least, 1e-4 * top), top};
}

Region FitRegion(const Magnet& magnet, bool mirror)
{
    double rMax = 0, z0 = 0, z1 = 0;
    bool any = false;
    for (const Coil& c : magnet.Coils) {
        const double lo = std::min(c.Zmin, c.Zmax), hi = std::max(c.Zmin, c.Zmax);
        const double r = std::max(std::fabs(c.Rmin), std::fabs(c.Rmax));
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(r))
            continue;
        // The first usable coil replaces the initial zeros; otherwise a magnet at z 100 to 110
        // would get a region reaching down to 0.
        z0 = any ? std::min(z0, lo) : lo;
        z1 = any ? std::max(z1, hi) : hi;
        rMax = std::max(rMax, r);
        any = true;
    }
    const double side = std::max(rMax, z1 - z0);
    if (!any || !(side > 0))
        return {mirror ? -30.0 : 0.0, 30.0, 0.0, 30.0};
    const double margin = side / 5;
    // A coil out to r = 10 with z from -5 to 5 has side 10 and margin 2: r runs 0 to 12, or -12 to
    // 12 mirrored, and z -7 to 7.
    return {mirror ? -(rMax + margin) : 0.0, rMax + margin, z0 - margin, z1 + margin};
}

Region FitRegion(const Design& design, bool mirror)
{
    // Every kind counts: its box (an iron outline's bounding box) is all the fit needs.
    Magnet boxes;
    for (const Part& part : design.Parts) {
        Coil c;
        const PartOutline o = OutlineOf(part);
        // A polygon with no corners has no extent, so its box must not count towards the fit.
        if (o.Kind == PartOutline::Polygon && o.Corners.empty())
            continue;
        c.Rmin = o.Box.RInner, c.Rmax = o.Box.ROuter, c.Zmin = o.Box.ZBottom, c.Zmax = o.Box.ZTop;
        boxes.Coils.push_back(c);
    }
    return FitRegion(boxes, mirror);
}

Region EqualScales(const Region& region, int width, int height)
{
    if (width < 1 || height < 1)
        return region;
    const double perPixelR = (region.R1 - region.R0) / width;
    const double perPixelZ = (region.Z1 - region.Z0) / height;
    Region out = region;
    // The axis with fewer units per pixel grows to match the other. For r and z both 0 to 10 on
    // 200 x 100 pixels, r has 0.05 against 0.1, so its span becomes 20 and R1 moves to 20.
    if (perPixelR < perPixelZ) {
        const double span = perPixelZ * width;
        if (region.R0 >= 0) {
            out.R1 = region.R0 + span;
        } else {
            const double mid = (region.R0 + region.R1) / 2;
            out.R0 = mid - span / 2;
            out.R1 = mid + span / 2;
        }
    } else if (perPixelZ < perPixelR) {
        const double half = perPixelR * height / 2, mid = (region.Z0 + region.Z1) / 2;
        out.Z0 = mid - half;
        out.Z1 = mid + half;
    }
    return out;
}
