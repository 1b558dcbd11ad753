#pragma once
// The reaction field of soft iron driven by a known source field Bs (the exact field of the
// magnets and coils). The unknown is the reduced azimuthal vector potential A of the iron's own
// field, B = Bs + curl(A phi), found from
//   integral of (h(B) - Bs) . curl(v) dV = 0 for every v,   h(B) = nu_r(|B|) B in iron, B in air,
// so that Bs enters exactly and, without iron or with mu_r = 1, A is exactly zero.
//
// A magnet of recoil permeability mu_rec is a linear region carrying its remanence Brem: its law is
// B = mu0 mu_rec H + Brem, h = mu0 H = N (B - Brem) with N the inverse of mu_rec (a tensor when it
// differs along and across the magnetisation). Bs is the rigid field, whose own h is Bs - Brem in
// the magnet and which satisfies the weak form of the sources by itself, so the reduced form's
// integrand there is
//   h(B) - (Bs - Brem) = N (Bs + b - Brem) - (Bs - Brem) = N b + (N - 1)(Bs - Brem),  b = curl(A phi):
// the magnet is a permeable body in the rigid field's H. With N = 1 both terms are air's to the
// bit (1 b + 0 (..)), so a magnet of mu_rec = 1 adds nothing. Second-order
// triangles on the Gmsh mesh (IronMesh.h); the space outside the mesh's half-circle is the
// Kelvin image of the second half-disc, joined to the first on the arc, with the boundary term
// -(1/R) integral of r A^2 dl that makes the mapped energy exact, so the open space is not
// truncated. Saturating iron: Newton iterations with a backtracking line search on the residual.
//
// Lengths are in any one unit and fields in gauss; the solution is immutable and may serve
// several threads at once.

#include "model/iron/BHCurve.h"
#include "model/data/IronOutline.h"
#include "model/iron/IronMesh.h"
#include "model/data/Cancelled.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The source field at n points: Br and Bz in gauss.
using SourceField = std::function<void(std::size_t n, const double* r, const double* z, double* br, double* bz)>;

struct IronPartInput {
    std::string Name;
    Outline Shape;
    BHCurve Curve = BHCurve::Linear(1);
};

// A magnet as a linear region of the solve: its cross-section, the inverse of its relative
// recoil permeability as a symmetric tensor in (r, z), and its remanence in gauss.
struct IronMagnetInput {
    std::string Name;
    MeshRegion Shape;
    double Nrr = 1, Nrz = 0, Nzz = 1;
    double Br = 0, Bz = 0;
    double MuAlong = 1, MuAcross = 1;            // as given, for reports
};

// The tensor of a magnet whose recoil permeability is muAlong along the unit direction (ur, uz)
// and muAcross across it.
void SetRecoilPermeability(IronMagnetInput& magnet, double muAlong, double muAcross, double ur, double uz);

struct IronProblem {
    std::vector<IronPartInput> Parts;
    std::vector<IronMagnetInput> Magnets;        // the magnets whose recoil permeability is solved
    std::vector<std::array<double, 4>> Sources;  // r0, r1, z0, z1 of the driving parts, for the mesh
    std::vector<std::string> SourceNames;        // their labels ("coil \"drive\""), for messages
    std::string UnitLabel;                       // the length unit, for messages
    SourceField Field;
    double Refine = 1;
    // The cut circle's radius over the extent of the parts, and whether the space beyond it is
    // mapped inside (true) or cut off with A = 0 on the arc (only to show what the mapping saves).
    double Radius = 1.5;
    bool OpenSpace = true;
    // Newton stops when the residual falls below Tolerance times the driving term's.
    double Tolerance = 1e-9;
    int MaxIterations = 60;
    std::function<void(double)> Progress;   // may be empty
    const std::atomic<bool>* Cancel = nullptr;
    // May be empty: the verbose report's lines as the solve goes ("iron: mesh ...", one line per
    // Newton iteration), without a line end.
    std::function<void(const std::string& line)> Log;
};

// One Newton iteration: the residual's norm after it (the weak form's, in gauss times the length
// unit squared), that over the driving term's (the residual at A = 0), and the line search's step
// length (1 for the full step, halved while the residual did not fall).
struct NewtonStep {
    int Iteration = 0;
    double Residual = 0;
    double Relative = 0;
    double Step = 1;
};

// Refuses, with InputError, a part whose outline fails CheckOutline and two parts that overlap.
void CheckIronParts(const std::vector<IronPartInput>& parts);

class IronReuse;

class IronSolution {
public:
    // Meshes and solves. Throws InputError (mesh failure, Newton not converging) or
    // Cancelled.
    explicit IronSolution(const IronProblem& problem);
    // The same for the next of a sequence of problems whose parts shift along z (a force curve):
    // the last mesh moved, its factorisation's analysis kept and Newton started from the last
    // potential, where they still serve (IronReuse.h).
    IronSolution(const IronProblem& problem, IronReuse& reuse);

    // The reaction field and its flux function r A at (r, z).
    void Reaction(double r, double z, double& br, double& bz) const;
    double Flux(double r, double z) const;
    // The iron part holding (r, z), -1 in air; and the relative permeability there (1 in air),
    // B / (mu0 H) at the solved field.
    int PartAt(double r, double z) const;
    double MuRAt(double r, double z) const;

    const IronMesh& Mesh() const { return m_mesh; }
    std::size_t Triangles() const { return m_mesh.Triangles.size(); }
    std::size_t Unknowns() const { return m_unknowns; }
    // Every Newton iteration taken (one for linear iron; none when nothing drives the iron).
    const std::vector<NewtonStep>& History() const { return m_history; }
    int NewtonIterations() const { return int(m_history.size()); }
    // The last iteration's residual over the driving term (0 when there was none).
    double FinalResidual() const { return m_history.empty() ? 0 : m_history.back().Relative; }
    double DrivingResidual() const { return m_drive; }

private:
    struct Local {
        int Tri = -1;
        double L[3] = {0, 0, 0};
    };
    Local Locate(double r, double z) const;
    // A and its gradient on the mesh at (r, z) (a point of either disc).
    void Potential(double r, double z, double& a, double& ar, double& az) const;
    // u = r A and its r and z derivatives at a physical point.
    void Stream(double r, double z, double& u, double& ur, double& uz) const;
    // The last steps of the constructor: the locator's grid of triangles, and the permeability of
    // each iron triangle at its centroid for the probe.
    void BucketTriangles();
    void PermeabilityAtCentroids(const IronProblem& problem);

    IronMesh m_mesh;
    std::vector<std::array<int, 6>> m_dofs;  // per triangle: vertices, then edges 01, 12, 20
    std::vector<double> m_a;                 // per raw dof
    std::vector<std::array<int, 3>> m_neighbour;
    std::vector<double> m_muR;               // per triangle, at its centroid
    std::vector<std::vector<int>> m_cells;
    double m_r0 = 0, m_z0 = 0, m_cell = 1;
    int m_nr = 1, m_nz = 1;
    std::size_t m_unknowns = 0;
    std::vector<NewtonStep> m_history;
    double m_drive = 0;
};
