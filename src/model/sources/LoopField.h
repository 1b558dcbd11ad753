#pragma once
// The field and flux function of one circular current loop, written over a number type T
// (double, or Dual for the derivatives with respect to the point's r and z), so that the
// gradient comes from the same arithmetic as the field.
//
// A loop of radius a carrying current I, at the point (rho, zeta) with zeta the height above the
// loop's plane, in gauss with lengths in cm and I in A (mu0 = 0.4 pi gauss cm / A). With
// h^2 = (a + rho)^2 + zeta^2, d^2 = (a - rho)^2 + zeta^2, kc = d / h, k^2 = 4 a rho / h^2:
//   Br  = (mu0 I / pi) a zeta / (h d^2) cel(kc, 1, 1, -kc^2)
//   Bz  = (mu0 I / (2 pi h)) cel(kc, 1, 2a (a - rho) / d^2, 2a (a + rho) / h^2)
//   psi = (mu0 I / pi) (a rho / h) cel(kc, 1, -1, 1)
// Three courses keep the relative accuracy of each component:
//   - 2.5 radii or more from the loop's centre, its multipole series (terms fall as (a/R)^2);
//   - nearer, where k^2 < 1/4 (close to the axis), the power series in k^2 of the two cel
//     integrals of Br and psi, whose terms are all positive (the closed form would be a small
//     difference there);
//   - elsewhere the closed form.

#include <cmath>
#include <numbers>

namespace loopfield {

inline constexpr double kMu0 = 0.4 * std::numbers::pi;  // gauss cm / A

// A number with its derivatives along r and z.
struct Dual {
    double v = 0, dr = 0, dz = 0;
    Dual() = default;
    Dual(double x) : v(x) {}
    Dual(double x, double r, double z) : v(x), dr(r), dz(z) {}
};
inline Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.dr + b.dr, a.dz + b.dz}; }
inline Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.dr - b.dr, a.dz - b.dz}; }
inline Dual operator-(Dual a) { return {-a.v, -a.dr, -a.dz}; }
inline Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.dr * b.v + a.v * b.dr, a.dz * b.v + a.v * b.dz}; }
inline Dual operator/(Dual a, Dual b)
{
    const double q = a.v / b.v;
    return {q, (a.dr - q * b.dr) / b.v, (a.dz - q * b.dz) / b.v};
}
inline Dual sqrt(Dual a)
{
    const double s = std::sqrt(a.v);
    return {s, s > 0 ? a.dr / (2 * s) : 0.0, s > 0 ? a.dz / (2 * s) : 0.0};
}
inline double Val(double x) { return x; }
inline double Val(const Dual& x) { return x.v; }
using std::sqrt;

// Bulirsch's cel(kc, p, a, b) for p > 0 and kc > 0. The means converge quadratically; the stop
// is on the value, and a cap of rounds ends it for any input.
template <class T>
T Cel(T kc, T p, T a, T b)
{
    T pp = sqrt(p);
    T ee = kc;
    T m = T(1.0);
    T aa = a;
    T bb = b / pp;
    T k = kc;
    for (int round = 0; round < 60; ++round) {
        const T f = aa;
        aa = aa + bb / pp;
        const T g = ee / pp;
        bb = T(2.0) * (bb + f * g);
        pp = g + pp;
        const T mOld = m;
        m = k + m;
        if (std::abs(Val(mOld) - Val(k)) <= Val(mOld) * 1e-10)
            break;
        k = T(2.0) * sqrt(ee);
        ee = k * m;
    }
    return T(std::numbers::pi / 2) * (bb + aa * m) / (m * (m + pp));
}

