#pragma once
// The factorisation of the Newton matrix of the iron problem. The matrix is symmetric positive
// definite (the energy of the mapped problem is positive), so CHOLMOD's supernodal Cholesky
// factorises it, several times faster than a simplicial one on meshes of ten thousand elements
// and more; Eigen's simplicial LDLT takes over if CHOLMOD refuses a matrix (not numerically
// positive definite). The pattern is analysed once and each Newton step refactorises.

#include <Eigen/Sparse>

#include <memory>

class SparseFactor {
public:
    SparseFactor();
    ~SparseFactor();
    SparseFactor(const SparseFactor&) = delete;
    SparseFactor& operator=(const SparseFactor&) = delete;

    void Analyze(const Eigen::SparseMatrix<double>& m);
    // False when neither factorisation succeeds.
    bool Factorize(const Eigen::SparseMatrix<double>& m);
    Eigen::VectorXd Solve(const Eigen::VectorXd& b);
    // Whether Analyze has been called: a factor kept between solves of one pattern (a force
    // curve's moved meshes) factorises again without it.
    bool Analyzed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
