#include "model/iron/IronSolver.h"

#include "model/data/InputError.h"
#include "model/iron/SparseFactor.h"

#include <Eigen/Sparse>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {

// Degree-5 rule on the triangle (7 points), barycentric coordinates and weights summing to 1.
struct QuadPoint {
    double L[3];
    double W;
};
const QuadPoint kQuad[7] = {
    {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 0.225},
    {{0.059715871789770, 0.470142064105115, 0.470142064105115}, 0.132394152788506},
    {{0.470142064105115, 0.059715871789770, 0.470142064105115}, 0.132394152788506},
    {{0.470142064105115, 0.470142064105115, 0.059715871789770}, 0.132394152788506},
    {{0.797426985353087, 0.101286507323456, 0.101286507323456}, 0.125939180544827},
    {{0.101286507323456, 0.797426985353087, 0.101286507323456}, 0.125939180544827},
    {{0.101286507323456, 0.101286507323456, 0.797426985353087}, 0.125939180544827},
};
const double kGauss3[3][2] = {{0.1127016653792583, 5.0 / 18}, {0.5, 8.0 / 18}, {0.8872983346207417, 5.0 / 18}};
const int kEdge[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// The gradients of the barycentric coordinates and the area of a triangle.
struct Shape {
    double Gr[3], Gz[3], Area;
};
Shape ShapeOf(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c)
{
    const double d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    Shape s;
    s.Area = d / 2;
    s.Gr[0] = (b[1] - c[1]) / d, s.Gz[0] = (c[0] - b[0]) / d;
    s.Gr[1] = (c[1] - a[1]) / d, s.Gz[1] = (a[0] - c[0]) / d;
    s.Gr[2] = (a[1] - b[1]) / d, s.Gz[2] = (b[0] - a[0]) / d;
    return s;
}

// The six second-order basis functions and their gradients at barycentric L.
void Basis(const Shape& s, const double* L, double* phi, double* pr, double* pz)
{
    for (int i = 0; i < 3; ++i) {
        phi[i] = L[i] * (2 * L[i] - 1);
        pr[i] = (4 * L[i] - 1) * s.Gr[i];
        pz[i] = (4 * L[i] - 1) * s.Gz[i];
    }
    for (int e = 0; e < 3; ++e) {
        const int i = kEdge[e][0], j = kEdge[e][1];
        phi[3 + e] = 4 * L[i] * L[j];
        pr[3 + e] = 4 * (L[i] * s.Gr[j] + L[j] * s.Gr[i]);
        pz[3 + e] = 4 * (L[i] * s.Gz[j] + L[j] * s.Gz[i]);
    }
}

std::string Num(double v)
{
    std::ostringstream s;
    s.precision(3);
    s << v;
    return s.str();
}

}  // namespace

void CheckIronParts(const std::vector<IronPartInput>& parts)
{
    for (const auto& p : parts)
        CheckOutline(p.Name, p.Shape);
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (OutlinesOverlap(parts[i].Shape, parts[j].Shape))
                throw InputError("iron \"" + parts[j].Name + "\" overlaps iron \"" + parts[i].Name + "\"");
}

