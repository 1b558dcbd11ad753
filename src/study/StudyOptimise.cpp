/*
 * Searches bounded parameters for the best design with NLopt's derivative-free methods, calling
 * back to the caller for the outputs at each point. NLopt asks for the objective and each
 * constraint separately; both callbacks go through one shared Run, which evaluates a point, keeps
 * the best feasible one and decides when to stop. The answer is taken from that record and not
 * from the point NLopt ends on. A separate parser turns constraint text into an output, a
 * direction and a bound.
 */
#include "study/StudyOptimise.h"

#include "infra/CsvText.h"
#include "model/data/InputError.h"

#include <nlopt.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

// Splits at the first "<=", or failing that the first ">=": "Fz >= 3" gives output "Fz", atMost
// false and bound 3. The results are written before the last check, so they mean nothing after a
// throw.
void ParseConstraint(const std::string& text, std::string& output, bool& atMost, double& bound)
{
    std::size_t at = text.find("<=");
    atMost = true;
    if (at == std::string::npos) {
        at = text.find(">=");
        atMost = false;
    }
    if (at == std::string::npos)
        throw InputError("--subject-to: expected \"OUTPUT <= VALUE\" or \"OUTPUT >= VALUE\", found \"" + text + "\"");
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t");
        const auto e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    output = trim(text.substr(0, at));
    const std::string value = trim(text.substr(at + 2));
    char* end = nullptr;
    bound = std::strtod(value.c_str(), &end);
    // The number must use up the whole value, so "3 mm" is refused; the finite test refuses "inf"
    // and "nan", which strtod accepts.
    if (output.empty() || value.empty() || end != value.c_str() + value.size() || !std::isfinite(bound))
        throw InputError("--subject-to: " + text + ": expected an output, <= or >=, and a finite number");
}

namespace {

// The state of one optimisation, shared by all callbacks through pointers. It holds references to
// the problem and the evaluate function, which must outlive it.
struct Run {
    const OptimiseProblem& Problem;
    const std::function<bool(const std::vector<double>&, std::vector<double>&)>& Evaluate;
    OptimiseResult Result;
    std::vector<double> LastX, LastValues;
    bool LastFeasible = false;
    int SinceBetter = 0;
    bool Stalled = false;
    double BestObjective = std::numeric_limits<double>::infinity();  // minimised

    // The outputs at x, computed once per point (the objective and the constraints ask in turn).
    const std::vector<double>& At(const std::vector<double>& x, nlopt::opt& opt)
    {
        if (!LastX.empty() && x == LastX)
            return LastValues;
        LastX = x;
        // A false return means cancelled: there are no outputs to hand back, so the throw leaves
        // the callback at once. The stops further down still return their values.
        if (!Evaluate(x, LastValues)) {
            Result.Cancelled = true;
            opt.force_stop();
            throw nlopt::forced_stop();
        }
        ++Result.Evaluations;
        const double f = Objective(LastValues);
        bool feasible = std::isfinite(f);
        for (const OptimiseConstraint& c : Problem.Constraints)
            feasible = feasible && Violation(c, LastValues) <= 0;
        // Strictly better, so of two equal designs the earlier one stays. Infeasible points count
        // towards the stall too, even before a first feasible design is found.
        if (feasible && f < BestObjective) {
            BestObjective = f;
            Result.Best = x;
            Result.BestValues = LastValues;
            Result.Found = true;
            SinceBetter = 0;
        } else if (++SinceBetter >= Problem.Stall) {
            Stalled = true;
            opt.force_stop();
        }
        if (Result.Evaluations >= Problem.MaxEvaluations)
            opt.force_stop();
        return LastValues;
    }
    double Objective(const std::vector<double>& v) const
    {
        // The search always minimises, so a maximised output changes sign. NaN is caught before
        // that and becomes +infinity, the worst value in either direction.
        const double f = v[Problem.Objective];
        if (std::isnan(f))
            return std::numeric_limits<double>::infinity();
        return Problem.Maximise ? -f : f;
    }
    // Positive when broken, zero or less when kept, as NLopt expects of an inequality. With a
    // bound of 5, an output of 7 gives 2 for "at most" and -2 for "at least".
    static double Violation(const OptimiseConstraint& c, const std::vector<double>& v)
    {
        const double x = v[c.Output];
        if (std::isnan(x))
            return std::numeric_limits<double>::max();
        return c.AtMost ? x - c.Bound : c.Bound - x;
    }
};

double ObjectiveOf(unsigned n, const double* x, double*, void* data);
struct ConstraintData {
    Run* R;
    nlopt::opt* Opt;
    std::size_t Index;
};
struct ObjectiveData {
    Run* R;
    nlopt::opt* Opt;
};

// The unnamed gradient argument can be ignored because the methods offered are derivative-free.
// The point is copied to a vector so that At can compare it with the last one.
double ObjectiveOf(unsigned n, const double* x, double*, void* data)
{
    auto* d = static_cast<ObjectiveData*>(data);
    const double f = d->R->Objective(d->R->At(std::vector<double>(x, x + n), *d->Opt));
    // NLopt's methods take a finite number: a refused design is a very bad one.
    return std::isfinite(f) ? f : std::numeric_limits<double>::max() / 4;
}

// Asked at the point just evaluated, this reads the stored outputs and costs no new evaluation.
double ConstraintOf(unsigned n, const double* x, double*, void* data)
{
    auto* d = static_cast<ConstraintData*>(data);
    const auto& v = d->R->At(std::vector<double>(x, x + n), *d->Opt);
    const double g = Run::Violation(d->R->Problem.Constraints[d->Index], v);
    return std::isfinite(g) ? g : std::numeric_limits<double>::max() / 4;
}

}  // namespace