// cel(kc, 1, a_i, b_i) for three pairs at once: with p = 1 the means are shared and each pair
// keeps its own two sums, each rounded as Cel rounds it, so the values are Cel's to the bit; or,
// with `reciprocal`, one division a round instead of four (the last bit may differ).
template <class T>
void Cel3(T kc, const T (&a)[3], const T (&b)[3], T (&out)[3], bool reciprocal = false)
{
    T pp = T(1.0);
    T ee = kc;
    T m = T(1.0);
    T aa[3] = {a[0], a[1], a[2]};
    T bb[3] = {b[0], b[1], b[2]};
    T k = kc;
    for (int round = 0; round < 60; ++round) {
        T g;
        if (reciprocal) {
            const T inv = T(1.0) / pp;
            g = ee * inv;
            for (int i = 0; i < 3; ++i) {
                const T f = aa[i];
                aa[i] = aa[i] + bb[i] * inv;
                bb[i] = T(2.0) * (bb[i] + f * g);
            }
        } else {
            g = ee / pp;
            for (int i = 0; i < 3; ++i) {
                const T f = aa[i];
                aa[i] = aa[i] + bb[i] / pp;
                bb[i] = T(2.0) * (bb[i] + f * g);
            }
        }
        pp = g + pp;
        const T mOld = m;
        m = k + m;
        if (std::abs(Val(mOld) - Val(k)) <= Val(mOld) * 1e-10)
            break;
        k = T(2.0) * sqrt(ee);
        ee = k * m;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = T(std::numbers::pi / 2) * (bb[i] + aa[i] * m) / (m * (m + pp));
}

struct LoopTables {
    static constexpr int kTerms = 60;
    double w[kTerms + 2] = {};    // (1/2)_n / n!
    double br[kTerms + 1] = {};   // k^(2m) coefficient of cel(kc, 1, 1, -kc^2) / (pi/2)
    double psi[kTerms + 1] = {};  // k^(2m) coefficient of cel(kc, 1, -1, 1) / (pi/2)
    double bz[kTerms + 1] = {};   // K(k) / (pi/2)
    double ez[kTerms + 1] = {};   // E(k) / (pi/2)
    double far[kTerms + 1] = {};  // binom(-3/2, n)
    constexpr LoopTables()
    {
        w[0] = 1;
        for (int n = 1; n <= kTerms + 1; ++n)
            w[n] = w[n - 1] * (2.0 * n - 1) / (2.0 * n);
        far[0] = 1;
        for (int n = 1; n <= kTerms; ++n)
            far[n] = far[n - 1] * (-(2.0 * n + 1) / (2.0 * n));
        for (int m = 0; m <= kTerms; ++m) {
            br[m] = m == 0 ? 0 : w[m] * w[m] * 3.0 * m / ((2.0 * m - 1) * (m + 1));
            psi[m] = w[m] * w[m] * m / (m + 1.0);
            bz[m] = w[m] * w[m];
            ez[m] = m == 0 ? 1 : -w[m] * w[m] / (2.0 * m - 1);
        }
    }
};
inline constexpr LoopTables kLoopTables{};

template <class T>
struct LoopValue {
    T Br, Bz, Psi;
};

// The multipole series, at R >= 2.5 a. With the on-axis field sum over n of
// b_n z^-(2n+3), b_n = (mu0 I a^2 / 2) binom(-3/2, n) a^(2n), and x = zeta / R, s = rho / R:
//   Bz = sum b_n R^-(2n+3) P_(2n+2)(x),  Br = sum b_n / (2n+2) R^-(2n+3) s P'_(2n+2)(x),
//   psi = sum b_n / ((2n+2)(2n+1)) R^-(2n+1) s^2 P'_(2n+1)(x).
template <class T>
LoopValue<T> LoopFar(double a, T rho, T zeta, double I)
{
    const T R2 = rho * rho + zeta * zeta;
    const T R = sqrt(R2);
    const T x = zeta / R;
    const T s = rho / R;
    const T q2 = T(a * a) / R2;
    // P_n and P'_n from n = 0, stepping two degrees per term.
    T p0 = T(1.0), p1 = x, d0 = T(0.0), d1 = T(1.0);  // P_0, P_1, P'_0, P'_1
    T sumZ = T(0.0), sumR = T(0.0), sumP = T(0.0);
    T qn = T(1.0);
    for (int n = 0; n < LoopTables::kTerms; ++n) {
        // Degrees 2n+1 (held in p1, d1) and 2n+2.
        const int m = 2 * n + 1;
        const T p2 = (T(2.0 * m + 1) * x * p1 - T(double(m)) * p0) / T(m + 1.0);
        const T d2 = d0 + T(2.0 * m + 1) * p1;
        const double c = kLoopTables.far[n];
        sumZ = sumZ + T(c) * qn * p2;
        sumR = sumR + T(c / (2.0 * n + 2)) * qn * d2;
        sumP = sumP + T(c / ((2.0 * n + 2) * (2.0 * n + 1))) * qn * d1;
        if (std::abs(c) * Val(qn) < 1e-18)
            break;
        const T p3 = (T(2.0 * m + 3) * x * p2 - T(m + 1.0) * p1) / T(m + 2.0);
        const T d3 = d1 + T(2.0 * m + 3) * p2;
        p0 = p2, p1 = p3, d0 = d2, d1 = d3;
        qn = qn * q2;
    }
    const double b0 = kMu0 * I * a * a / 2;
    LoopValue<T> v;
    const T R3 = R2 * R;
    v.Bz = T(b0) * sumZ / R3;
    v.Br = T(b0) * s * sumR / R3;
    v.Psi = T(b0) * s * s * sumP / R;
    return v;
}

// The loop's field and psi at rho >= 0 (psi and Br vanish on the axis). Next to the wire the
// field turns on the distance a - rho, which `offset`, when given, holds exactly: a quadrature
// over a whose nodes are offsets from rho then keeps its digits however near the wire it goes
// (and, summing many loops, takes the elliptic integrals' faster rounding).
template <class T>
LoopValue<T> Loop(double a, T rho, T zeta, double I, const T* offset = nullptr)
{
    const double R2v = Val(rho) * Val(rho) + Val(zeta) * Val(zeta);
    if (R2v >= 6.25 * a * a)
        return LoopFar(a, rho, zeta, I);
    const T aa = T(a);
    const T h2 = (aa + rho) * (aa + rho) + zeta * zeta;
    const T t = offset ? *offset : aa - rho;
    const T d2 = t * t + zeta * zeta;
    const T h = sqrt(h2);
    const T k2 = T(4 * a) * rho / h2;
    const double c = kMu0 * I / std::numbers::pi;
    LoopValue<T> v;
    T celBr, celPsi, celK, celE;
    if (Val(k2) < 0.25) {
        T sBr = T(0.0), sPsi = T(0.0), sK = T(0.0), sE = T(0.0), kp = T(1.0);
        for (int m = 0; m <= LoopTables::kTerms; ++m) {
            sBr = sBr + T(kLoopTables.br[m]) * kp;
            sPsi = sPsi + T(kLoopTables.psi[m]) * kp;
            sK = sK + T(kLoopTables.bz[m]) * kp;
            sE = sE + T(kLoopTables.ez[m]) * kp;
            if (Val(kp) < 1e-18)
                break;
            kp = kp * k2;
        }
        const T half = T(std::numbers::pi / 2);
        celBr = half * sBr, celPsi = half * sPsi, celK = half * sK, celE = half * sE;
        // Bz = (mu0 I / 2 pi h) (K + (a^2 - rho^2 - zeta^2) / d^2 E)
        v.Bz = T(c / 2) / h * (celK + (aa * aa - rho * rho - zeta * zeta) / d2 * celE);
    } else {
        const T kc = sqrt(d2) / h;
        const T ca[3] = {T(1.0), T(-1.0), T(2 * a) * t / d2};
        const T cb[3] = {-(kc * kc), T(1.0), T(2 * a) * (aa + rho) / h2};
        T cels[3];
        Cel3(kc, ca, cb, cels, offset != nullptr);
        celBr = cels[0], celPsi = cels[1];
        v.Bz = T(c / 2) / h * cels[2];
    }
    v.Br = T(c) * aa * zeta / (h * d2) * celBr;
    v.Psi = T(c) * aa * rho / h * celPsi;
    return v;
}

}  // namespace loopfield

namespace loopfield {

// psi / rho^2 of the loop at rho >= 0, kept to its relative accuracy as rho goes to 0 (its limit
// on the axis is Bz / 2 there).
inline double LoopPsiOverR2(double a, double rho, double zeta, double I)
{
    const double R2 = rho * rho + zeta * zeta;
    const double h2 = (a + rho) * (a + rho) + zeta * zeta;
    const double k2 = 4 * a * rho / h2;
    if (R2 < 6.25 * a * a && k2 < 0.25) {
        double s = 0, kp = 1;
        for (int m = 1; m <= LoopTables::kTerms; ++m) {
            s += kLoopTables.psi[m] * kp;
            if (kp < 1e-18)
                break;
            kp *= k2;
        }
        const double h = std::sqrt(h2);
        // psi = (mu0 I / pi) (a rho / h) (pi / 2) sum psi_m k^(2m), k^2 = 4 a rho / h^2.
        return kMu0 * I / std::numbers::pi * (a / h) * (std::numbers::pi / 2) * (4 * a / h2) * s;
    }
    return Loop<double>(a, rho, zeta, I).Psi / (rho * rho);
}

}  // namespace loopfield