IronSolution::IronSolution(const IronProblem& problem)
{
    CheckIronParts(problem.Parts);
    IronMeshInput meshInput;
    for (const auto& p : problem.Parts)
        meshInput.Iron.push_back(p.Shape);
    meshInput.Sources = problem.Sources;
    meshInput.Refine = problem.Refine;
    meshInput.Radius = problem.Radius;
    try {
        m_mesh = MeshIron(meshInput, problem.Cancel);
    } catch (const IronMeshCancelled&) {
        throw IronSolveCancelled();
    }
    const auto& nodes = m_mesh.Nodes;
    const auto& tris = m_mesh.Triangles;
    const std::size_t nv = nodes.size(), nt = tris.size();
    const double R = m_mesh.R;
    if (problem.Progress)
        problem.Progress(0.1);
    if (problem.Cancel && problem.Cancel->load(std::memory_order_relaxed))
        throw IronSolveCancelled();

    // Degrees of freedom: the vertices, then one per edge; each triangle's neighbours.
    std::map<std::pair<int, int>, int> edgeIndex;
    std::map<std::pair<int, int>, std::pair<int, int>> edgeTris;
    m_dofs.resize(nt);
    m_neighbour.assign(nt, {-1, -1, -1});
    std::vector<std::pair<int, int>> edgeEnds;
    // A cancel is looked for every few thousand triangles of the set-up and of each assembly.
    const auto cancelled = [&](std::size_t t) {
        return t % 4096 == 0 && problem.Cancel && problem.Cancel->load(std::memory_order_relaxed);
    };
    for (std::size_t t = 0; t < nt; ++t) {
        if (cancelled(t))
            throw IronSolveCancelled();
        for (int i = 0; i < 3; ++i)
            m_dofs[t][i] = tris[t][i];
        for (int e = 0; e < 3; ++e) {
            const int a = tris[t][kEdge[e][0]], b = tris[t][kEdge[e][1]];
            const auto key = std::minmax(a, b);
            auto [it, fresh] = edgeIndex.emplace(key, int(nv + edgeEnds.size()));
            if (fresh) {
                edgeEnds.push_back(key);
                edgeTris[key] = {int(t), -1};
            } else {
                auto& pair = edgeTris[key];
                pair.second = int(t);
                // The triangle across edge e is the other one on it.
                const int other = pair.first;
                m_neighbour[t][e] = other;
                for (int f = 0; f < 3; ++f)
                    if (std::minmax(tris[other][kEdge[f][0]], tris[other][kEdge[f][1]]) == key)
                        m_neighbour[other][f] = int(t);
            }
            m_dofs[t][3 + e] = it->second;
        }
    }
    const std::size_t nraw = nv + edgeEnds.size();

    // Unknown numbers: the axis is A = 0; the outer copy's arc nodes are the inner arc's.
    auto onArc = [&](int v, double zc) { return std::abs(std::hypot(nodes[v][0], nodes[v][1] - zc) - R) < 1e-9 * R; };
    std::vector<int> canon(nraw);
    for (std::size_t i = 0; i < nraw; ++i)
        canon[i] = int(i);
    std::vector<int> innerArc, outerArc;
    for (std::size_t v = 0; v < nv; ++v) {
        if (nodes[v][0] < 1e-12 * R)
            continue;
        if (onArc(int(v), m_mesh.Zc))
            innerArc.push_back(int(v));
        else if (onArc(int(v), m_mesh.ZcCopy))
            outerArc.push_back(int(v));
    }
    auto byZ = [&](int a, int b) { return nodes[a][1] < nodes[b][1]; };
    std::sort(innerArc.begin(), innerArc.end(), byZ);
    std::sort(outerArc.begin(), outerArc.end(), byZ);
    if (innerArc.size() != outerArc.size())
        throw InputError("iron: the mesher did not match the nodes of the outer boundary");
    for (std::size_t k = 0; k < innerArc.size(); ++k) {
        const auto &p = nodes[innerArc[k]], &q = nodes[outerArc[k]];
        if (std::hypot(p[0] - q[0], p[1] - (q[1] - (m_mesh.ZcCopy - m_mesh.Zc))) > 1e-6 * R)
            throw InputError("iron: the mesher did not match the nodes of the outer boundary");
        canon[outerArc[k]] = innerArc[k];
    }
    std::vector<char> innerArcNode(nv, 0);
    for (int v : innerArc)
        innerArcNode[v] = 1;
    std::vector<std::pair<int, int>> arcEdges;  // inner arc edges (raw dof of the two ends)
    for (std::size_t e = 0; e < edgeEnds.size(); ++e) {
        const auto [a, b] = edgeEnds[e];
        if (canon[a] != a && canon[b] != b) {
            auto it = edgeIndex.find(std::minmax(canon[a], canon[b]));
            if (it != edgeIndex.end())
                canon[nv + e] = it->second;
        }
        if (innerArcNode[a] && innerArcNode[b] && edgeTris[edgeEnds[e]].second < 0)
            arcEdges.push_back({a, b});
    }
    std::vector<char> used(nv, 0);  // a node in no triangle (Gmsh may leave one) gets no unknown
    for (const auto& t : tris)
        used[t[0]] = used[t[1]] = used[t[2]] = 1;
    std::vector<int> unknown(nraw, -1);
    std::size_t nu = 0;
    for (std::size_t i = 0; i < nraw; ++i) {
        if (canon[i] != int(i) || (i < nv && !used[i]))
            continue;
        if (!problem.OpenSpace && (i < nv ? innerArcNode[i] : innerArcNode[edgeEnds[i - nv].first] && innerArcNode[edgeEnds[i - nv].second]))
            continue;
        const bool axis = i < nv ? nodes[i][0] < 1e-12 * R
                                 : (nodes[edgeEnds[i - nv].first][0] < 1e-12 * R && nodes[edgeEnds[i - nv].second][0] < 1e-12 * R);
        if (!axis)
            unknown[i] = int(nu++);
    }
    for (std::size_t i = 0; i < nraw; ++i)
        unknown[i] = unknown[canon[i]];
    m_unknowns = nu;

    // The source field at the quadrature points in iron.
    std::vector<double> qr, qz;
    std::vector<int> ironTris;
    for (std::size_t t = 0; t < nt; ++t) {
        if (m_mesh.Region[t] < 0)
            continue;
        ironTris.push_back(int(t));
        for (const auto& q : kQuad) {
            double r = 0, z = 0;
            for (int i = 0; i < 3; ++i) {
                r += q.L[i] * nodes[tris[t][i]][0];
                z += q.L[i] * nodes[tris[t][i]][1];
            }
            qr.push_back(r);
            qz.push_back(z);
        }
    }
    std::vector<double> bsr(qr.size(), 0), bsz(qr.size(), 0);
    // In pieces, so that a cancel is seen while a large iron part's source field is computed.
    constexpr std::size_t kPiece = 1024;
    for (std::size_t at = 0; problem.Field && at < qr.size(); at += kPiece) {
        if (problem.Cancel && problem.Cancel->load(std::memory_order_relaxed))
            throw IronSolveCancelled();
        const std::size_t n = std::min(kPiece, qr.size() - at);
        problem.Field(n, qr.data() + at, qz.data() + at, bsr.data() + at, bsz.data() + at);
    }
    std::vector<int> ironSlot(nt, -1);
    for (std::size_t k = 0; k < ironTris.size(); ++k)
        ironSlot[ironTris[k]] = int(k);

    bool linear = true;
    for (const auto& p : problem.Parts)
        linear = linear && p.Curve.IsLinear();

    // Residual and (optionally) Jacobian at the potential `a` (raw dofs).
    using Triplet = Eigen::Triplet<double>;
    auto assemble = [&](const std::vector<double>& a, Eigen::VectorXd& res, std::vector<Triplet>* jac) {
        res.setZero(Eigen::Index(nu));
        if (jac)
            jac->clear();
        for (std::size_t t = 0; t < nt; ++t) {
            if (cancelled(t))
                throw IronSolveCancelled();
            const Shape s = ShapeOf(nodes[tris[t][0]], nodes[tris[t][1]], nodes[tris[t][2]]);
            const int region = m_mesh.Region[t];
            const BHCurve* curve = region >= 0 ? &problem.Parts[region].Curve : nullptr;
            double ke[6][6] = {};
            double re[6] = {};
            for (int q = 0; q < 7; ++q) {
                const QuadPoint& qp = kQuad[q];
                double r = 0;
                for (int i = 0; i < 3; ++i)
                    r += qp.L[i] * nodes[tris[t][i]][0];
                double phi[6], pr[6], pz[6];
                Basis(s, qp.L, phi, pr, pz);
                double cr[6], cz[6];
                double br = 0, bz = 0;
                for (int i = 0; i < 6; ++i) {
                    cr[i] = -pz[i];
                    cz[i] = pr[i] + phi[i] / r;
                    const double ai = a[m_dofs[t][i]];
                    br += ai * cr[i];
                    bz += ai * cz[i];
                }
                const double dv = qp.W * s.Area * r;
                double hr = br, hz = bz;
                double trr = 1, trz = 0, tzz = 1;
                if (curve) {
                    const int k = ironSlot[t] * 7 + q;
                    const double tr = bsr[k] + br, tz = bsz[k] + bz;
                    const double b = std::hypot(tr, tz) * 1e-4;
                    const double nuv = curve->Nu(b);
                    hr = nuv * tr - bsr[k];
                    hz = nuv * tz - bsz[k];
                    trr = tzz = nuv;
                    if (!curve->IsLinear() && b > 0) {
                        const double extra = curve->NuDiff(b) - nuv;
                        const double nr = tr * 1e-4 / b, nz = tz * 1e-4 / b;
                        trr += extra * nr * nr;
                        trz += extra * nr * nz;
                        tzz += extra * nz * nz;
                    }
                }
                for (int i = 0; i < 6; ++i) {
                    re[i] += dv * (hr * cr[i] + hz * cz[i]);
                    if (jac)
                        for (int j = 0; j < 6; ++j)
                            ke[i][j] += dv * (cr[i] * (trr * cr[j] + trz * cz[j]) + cz[i] * (trz * cr[j] + tzz * cz[j]));
                }
            }
            for (int i = 0; i < 6; ++i) {
                const int ui = unknown[m_dofs[t][i]];
                if (ui < 0)
                    continue;
                res[ui] += re[i];
                if (jac)
                    for (int j = 0; j < 6; ++j) {
                        const int uj = unknown[m_dofs[t][j]];
                        if (uj >= 0)
                            jac->emplace_back(ui, uj, ke[i][j]);
                    }
            }
        }
        // The Kelvin term of the outer space on the arc: -(1/R) integral of r A^2 dl.
        for (const auto& [va, vb] : problem.OpenSpace ? arcEdges : decltype(arcEdges){}) {
            const int dof[3] = {va, vb, edgeIndex.at(std::minmax(va, vb))};
            const auto &pa = nodes[va], &pb = nodes[vb];
            const double len = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
            double ke[3][3] = {};
            for (const auto& g : kGauss3) {
                const double t = g[0];
                const double phi[3] = {(1 - t) * (1 - 2 * t), t * (2 * t - 1), 4 * t * (1 - t)};
                const double r = pa[0] + t * (pb[0] - pa[0]);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        ke[i][j] -= g[1] * len * r * phi[i] * phi[j] / R;
            }
            for (int i = 0; i < 3; ++i) {
                const int ui = unknown[dof[i]];
                if (ui < 0)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    res[ui] += ke[i][j] * a[dof[j]];
                    const int uj = unknown[dof[j]];
                    if (jac && uj >= 0)
                        jac->emplace_back(ui, uj, ke[i][j]);
                }
            }
        }
    };

    m_a.assign(nraw, 0);
    auto scatter = [&](const Eigen::VectorXd& x, std::vector<double>& a) {
        for (std::size_t i = 0; i < nraw; ++i)
            a[i] = unknown[i] >= 0 ? x[unknown[i]] : 0;
    };
    Eigen::VectorXd x = Eigen::VectorXd::Zero(Eigen::Index(nu)), res;
    std::vector<Triplet> trip;
    Eigen::SparseMatrix<double> jac(static_cast<Eigen::Index>(nu), static_cast<Eigen::Index>(nu));
    SparseFactor factor;
    assemble(m_a, res, &trip);
    const double drive = res.norm();
    m_residual = 0;
    if (drive == 0) {
        m_iterations = 0;
    } else {
        jac.setFromTriplets(trip.begin(), trip.end());
        factor.Analyze(jac);
        double norm = drive;
        for (int it = 1;; ++it) {
            if (problem.Cancel && problem.Cancel->load(std::memory_order_relaxed))
                throw IronSolveCancelled();
            if (!factor.Factorize(jac))
                throw InputError("iron: the sparse factorisation failed");
            const Eigen::VectorXd step = factor.Solve(-res);
            m_iterations = it;
            if (linear) {
                x += step;
                scatter(x, m_a);
                break;
            }
            // Backtracking on the residual norm: the full step first, halved while it does not
            // reduce the residual. Each trial is assembled with its Jacobian, so the accepted one
            // (mostly the first) is the next step's system.
            double alpha = 1;
            Eigen::VectorXd trialX;
            for (;;) {
                trialX = x + alpha * step;
                scatter(trialX, m_a);
                assemble(m_a, res, &trip);
                if (res.norm() < (1 - 1e-4 * alpha) * norm || alpha < 1.0 / 1024)
                    break;
                alpha /= 2;
            }
            x = trialX;
            norm = res.norm();
            m_residual = norm / drive;
            if (problem.Progress)
                problem.Progress(std::min(0.95, 0.1 + 0.85 * it / double(problem.MaxIterations)));
            if (m_residual <= problem.Tolerance || alpha * step.norm() <= 1e-13 * x.norm())
                break;
            if (it >= problem.MaxIterations || !std::isfinite(norm))
                throw InputError("iron: the saturating solve did not converge in " + std::to_string(it) +
                                 " Newton iterations (residual " + Num(m_residual) + " of the driving term, tolerance " +
                                 Num(problem.Tolerance) + ")");
            jac.setFromTriplets(trip.begin(), trip.end());
        }
    }

    // The locator: triangles bucketed by centroid on a grid over both discs.
    m_r0 = 0;
    m_z0 = m_mesh.Zc - R;
    const double height = m_mesh.ZcCopy + R - m_z0;
    m_cell = std::sqrt(R * height / double(nt));
    m_nr = std::max(1, int(std::ceil(R / m_cell)));
    m_nz = std::max(1, int(std::ceil(height / m_cell)));
    m_cells.assign(std::size_t(m_nr) * m_nz, {});
    for (std::size_t t = 0; t < nt; ++t) {
        double r = 0, z = 0;
        for (int i = 0; i < 3; ++i) {
            r += nodes[tris[t][i]][0] / 3;
            z += nodes[tris[t][i]][1] / 3;
        }
        const int ir = std::clamp(int((r - m_r0) / m_cell), 0, m_nr - 1);
        const int iz = std::clamp(int((z - m_z0) / m_cell), 0, m_nz - 1);
        m_cells[std::size_t(iz) * m_nr + ir].push_back(int(t));
    }

    // The permeability of each iron triangle at its centroid, for the probe.
    m_muR.assign(nt, 1);
    for (std::size_t t = 0; t < nt; ++t) {
        const int region = m_mesh.Region[t];
        if (region < 0)
            continue;
        double r = 0, z = 0;
        for (int i = 0; i < 3; ++i) {
            r += nodes[tris[t][i]][0] / 3;
            z += nodes[tris[t][i]][1] / 3;
        }
        double br = 0, bz = 0, sr = 0, sz = 0;
        Reaction(r, z, br, bz);
        if (problem.Field)
            problem.Field(1, &r, &z, &sr, &sz);
        m_muR[t] = 1 / problem.Parts[region].Curve.Nu(std::hypot(br + sr, bz + sz) * 1e-4);
    }
    if (problem.Progress)
        problem.Progress(1);
}

