#pragma once
// The field a run evaluates: the fast evaluator, or FieldAtPoint on the plain path. Made once
// per run; one object serves all of the run's threads.

#include "model/FastField.h"
#include "model/FieldAtPoint.h"
#include "model/RunState.h"
#include "runs/ParallelInOrder.h"
#include "runs/RunControl.h"

class RunField {
public:
    RunField(const CoilTable& coils, SolverKind solver, const RunControl& control)
        : m_coils(coils), m_solver(solver), m_plain(control.PlainPath), m_fast(coils, solver, control.Simd)
    {
    }

    FieldSample At(double r, double z) const
    {
        return m_plain ? FieldAtPoint(m_coils, r, z, m_solver) : m_fast.At(r, z);
    }

    // The threads the run may use.
    int Threads(const RunControl& control) const { return m_plain ? 1 : RunThreadCount(control.Threads); }

private:
    const CoilTable& m_coils;
    SolverKind m_solver;
    bool m_plain;
    FastField m_fast;
};
