#include "model/iron/IronReuse.h"

#include "model/iron/IronElement.h"
#include "model/iron/IronSolver.h"
#include "model/iron/IronSteps.h"
#include "model/iron/SparseFactor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace ironelement;

struct IronReuse::State {
    bool Has = false;
    // The problem's parts and regions as the mesh was made for them, and that mesh.
    std::vector<Outline> Iron;
    std::vector<MeshRegion> Magnets;
    double Refine = 0, Radius = 0;
    bool OpenSpace = true;
    IronMesh Reference;
    // The moving group the weight was made for (per iron part, then per magnet region), and the
    // weight per node of the reference mesh.
    std::vector<char> Group;
    std::vector<double> Weight;
    ironsteps::Dofs Dofs;
    ironsteps::Unknowns Unknowns;
    std::unique_ptr<SparseFactor> Factor;
    ironsteps::SourceInIron Source;
    std::vector<std::array<double, 2>> SourceNodes;  // where the nodes were when Source was computed
    std::optional<IronSolution> Last;                // for the start on a new mesh
    // The potentials of the last two solves on this mesh and their shifts, for the next start's
    // linear extrapolation (Before empty when only one is known).
    std::vector<double> Before;
    double BeforeShift = 0, LastShift = 0;
    int Meshed = 0, Moved = 0;
};

IronReuse::IronReuse() : m(std::make_unique<State>()) {}
IronReuse::~IronReuse() = default;
int IronReuse::Meshed() const { return m->Meshed; }
int IronReuse::Moved() const { return m->Moved; }

namespace {

double SegmentDistance(double r, double z, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double dr = b[0] - a[0], dz = b[1] - a[1];
    const double len2 = dr * dr + dz * dz;
    const double t = len2 > 0 ? std::clamp(((r - a[0]) * dr + (z - a[1]) * dz) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(r - a[0] - t * dr, z - a[1] - t * dz);
}

double PolygonDistance(const Outline& p, double r, double z)
{
    if (InsideOutline(p, r, z))
        return 0;
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < p.size(); ++i)
        d = std::min(d, SegmentDistance(r, z, p[i], p[(i + 1) % p.size()]));
    return d;
}

double RegionDistance(const MeshRegion& m, double r, double z)
{
    if (m.Circle)
        return std::max(0.0, std::hypot(r, z - m.CentreZ) - m.Radius);
    return PolygonDistance(m.Polygon, r, z);
}

// The shift along z of `now` from `then` when it is the same shape shifted; nullopt otherwise.
std::optional<double> ShiftOf(const Outline& then, const Outline& now, double tol)
{
    if (then.size() != now.size() || then.empty())
        return std::nullopt;
    const double dz = now[0][1] - then[0][1];
    for (std::size_t i = 0; i < then.size(); ++i)
        if (std::abs(now[i][0] - then[i][0]) > tol || std::abs(now[i][1] - then[i][1] - dz) > tol)
            return std::nullopt;
    return dz;
}

std::optional<double> ShiftOf(const MeshRegion& then, const MeshRegion& now, double tol)
{
    if (then.Circle != now.Circle)
        return std::nullopt;
    if (then.Circle)
        return std::abs(then.Radius - now.Radius) > tol ? std::nullopt : std::optional(now.CentreZ - then.CentreZ);
    return ShiftOf(then.Polygon, now.Polygon, tol);
}

// Whether the problem is the reference's with one group of parts shifted by a common `shift`
// (the others where they were): the group, per iron part then per magnet region.
bool ShiftedGroup(const IronReuse::State& st, const IronProblem& p, std::vector<char>& group, double& shift)
{
    if (p.Parts.size() != st.Iron.size() || p.Magnets.size() != st.Magnets.size() || p.Refine != st.Refine ||
        p.Radius != st.Radius || p.OpenSpace != st.OpenSpace)
        return false;
    const double tol = 1e-12 * st.Reference.R;
    std::vector<double> shifts;
    for (std::size_t i = 0; i < p.Parts.size(); ++i) {
        const auto s = ShiftOf(st.Iron[i], p.Parts[i].Shape, tol);
        if (!s)
            return false;
        shifts.push_back(*s);
    }
    for (std::size_t i = 0; i < p.Magnets.size(); ++i) {
        const auto s = ShiftOf(st.Magnets[i], p.Magnets[i].Shape, tol);
        if (!s)
            return false;
        shifts.push_back(*s);
    }
    shift = 0;
    group.assign(shifts.size(), 0);
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        if (std::abs(shifts[i]) <= tol)
            continue;
        if (shift != 0 && std::abs(shifts[i] - shift) > tol)
            return false;
        shift = shifts[i];
        group[i] = 1;
    }
    return true;
}

// The inner disc's nodes: those of its triangles (the outer copy's stay where they are).
std::vector<char> InnerNodes(const IronMesh& mesh)
{
    std::vector<char> inner(mesh.Nodes.size(), 0);
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t)
        if (mesh.Region[t] != -2)
            for (int v : mesh.Triangles[t])
                inner[v] = 1;
    return inner;
}

