#pragma once
// The optimiser of a study: one output maximised or minimised over parameters between bounds,
// subject to bounds on other outputs, by NLopt's derivative-free methods: COBYLA (the default
// with constraints, which it takes as they are) or BOBYQA (the default without; bounds alone).
// Each evaluation is a design computed afresh; a design the program refuses counts as infeasible.

#include <functional>
#include <string>
#include <vector>

struct OptimiseBound {
    std::string Name;
    double Low = 0, High = 0, Start = 0;
};

// "output <= value" or "output >= value": Output indexes the evaluation's values.
struct OptimiseConstraint {
    std::string Text;
    std::size_t Output = 0;
    bool AtMost = true;
    double Bound = 0;
};

struct OptimiseProblem {
    std::vector<OptimiseBound> Parameters;
    std::size_t Objective = 0;  // into the evaluation's values
    bool Maximise = true;
    std::vector<OptimiseConstraint> Constraints;
    std::string Algorithm;      // "cobyla", "bobyqa" or "neldermead"; empty: by the constraints
    double XTolerance = 1e-10;  // relative change of the parameters
    int MaxEvaluations = 500;
    int Stall = 100;            // evaluations without a better feasible point before it stops
};

struct OptimiseResult {
    std::vector<double> Best;        // the parameters of the best feasible design
    std::vector<double> BestValues;  // its outputs
    bool Found = false;              // a feasible design was met
    int Evaluations = 0;
    std::string Stop;                // how it stopped, in words
    bool Cancelled = false;
};

// Parses "name <= value" / "name >= value" into its output text, direction and bound; InputError
// naming --subject-to otherwise.
void ParseConstraint(const std::string& text, std::string& output, bool& atMost, double& bound);

// Runs the problem. `evaluate(x, values)` computes one design's outputs (NaN for a refused one) and
// returns false to stop (cancelled). Throws InputError for an unknown algorithm or one that
// cannot take the constraints.
OptimiseResult Optimise(const OptimiseProblem& problem,
                        const std::function<bool(const std::vector<double>&, std::vector<double>&)>& evaluate);
