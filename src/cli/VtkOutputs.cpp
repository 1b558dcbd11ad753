/*
 * Turns a computed field into VTK text in two ways. For a map, it describes the grid by functions
 * that work out a point, a cell or a value from its index, and WriteVtu calls them as it writes,
 * so little is held in memory. For the iron's mesh, it gathers nodes, triangles and values into
 * arrays first and returns the finished text. In both, B is converted to the chosen unit, while H
 * is worked out from the unconverted gauss samples, the permeability and the magnetisation.
 */
#include "cli/VtkOutputs.h"

#include "analysis/MapQuantities.h"
#include "interop/VtuFile.h"
#include "model/data/InputError.h"
#include "model/field/IronReactionSource.h"
#include "model/field/Magnetisation.h"
#include "model/parts/Parts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The part (from 1) whose cross-section holds (|r|, z); 0 when none does.
int PartNumberAt(const Design& design, double r, double z)
{
    // Where parts overlap, the first in the design's order gives the number.
    for (std::size_t k = 0; k < design.Parts.size(); ++k)
        if (Contains(design.Parts[k], std::fabs(r), z))
            return int(k + 1);
    return 0;
}

}  // namespace

void WriteMapVtu(const FieldGrid& grid, const FieldEvaluator& field, const Design& design, FieldUnit unit,
                 const std::function<void(std::string_view)>& write)
{
    const GridBox& box = grid.Box;
    // A negative count would wrap to a huge unsigned size, so it is taken as 0.
    const std::size_t cols = std::size_t(std::max(box.Cols, 0)), rows = std::size_t(std::max(box.Rows, 0));
    const PermeabilityAt muR = IronPermeability(field);
    // Points run along r first: with 5 columns, point 7 is column 2 of row 1.
    const auto r = [&](std::size_t p) { return box.R(int(p % cols)); };
    const auto z = [&](std::size_t p) { return box.Z(int(p / cols)); };
    const auto gauss = [&](std::size_t p) { return FromGauss(grid.At(int(p % cols), int(p / cols)), unit); };
    // The flux function a row at a time, as it is written.
    std::vector<double> rs(cols), flux(cols);
    for (std::size_t i = 0; i < cols; ++i)
        rs[i] = box.R(int(i));
    // No row has this index, so the first psi value asked for fills the buffer. After that FluxRow
    // runs when the row changes, so reading the points in order costs one call a row.
    std::size_t fluxRow = rows;
    VtuSource out;
    out.Points = cols * rows;
    // A grid of 5 by 4 points has 12 cells. A single row or column has none, which also keeps Cell
    // from dividing by cols - 1 when that is 0.
    out.Cells = cols > 1 && rows > 1 ? (cols - 1) * (rows - 1) : 0;
    out.Point = [&](std::size_t p) { return std::array<double, 3>{r(p), z(p), 0}; };
    // The corners go round the cell, not row by row: with 5 columns, cell 5 has p = 6 and corners
    // 6, 7, 12, 11.
    out.Cell = [&](std::size_t c, std::vector<int>& ids) {
        const int j = int(c / (cols - 1)), i = int(c % (cols - 1));
        const int p = j * box.Cols + i;
        ids = {p, p + 1, p + 1 + box.Cols, p + box.Cols};
        return 9;
    };
    out.PointData = {
        {"B", 3, false,
         [&](std::size_t p, double* v) {
             const FieldSample g = gauss(p);
             v[0] = g.Br, v[1] = g.Bz, v[2] = 0;
         }},
        {"H", 3, false,
         [&](std::size_t p, double* v) {
             const FieldSample& s = grid.At(int(p % cols), int(p / cols));
             // The permeability function may be empty, and 1 is then used everywhere.
             const double mu = muR ? muR(r(p), z(p)) : 1.0;
             const FieldStrength hs = FieldStrengthOf(s.Br / mu, s.Bz / mu, MagnetisationAt(design, r(p), z(p)));
             v[0] = hs.Hr, v[1] = hs.Hz, v[2] = 0;
         }},
        {"|B|", 1, false, [&](std::size_t p, double* v) { v[0] = gauss(p).Bmag; }},
        {"psi", 1, false,
         [&](std::size_t p, double* v) {
             if (p / cols != fluxRow) {
                 fluxRow = p / cols;
                 field.FluxRow(box.Z(int(fluxRow)), rs.data(), rs.size(), flux.data());
             }
             v[0] = FromGauss(flux[p % cols], unit);
         }},
        {"part", 1, true, [&](std::size_t p, double* v) { v[0] = PartNumberAt(design, r(p), z(p)); }},
    };
    WriteVtu(out, write);
}

std::string IronMeshVtu(const FieldEvaluator& field, const Design& design, FieldUnit unit)
{
    std::shared_ptr<const IronReactionSource> iron;
    for (const auto& source : field.Sources())
        if (auto s = std::dynamic_pointer_cast<const IronReactionSource>(source))
            iron = s;
    if (!iron)
        throw InputError("mesh: the design has no iron to solve");
    const IronMesh& mesh = iron->Solution().Mesh();
    VtuGrid out;
    VtuArray b{"B", 3, false, {}}, h{"H", 3, false, {}}, size{"|B|", 1, false, {}}, mu{"mu_r", 1, false, {}},
        part{"iron", 1, true, {}};
    // The nodes of the physical half-disc only (the outer copy maps the exterior).
    std::vector<int> index(mesh.Nodes.size(), -1);
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
        // Skipped before its nodes are numbered, so nodes used by such triangles alone keep -1 and
        // are not written.
        if (mesh.Region[t] == -2)
            continue;
        std::vector<int> cell;
        double rc = 0, zc = 0;
        for (const int v : mesh.Triangles[t]) {
            // A node gets the next free number when first met, so triangles that share it share
            // one point.
            if (index[std::size_t(v)] < 0) {
                index[std::size_t(v)] = int(out.Points.size());
                out.Points.push_back({mesh.Nodes[std::size_t(v)][0], mesh.Nodes[std::size_t(v)][1], 0});
            }
            cell.push_back(index[std::size_t(v)]);
            rc += mesh.Nodes[std::size_t(v)][0] / 3;
            zc += mesh.Nodes[std::size_t(v)][1] / 3;
        }
        out.Cells.push_back(cell);
        out.CellTypes.push_back(5);
        const FieldSample s = field.At(rc, zc);
        const FieldSample g = FromGauss(s, unit);
        // Regions from 0 up are iron; elsewhere the permeability is 1.
        const double m = mesh.Region[t] >= 0 ? iron->MuRAt(rc, zc) : 1.0;
        const FieldStrength hs = FieldStrengthOf(s.Br / m, s.Bz / m, MagnetisationAt(design, rc, zc));
        b.Values.insert(b.Values.end(), {g.Br, g.Bz, 0});
        size.Values.push_back(g.Bmag);
        h.Values.insert(h.Values.end(), {hs.Hr, hs.Hz, 0});
        mu.Values.push_back(m);
        // Region 0 becomes iron part 1, and -1 becomes 0.
        part.Values.push_back(mesh.Region[t] + 1);
    }
    out.CellData = {b, h, size, mu, part};
    return FormatVtu(out);
}
