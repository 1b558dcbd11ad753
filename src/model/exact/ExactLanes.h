#pragma once
// The arithmetic of the exact solver is written once, as templates over a "lanes" type L that
// says how values are held: ScalarLanes here (one double), and one vector type per instruction
// set in the batch kernels (ExactKernel.inc). Every lane of a vector performs the operations a
// scalar call performs, in the same order, so the batch results equal the scalar ones bit for
// bit. Where a computation stops per value (Bulirsch's iteration, a series), the lanes carry an
// "active" mask and a stopped lane keeps its values.
//
// A lanes type provides:
//   T, M              the value and the mask type
//   Splat(x)          x in every lane
//   Sqrt, Abs         lane-wise, correctly rounded
//   Select(m, a, b)   a where m, otherwise b
//   Any(m), True()    some lane set; every lane set
//   AndNot(m, n)      m and not n

#include <cmath>

struct ScalarLanes {
    using T = double;
    using M = bool;
    static T Splat(double x) { return x; }
    static T Sqrt(T x) { return std::sqrt(x); }
    static T Abs(T x) { return std::abs(x); }
    static T Select(M m, T a, T b) { return m ? a : b; }
    static bool Any(M m) { return m; }
    static M True() { return true; }
    static M AndNot(M m, M n) { return m && !n; }
};
