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

#include "model/sources/SourceFields.h"

#include <vector>

namespace sources {

struct AxialSeries {
    bool usable = false;
    double Zc = 0;        // the centre on the axis
    double Rs = 0;        // the radius of the sphere about it that holds every current
    double switchR2 = 0;  // points with rho^2 + Z^2 >= this take the series
    int order = 0;        // the highest order held
    // Scaled by the sphere: c[l] = C_l / Rs^(l+2), so term l of Bz is c[l] q^(l+2) P_(l+1)(x) with
    // q = Rs / r; and forms of it for the other sums.
    std::vector<double> c, cr, cp, cg;
    // bound[l] >= |c[m]| (m+2)(m+3)/2 for every m >= l: with |P_n| <= 1 and |P'_n| <= n (n+1)/2 it
    // bounds every sum's terms from order l on.
    std::vector<double> bound;
};

// The series of the sheets and windings together, about the middle of their height. Not usable
// for no current, for a winding not centred there (no part has one), and for sizes beyond 1e100
// or below 1e-100.
AxialSeries MakeAxialSeries(const std::vector<DiscSheet>& discs, const std::vector<Winding>& windings);

// Whether (rho >= 0, z) takes the series.
bool InSeriesZone(const AxialSeries& s, double rho, double z);

// The field (and psi if asked) and the gradient at (r, z) in the zone; r < 0 is the point mirrored
// through the axis. Each sum stops once the bound of its rest is below 2^-55 of its value.
SourceValue SeriesField(const AxialSeries& s, double r, double z, bool withPsi);
SourceGradient SeriesGradient(const AxialSeries& s, double r, double z);

}  // namespace sources
