#pragma once
// The steps of the iron solve, in the order IronSolution's constructor takes them: the mesh, the
// degrees of freedom of the second-order triangles, the unknowns left by the constraints (A = 0
// on the axis, the outer copy's arc joined to the inner arc), the source field at the quadrature
// points in iron, the assembly of the residual and its Jacobian, and Newton's iterations with
// their line search. Each step throws Cancelled when the problem's cancel flag is up.

#include "model/iron/IronMesh.h"
#include "model/iron/IronSolver.h"

#include <Eigen/Sparse>

#include "model/iron/SparseFactor.h"

#include <map>
#include <utility>
#include <vector>

namespace ironsteps {

// The solve's fraction done, reported through the problem's Progress: never down, never 1
// before the solution is whole.
class SolveProgress {
public:
    explicit SolveProgress(const std::function<void(double)>& report) : m_report(report) {}
    void To(double fraction);
    // The mesh is made by 0.1, the source field by 0.2, the first assembly by 0.25; Newton's
    // steps then move towards 0.95 as the log of the residual's fall towards the tolerance.
    static constexpr double kMeshed = 0.1, kSourced = 0.2, kAssembled = 0.25, kSolved = 0.95;

private:
    const std::function<void(double)>& m_report;
    double m_done = 0;
};

void ThrowIfCancelled(const std::atomic<bool>* cancel);

// Gmsh's mesh of the problem's parts and sources (a cancel as Cancelled).
IronMesh MakeMesh(const IronProblem& problem);

// The degrees of freedom: each vertex, then one per edge; and each triangle's neighbours.
struct Dofs {
    std::vector<std::array<int, 6>> OfTriangle;        // vertices, then edges 01, 12, 20
    std::vector<std::array<int, 3>> Neighbour;         // across edges 01, 12, 20; -1 on the boundary
    std::map<std::pair<int, int>, int> EdgeDof;        // (lower, higher vertex) -> the edge's dof
    std::vector<std::pair<int, int>> EdgeEnds;         // per edge (dof minus the vertex count)
    std::vector<char> EdgeOnBoundary;                  // per edge: in one triangle only
    std::size_t Raw = 0;                               // vertices and edges
};
Dofs NumberDofs(const IronMesh& mesh, const std::atomic<bool>* cancel);

// The unknown of each raw dof: -1 on the axis (A = 0) and, with the space outside cut off, on the
// arc; the outer copy's arc dofs take the inner arc's. The inner arc's edges carry the Kelvin
// term of the mapped exterior (none when it is cut off).
struct Unknowns {
    std::vector<int> OfDof;
    std::size_t Count = 0;
    std::vector<std::pair<int, int>> ArcEdges;         // vertex ends
};
Unknowns Constrain(const IronMesh& mesh, const Dofs& dofs, bool openSpace);

// The source field at the quadrature points of each iron triangle, in pieces between which a
// cancel is seen and the progress moves up to SolveProgress::kSourced.
struct SourceInIron {
    std::vector<int> Slot;                             // per triangle: among the iron ones, -1 in air
    std::vector<double> Br, Bz;                        // per iron triangle, its quadrature points
};
SourceInIron SourceAtQuadrature(const IronMesh& mesh, const IronProblem& problem, SolveProgress& progress);

using Triplet = Eigen::Triplet<double>;

// The residual of the weak form, and optionally its Jacobian, at a potential given per raw dof;
// `secant` takes the secant matrix (nu alone, without its derivative) instead of the Jacobian.
class Assembly {
public:
    Assembly(const IronMesh& mesh, const Dofs& dofs, const Unknowns& unknowns, const SourceInIron& source,
             const IronProblem& problem);
    void operator()(const std::vector<double>& a, Eigen::VectorXd& res, std::vector<Triplet>* jac,
                    bool secant = false) const;
    // The potential per raw dof of the unknowns x, and the unknowns of a potential per raw dof.
    void Scatter(const Eigen::VectorXd& x, std::vector<double>& a) const;
    void Gather(const std::vector<double>& a, Eigen::VectorXd& x) const;
    std::size_t Unknowns() const { return m_unknowns.Count; }
    std::size_t RawDofs() const { return m_dofs.Raw; }

private:
    const IronMesh& m_mesh;
    const Dofs& m_dofs;
    const ironsteps::Unknowns& m_unknowns;
    const SourceInIron& m_source;
    const IronProblem& m_problem;
};

// Newton's iterations from A = 0 with a backtracking line search on the residual's norm that
// accepts a step only where the norm falls (Armijo's test), trying the secant direction where
// Newton's does not descend; one solve when every curve is linear. Throws InputError when they
// do not converge or neither direction descends (naming the steepest B-H curve). `start` (per raw
// dof) starts them from a nearby solution instead (the tolerance still relative to the residual
// at A = 0, so that a warm start stops where a cold one would), and `factor`, kept between solves
// of one pattern, is analysed only the first time.
struct NewtonOutcome {
    std::vector<double> A;                             // per raw dof
    std::vector<NewtonStep> History;
    double Drive = 0;                                  // the residual's norm at A = 0
};
NewtonOutcome SolveNewton(const Assembly& assemble, const IronProblem& problem, SolveProgress& progress,
                          const std::vector<double>* start = nullptr, SparseFactor* factor = nullptr);

// "iron: Newton 3: residual 1.234e-07 (relative 4.5e-10), step 1", for the verbose report.
std::string DescribeStep(const NewtonStep& step);

}  // namespace ironsteps
