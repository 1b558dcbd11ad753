#include "picture/MapSampling.h"

#include "analysis/FluxLines.h"
#include "model/data/InputError.h"

#include <algorithm>

void CheckMapPixels(int width, int height)
{
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels > kMaxMapPixels)
        throw InputError("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " = " +
                         std::to_string(pixels) + " pixels: the field view computes a value at every pixel, at most " +
                         std::to_string(kMaxMapPixels) + " (2048x2048)");
}

GridBox MapGridBox(const MapRequest& request, bool coarse)
{
    const int step = coarse ? kCoarseFactor : 1;
    const int cols = std::max(2, request.Cols / step), rows = std::max(2, request.Rows / step);
    // The centres of the first and last of `cols` equal cells across the region.
    const double dr = (request.Shown.R1 - request.Shown.R0) / cols;
    const double dz = (request.Shown.Z1 - request.Shown.Z0) / rows;
    return {request.Shown.R0 + dr / 2,
            request.Shown.R1 - dr / 2,
            request.Shown.Z0 + dz / 2,
            request.Shown.Z1 - dz / 2,
            cols,
            rows};
}

bool FluxLinesOfView(const FieldEvaluator& field, const Region& shown, int count, const RunControl& control,
                     std::vector<std::vector<std::pair<double, double>>>& lines)
{
    // psi is the same at -r as at r: the lines are found over the r >= 0 part the view covers
    // (its image when it lies left of the axis) and drawn at -r too where the view reaches there.
    const Region& s = shown;
    double r0 = s.R0, r1 = s.R1;
    if (r1 <= 0) {
        r0 = -s.R1;
        r1 = -s.R0;
    } else if (r0 < 0) {
        r1 = std::max(r1, -r0);
        r0 = 0;
    }
    CalcRange range;
    range.Rr1 = r0;
    range.Rr2 = r1;
    range.Zr1 = s.Z0;
    range.Zr2 = s.Z1;
    FluxLinesResult result;
    try {
        result = ComputeFluxLines(field, range, count, control);
    } catch (const InputError&) {
        return true;  // no field in the view (or none to tell apart): no lines to draw
    }
    if (result.Outcome != RunOutcome::Done)
        return false;
    const bool right = s.R1 > 0, left = s.R0 < 0;
    for (const FluxContour& c : result.Contours)
        for (double side : {1.0, -1.0}) {
            if ((side > 0 && !right) || (side < 0 && !left))
                continue;
            std::vector<std::pair<double, double>> line;
            line.reserve(c.Points.size());
            for (const FluxPoint& p : c.Points)
                line.emplace_back(side * p.r, p.z);
            lines.push_back(std::move(line));
        }
    return true;
}
