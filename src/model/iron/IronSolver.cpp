/*
 * Solves for the iron's reaction field once, in the constructor, and then answers field, flux and
 * permeability queries from the stored potential. The constructor passes mesh, dof tables,
 * constraints and source samples from one ironsteps function to the next and keeps the potential
 * with the tables needed to read it. A query finds its triangle with Locate and sums six shape
 * functions in Potential; Stream adds the mapping for points beyond the arc. The constructor's
 * last step already queries the field, so the potential, the tables and the locator grid must be
 * in place before it.
 */
#include "model/iron/IronSolver.h"

#include "model/data/InputError.h"
#include "model/iron/IronElement.h"
#include "model/iron/IronSteps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using namespace ironelement;

void CheckIronParts(const std::vector<IronPartInput>& parts)
{
    for (const auto& p : parts)
        CheckOutline(p.Name, p.Shape);
    // Each pair is tested once, and after every outline has passed CheckOutline, so the overlap
    // test is not given a refused outline.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (OutlinesOverlap(parts[i].Shape, parts[j].Shape))
                throw InputError("iron \"" + parts[j].Name + "\" overlaps iron \"" + parts[i].Name + "\"");
}

// Builds nuAlong on the magnetisation's axis plus nuAcross on its normal, turned into (r, z). With
// muAlong = 1.25, muAcross = 1 and direction (3, 4), the unit vector is (0.6, 0.8), giving Nrr =
// 0.928, Nzz = 0.872 and Nrz = -0.096.
void SetRecoilPermeability(IronMagnetInput& m, double muAlong, double muAcross, double ur, double uz)
{
    m.MuAlong = muAlong, m.MuAcross = muAcross;
    const double nuAlong = 1 / muAlong, nuAcross = 1 / muAcross;
    if (nuAlong == nuAcross) {
        // Isotropic: exactly 1/mu on the diagonal (and exactly 1 for mu = 1).
        m.Nrr = m.Nzz = nuAlong;
        m.Nrz = 0;
        return;
    }
    // The direction may have any length but zero, which would divide 0 by 0 here; the isotropic
    // case above does not read it.
    const double n = std::hypot(ur, uz);
    ur /= n, uz /= n;
    m.Nrr = nuAlong * ur * ur + nuAcross * uz * uz;
    m.Nzz = nuAlong * uz * uz + nuAcross * ur * ur;
    m.Nrz = (nuAlong - nuAcross) * ur * uz;
}

IronSolution::IronSolution(const IronProblem& problem)
{
    using namespace ironsteps;
    SolveProgress progress(problem.Progress);
    CheckIronParts(problem.Parts);
    m_mesh = MakeMesh(problem);
    progress.To(SolveProgress::kMeshed);
    ThrowIfCancelled(problem.Cancel);

    Dofs dofs = NumberDofs(m_mesh, problem.Cancel);
    const ironsteps::Unknowns unknowns = Constrain(m_mesh, dofs, problem.OpenSpace);
    m_unknowns = unknowns.Count;
    if (problem.Log)
        problem.Log("iron: mesh " + std::to_string(m_mesh.Triangles.size()) + " triangles, " +
                    std::to_string(m_unknowns) + " unknowns");
    const SourceInIron source = SourceAtQuadrature(m_mesh, problem, progress);

    const Assembly assemble(m_mesh, dofs, unknowns, source, problem);
    NewtonOutcome newton = SolveNewton(assemble, problem, progress);
    m_a = std::move(newton.A);
    m_history = std::move(newton.History);
    m_drive = newton.Drive;

    // Locate walks over m_neighbour and Potential reads m_a through m_dofs, so these moves come
    // before PermeabilityAtCentroids, which calls Reaction.
    m_dofs = std::move(dofs.OfTriangle);
    m_neighbour = std::move(dofs.Neighbour);
    BucketTriangles();
    PermeabilityAtCentroids(problem);
    if (problem.Progress)
        problem.Progress(1);
}

