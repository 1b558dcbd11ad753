/*
 * Turns an iron problem into a sparse nonlinear system and solves it by Newton's method. Mesh and
 * numbering come first, then the constraints that join the two discs and fix zeros, then the
 * source samples; Assembly combines them into a residual and Jacobian for any trial potential, and
 * SolveNewton drives it. Two numberings run side by side: raw dofs, which are vertices followed by
 * edges, and the smaller set of unknowns, with Scatter and Gather converting between them. Source
 * samples are matched to elements by position, so the sampler and the assembly must go through the
 * quadrature points in the same order.
 */
#include "model/iron/IronSteps.h"

#include "model/data/InputError.h"
#include "model/iron/IronElement.h"
#include "model/iron/SparseFactor.h"
#include "model/data/Cancelled.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

using namespace ironelement;

namespace ironsteps {

namespace {

// Three significant digits, so 1234.5 reads 1.23e+03 in a message.
std::string Num(double v)
{
    std::ostringstream s;
    s.precision(3);
    s << v;
    return s.str();
}

// A cancel is looked for every few thousand triangles of the set-up and of each assembly.
bool CancelledAt(std::size_t t, const std::atomic<bool>* cancel)
{
    // Triangle 0 passes the modulus test, so even a small mesh looks at the flag once per pass. A
    // null pointer means the work cannot be cancelled.
    return t % 4096 == 0 && cancel && cancel->load(std::memory_order_relaxed);
}

// How far Newton is: the log of the residual's fall over the log of the fall the tolerance asks.
double NewtonFraction(double relative, double tolerance)
{
    // The negated comparisons also catch NaN. A residual of 0 counts as finished, and a tolerance
    // of 1 or more is stopped here because its logarithm could not serve as the divisor below.
    if (!(relative > 0) || !(tolerance > 0) || tolerance >= 1)
        return 1;
    // With a relative residual of 1e-3 and a tolerance of 1e-9 this is 3 / 9, a third of the way.
    // A residual above the driving term would give a negative ratio and is clamped to 0.
    return std::clamp(std::log(relative) / std::log(tolerance), 0.0, 1.0);
}

// Backtracks along `step` from x, halving from the full step, until the residual's norm falls
// below (1 - 1e-4 alpha) of `norm` (Armijo's test). Leaves the accepted point in `trialX` with
// its residual and Jacobian assembled; false when even a step of 2^-30 does not descend.
bool LineSearch(const Assembly& assemble, const Eigen::VectorXd& x, const Eigen::VectorXd& step, double norm,
                std::vector<double>& a, Eigen::VectorXd& res, std::vector<Triplet>& trip, Eigen::VectorXd& trialX,
                double& alpha)
{
    // Tries 31 step lengths at most, from 1 down to 2^-30. After a failure a, res and trip hold
    // the last rejected trial, so the caller must assemble again at x before using them.
    for (alpha = 1; alpha >= 1.0 / (1 << 30); alpha /= 2) {
        trialX = x + alpha * step;
        assemble.Scatter(trialX, a);
        // The Jacobian is assembled with every trial, so that of the accepted point is ready for
        // the next Newton iteration without another pass.
        assemble(a, res, &trip);
        const double trial = res.norm();
        // With norm = 100 and alpha = 0.5 the trial must reach 99.995 or less. A trial that
        // overflowed or became NaN is rejected and the step halved.
        if (std::isfinite(trial) && trial <= (1 - 1e-4 * alpha) * norm)
            return true;
    }
    return false;
}

// The iron part whose B-H curve is steepest (the largest dB/dH over mu0), for the message of a
// solve that cannot descend.
std::string SteepestCurve(const IronProblem& problem)
{
    const IronPartInput* steepest = nullptr;
    double most = 0;
    for (const auto& p : problem.Parts)
        if (!p.Curve.IsLinear()) {
            const double slope = p.Curve.SteepestRelativeSlope();
            if (slope > most)
                most = slope, steepest = &p;
        }
    // Reached when no part has a saturating curve with a positive slope to name.
    if (!steepest)
        return "the B-H curves give no descent";
    return "the B-H curve of iron \"" + steepest->Name + "\" rises " + Num(most) +
           " times faster than mu0 H somewhere: smooth its steepest step";
}

}  // namespace

void SolveProgress::To(double fraction)
{
    // Progress goes forward alone: a fraction that is equal, smaller or NaN is dropped, so the
    // callback sees strictly rising values whatever order the steps report in.
    if (!(fraction > m_done))
        return;
    m_done = fraction;
    if (m_report)
        m_report(fraction);
}

void ThrowIfCancelled(const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Cancelled("the iron solve was cancelled");
}

IronMesh MakeMesh(const IronProblem& problem)
{
    IronMeshInput meshInput;
    // Parts and magnets are handed over in the problem's own order, because the mesh's Region and
    // Magnet numbers are later used as indices into problem.Parts and problem.Magnets.
    for (const auto& p : problem.Parts) {
        meshInput.Iron.push_back(p.Shape);
        meshInput.IronNames.push_back("iron \"" + p.Name + "\"");
    }
    for (const auto& m : problem.Magnets) {
        meshInput.Magnets.push_back(m.Shape);
        meshInput.MagnetNames.push_back("magnet \"" + m.Name + "\"");
    }
    meshInput.Sources = problem.Sources;
    meshInput.SourceNames = problem.SourceNames;
    meshInput.UnitLabel = problem.UnitLabel;
    meshInput.Refine = problem.Refine;
    meshInput.Radius = problem.Radius;
    return MeshIron(meshInput, problem.Cancel);
}

// Walks the triangles once and gives each edge a raw dof when it is first met, numbered after the
// vertices: with 100 vertices the first edge is dof 100. The second triangle to reach an edge
// finds it in the map, and the two are then linked as neighbours. This relies on no edge having
// more than two triangles.
Dofs NumberDofs(const IronMesh& mesh, const std::atomic<bool>* cancel)
{
    const auto& tris = mesh.Triangles;
    const std::size_t nv = mesh.Nodes.size(), nt = tris.size();
    Dofs d;
    std::vector<std::array<int, 2>> edgeTris;  // per edge: the first triangle on it and the second, or -1
    d.OfTriangle.resize(nt);
    d.Neighbour.assign(nt, {-1, -1, -1});
    for (std::size_t t = 0; t < nt; ++t) {
        if (CancelledAt(t, cancel))
            throw Cancelled("the iron solve was cancelled");
        for (int i = 0; i < 3; ++i)
            d.OfTriangle[t][i] = tris[t][i];
        for (int e = 0; e < 3; ++e) {
            const int a = tris[t][kEdge[e][0]], b = tris[t][kEdge[e][1]];
            // Sorted ends make one key for an edge whichever way round a triangle lists it.
            const auto key = std::minmax(a, b);
            // The number offered is used just for a new edge; for a known one, emplace leaves the
            // map alone and returns the existing entry.
            auto [it, fresh] = d.EdgeDof.emplace(key, int(nv + d.EdgeEnds.size()));
            if (fresh) {
                d.EdgeEnds.push_back(key);
                edgeTris.push_back({int(t), -1});
            } else {
                // Subtracting the vertex count turns the edge's dof back into its place in
                // edgeTris.
                auto& pair = edgeTris[std::size_t(it->second) - nv];
                pair[1] = int(t);
                // The triangle across edge e is the other one on it.
                const int other = pair[0];
                d.Neighbour[t][e] = other;
                // The link back needs the edge's local index in the other triangle, which may
                // differ from e, so its three edges are compared by key.
                for (int f = 0; f < 3; ++f)
                    if (std::minmax(tris[other][kEdge[f][0]], tris[other][kEdge[f][1]]) == key)
                        d.Neighbour[other][f] = int(t);
            }
            d.OfTriangle[t][3 + e] = it->second;
        }
    }
    d.EdgeOnBoundary.resize(edgeTris.size());
    for (std::size_t e = 0; e < edgeTris.size(); ++e)
        d.EdgeOnBoundary[e] = edgeTris[e][1] < 0;
    d.Raw = nv + d.EdgeEnds.size();
    return d;
}

// Works in two stages: canon first names, for each raw dof, the dof that stands for it, and then
// the representatives that remain free are numbered. Dofs without an unknown keep -1, which
// Scatter turns into the value 0 and the assembly into a skipped row and column.
Unknowns Constrain(const IronMesh& mesh, const Dofs& dofs, bool openSpace)
{
    const auto& nodes = mesh.Nodes;
    const std::size_t nv = nodes.size(), nraw = dofs.Raw;
    const double R = mesh.R;
    const auto& edgeEnds = dofs.EdgeEnds;
    // The axis is A = 0; the outer copy's arc nodes are the inner arc's.
    auto onArc = [&](int v, double zc) { return std::abs(std::hypot(nodes[v][0], nodes[v][1] - zc) - R) < 1e-9 * R; };
    std::vector<int> canon(nraw);
    for (std::size_t i = 0; i < nraw; ++i)
        canon[i] = int(i);
    std::vector<int> innerArc, outerArc;
    for (std::size_t v = 0; v < nv; ++v) {
        if (nodes[v][0] < 1e-12 * R)
            continue;
        if (onArc(int(v), mesh.Zc))
            innerArc.push_back(int(v));
        else if (onArc(int(v), mesh.ZcCopy))
            outerArc.push_back(int(v));
    }
    auto byZ = [&](int a, int b) { return nodes[a][1] < nodes[b][1]; };
    // Along either arc z rises steadily from one end to the other, so sorting by z puts the k-th
    // inner node opposite the k-th outer one.
    std::sort(innerArc.begin(), innerArc.end(), byZ);
    std::sort(outerArc.begin(), outerArc.end(), byZ);
    if (innerArc.size() != outerArc.size())
        throw InputError("iron: the mesher did not match the nodes of the outer boundary");
    for (std::size_t k = 0; k < innerArc.size(); ++k) {
        const auto &p = nodes[innerArc[k]], &q = nodes[outerArc[k]];
        // Nodes must agree once the outer disc is shifted back: with Zc = 0 and ZcCopy = 30, an
        // inner node at z = 4 needs its partner at z = 34. A mismatch would tie together
        // potentials of different points, so it is refused.
        if (std::hypot(p[0] - q[0], p[1] - (q[1] - (mesh.ZcCopy - mesh.Zc))) > 1e-6 * R)
            throw InputError("iron: the mesher did not match the nodes of the outer boundary");
        canon[outerArc[k]] = innerArc[k];
    }
    std::vector<char> innerArcNode(nv, 0);
    for (int v : innerArc)
        innerArcNode[v] = 1;
    Unknowns u;
    for (std::size_t e = 0; e < edgeEnds.size(); ++e) {
        const auto [a, b] = edgeEnds[e];
        if (canon[a] != a && canon[b] != b) {
            auto it = dofs.EdgeDof.find(std::minmax(canon[a], canon[b]));
            if (it != dofs.EdgeDof.end())
                canon[nv + e] = it->second;
        }
        if (openSpace && innerArcNode[a] && innerArcNode[b] && dofs.EdgeOnBoundary[e])
            u.ArcEdges.push_back({a, b});
    }
    std::vector<char> used(nv, 0);  // a node in no triangle (Gmsh may leave one) gets no unknown
    for (const auto& t : mesh.Triangles)
        used[t[0]] = used[t[1]] = used[t[2]] = 1;
    u.OfDof.assign(nraw, -1);
    std::size_t nu = 0;
    for (std::size_t i = 0; i < nraw; ++i) {
        if (canon[i] != int(i) || (i < nv && !used[i]))
            continue;
        if (!openSpace && (i < nv ? innerArcNode[i] : innerArcNode[edgeEnds[i - nv].first] && innerArcNode[edgeEnds[i - nv].second]))
            continue;
        // An edge's dof lies on the axis when both its ends do; an edge with one end there still
        // has a free midpoint.
        const bool axis = i < nv ? nodes[i][0] < 1e-12 * R
                                 : (nodes[edgeEnds[i - nv].first][0] < 1e-12 * R && nodes[edgeEnds[i - nv].second][0] < 1e-12 * R);
        if (!axis)
            u.OfDof[i] = int(nu++);
    }
    // A second pass, since a copy may come before its representative in the numbering. If outer
    // node 250 stands for inner node 40 with unknown 17, both now map to 17, and elements of both
    // discs add to the same equation.
    for (std::size_t i = 0; i < nraw; ++i)
        u.OfDof[i] = u.OfDof[canon[i]];
    u.Count = nu;
    return u;
}

SourceInIron SourceAtQuadrature(const IronMesh& mesh, const IronProblem& problem, SolveProgress& progress)
{
    const auto& nodes = mesh.Nodes;
    const auto& tris = mesh.Triangles;
    const std::size_t nt = tris.size();
    std::vector<double> qr, qz;
    SourceInIron s;
    s.Slot.assign(nt, -1);
    int slots = 0;
    for (std::size_t t = 0; t < nt; ++t) {
        // In air the source cancels from h(B) - Bs, leaving the reaction field alone, so air
        // elements need no samples and keep slot -1.
        if (mesh.Region[t] < 0 && mesh.Magnet[t] < 0)
            continue;
        // Slots count the sampled elements without gaps; sample q of a triangle is at Slot *
        // kQuadPoints + q, the index the assembly uses.
        s.Slot[t] = slots++;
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
    // Zeros stand as the source when the problem has no Field, since the loop below is then
    // skipped.
    s.Br.assign(qr.size(), 0);
    s.Bz.assign(qr.size(), 0);
    // In pieces, so that a cancel is seen while a large iron part's source field is computed.
    constexpr std::size_t kPiece = 1024;
    for (std::size_t at = 0; problem.Field && at < qr.size(); at += kPiece) {
        ThrowIfCancelled(problem.Cancel);
        // The last piece is cut to what is left: 2500 points go as 1024, 1024 and 452.
        const std::size_t n = std::min(kPiece, qr.size() - at);
        problem.Field(n, qr.data() + at, qz.data() + at, s.Br.data() + at, s.Bz.data() + at);
        progress.To(SolveProgress::kMeshed +
                    (SolveProgress::kSourced - SolveProgress::kMeshed) * double(at + n) / double(qr.size()));
    }
    progress.To(SolveProgress::kSourced);
    return s;
}

Assembly::Assembly(const IronMesh& mesh, const Dofs& dofs, const ironsteps::Unknowns& unknowns,
                   const SourceInIron& source, const IronProblem& problem)
    : m_mesh(mesh), m_dofs(dofs), m_unknowns(unknowns), m_source(source), m_problem(problem)
{
}

// Sums element contributions for the raw potential a into a residual over the unknowns, and into
// Jacobian triplets when jac is given. The secant flag changes the matrix alone, leaving out the
// curve's differential part; the residual is the same either way.
void Assembly::operator()(const std::vector<double>& a, Eigen::VectorXd& res, std::vector<Triplet>* jac,
                          bool secant) const
{
    const auto& nodes = m_mesh.Nodes;
    const auto& tris = m_mesh.Triangles;
    const std::size_t nt = tris.size();
    const std::vector<int>& unknown = m_unknowns.OfDof;
    const auto& bsr = m_source.Br;
    const auto& bsz = m_source.Bz;
    const double R = m_mesh.R;
    res.setZero(Eigen::Index(m_unknowns.Count));
    if (jac)
        jac->clear();
    for (std::size_t t = 0; t < nt; ++t) {
        if (CancelledAt(t, m_problem.Cancel))
            throw Cancelled("the iron solve was cancelled");
        const Shape s = ShapeOf(nodes[tris[t][0]], nodes[tris[t][1]], nodes[tris[t][2]]);
        const int region = m_mesh.Region[t];
        const BHCurve* curve = region >= 0 ? &m_problem.Parts[region].Curve : nullptr;
        const IronMagnetInput* magnet = m_mesh.Magnet[t] >= 0 ? &m_problem.Magnets[m_mesh.Magnet[t]] : nullptr;
        const auto& dof = m_dofs.OfTriangle[t];
        double ke[6][6] = {};
        double re[6] = {};
        for (int q = 0; q < kQuadPoints; ++q) {
            const QuadPoint& qp = kQuad[q];
            double r = 0;
            for (int i = 0; i < 3; ++i)
                r += qp.L[i] * nodes[tris[t][i]][0];
            double phi[6], pr[6], pz[6];
            Basis(s, qp.L, phi, pr, pz);
            double cr[6], cz[6];
            double br = 0, bz = 0;
            for (int i = 0; i < 6; ++i) {
                // These are the parts of curl(phi_i in the azimuthal direction), Br = -dA/dz and
                // Bz = dA/dr + A/r. The division needs quadrature points off the axis.
                cr[i] = -pz[i];
                cz[i] = pr[i] + phi[i] / r;
                const double ai = a[dof[i]];
                br += ai * cr[i];
                bz += ai * cz[i];
            }
            // The ring's volume element without its factor 2 pi. The arc term below leaves it out
            // too, and adding it to just one of them would unbalance the discs and the arc.
            const double dv = qp.W * s.Area * r;
            // Air's law is the default: h equals the reaction field and the tangent is the
            // identity. Iron and magnets replace both below.
            double hr = br, hz = bz;
            double trr = 1, trz = 0, tzz = 1;
            if (curve) {
                const int k = m_source.Slot[t] * kQuadPoints + q;
                // The curve depends on the total field, source plus reaction, and takes it in
                // tesla; the source is subtracted again afterwards to give h(B) - Bs.
                const double tr = bsr[k] + br, tz = bsz[k] + bz;
                const double b = std::hypot(tr, tz) * 1e-4;
                const double nuv = curve->Nu(b);
                hr = nuv * tr - bsr[k];
                hz = nuv * tz - bsz[k];
                trr = tzz = nuv;
                // The tangent is the differential reluctivity along B and nu across it. With nu =
                // 0.001, a differential value of 0.01 and B along r, trr becomes 0.01 while tzz
                // stays 0.001. At b = 0 the direction is undefined, so plain nu is kept.
                if (!curve->IsLinear() && b > 0 && !secant) {
                    const double extra = curve->NuDiff(b) - nuv;
                    const double nr = tr * 1e-4 / b, nz = tz * 1e-4 / b;
                    trr += extra * nr * nr;
                    trz += extra * nr * nz;
                    tzz += extra * nz * nz;
                }
            } else if (magnet) {
                // N b + (N - 1)(Bs - Brem): see IronSolver.h; nothing but b when N = 1.
                const int k = m_source.Slot[t] * kQuadPoints + q;
                const double sr = bsr[k] - magnet->Br, sz = bsz[k] - magnet->Bz;
                // With Nzz = 0.8, Nrz = 0, bz = 100 and sz = -5000, hz is 80 + (-0.2)(-5000) =
                // 1080 gauss.
                hr = magnet->Nrr * br + magnet->Nrz * bz + ((magnet->Nrr - 1) * sr + magnet->Nrz * sz);
                hz = magnet->Nrz * br + magnet->Nzz * bz + (magnet->Nrz * sr + (magnet->Nzz - 1) * sz);
                trr = magnet->Nrr, trz = magnet->Nrz, tzz = magnet->Nzz;
            }
            for (int i = 0; i < 6; ++i) {
                re[i] += dv * (hr * cr[i] + hz * cz[i]);
                // The tensor is symmetric, so the element matrix is too.
                if (jac)
                    for (int j = 0; j < 6; ++j)
                        ke[i][j] += dv * (cr[i] * (trr * cr[j] + trz * cz[j]) + cz[i] * (trz * cr[j] + tzz * cz[j]));
            }
        }
        for (int i = 0; i < 6; ++i) {
            const int ui = unknown[dof[i]];
            if (ui < 0)
                continue;
            res[ui] += re[i];
            if (jac)
                for (int j = 0; j < 6; ++j) {
                    const int uj = unknown[dof[j]];
                    // Entries are added even when their value is 0, so the matrix's pattern
                    // depends on the mesh and the constraints and not on the field. Repeated (ui,
                    // uj) pairs are summed when the matrix is built.
                    if (uj >= 0)
                        jac->emplace_back(ui, uj, ke[i][j]);
                }
        }
    }
    // The Kelvin term of the outer space on the arc: -(1/R) integral of r A^2 dl.
    for (const auto& [va, vb] : m_unknowns.ArcEdges) {
        const int dof[3] = {va, vb, m_dofs.EdgeDof.at(std::minmax(va, vb))};
        const auto &pa = nodes[va], &pb = nodes[vb];
        const double len = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
        double ke[3][3] = {};
        for (const auto& g : kGauss3) {
            const double t = g[0];
            // The three quadratic shape functions along the edge, for its ends and midpoint: t = 0
            // gives (1, 0, 0) and t = 0.5 gives (0, 0, 1).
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
                // This term is linear in A, so its residual is the same matrix times the
                // potential.
                res[ui] += ke[i][j] * a[dof[j]];
                const int uj = unknown[dof[j]];
                if (jac && uj >= 0)
                    jac->emplace_back(ui, uj, ke[i][j]);
            }
        }
    }
}

// The vector a must already hold one entry per raw dof, as the values are written in place.
void Assembly::Scatter(const Eigen::VectorXd& x, std::vector<double>& a) const
{
    const std::vector<int>& unknown = m_unknowns.OfDof;
    for (std::size_t i = 0; i < m_dofs.Raw; ++i)
        a[i] = unknown[i] >= 0 ? x[unknown[i]] : 0;
}

// Raw dofs that share an unknown each write it and the last one stands, so their values should
// agree, as they do in a potential made by Scatter.
void Assembly::Gather(const std::vector<double>& a, Eigen::VectorXd& x) const
{
    const std::vector<int>& unknown = m_unknowns.OfDof;
    x.setZero(Eigen::Index(m_unknowns.Count));
    for (std::size_t i = 0; i < m_dofs.Raw; ++i)
        if (unknown[i] >= 0)
            x[unknown[i]] = a[i];
}

// The residual at A = 0 is taken first, even with a start given, because it is the scale for every
// relative residual. Without kept, a local factor is used; with it, an analysis from an earlier
// call is used again, which needs the same matrix pattern.
NewtonOutcome SolveNewton(const Assembly& assemble, const IronProblem& problem, SolveProgress& progress,
                          const std::vector<double>* start, SparseFactor* kept)
{
    // Stays true when there are no iron parts: magnets have linear laws, so one solve is enough
    // for them.
    bool linear = true;
    for (const auto& p : problem.Parts)
        linear = linear && p.Curve.IsLinear();
    const std::size_t nu = assemble.Unknowns();
    NewtonOutcome out;
    std::vector<double>& a = out.A;
    a.assign(assemble.RawDofs(), 0);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(Eigen::Index(nu)), res;
    std::vector<Triplet> trip;
    Eigen::SparseMatrix<double> jac(static_cast<Eigen::Index>(nu), static_cast<Eigen::Index>(nu));
    SparseFactor own;
    SparseFactor& factor = kept ? *kept : own;
    // With a start the Jacobian at A = 0 would be thrown away, so just the residual is computed.
    assemble(a, res, start ? nullptr : &trip);
    const double drive = res.norm();
    out.Drive = drive;
    // Nothing drives the iron, so A = 0 is already the answer; it is returned with an empty
    // history, and norm / drive is never formed with a zero divisor.
    if (drive == 0)
        return out;
    if (start) {
        a = *start;
        assemble.Gather(a, x);
        assemble(a, res, &trip);
    }
    jac.setFromTriplets(trip.begin(), trip.end());
    if (!factor.Analyzed())
        factor.Analyze(jac);
    progress.To(SolveProgress::kAssembled);
    const auto record = [&](int it, double norm, double alpha) {
        const NewtonStep step{it, norm, norm / drive, alpha};
        out.History.push_back(step);
        if (problem.Log)
            problem.Log(DescribeStep(step));
        progress.To(SolveProgress::kAssembled + (SolveProgress::kSolved - SolveProgress::kAssembled) *
                                                    NewtonFraction(step.Relative, problem.Tolerance));
    };
    double norm = res.norm();
    for (int it = 1;; ++it) {
        ThrowIfCancelled(problem.Cancel);
        if (!factor.Factorize(jac))
            throw InputError("iron: the sparse factorisation failed");
        const Eigen::VectorXd step = factor.Solve(-res);
        // For a linear problem the first Newton step lands on the solution, so neither a line
        // search nor a convergence test follows.
        if (linear) {
            x += step;
            assemble.Scatter(x, a);
            // The residual left by the one solve, for the history (the potential is final).
            assemble(a, res, nullptr);
            record(it, res.norm(), 1);
            progress.To(SolveProgress::kSolved);
            return out;
        }
        // The step is accepted only where the residual falls enough (Armijo's test on its norm);
        // else the secant direction, whose matrix is definite, is tried the same way.
        double alpha = 0;
        Eigen::VectorXd trialX;
        if (!LineSearch(assemble, x, step, norm, a, res, trip, trialX, alpha)) {
            // The failed search left a at its smallest trial, so the potential is put back to x
            // before the secant matrix is assembled there.
            assemble.Scatter(x, a);
            assemble(a, res, &trip, true);
            jac.setFromTriplets(trip.begin(), trip.end());
            if (!factor.Factorize(jac))
                throw InputError("iron: the sparse factorisation failed");
            const Eigen::VectorXd secant = factor.Solve(-res);
            // Success here leaves the accepted point's residual and triplets just as the first
            // search would, so the code below need not know which direction was taken.
            if (!LineSearch(assemble, x, secant, norm, a, res, trip, trialX, alpha))
                throw InputError("iron: the saturating solve cannot lower its residual at Newton iteration " +
                                 std::to_string(it) + " (residual " + Num(norm / drive) +
                                 " of the driving term, tolerance " + Num(problem.Tolerance) + "): " +
                                 SteepestCurve(problem));
        }
        // Measured before x is overwritten, as the second stopping test below needs the length of
        // the change.
        const double moved = (trialX - x).norm();
        x = trialX;
        norm = res.norm();
        record(it, norm, alpha);
        const double relative = norm / drive;
        // The second test ends the loop once the change is down at rounding level, where further
        // iterations could not lower the residual even if the tolerance is unmet.
        if (relative <= problem.Tolerance || moved <= 1e-13 * x.norm())
            break;
        // Checked after the convergence test, so an iteration that converges exactly at the limit
        // still succeeds.
        if (it >= problem.MaxIterations || !std::isfinite(norm))
            throw InputError("iron: the saturating solve did not converge in " + std::to_string(it) +
                             " Newton iterations (residual " + Num(relative) + " of the driving term, tolerance " +
                             Num(problem.Tolerance) + ")");
        // The triplets come from the line search's accepted trial, so this is the Jacobian at the
        // new x.
        jac.setFromTriplets(trip.begin(), trip.end());
    }
    progress.To(SolveProgress::kSolved);
    return out;
}

// One line without a line end, such as "iron: Newton 3: residual 1.200e+02 (relative 4.50e-05),
// step 0.5". The buffer's size is passed on, so a longer text would be cut and not overrun it.
std::string DescribeStep(const NewtonStep& step)
{
    char line[160];
    std::snprintf(line, sizeof line, "iron: Newton %d: residual %.3e (relative %.2e), step %g", step.Iteration,
                  step.Residual, step.Relative, step.Step);
    return line;
}

}  // namespace ironsteps
