#pragma once
// What a colour map of the field shows: the quantity taken from each sample, the range its colour
// scale spans, and the region of the r-z plane it covers.

#include "analysis/FieldGrid.h"
#include "model/data/FieldSample.h"
#include "model/data/Design.h"
#include "model/data/Magnet.h"

// The field's magnitude and components, then what MapQuantities.h derives from the field: |H|,
// the demagnetisation margin, |grad |B|| and |B| |grad |B|| (the force density on soft particles).
enum class MapQuantity { B, Br, Bz, H, DemagMargin, GradB, BGradB };

// "|B|", "Br", "Bz", "|H|", "margin", "|grad B|", "B grad B".
const char* QuantityLabel(MapQuantity q);

// The field's magnitude or component (B, Br, Bz only).
inline double QuantityOf(const FieldSample& s, MapQuantity q)
{
    return q == MapQuantity::Br ? s.Br : q == MapQuantity::Bz ? s.Bz : s.Bmag;
}

struct ValueRange {
    double Lo = 0, Hi = 0;
};

// The span of the colour scale over the grid's finite values. The field grows without bound at a
// sheet's edge circles, so a handful of pixels there would darken the rest of a scale spanning
// every value: the scale ends at the 99.5th percentile of the magnitudes instead. |B| runs from 0
// (linear) or from 1e-4 of that end, at least the smallest value (log); Br and Bz run
// symmetrically about 0, so the middle colour means no field. A grid with no field gives (0, 1)
// (log: (1e-4, 1)), so a scale never has zero width.
ValueRange ColourRange(const FieldGrid& grid, MapQuantity q, bool log);
// The same over any values (NaN left out): `centred` for a scale symmetric about 0, `log` for a
// positive one.
ValueRange ColourRange(const std::vector<double>& values, bool centred, bool log);

// An area of the r-z plane: r from R0 to R1 and z from Z0 to Z1, R0 < R1 and Z0 < Z1.
struct Region {
    double R0 = 0, R1 = 0, Z0 = 0, Z1 = 0;

    bool operator==(const Region&) const = default;
};

// The magnet's cross-sections with a margin of a fifth of their larger side all round; with
// `mirror` the images at -r as well, otherwise r from 0. A magnet with no coils (or no size) gets
// the computing pages' default range, 0 to 30 in r and z.
Region FitRegion(const Magnet& magnet, bool mirror);
// The same over every part of a design (an iron part by its outline's bounding box).
Region FitRegion(const Design& design, bool mirror);

// `region` grown in r or in z so that one unit takes as many pixels across as up on a `width` x
// `height` picture: a circle stays a circle. It grows about its centre, except that a region
// starting at or right of the axis grows to the right only, so a half-plane view stays one.
Region EqualScales(const Region& region, int width, int height);