IronSolution::Local IronSolution::Locate(double r, double z) const
{
    const auto& nodes = m_mesh.Nodes;
    const auto& tris = m_mesh.Triangles;
    const int ir = std::clamp(int((r - m_r0) / m_cell), 0, m_nr - 1);
    const int iz = std::clamp(int((z - m_z0) / m_cell), 0, m_nz - 1);
    // The nearest centroid among the first non-empty ring of cells, then a walk towards the point.
    int start = -1;
    double best = 1e300;
    for (int ring = 0; start < 0 && ring <= std::max(m_nr, m_nz); ++ring)
        for (int jz = iz - ring; jz <= iz + ring; ++jz)
            for (int jr = ir - ring; jr <= ir + ring; ++jr) {
                if (jz < 0 || jz >= m_nz || jr < 0 || jr >= m_nr)
                    continue;
                if (std::max(std::abs(jz - iz), std::abs(jr - ir)) != ring)
                    continue;
                for (int t : m_cells[std::size_t(jz) * m_nr + jr]) {
                    double cr = 0, cz = 0;
                    for (int i = 0; i < 3; ++i) {
                        cr += nodes[tris[t][i]][0] / 3;
                        cz += nodes[tris[t][i]][1] / 3;
                    }
                    const double d = (cr - r) * (cr - r) + (cz - z) * (cz - z);
                    if (d < best)
                        best = d, start = t;
                }
            }
    Local loc;
    int t = start;
    for (std::size_t step = 0; step <= tris.size(); ++step) {
        const Shape s = ShapeOf(nodes[tris[t][0]], nodes[tris[t][1]], nodes[tris[t][2]]);
        const auto& a = nodes[tris[t][0]];
        double L[3];
        L[1] = s.Gr[1] * (r - a[0]) + s.Gz[1] * (z - a[1]);
        L[2] = s.Gr[2] * (r - a[0]) + s.Gz[2] * (z - a[1]);
        L[0] = 1 - L[1] - L[2];
        int worst = 0;
        for (int i = 1; i < 3; ++i)
            if (L[i] < L[worst])
                worst = i;
        loc.Tri = t;
        std::copy(L, L + 3, loc.L);
        if (L[worst] >= -1e-12)
            break;
        // The edge opposite vertex `worst` is edge (worst + 1) % 3.
        const int next = m_neighbour[t][(worst + 1) % 3];
        if (next < 0)
            break;  // outside the mesh (between the arc and its chords): extrapolate
        t = next;
    }
    return loc;
}

