#include "cli/VtkOutputs.h"

#include "analysis/MapQuantities.h"
#include "interop/VtuFile.h"
#include "model/data/InputError.h"
#include "model/field/IronReactionSource.h"
#include "model/field/Magnetisation.h"
#include "model/parts/Parts.h"

#include <cmath>

namespace {

// The part (from 1) whose cross-section holds (|r|, z); 0 when none does.
int PartNumberAt(const Design& design, double r, double z)
{
    for (std::size_t k = 0; k < design.Parts.size(); ++k)
        if (Contains(design.Parts[k], std::fabs(r), z))
            return int(k + 1);
    return 0;
}

}  // namespace

std::string MapVtu(const FieldGrid& grid, const FieldEvaluator& field, const Design& design, FieldUnit unit)
{
    const GridBox& box = grid.Box;
    const PermeabilityAt muR = IronPermeability(field);
    VtuGrid out;
    VtuArray b{"B", 3, false, {}}, h{"H", 3, false, {}}, size{"|B|", 1, false, {}}, psi{"psi", 1, false, {}},
        part{"part", 1, true, {}};
    std::vector<double> rs(std::size_t(box.Cols)), flux(std::size_t(box.Cols));
    for (int i = 0; i < box.Cols; ++i)
        rs[std::size_t(i)] = box.R(i);
    for (int j = 0; j < box.Rows; ++j) {
        const double z = box.Z(j);
        field.FluxRow(z, rs.data(), rs.size(), flux.data());
        for (int i = 0; i < box.Cols; ++i) {
            const double r = box.R(i);
            const FieldSample& s = grid.At(i, j);
            const FieldSample g = FromGauss(s, unit);
            out.Points.push_back({r, z, 0});
            b.Values.insert(b.Values.end(), {g.Br, g.Bz, 0});
            size.Values.push_back(g.Bmag);
            const double mu = muR ? muR(r, z) : 1.0;
            const FieldStrength hs = FieldStrengthOf(s.Br / mu, s.Bz / mu, MagnetisationAt(design, r, z));
            h.Values.insert(h.Values.end(), {hs.Hr, hs.Hz, 0});
            psi.Values.push_back(FromGauss(flux[std::size_t(i)], unit));
            part.Values.push_back(PartNumberAt(design, r, z));
        }
    }
    for (int j = 0; j + 1 < box.Rows; ++j)
        for (int i = 0; i + 1 < box.Cols; ++i) {
            const int p = j * box.Cols + i;
            out.Cells.push_back({p, p + 1, p + 1 + box.Cols, p + box.Cols});
            out.CellTypes.push_back(9);
        }
    out.PointData = {b, h, size, psi, part};
    return FormatVtu(out);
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
        if (mesh.Region[t] == -2)
            continue;
        std::vector<int> cell;
        double rc = 0, zc = 0;
        for (const int v : mesh.Triangles[t]) {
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
        const double m = mesh.Region[t] >= 0 ? iron->MuRAt(rc, zc) : 1.0;
        const FieldStrength hs = FieldStrengthOf(s.Br / m, s.Bz / m, MagnetisationAt(design, rc, zc));
        b.Values.insert(b.Values.end(), {g.Br, g.Bz, 0});
        size.Values.push_back(g.Bmag);
        h.Values.insert(h.Values.end(), {hs.Hr, hs.Hz, 0});
        mu.Values.push_back(m);
        part.Values.push_back(mesh.Region[t] + 1);
    }
    out.CellData = {b, h, size, mu, part};
    return FormatVtu(out);
}