// The weight of each reference node: d_fixed / (d_moving + d_fixed), 1 on the moving group, 0 on
// the fixed parts and on the arc.
std::vector<double> MoveWeight(const IronReuse::State& st, const std::vector<char>& group)
{
    const IronMesh& mesh = st.Reference;
    const std::vector<char> inner = InnerNodes(mesh);
    std::vector<double> w(mesh.Nodes.size(), 0);
    const std::size_t iron = st.Iron.size();
    for (std::size_t v = 0; v < mesh.Nodes.size(); ++v) {
        if (!inner[v])
            continue;
        const double r = mesh.Nodes[v][0], z = mesh.Nodes[v][1];
        double dm = std::numeric_limits<double>::infinity();
        double df = std::max(0.0, mesh.R - std::hypot(r, z - mesh.Zc));
        for (std::size_t i = 0; i < group.size(); ++i) {
            const double d = i < iron ? PolygonDistance(st.Iron[i], r, z) : RegionDistance(st.Magnets[i - iron], r, z);
            (group[i] ? dm : df) = std::min(group[i] ? dm : df, d);
        }
        w[v] = dm == 0 ? 1 : df / (dm + df);
    }
    return w;
}

// The reference mesh with the group shifted: false when an element's area would change by more
// than the stretch allowed (or turn over).
bool MoveMesh(const IronReuse::State& st, double shift, IronMesh& out)
{
    out = st.Reference;
    for (std::size_t v = 0; v < out.Nodes.size(); ++v)
        out.Nodes[v][1] += shift * st.Weight[v];
    const auto area = [](const IronMesh& m, const std::array<int, 3>& t) {
        const auto &a = m.Nodes[t[0]], &b = m.Nodes[t[1]], &c = m.Nodes[t[2]];
        return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    };
    for (std::size_t t = 0; t < out.Triangles.size(); ++t) {
        if (out.Region[t] == -2)
            continue;
        const double ratio = area(out, out.Triangles[t]) / area(st.Reference, out.Triangles[t]);
        if (!(ratio >= 1 / IronReuse::kStretch && ratio <= IronReuse::kStretch))
            return false;
    }
    return true;
}

// The source at the quadrature points of the elements that moved since it was computed, the
// others' kept.
void UpdateSource(IronReuse::State& st, const IronMesh& mesh, const IronProblem& problem)
{
    std::vector<int> redo;
    std::vector<double> qr, qz;
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t) {
        const int slot = st.Source.Slot[t];
        if (slot < 0)
            continue;
        const auto& tri = mesh.Triangles[t];
        if (std::all_of(tri.begin(), tri.end(), [&](int v) { return mesh.Nodes[v] == st.SourceNodes[v]; }))
            continue;
        redo.push_back(slot);
        for (const auto& q : kQuad) {
            double r = 0, z = 0;
            for (int i = 0; i < 3; ++i) {
                r += q.L[i] * mesh.Nodes[tri[i]][0];
                z += q.L[i] * mesh.Nodes[tri[i]][1];
            }
            qr.push_back(r);
            qz.push_back(z);
        }
    }
    std::vector<double> br(qr.size(), 0), bz(qr.size(), 0);
    constexpr std::size_t kPiece = 1024;
    for (std::size_t at = 0; problem.Field && at < qr.size(); at += kPiece) {
        ironsteps::ThrowIfCancelled(problem.Cancel);
        const std::size_t n = std::min(kPiece, qr.size() - at);
        problem.Field(n, qr.data() + at, qz.data() + at, br.data() + at, bz.data() + at);
    }
    for (std::size_t k = 0; k < redo.size(); ++k)
        for (int q = 0; q < kQuadPoints; ++q) {
            const std::size_t to = std::size_t(redo[k]) * kQuadPoints + q, from = k * kQuadPoints + q;
            st.Source.Br[to] = br[from];
            st.Source.Bz[to] = bz[from];
        }
}

}  // namespace