void IronSolution::Potential(double r, double z, double& a, double& ar, double& az) const
{
    const Local loc = Locate(r, z);
    const auto& tri = m_mesh.Triangles[loc.Tri];
    const Shape s = ShapeOf(m_mesh.Nodes[tri[0]], m_mesh.Nodes[tri[1]], m_mesh.Nodes[tri[2]]);
    double phi[6], pr[6], pz[6];
    Basis(s, loc.L, phi, pr, pz);
    a = ar = az = 0;
    for (int i = 0; i < 6; ++i) {
        const double v = m_a[m_dofs[loc.Tri][i]];
        a += v * phi[i];
        ar += v * pr[i];
        az += v * pz[i];
    }
}

void IronSolution::Stream(double r, double z, double& u, double& ur, double& uz) const
{
    const double R = m_mesh.R;
    const double dz = z - m_mesh.Zc;
    const double rho = std::hypot(r, dz);
    double a, ar, az;
    if (rho <= R) {
        Potential(r, z, a, ar, az);
        u = r * a;
        ur = a + r * ar;
        uz = r * az;
        return;
    }
    // Outside: u(rho, theta) = (rho / R) u~(R^2 / rho, theta) on the outer copy.
    const double st = r / rho, ct = dz / rho, s = R * R / rho;
    const double rc = s * st;
    Potential(rc, m_mesh.ZcCopy + s * ct, a, ar, az);
    const double uc = rc * a, ucr = a + rc * ar, ucz = rc * az;
    const double ucs = ucr * st + ucz * ct, uct = ucr * ct - ucz * st;  // d/ds and (1/s) d/dtheta
    u = rho / R * uc;
    const double urho = uc / R - s / R * ucs, uth = s / R * uct;  // and (1/rho) du/dtheta
    ur = urho * st + uth * ct;
    uz = urho * ct - uth * st;
}

