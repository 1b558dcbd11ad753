#pragma once
// The field of a set of disc sheets and windings away from them: outside the sphere about a point
// of the axis that holds all their current, the field is the Legendre expansion of its on-axis
// series, as the exact solver's far zone (ExactFarField.h), with every order (the two end faces
// of a radially magnetised ring carry opposite currents: its series starts at the quadrupole).
//
// With Z the height above the centre, r = sqrt(rho^2 + Z^2), x = Z / r, s = rho / r and the
// on-axis field Bz(0, Z) = sum over l >= 1 of C_l / Z^(l+2):
//   Bz  = sum C_l P_(l+1)(x) / r^(l+2),   Br = s sum C_l P'_(l+1)(x) / ((l+1) r^(l+2)),
//   psi = s^2 sum C_l P'_l(x) / (l (l+1) r^l),
// and, since d/dz of the field is the field of the derivative of its on-axis series,
//   dBz/dz = -sum (l+2) C_l P_(l+2)(x) / r^(l+3),   dBr/dz = -s sum C_l P'_(l+2)(x) / r^(l+3),
// with dBz/dr = dBr/dz and dBr/dr = -Br/rho - dBz/dz (no current out there).
//
// A loop of radius a and current I at height t, seen under R = sqrt(a^2 + t^2), x0 = t / R, has
// C_l = (mu0 I a^2 / 2) R^(l-1) P'_l(x0) (the generating function of P'_l); a sheet of radius a
// and current K per length from -w to w about the centre has C_l = mu0 K a^2 R^l P'_(l+1)(w/R) /
// (l+2) for odd l, 0 for even l. Both are polynomials in a (degree l+1 and l+2), so a disc
// sheet's and a winding's coefficients are their integrals over the radius by a Gauss-Legendre
// rule with enough nodes to be exact.

#include "model/sources/ConeSheet.h"
#include "model/sources/SourceFields.h"

#include <vector>

namespace sources {

// The highest order held: with the switch at 1.25 radii of the sphere (q <= 0.8) the rest beyond
// it is below 1e-24 of the field.
inline constexpr int kSeriesMaxOrder = 300;

struct AxialSeries {
    bool usable = false;
    double Zc = 0;        // the centre on the axis
    double Rs = 0;        // the radius of the sphere about it that holds every current
    double switchR2 = 0;  // points with rho^2 + Z^2 >= this take the series
    int order = 0;        // the highest order held
    // 1 when the series has only odd orders (a winding or a disc about its own plane), 2 when
    // only even ones (the radial ring's two opposite faces), else 0: the sums then skip the others.
    int parity = 0;
    // Scaled by the sphere: c[l] = C_l / Rs^(l+2), so term l of Bz is c[l] q^(l+2) P_(l+1)(x) with
    // q = Rs / r; and forms of it for the other sums.
    std::vector<double> c, cr, cp, cg;
    // bound[l] >= |c[m]| (m+2)(m+3)/2 for every m >= l: with |P_n| <= 1 and |P'_n| <= n (n+1)/2 it
    // bounds every sum's terms from order l on; fieldBound[l] >= |c[m]| (m+2)/2 those of the field.
    std::vector<double> bound, fieldBound;
};

// The series of the sheets and windings together, about the middle of their height. Not usable
// for no current, for a winding not centred there (no part has one), and for sizes beyond 1e100
// or below 1e-100.
// Conical sheets, and thin windings (cylindrical sheets) not centred there, are taken as loops at
// Gauss-Legendre nodes along their length: their coefficients are polynomials along it too.
AxialSeries MakeAxialSeries(const std::vector<DiscSheet>& discs, const std::vector<Winding>& windings,
                            const std::vector<ConeSheet>& cones = {});

// Whether (rho >= 0, z) takes the series.
bool InSeriesZone(const AxialSeries& s, double rho, double z);

// The field (and psi if asked) and the gradient at (r, z) in the zone; r < 0 is the point mirrored
// through the axis. Each sum stops once the bound of its rest is below 2^-55 of its value.
SourceValue SeriesField(const AxialSeries& s, double r, double z, bool withPsi);
SourceGradient SeriesGradient(const AxialSeries& s, double r, double z);

namespace axialseries {

// The Legendre recurrence P_(n+1) = A_n x P_n - B_n P_(n-1), without a division.
struct Recurrence {
    double A[kSeriesMaxOrder + 4] = {}, B[kSeriesMaxOrder + 4] = {};
    constexpr Recurrence()
    {
        for (int n = 0; n < kSeriesMaxOrder + 4; ++n) {
            A[n] = (2.0 * n + 1) / (n + 1.0);
            B[n] = n / (n + 1.0);
        }
    }
};
inline constexpr Recurrence kRecurrence{};

// The field sums stop once the bound of their rest is below this fraction of |Bz| + |Br|.
inline constexpr double kFieldRest = 0x1p-52;

// Br and Bz at rho >= 0 in the zone, over a lanes type (model/exact/ExactLanes.h): SeriesField
// and the batch kernels share it, so they agree bit for bit.
template <class L>
inline void Field(const AxialSeries& s, typename L::T rho, typename L::T z, typename L::T& br, typename L::T& bz)
{
    using T = typename L::T;
    using M = typename L::M;
    const T Z = z - L::Splat(s.Zc);
    const T rr = L::Sqrt(rho * rho + Z * Z);
    const T q = L::Splat(s.Rs) / rr;
    const T x = Z / rr;
    const T sn = rho / rr;
    const T rest = q / (L::Splat(1.0) - q);  // q / (1 - q): the rest's geometric factor
    // P_l, P_(l+1) and their derivatives, from l = 1 (or 2, for only even orders).
    T p0 = x, p1 = L::Splat(1.5) * (x * x) - L::Splat(0.5), d0 = L::Splat(1.0), d1 = L::Splat(3.0) * x;
    T qf = q * q * q;  // q^(l+2)
    int first = 1;
    if (s.parity == 2) {
        const T p2 = L::Splat(kRecurrence.A[2]) * (x * p1) - L::Splat(kRecurrence.B[2]) * p0;
        const T d2 = d0 + L::Splat(5.0) * p1;
        p0 = p1, p1 = p2, d0 = d1, d1 = d2;
        qf = qf * q;
        first = 2;
    }
    const int step = s.parity == 0 ? 1 : 2;
    T sz = L::Splat(0.0), sr = L::Splat(0.0);
    M active = L::True();
    for (int l = first; l <= s.order && L::Any(active); l += step) {
        const auto i = static_cast<std::size_t>(l);
        sz = L::Select(active, sz + L::Splat(s.c[i]) * qf * p1, sz);
        sr = L::Select(active, sr + L::Splat(s.cr[i]) * qf * d1, sr);
        const T bound = L::Splat(s.fieldBound[i + 1]) * qf * rest;
        active = L::AndNot(active, bound <= L::Splat(kFieldRest) * (L::Abs(sz) + sn * L::Abs(sr)));
        for (int k = 0; k < step; ++k) {
            const int n = l + 1 + k;  // P_(n+1) from P_n and P_(n-1)
            const T p2 = L::Splat(kRecurrence.A[n]) * (x * p1) - L::Splat(kRecurrence.B[n]) * p0;
            const T d2 = d0 + L::Splat(2.0 * n + 1) * p1;
            p0 = p1, p1 = p2, d0 = d1, d1 = d2;
            qf = qf * q;
        }
    }
    bz = sz;
    br = sn * sr;
}

}  // namespace axialseries
}  // namespace sources
