#pragma once
// The second-order triangle of the iron solve: its quadrature rules, the gradients of its
// barycentric coordinates and its six basis functions (vertices, then edges 01, 12, 20).

#include <array>

namespace ironelement {

// Degree-5 rule on the triangle (7 points), barycentric coordinates and weights summing to 1.
struct QuadPoint {
    double L[3];
    double W;
};
inline constexpr int kQuadPoints = 7;
inline constexpr QuadPoint kQuad[kQuadPoints] = {
    {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 0.225},
    {{0.059715871789770, 0.470142064105115, 0.470142064105115}, 0.132394152788506},
    {{0.470142064105115, 0.059715871789770, 0.470142064105115}, 0.132394152788506},
    {{0.470142064105115, 0.470142064105115, 0.059715871789770}, 0.132394152788506},
    {{0.797426985353087, 0.101286507323456, 0.101286507323456}, 0.125939180544827},
    {{0.101286507323456, 0.797426985353087, 0.101286507323456}, 0.125939180544827},
    {{0.101286507323456, 0.101286507323456, 0.797426985353087}, 0.125939180544827},
};
// Three-point Gauss rule on [0, 1]: abscissa, weight.
inline constexpr double kGauss3[3][2] = {{0.1127016653792583, 5.0 / 18}, {0.5, 8.0 / 18}, {0.8872983346207417, 5.0 / 18}};
inline constexpr int kEdge[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// The gradients of the barycentric coordinates and the area of a triangle.
struct Shape {
    double Gr[3], Gz[3], Area;
};

inline Shape ShapeOf(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c)
{
    const double d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    Shape s;
    s.Area = d / 2;
    s.Gr[0] = (b[1] - c[1]) / d, s.Gz[0] = (c[0] - b[0]) / d;
    s.Gr[1] = (c[1] - a[1]) / d, s.Gz[1] = (a[0] - c[0]) / d;
    s.Gr[2] = (a[1] - b[1]) / d, s.Gz[2] = (b[0] - a[0]) / d;
    return s;
}

// The six second-order basis functions and their gradients at barycentric L.
inline void Basis(const Shape& s, const double* L, double* phi, double* pr, double* pz)
{
    for (int i = 0; i < 3; ++i) {
        phi[i] = L[i] * (2 * L[i] - 1);
        pr[i] = (4 * L[i] - 1) * s.Gr[i];
        pz[i] = (4 * L[i] - 1) * s.Gz[i];
    }
    for (int e = 0; e < 3; ++e) {
        const int i = kEdge[e][0], j = kEdge[e][1];
        phi[3 + e] = 4 * L[i] * L[j];
        pr[3 + e] = 4 * (L[i] * s.Gr[j] + L[j] * s.Gr[i]);
        pz[3 + e] = 4 * (L[i] * s.Gz[j] + L[j] * s.Gz[i]);
    }
}

}  // namespace ironelement