// The locator: triangles bucketed by centroid on a grid over both discs.
void IronSolution::BucketTriangles()
{
    const auto& nodes = m_mesh.Nodes;
    const auto& tris = m_mesh.Triangles;
    const std::size_t nt = tris.size();
    const double R = m_mesh.R;
    m_r0 = 0;
    m_z0 = m_mesh.Zc - R;
    const double height = m_mesh.ZcCopy + R - m_z0;
    // Square cells sized for about one triangle each: R = 10, height = 40 and 400 triangles give a
    // cell of 1 and a grid of 10 by 40.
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
}

// The permeability of each iron triangle at its centroid, for the probe.
void IronSolution::PermeabilityAtCentroids(const IronProblem& problem)
{
    const auto& nodes = m_mesh.Nodes;
    const auto& tris = m_mesh.Triangles;
    const std::size_t nt = tris.size();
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
        // The curve is read at the total field, reaction plus source, converted from gauss to
        // tesla by 1e-4; without a Field the source part stays 0.
        m_muR[t] = 1 / problem.Parts[region].Curve.Nu(std::hypot(br + sr, bz + sz) * 1e-4);
    }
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
    // The start cell is clamped into the grid, so rings up to the larger grid dimension cover
    // every cell and a mesh with at least one triangle yields a start.
    for (int ring = 0; start < 0 && ring <= std::max(m_nr, m_nz); ++ring)
        for (int jz = iz - ring; jz <= iz + ring; ++jz)
            for (int jr = ir - ring; jr <= ir + ring; ++jr) {
                if (jz < 0 || jz >= m_nz || jr < 0 || jr >= m_nr)
                    continue;
                // Visits just the rim of the square: its inner cells belonged to smaller rings and
                // were found empty.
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
    // The step limit ends a walk that would circle among triangles; the last one visited is then
    // returned.
    for (std::size_t step = 0; step <= tris.size(); ++step) {
        const Shape s = ShapeOf(nodes[tris[t][0]], nodes[tris[t][1]], nodes[tris[t][2]]);
        const auto& a = nodes[tris[t][0]];
        double L[3];
        L[1] = s.Gr[1] * (r - a[0]) + s.Gz[1] * (z - a[1]);
        L[2] = s.Gr[2] * (r - a[0]) + s.Gz[2] * (z - a[1]);
        L[0] = 1 - L[1] - L[2];
        // The most negative coordinate tells which way the point lies: L = (0.5, 0.7, -0.2) makes
        // vertex 2 the worst, so the walk crosses edge 0, between vertices 0 and 1.
        int worst = 0;
        for (int i = 1; i < 3; ++i)
            if (L[i] < L[worst])
                worst = i;
        loc.Tri = t;
        std::copy(L, L + 3, loc.L);
        // The small negative allowance accepts a point on a shared edge, where rounding could
        // otherwise send the walk back and forth between two triangles.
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
        // Coefficients are stored per raw dof, so constrained zeros and values shared by the two
        // arcs need no special case here.
        const double v = m_a[m_dofs[loc.Tri][i]];
        a += v * phi[i];
        ar += v * pr[i];
        az += v * pz[i];
    }
}

// Both branches meet on the arc, where s = R and the factor rho / R is 1. Farther out the image
// moves towards the copy's centre: R = 10 and rho = 20 read the copy at s = 5 and double its
// value.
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
    // Br is odd in r and Bz even, so a point at negative r is solved at its mirror image and only
    // Br changes sign.
    const double sign = r < 0 ? -1 : 1;
    r = std::abs(r);
    const double rho = std::hypot(r, z - m_mesh.Zc);
    if (rho <= m_mesh.R) {
        double a, ar, az;
        Potential(r, z, a, ar, az);
        br = -az * sign;
        // Near the axis A grows linearly with r, so a / r tends to ar; using 2 * ar avoids 0 / 0
        // at r = 0.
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
    // A clearly negative coordinate means Locate stopped at the mesh's edge and extrapolated, so
    // the point lies in the sliver between a chord and the arc, which counts as air.
    if (std::min({loc.L[0], loc.L[1], loc.L[2]}) < -1e-9)
        return -1;
    return std::max(-1, m_mesh.Region[loc.Tri]);
}

// The value is constant over a triangle, taken at its centroid, so it jumps between neighbouring
// triangles.
double IronSolution::MuRAt(double r, double z) const
{
    r = std::abs(r);
    if (PartAt(r, z) < 0)
        return 1;
    return m_muR[Locate(r, z).Tri];
}
