#pragma once
// Integrals of functions that may have integrable singularities (a logarithm, an inverse root) at
// the ends of the interval and at given points inside it: the interval is cut at those points and
// each piece is summed by the tanh-sinh rule, whose nodes crowd towards the ends of the piece.
// A piece that has not settled after the finest level is halved, within a budget of evaluations,
// so every call ends.
//
// The nodes are points x, not distances from the ends: next to an end other than 0 they round,
// which leaves a logarithm's integral exact to rounding but limits an inverse root's to about
// the square root of the rounding.

#include <cstddef>
#include <functional>
#include <vector>

// Fills y[i] = f(x[i]) for i < n. Called with batches of up to a few hundred points.
using BatchFunction = std::function<void(const double* x, std::size_t n, double* y)>;

struct QuadratureResult {
    double Value = 0;
    double AbsValue = 0;  // the integral of |f|: the scale the tolerance is taken against
    long Evaluations = 0;
    bool Converged = true;  // false when the budget ran out before every piece settled
};

struct QuadratureTolerance {
    double Relative = 1e-13;  // of the integral of |f|
    double Absolute = 0;      // below this the change between levels counts as settled (rounding noise of f)
    long Budget = 200000;     // no piece is halved once f has been evaluated this often
};

// The integral of f from lo to hi (lo <= hi), cut at the points of `breaks` that lie strictly
// inside. f is never asked for its value at lo, hi or a break.
QuadratureResult Integrate(const BatchFunction& f, double lo, double hi, std::vector<double> breaks,
                           const QuadratureTolerance& tol = {});

// The nodes and weights of the n-point Gauss-Legendre rule on [-1, 1] (exact for polynomials of
// degree below 2n), nodes in decreasing order.
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w);