void IronSolution::Reaction(double r, double z, double& br, double& bz) const
{
    const double sign = r < 0 ? -1 : 1;
    r = std::abs(r);
    const double rho = std::hypot(r, z - m_mesh.Zc);
    if (rho <= m_mesh.R) {
        double a, ar, az;
        Potential(r, z, a, ar, az);
        br = -az * sign;
        bz = r < 1e-9 * m_mesh.R ? 2 * ar : ar + a / r;
        return;
    }
    // Off the axis by at least 1e-6 of the distance: u / r^2 is smooth there.
    const double rr = std::max(r, 1e-6 * rho);
    double u, ur, uz;
    Stream(rr, z, u, ur, uz);
    br = r == 0 ? 0 : -uz / rr * sign;
    bz = ur / rr;
}

double IronSolution::Flux(double r, double z) const
{
    double u, ur, uz;
    Stream(std::abs(r), z, u, ur, uz);
    return u;
}

int IronSolution::PartAt(double r, double z) const
{
    r = std::abs(r);
    if (std::hypot(r, z - m_mesh.Zc) > m_mesh.R)
        return -1;
    const Local loc = Locate(r, z);
    if (std::min({loc.L[0], loc.L[1], loc.L[2]}) < -1e-9)
        return -1;
    return std::max(-1, m_mesh.Region[loc.Tri]);
}

double IronSolution::MuRAt(double r, double z) const
{
    r = std::abs(r);
    if (PartAt(r, z) < 0)
        return 1;
    return m_muR[Locate(r, z).Tri];
}