OptimiseResult Optimise(const OptimiseProblem& problem,
                        const std::function<bool(const std::vector<double>&, std::vector<double>&)>& evaluate)
{
    std::string algorithm = problem.Algorithm;
    if (algorithm.empty())
        algorithm = problem.Constraints.empty() ? "bobyqa" : "cobyla";
    nlopt::algorithm which = nlopt::LN_COBYLA;
    if (algorithm == "bobyqa")
        which = nlopt::LN_BOBYQA;
    else if (algorithm == "neldermead")
        which = nlopt::LN_NELDERMEAD;
    else if (algorithm != "cobyla")
        throw InputError("--algorithm: expected cobyla, bobyqa or neldermead, found \"" + algorithm + "\"");
    // Tested before the switch to COBYLA below, so asking for bobyqa with constraints is refused
    // even for a single parameter.
    if (which != nlopt::LN_COBYLA && !problem.Constraints.empty())
        throw InputError("--algorithm: " + algorithm + " takes bounds alone: constraints need cobyla");
    const unsigned n = static_cast<unsigned>(problem.Parameters.size());
    if (which == nlopt::LN_BOBYQA && n < 2)
        which = nlopt::LN_COBYLA;  // BOBYQA's quadratic model needs two dimensions at least

    nlopt::opt opt(which, n);
    std::vector<double> low, high, x;
    for (const OptimiseBound& b : problem.Parameters) {
        low.push_back(b.Low);
        high.push_back(b.High);
        // NLopt refuses a start outside the bounds, so it is clamped: a start of 12 in [0, 10]
        // becomes 10.
        x.push_back(std::min(b.High, std::max(b.Low, b.Start)));
    }
    opt.set_lower_bounds(low);
    opt.set_upper_bounds(high);
    opt.set_xtol_rel(problem.XTolerance);
    // One above the limit, leaving room for the count in At to stop the run at MaxEvaluations
    // itself.
    opt.set_maxeval(problem.MaxEvaluations + 1);
    // The first step a tenth of each range.
    std::vector<double> step;
    for (const OptimiseBound& b : problem.Parameters)
        step.push_back((b.High - b.Low) / 10);
    opt.set_initial_step(step);

    // Positional, so it must follow the order of Run's members; BestObjective is left to its
    // default of infinity.
    Run run{problem, evaluate, {}, {}, {}, false, 0, false};
    ObjectiveData od{&run, &opt};
    opt.set_min_objective(ObjectiveOf, &od);
    std::vector<ConstraintData> cd;
    // NLopt keeps the address of each element added below. Without the reserve, a growing vector
    // would move them and leave those pointers dangling.
    cd.reserve(problem.Constraints.size());
    for (std::size_t i = 0; i < problem.Constraints.size(); ++i) {
        cd.push_back({&run, &opt, i});
        // Zero tolerance matches At, which counts a point as feasible at a violation of 0 or less.
        opt.add_inequality_constraint(ConstraintOf, &cd.back(), 0);
    }
    double f = 0;
    nlopt::result result = nlopt::FAILURE;
    // The two NLopt exceptions derive from std::runtime_error, so they must be caught before it;
    // both are ordinary ends of a run that keep the best design so far.
    try {
        result = opt.optimize(x, f);
    } catch (const nlopt::forced_stop&) {
        result = nlopt::FORCED_STOP;
    } catch (const nlopt::roundoff_limited&) {
        result = nlopt::ROUNDOFF_LIMITED;
    } catch (const std::runtime_error& e) {
        throw InputError(std::string("the optimiser failed: ") + e.what());
    }
    // Found stays false here if no evaluated point was feasible.
    OptimiseResult out = run.Result;
    // Three causes share the forced stop, so the flags are tested first; a forced stop with
    // neither flag set came from the evaluation limit.
    if (out.Cancelled)
        out.Stop = "cancelled";
    else if (run.Stalled)
        out.Stop = "no progress: " + std::to_string(problem.Stall) + " evaluations without a better design";
    else if (result == nlopt::FORCED_STOP || result == nlopt::MAXEVAL_REACHED)
        out.Stop = "evaluations: the limit of " + std::to_string(problem.MaxEvaluations) + " was reached";
    else if (result == nlopt::XTOL_REACHED)
        out.Stop = "tolerance: the parameters moved less than a relative " + ShortestNumber(problem.XTolerance);
    else if (result == nlopt::FTOL_REACHED)
        out.Stop = "tolerance: the objective changed less than its tolerance";
    else if (result == nlopt::ROUNDOFF_LIMITED)
        out.Stop = "no progress: round-off limits the steps";
    else
        out.Stop = "the optimiser stopped (" + std::to_string(static_cast<int>(result)) + ")";
    return out;
}
