/*
 * Factorises through CHOLMOD's Cholesky and moves to Eigen's LDLT once CHOLMOD reports failure.
 * Analyze comes before Factorize, and Solve uses whichever factor UseLdlt selects, so it needs a
 * Factorize that returned true.
 */
#include "model/iron/SparseFactor.h"

#include <Eigen/CholmodSupport>
#include <Eigen/SparseCholesky>

struct SparseFactor::Impl {
    Eigen::CholmodSupernodalLLT<Eigen::SparseMatrix<double>> Cholmod;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> Ldlt;
    bool Analyzed = false;     // the LDLT's pattern
    bool UseLdlt = false;
};

SparseFactor::SparseFactor() : m_impl(std::make_unique<Impl>()) {}
SparseFactor::~SparseFactor() = default;

void SparseFactor::Analyze(const Eigen::SparseMatrix<double>& m)
{
    m_impl->Cholmod.analyzePattern(m);
    m_impl->UseLdlt = m_impl->Cholmod.info() != Eigen::Success;
}

bool SparseFactor::Factorize(const Eigen::SparseMatrix<double>& m)
{
    if (!m_impl->UseLdlt) {
        m_impl->Cholmod.factorize(m);
        if (m_impl->Cholmod.info() == Eigen::Success)
            return true;
        // The switch lasts until the next Analyze, so later Newton steps skip CHOLMOD instead of
        // failing there again.
        m_impl->UseLdlt = true;
    }
    // Deferred to the first fallback, so runs that stay with CHOLMOD pay nothing.
    if (!m_impl->Analyzed) {
        m_impl->Ldlt.analyzePattern(m);
        m_impl->Analyzed = true;
    }
    m_impl->Ldlt.factorize(m);
    return m_impl->Ldlt.info() == Eigen::Success;
}

Eigen::VectorXd SparseFactor::Solve(const Eigen::VectorXd& b)
{
    if (m_impl->UseLdlt)
        return m_impl->Ldlt.solve(b);
    return m_impl->Cholmod.solve(b);
}