// The last solution's potential at the raw dofs of a new mesh: in the inner disc A = (r A) / r of
// the physical point; in the outer copy, at distance s from its centre, A~ = A(P) R / s of the
// physical point P at R^2 / s (the copy holds u~ = r~ A~ with u(P) = (rho / R) u~).
static std::vector<double> Interpolated(const IronSolution& last, const IronMesh& mesh, const ironsteps::Dofs& dofs)
{
    std::vector<double> a(dofs.Raw, 0);
    std::vector<char> copy(mesh.Nodes.size(), 0);
    for (std::size_t t = 0; t < mesh.Triangles.size(); ++t)
        if (mesh.Region[t] == -2)
            for (int v : mesh.Triangles[t])
                copy[v] = 1;
    const std::size_t nv = mesh.Nodes.size();
    for (std::size_t i = 0; i < dofs.Raw; ++i) {
        std::array<double, 2> p;
        bool inCopy;
        if (i < nv) {
            p = mesh.Nodes[i];
            inCopy = copy[i];
        } else {
            const auto [va, vb] = dofs.EdgeEnds[i - nv];
            p = {(mesh.Nodes[va][0] + mesh.Nodes[vb][0]) / 2, (mesh.Nodes[va][1] + mesh.Nodes[vb][1]) / 2};
            inCopy = copy[va] && copy[vb];
        }
        if (!(p[0] > 1e-12 * mesh.R))
            continue;
        if (!inCopy) {
            a[i] = last.Flux(p[0], p[1]) / p[0];
            continue;
        }
        const double s = std::hypot(p[0], p[1] - mesh.ZcCopy);
        if (!(s > 1e-9 * mesh.R))
            continue;
        const double rho = mesh.R * mesh.R / s;
        const double r = p[0] * rho / s, z = mesh.Zc + (p[1] - mesh.ZcCopy) * rho / s;
        a[i] = last.Flux(r, z) / r * mesh.R / s;
    }
    return a;
}

IronSolution::IronSolution(const IronProblem& problem, IronReuse& reuse)
{
    using namespace ironsteps;
    IronReuse::State& st = *reuse.m;
    SolveProgress progress(problem.Progress);
    CheckIronParts(problem.Parts);
    std::vector<char> group;
    double shift = 0;
    bool moved = st.Has && ShiftedGroup(st, problem, group, shift);
    st.Has = false;  // until this solve is whole
    if (moved) {
        if (group != st.Group) {
            st.Group = group;
            st.Weight = MoveWeight(st, group);
        }
        moved = MoveMesh(st, shift, m_mesh);
    }
    std::vector<double> start;
    if (moved) {
        ++st.Moved;
        if (!reuse.WarmStart)
            st.Factor = std::make_unique<SparseFactor>();
    } else {
        m_mesh = MakeMesh(problem);
        ++st.Meshed;
        st.Iron.clear();
        for (const auto& p : problem.Parts)
            st.Iron.push_back(p.Shape);
        st.Magnets.clear();
        for (const auto& mg : problem.Magnets)
            st.Magnets.push_back(mg.Shape);
        st.Refine = problem.Refine, st.Radius = problem.Radius, st.OpenSpace = problem.OpenSpace;
        st.Reference = m_mesh;
        st.Group.clear();
        st.Weight.clear();
        st.Factor = std::make_unique<SparseFactor>();
        st.Source = {};
        st.Dofs = NumberDofs(m_mesh, problem.Cancel);
        st.Unknowns = Constrain(m_mesh, st.Dofs, problem.OpenSpace);
        if (st.Last && reuse.WarmStart)
            start = Interpolated(*st.Last, m_mesh, st.Dofs);
        st.Last.reset();
    }
    progress.To(SolveProgress::kMeshed);
    ThrowIfCancelled(problem.Cancel);
    m_unknowns = st.Unknowns.Count;
    if (problem.Log)
        problem.Log("iron: mesh " + std::to_string(m_mesh.Triangles.size()) + " triangles, " +
                    std::to_string(m_unknowns) + " unknowns" + (moved ? " (the last one moved)" : ""));
    if (moved && reuse.SameDrivers)
        UpdateSource(st, m_mesh, problem);
    else
        st.Source = SourceAtQuadrature(m_mesh, problem, progress);
    st.SourceNodes = m_mesh.Nodes;
    progress.To(SolveProgress::kSourced);

    const Assembly assemble(m_mesh, st.Dofs, st.Unknowns, st.Source, problem);
    if (moved && st.Last && reuse.WarmStart) {
        // Along the curve the potential changes smoothly with the shift: the line through the
        // last two solutions is a closer start than the last one alone.
        start = st.Last->m_a;
        const double span = st.LastShift - st.BeforeShift;
        if (!st.Before.empty() && span != 0) {
            const double t = (shift - st.LastShift) / span;
            for (std::size_t i = 0; i < start.size(); ++i)
                start[i] += t * (start[i] - st.Before[i]);
        }
    }
    NewtonOutcome newton = SolveNewton(assemble, problem, progress, start.empty() ? nullptr : &start, st.Factor.get());
    m_a = std::move(newton.A);
    m_history = std::move(newton.History);
    m_drive = newton.Drive;
    m_dofs = st.Dofs.OfTriangle;
    m_neighbour = st.Dofs.Neighbour;
    BucketTriangles();
    PermeabilityAtCentroids(problem);
    if (moved && st.Last) {
        st.Before = std::move(st.Last->m_a);
        st.BeforeShift = st.LastShift;
    } else {
        st.Before.clear();
    }
    st.LastShift = moved ? shift : 0;
    st.Last.emplace(*this);
    st.Has = true;
    if (problem.Progress)
        problem.Progress(1);
}
