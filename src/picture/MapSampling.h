#pragma once
// What the field view samples for a picture: the map's grid (one value per pixel of the map's
// area, at the pixels' centres, or a coarse one first) and the equal-flux lines over the view.

#include "analysis/FieldGrid.h"
#include "analysis/MapValues.h"
#include "infra/RunControl.h"
#include "model/field/FieldEvaluator.h"

#include <memory>
#include <utility>
#include <vector>

struct MapRequest {
    std::shared_ptr<const FieldEvaluator> Field;
    Region Shown;            // the region the axes show
    int Cols = 0, Rows = 0;  // the map's pixels: one value each in the full map
    int FluxLines = 0;       // equal-flux lines to draw; 0 for none
    bool Gradient = false;   // the field's gradient too, for a quantity that needs it
};

// A picture's map holds some 40 bytes a pixel (its values, colours and image): a picture of the
// field view has at most this many pixels (2048 x 2048).
inline constexpr long long kMaxMapPixels = 2048LL * 2048;

// Refuses, with InputError, a picture of the field view with more pixels than kMaxMapPixels.
void CheckMapPixels(int width, int height);

// One coarse map value stands for this many pixels along each side.
inline constexpr int kCoarseFactor = 4;

// The grid of a stage: the pixels' centres of the shown region, every pixel or every kCoarseFactor-th.
GridBox MapGridBox(const MapRequest& request, bool coarse);

// `count` equal-flux lines over the region `shown` as (r, z) polylines; false when cancelled. A
// view with no field gives no lines.
bool FluxLinesOfView(const FieldEvaluator& field, const Region& shown, int count, const RunControl& control,
                     std::vector<std::vector<std::pair<double, double>>>& lines);
