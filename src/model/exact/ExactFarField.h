#pragma once
// The exact field of a coil far from it, where the closed form is a small difference of its two
// ends' terms and loses digits: outside the sphere about the coil's centre that holds both
// sheets, the field is the Legendre expansion of its on-axis series.
//
// With Z the height above the centre, r = sqrt(rho^2 + Z^2), x = Z / r, and the on-axis field
// Bz(0, Z) = sum over odd l of C_l / Z^(l+2) (Z beyond the sphere), the field off the axis is
//   Bz = sum C_l P_(l+1)(x) / r^(l+2),   Brho = (rho / r) sum C_l P'_(l+1)(x) / ((l+1) r^(l+2)).
// A sheet of radius a, half-height w and current K per unit length, seen from its centre under
// R = sqrt(a^2 + w^2) and x0 = w / R, has C_l = mu0 K a^2 R^l P'_(l+1)(x0) / (l+2): the on-axis
// form mu0 K / 2 (f(Z + w) - f(Z - w)), f(u) = u / sqrt(u^2 + a^2), expanded in 1 / Z. Every
// coefficient comes from sums of like-signed terms of a stable recurrence, so the series has no
// cancellation of its own. It is used from twice the sphere's radius on, where its terms fall at
// least as 2^-l.
//
// Written over a lanes type (see ExactLanes.h): the scalar solver and the batch kernels share it.

#include <array>

inline constexpr int kFarMaxOrder = 99;  // the highest order of the series (odd)

// The series of one coil, with its coefficients scaled by the sphere's radius Rs:
// c[l] = C_l / Rs^(l+2), so that term l is c[l] q^(l+2) P_(l+1)(x) with q = Rs / r.
struct ExactFarCoil {
    bool usable = false;        // the expansion serves this coil (finite, not extreme sizes)
    double Zmin = 0, half = 0;  // the centre lies at Zmin + half
    double Rs = 0;
    double switchR2 = 0;  // (2 Rs)^2: points with rho^2 + Z^2 >= this take the expansion
    // The series stops after order l once (l + 5) q^(l+1) <= stop: then the rest is below
    // 2^-54 of the dipole term's least magnitude.
    double stop = 0;
    int maxOrder = 0;                 // the coefficients hold up to this order
    double c[kFarMaxOrder + 1] = {};  // Bz, odd l
    double d[kFarMaxOrder + 1] = {};  // c[l] / (l + 1): Brho
};

// The series of a coil (the arguments of ExactCoilField) up to order maxOrder (at most
// kFarMaxOrder). Not usable for an empty coil, and for sizes beyond 1e100 or below 1e-100, which
// the closed form serves.
ExactFarCoil MakeExactFarCoil(double Zmin, double Zmax, double Rmin, double Rmax, double NI,
                              int maxOrder = kFarMaxOrder);

// Whether the point (rho >= 0, z) takes the expansion.
inline bool InExactFarZone(const ExactFarCoil& f, double rho, double z)
{
    if (!f.usable || !(rho <= 1e100) || !(z >= -1e100 && z <= 1e100))
        return false;
    const double Z = (z - f.Zmin) - f.half;
    return rho * rho + Z * Z >= f.switchR2;
}

// The order after which FarField stops at (rho, z); needs only the coil's sphere and stop.
int ExactFarOrder(const ExactFarCoil& f, double rho, double z);

namespace exactfar {

// The Legendre recurrence P_(n+1) = A_n x P_n - B_n P_(n-1), A_n = (2n+1)/(n+1), B_n = n/(n+1).
struct Recurrence {
    std::array<double, kFarMaxOrder + 2> A{}, B{};
    constexpr Recurrence()
    {
        for (int n = 0; n < kFarMaxOrder + 2; ++n) {
            A[n] = (2.0 * n + 1) / (n + 1.0);
            B[n] = n / (n + 1.0);
        }
    }
};
inline constexpr Recurrence kRecurrence{};

// The field of the coil at (rho, z) in its far zone (rho may be 0).
template <class L>
inline void FarField(const ExactFarCoil& f, typename L::T rho, typename L::T z, typename L::T& br, typename L::T& bz)
{
    using T = typename L::T;
    using M = typename L::M;
    const T Z = (z - L::Splat(f.Zmin)) - L::Splat(f.half);
    const T r = L::Sqrt(rho * rho + Z * Z);
    const T q = L::Splat(f.Rs) / r;
    const T x = Z / r;
    const T q2 = q * q;
    // P_(l-1), P_l and their derivatives, from l = 1.
    T p0 = L::Splat(1.0), p1 = x, d0 = L::Splat(0.0), d1 = L::Splat(1.0);
    T qp = q * q2;  // q^(l+2)
    T t = q2;       // q^(l+1)
    T sz = L::Splat(0.0), sr = L::Splat(0.0);
    M active = L::True();
    for (int l = 1; l <= f.maxOrder && L::Any(active); l += 2) {
        const T p2 = L::Splat(kRecurrence.A[l]) * (x * p1) - L::Splat(kRecurrence.B[l]) * p0;
        const T d2 = d0 + L::Splat(2.0 * l + 1) * p1;
        sz = L::Select(active, sz + L::Splat(f.c[l]) * qp * p2, sz);
        sr = L::Select(active, sr + L::Splat(f.d[l]) * qp * d2, sr);
        active = L::AndNot(active, t * L::Splat(l + 5.0) <= L::Splat(f.stop));
        const T p3 = L::Splat(kRecurrence.A[l + 1]) * (x * p2) - L::Splat(kRecurrence.B[l + 1]) * p1;
        const T d3 = d1 + L::Splat(2.0 * l + 3) * p2;
        p0 = p2, p1 = p3, d0 = d2, d1 = d3;
        qp = qp * q2;
        t = t * q2;
    }
    bz = sz;
    br = (rho / r) * sr;
}

}  // namespace exactfar
