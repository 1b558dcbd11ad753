/*
 * Walks the cells row by row and cuts out the pieces of a level line by linear interpolation
 * (marching squares). A cell is handled on its own, so the pieces come out unjoined, and a grid
 * with fewer than two rows or columns gives none.
 */
#include "analysis/GridContours.h"

#include <cmath>

std::vector<ContourSegment> GridContour(const FieldGrid& grid, MapQuantity quantity, double level)
{
    std::vector<ContourSegment> out;
    const GridBox& b = grid.Box;
    auto value = [&](int i, int j) { return QuantityOf(grid.At(i, j), quantity); };
    for (int j = 0; j + 1 < b.Rows; ++j)
        for (int i = 0; i + 1 < b.Cols; ++i) {
            // The corners counter-clockwise from (i, j).
            const int ci[4] = {i, i + 1, i + 1, i};
            const int cj[4] = {j, j, j + 1, j + 1};
            double v[4];
            bool finite = true;
            for (int k = 0; k < 4; ++k) {
                v[k] = value(ci[k], cj[k]);
                finite = finite && std::isfinite(v[k]);
            }
            if (!finite)
                continue;
            double pr[4], pz[4];
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const int m = (k + 1) % 4;
                // A corner exactly on the level counts as above, so the changes of side round the
                // cell are even in number (0, 2 or 4) and v[m] - v[k] below is not zero.
                if ((v[k] >= level) == (v[m] >= level))
                    continue;
                // From 4 to 8 with level 5, t is 0.25.
                const double t = (level - v[k]) / (v[m] - v[k]);
                pr[n] = b.R(ci[k]) + t * (b.R(ci[m]) - b.R(ci[k]));
                pz[n] = b.Z(cj[k]) + t * (b.Z(cj[m]) - b.Z(cj[k]));
                ++n;
            }
            if (n == 2) {
                out.push_back({pr[0], pz[0], pr[1], pz[1]});
            } else if (n == 4) {
                // A saddle: the crossings on edges 0..3 pair up around whichever corners the
                // centre sides with.
                const double centre = (v[0] + v[1] + v[2] + v[3]) / 4;
                // Siding with corner 0 cuts off corners 1 and 3 (edges 0 with 1, 2 with 3);
                // otherwise corners 0 and 2 are cut off.
                if ((centre >= level) == (v[0] >= level)) {
                    out.push_back({pr[0], pz[0], pr[1], pz[1]});
                    out.push_back({pr[2], pz[2], pr[3], pz[3]});
                } else {
                    out.push_back({pr[3], pz[3], pr[0], pz[0]});
                    out.push_back({pr[1], pz[1], pr[2], pz[2]});
                }
            }
        }
    return out;
}
